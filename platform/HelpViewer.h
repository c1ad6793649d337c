#pragma once

#include <QString>

// The program's help: HTML pages in a folder beside the program, one page
// for each context the window asks about.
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

} // namespace platform
