#pragma once

#include <QString>

// The program's help: HTML pages in a folder beside the program, one page
// for each context the window asks about, shown by the desktop's viewer.
namespace platform {

// The page for a context number: 2 the file list, 3 the repair page, 4 no
// photo added yet; any other number gives the contents page.
QString helpPagePath(const QString& helpFolder, int context);

// Opens the page for context in the desktop's viewer. Returns an empty text
// when it was handed over, else a message for the user saying what is wrong
// and where the help lies.
QString showHelp(const QString& helpFolder, int context);

} // namespace platform
