// Where the running program finds its help pages and licence: beside it, or in
// the data folder an install puts them in.

#include "app/DocumentFolder.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The installed folder wins only when neither the help folder nor the licence sits beside the
// program and installed help exists. In every other case, including when both places are missing,
// the program's own folder is expected.
TEST(DocumentFolder, BesideTheProgramElseTheInstalledDataFolder)
{
    struct Case {
        const char* name;
        bool besideHelp, besideEula, installedHelp;
        bool expectInstalled;
    };
    const Case cases[] = {
        {"build folder: help beside the program", true, true, false, false},
        {"only the licence beside the program", false, true, true, false},
        {"both: the program's own folder wins", true, false, true, false},
        {"installed", false, false, true, true},
        {"nowhere: the program's folder is named", false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh prefix folder, so no case sees folders made by another.
        QTemporaryDir prefix;
        const QString bin = prefix.path() + "/bin";
        // cleanPath resolves any "." or ".." parts the relative documents path brings.
        const QString installed = QDir::cleanPath(bin + "/" + HALVORA_DOCS_FROM_PROGRAM);
        ASSERT_TRUE(QDir().mkpath(bin));
        if (c.besideHelp) {
            ASSERT_TRUE(QDir().mkpath(bin + "/help"));
        }
        if (c.besideEula) {
            // Only the file's existence matters here, not its contents.
            ASSERT_TRUE(testsupport::writeFile(bin + "/Eula.pdf", "%PDF-"));
        }
        if (c.installedHelp) {
            ASSERT_TRUE(QDir().mkpath(installed + "/help"));
        }
        // The case name is printed on failure, showing which of the five cases broke.
        EXPECT_EQ(startup::documentFolder(bin, HALVORA_DOCS_FROM_PROGRAM), c.expectInstalled ? installed : bin) << c.name;
    }
}

} // namespace
