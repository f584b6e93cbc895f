// The program's logo, drawn rather than stored: a folder with a sheet leaving it for the printer. Used on
// the About page and as the window and tray icon.
#pragma once

#include <QPixmap>

QPixmap KelvaneLogo(int size);
