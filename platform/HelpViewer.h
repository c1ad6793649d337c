#pragma once

#include <QString>

#include <functional>

// The program's help: HTML pages in a folder beside the program, one page
// for each context the window asks about, shown by the desktop's viewer.
namespace platform {

// The page for a context number: 2 the file list, 3 the repair page, 4 no
// photo added yet; any other number gives the contents page.
QString helpPagePath(const QString& helpFolder, int context);

// Opens the page for context in the desktop's viewer. When it cannot be
// shown, tellUser gets a message saying what is wrong and where the help
// lies: at once, or once the desktop's opener has failed.
void showHelp(const QString& helpFolder, int context, std::function<void(const QString&)> tellUser);

} // namespace platform
