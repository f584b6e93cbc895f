// Small helpers shared by the SFF tests: list a file held in memory, decode its only page, and
// catch the text of the ESFF a step throws.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "memory_sff_file.h"
#include "sff/esff.h"

// The text of the ESFF that `step` throws; "(no error)" when it returns.
inline std::string ESFFText(const std::function<void()>& step) {
    try {
        step();
    } catch (const ESFF& e) {
        return e.what();
    }
    return "(no error)";
}

// Lists `file` and decodes its only page.
inline BilevelRaster DecodeOnlyPage(const std::vector<std::uint8_t>& file) {
    MemorySFFFile sff(file);
    sff.List();
    EXPECT_EQ(sff.GetPageCount(), 1);
    return sff.GetGraphics(0)->GetBitmap();
}
