// Opening the help pages: HTML files named like the language files (kelvane.html, kelvane_German.html),
// shown in the desktop's browser at the anchor of a help context ("#context-400" for the TIFF page).
#pragma once

#include <QString>
#include <QUrl>

#include "ui/user_prompts.h"

class LocaleInfo;

// The help file to open: the one the locale chose in the program folder. The one place that decides
// where help is looked for.
QString HelpFilePath(const LocaleInfo& locale);

// The address of the help file at a context's anchor; 0 opens the top of the page. Empty when there is
// no help file.
QUrl HelpUrl(const LocaleInfo& locale, int context);

// Opens HelpUrl in the desktop's browser. When there is no help file, or the desktop cannot open it, says
// so through `prompts` and returns false.
bool OpenHelp(const LocaleInfo& locale, int context, const UserPrompts& prompts);
