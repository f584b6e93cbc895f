// The structured fax file reader as a whole: files and their pages, the decoded page raster, the MH
// code tables and the reader's messages and exception.
#pragma once

#include "sff/bilevel_raster.h"
#include "sff/esff.h"
#include "sff/mh_line_decoder.h"
#include "sff/mh_tools.h"
#include "sff/sff_consts.h"
#include "sff/sff_decompress.h"
#include "sff/sff_file.h"
#include "sff/sff_graphic.h"
#include "sff/sff_image.h"
#include "sff/sff_page_reader.h"
