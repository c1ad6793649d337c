#pragma once

#include <QString>

#include <functional>

// The program's help: HTML pages in a folder beside the program, one page
// for each context the window asks about, shown by the desktop's viewer.
namespace platform {

// The help topics the window asks for, by the context numbers the help
// file maps to them.
enum class HelpContext {
    Contents = 0,       // the contents page, which every page links to
    FileList = 2,       // photos have been added
    RepairPage = 3,     // the repair page is shown
    GettingStarted = 4, // no photo added yet
};

// The page of a context.
QString helpPagePath(const QString& helpFolder, HelpContext context);

// Opens the page for context in the desktop's viewer. When it cannot be
// shown, tellUser gets a message saying what is wrong and where the help
// lies: at once, or once the desktop's opener has failed.
void showHelp(const QString& helpFolder, HelpContext context, std::function<void(const QString&)> tellUser);

} // namespace platform
