// A path made absolute reaches what the system reaches from it: a ".."
// after a link leads where the link leads, never back where it stands, and
// the tidying of a path for comparison keeps every "..".

#include "platform/AbsolutePath.h"
#include "platform/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::absolutePath;
using platform::tidyPath;

// Runs in folder, and goes back where it was at its end.
class InFolder {
public:
    explicit InFolder(const QString& folder) : back_(getcwd(nullptr, 0))
    {
        EXPECT_EQ(chdir(platform::pathBytes(folder).constData()), 0);
    }
    ~InFolder()
    {
        EXPECT_EQ(chdir(back_), 0);
        free(back_);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    char* back_;
};

TEST(AbsolutePath, DotDotAfterALinkLeadsWhereTheLinkLeads)
{
    const QTemporaryDir dir;
    // The temporary folder itself may be reached through a link.
    const QString base = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + "/x/sub") && QDir().mkpath(base + "/D"));
    ASSERT_TRUE(QFile::link(base + "/x/sub", base + "/D/L"));
    const struct {
        QString given;
        QString reached;
    } cases[] = {
        {base + "/D/L/..", base + "/x"},
        {"D/L/..", base + "/x"},
        {"D/L/../", base + "/x"},
        {"D/L/../ta.jpg", base + "/x/ta.jpg"},
        {"D/L/../../D/L", base + "/D/L"},              // the final link stays a link
        {"./D/L", base + "/D/L"},
        {"D//L/", base + "/D/L"},                      // no "." or "..": only tidied
        {"D/L/./out", base + "/x/sub/out"},
        {"D/nowhere/../ta.jpg", base + "/D/nowhere/../ta.jpg"}, // left to the system, uncleaned
        {"/", "/"},
        {"", ""},                                      // names nothing, not the working folder
    };
    const InFolder inBase(base);
    for (const auto& c : cases)
        EXPECT_EQ(absolutePath(c.given), c.reached) << c.given.toStdString();
}

TEST(AbsolutePath, KeepsTheBytesOfNamesThatAreNotValidUtf8)
{
    const QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(QDir(dir.path()).canonicalPath());
    ASSERT_EQ(mkdir((base + "/caf\xe9").constData(), 0700), 0);
    const InFolder inBase(platform::pathText(base));
    EXPECT_EQ(platform::pathBytes(absolutePath(platform::pathText("caf\xe9/./p\xe9.jpg"))), base + "/caf\xe9/p\xe9.jpg");
    EXPECT_EQ(platform::pathBytes(absolutePath(platform::pathText("caf\xe9/p\xe9.jpg"))), base + "/caf\xe9/p\xe9.jpg");
    // Qt cannot name the folder, so the temporary folder cannot remove it.
    EXPECT_EQ(rmdir((base + "/caf\xe9").constData()), 0);
}

TEST(TidyPath, DropsDoubledSeparatorsAndDotsButKeepsDotDot)
{
    const struct {
        QString given;
        QString tidied;
    } cases[] = {
        {"/a//b/./c/", "/a/b/c"}, {"/a/L/../b", "/a/L/../b"}, {"a/./", "a"},
        {"./", "."},              {"/", "/"},                 {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tidyPath(c.given), c.tidied) << c.given.toStdString();
}

} // namespace
