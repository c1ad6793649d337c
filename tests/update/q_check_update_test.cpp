// The update check against a local server and the update-available dialog.
#include "tests/update/UpdateTestSupport.h"
#include "engine/RepairSource.h"
#include "state/GlobalState.h"
#include "update/HttpClient.h"
#include "update/QCheckUpdate.h"
#include "update/QShowUpdate.h"
#include "update/UpdateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <iostream>

namespace {

using namespace updatetest;

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UpdateTestEnvironment);

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetUpdateGlobals();
        settings.set("UpdateLink", server.base());
        settings.set("Version", "4.5.0.0");
    }

    // Runs one check with the given version text and waits until its reply
    // has been evaluated; what came up is then in answerer and offer().
    void check(const QByteArray& versionText, bool manual)
    {
        // The answer is registered before runCheck makes the checker, because the checker's
        // request goes out once it is constructed and runCheck only waits for it to finish.
        Reply reply;
        reply.body = versionText;
        server.answer("CorvaneZentrikRepairforJPEG.txt", reply);
        runCheck(manual);
    }
    void runCheck(bool manual)
    {
        // g_reportNoUpdate decides whether a finding of nothing newer is told in a message box;
        // the first test shows it silent with false and boxed with true.
        g_reportNoUpdate = manual;
        // Each call makes a new checker under window and overwrites the pointer; earlier checkers
        // stay alive as children of window, so offer() only looks under the latest one.
        checker = new QCheckUpdate(&window);
        // The spy is on the HttpClient the checker owns; ASSERT_TRUE in this void helper returns
        // from the helper only, so a timeout fails the test but the caller's code still runs.
        QSignalSpy finished(checker->findChild<HttpClient*>(), &HttpClient::requestFinished);
        ASSERT_TRUE(finished.wait(testsupport::kStateWaitMs));
    }
    // The offer dialog is made as a child of the checker; nullptr means no update was offered.
    QShowUpdate* offer() const { return checker->findChild<QShowUpdate*>(); }

    int quitCalls = 0;
    // Stands in for quitting so an offered update can never end the test process; calls are only
    // counted.
    platform::StandIn<void()> quit {updatehooks::quitApplication, [this] { ++quitCalls; }};
    ProductSettingsFile settings;
    LocalHttpServer server;
    MessageBoxAnswerer answerer;
    QWidget window;
    // Owned through Qt's parent chain by window, so the fixture never deletes it.
    QCheckUpdate* checker = nullptr;
};

TEST_F(UpdateCheckTest, NothingNewerIsReportedOnlyByAManualCheck)
{
    // Both lines equal the installed version: nothing newer and no major release, so the automatic
    // check stays silent and the checker itself is never shown.
    check("4.5.0.0\n4.5.0.0\n", false);
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_EQ(offer(), nullptr);
    EXPECT_FALSE(checker->isVisible());

    // A single line is read the same way; the manual check now tells its finding under the
    // product's title.
    check("4.5.0.0\n", true);
    EXPECT_EQ(answerer.texts, QStringList{"No update available"});
    EXPECT_EQ(answerer.titles, QStringList{"Halvora JPEG Repair"});
    EXPECT_EQ(offer(), nullptr);
    // The request path is the update address's path followed by the version text's name.
    EXPECT_EQ(server.requested().last(), "/upd/CorvaneZentrikRepairforJPEG.txt");

    check("", true);   // an empty text finds nothing
    // The empty body counts as nothing newer, so the manual check shows a second box.
    EXPECT_EQ(answerer.texts.size(), 2);
}

TEST_F(UpdateCheckTest, AnUpdateAndAMajorReleaseAreOfferedTogether)
{
    // The "Update" setting becomes label_4's link target, with its query's ampersands kept as
    // written in the href.
    settings.set("Update", "https://updates.invalid/page?a=1&b=2");
    check("4.5.0.1\n5.0.0.0\n", false);
    ASSERT_NE(offer(), nullptr);
    EXPECT_TRUE(offer()->isVisible());
    EXPECT_FALSE(checker->isVisible());
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_TRUE(g_updateAvailable);
    EXPECT_TRUE(g_majorUpdateAvailable);
    EXPECT_EQ(g_newVersionText, "4.5.0.1");
    const QString shown = offer()->textEdit->toPlainText();
    EXPECT_TRUE(shown.startsWith("A new update 4.5.0.1 is available. Click Update to proceed further.\n"));
    EXPECT_TRUE(shown.endsWith("A new major release is available, You need to pay to update to new version. "
                               "To update to major release go to Visit Update Page."));
    EXPECT_TRUE(offer()->UpdateButton->isEnabled());
    EXPECT_EQ(offer()->label_4->text(), "<a href=\"https://updates.invalid/page?a=1&b=2\">Visit Update Page</a>");
    EXPECT_TRUE(offer()->label_4->openExternalLinks());
    // The version text stays until Cancel removes it.
    EXPECT_TRUE(QFile::exists(g_updateTextPath));
    // Cancel hides the offer and deletes the stored version text.
    offer()->CancelButton->click();
    EXPECT_FALSE(QFile::exists(g_updateTextPath));
    EXPECT_FALSE(offer()->isVisible());
}

TEST_F(UpdateCheckTest, AVersionWithMarkupIsShownAsText)
{
    check("4.5<i>1\n", false);   // the last position's 1 makes it an update
    ASSERT_NE(offer(), nullptr);
    EXPECT_EQ(g_newVersionText, "4.5<i>1");
    EXPECT_TRUE(offer()->textEdit->toPlainText().startsWith("A new update 4.5<i>1 is available."))
        << offer()->textEdit->toPlainText().toStdString();
}

TEST_F(UpdateCheckTest, LinesAreTrimmedAndOnlyTwoAreRead)
{
    check("\t 4.5.0.1 \r\n4.5.0.0\r\n9.0.0.0\r\n", false);
    ASSERT_NE(offer(), nullptr);
    EXPECT_TRUE(g_updateAvailable);
    EXPECT_FALSE(g_majorUpdateAvailable);
    EXPECT_EQ(g_newVersionText, "4.5.0.1");
    // No "Update" value is set here: the link label is left empty but, with an update available,
    // not hidden, unlike the major-release-only case below.
    EXPECT_TRUE(offer()->label_4->text().isEmpty());
    EXPECT_FALSE(offer()->label_4->isHidden());
}

TEST_F(UpdateCheckTest, AMajorReleaseAloneCannotBeDownloaded)
{
    check("5.0.0.0", false);
    ASSERT_NE(offer(), nullptr);
    EXPECT_FALSE(g_updateAvailable);
    EXPECT_FALSE(offer()->UpdateButton->isEnabled());
    EXPECT_TRUE(offer()->label_4->isHidden());   // no "Update" value: no link
    EXPECT_TRUE(offer()->textEdit->toPlainText().startsWith("A new major release"));
}

TEST_F(UpdateCheckTest, FailedChecksShowNothingEvenWhenManual)
{
    // A 404 carrying a version body: the body is not taken and nothing is stored, although the
    // check is manual.
    Reply refused;
    refused.status = 404;
    refused.reason = "Not Found";
    refused.body = "4.5.0.1\n";
    server.answer("CorvaneZentrikRepairforJPEG.txt", refused);
    runCheck(true);
    EXPECT_FALSE(QFile::exists(g_updateTextPath));
    EXPECT_FALSE(g_updateAvailable);

    Reply moved;
    moved.status = 301;
    moved.reason = "Moved Permanently";
    server.answer("CorvaneZentrikRepairforJPEG.txt", moved);
    runCheck(true);

    // A body broken off early leaves no stored text either.
    Reply broken;
    broken.body = "4.5.0.1\n4.5.0.2\n";
    broken.cutAfter = 3;
    server.answer("CorvaneZentrikRepairforJPEG.txt", broken);
    runCheck(true);
    EXPECT_FALSE(QFile::exists(g_updateTextPath));

    // With no installed version the reply arrives but nothing is compared, so even a manual check
    // shows nothing.
    settings.set("Version", "");   // not installed: nothing is compared
    check("4.5.0.1\n", true);

    settings.set("Version", "4.5.0.0");
    // Restores the version, then empties the address alone.
    settings.set("UpdateLink", "");   // no address: the request fails at once
    runCheck(true);

    // None of the six failed checks showed a box, and the last checker made no offer.
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_EQ(checker->findChild<QShowUpdate*>(), nullptr);
}

// A folded header line once hid the chunked framing: the chunk size "7"
// read as the first version line made a false offer of a major release.
TEST_F(UpdateCheckTest, AReplyOutsideHttpsSyntaxMakesNoOffer)
{
    // The Transfer-Encoding value sits on a folded continuation line; the client rejects the whole
    // reply as invalid HTTP instead of reading its chunked framing.
    Reply folded;
    folded.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\n chunked\r\nConnection: close\r\n\r\n"
                 "7\r\n4.5.0.9\r\n0\r\n\r\n";
    server.answer("CorvaneZentrikRepairforJPEG.txt", folded);
    runCheck(true);
    EXPECT_EQ(checker->findChild<HttpClient*>()->reason(), "the server's reply is not valid HTTP");
    EXPECT_EQ(offer(), nullptr);
    EXPECT_FALSE(g_majorUpdateAvailable);
    EXPECT_FALSE(QFile::exists(g_updateTextPath));
    EXPECT_TRUE(answerer.texts.isEmpty());
}

// A version text that only the connection's close would end may be cut by
// a reset as well as whole: neither is taken, nothing is kept, no offer is
// made (a cut "4.5.0.9\r\n4." once made one).
TEST_F(UpdateCheckTest, AVersionTextWithoutAStatedEndMakesNoOffer)
{
    // A reset after half a second line and a clean close after a whole one are both refused, since
    // HTTP/1.0 without a length gives no stated end.
    const std::pair<const char*, Ending> cases[] = {{"cut, then a reset", Ending::Reset}, {"whole, then a close", Ending::Close}};
    for (const auto& [what, ending] : cases) {
        SCOPED_TRACE(what);
        Reply unframed;
        unframed.raw = ending == Ending::Reset ? "HTTP/1.0 200 OK\r\n\r\n4.5.0.9\r\n4." : "HTTP/1.0 200 OK\r\n\r\n4.5.0.9\r\n";
        unframed.ending = ending;
        server.answer("CorvaneZentrikRepairforJPEG.txt", unframed);
        runCheck(true);
        EXPECT_EQ(checker->findChild<HttpClient*>()->reason(), "the server's reply does not say where it ends");
        EXPECT_EQ(offer(), nullptr);
        EXPECT_FALSE(g_updateAvailable);
        EXPECT_FALSE(QFile::exists(g_updateTextPath));
        EXPECT_TRUE(answerer.texts.isEmpty());
    }
}

TEST_F(UpdateCheckTest, AnAddressWithoutTrailingSlashJoinsTheLastSegment)
{
    // Only the path /upd/upd reaches the server here, so the version text's name is not part of
    // the requested path; without a query and fragment it is joined to upd directly, as the second
    // half shows.
    settings.set("UpdateLink", server.base() + "upd?x=1#f");
    Reply reply;
    reply.body = "4.5.0.1\n";
    server.answer("upd", reply);   // the query and fragment are not sent
    runCheck(false);
    EXPECT_EQ(server.requested().last(), "/upd/upd");
    EXPECT_NE(offer(), nullptr);

    settings.set("UpdateLink", server.base() + "upd");
    server.answer("updCorvaneZentrikRepairforJPEG.txt", reply);
    runCheck(false);
    EXPECT_EQ(server.requested().last(), "/upd/updCorvaneZentrikRepairforJPEG.txt");
    EXPECT_NE(offer(), nullptr);
}

TEST_F(UpdateCheckTest, HttpsWorksWithATrustedCertificateOnly)
{
    // Skipped where Qt has no TLS backend, since QSslServer could not serve.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QTemporaryDir tlsFolder;
    const QString key = tlsFolder.path() + "/tls.key", certificate = tlsFolder.path() + "/tls.crt";
    ASSERT_TRUE(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", key, "-out", certificate, "-days", "1", "-subj", "/CN=127.0.0.1",
        "-addext", "subjectAltName=IP:127.0.0.1"}));
    const QSslCertificate serverCertificate(testsupport::readFile(certificate), QSsl::Pem);
    // The listener's TLS configuration starts from the defaults and adds this certificate and key
    // before LocalHttpServer takes the listener.
    auto* listener = new QSslServer;
    QSslConfiguration serverSide = QSslConfiguration::defaultConfiguration();
    serverSide.setLocalCertificate(serverCertificate);
    serverSide.setPrivateKey(QSslKey(testsupport::readFile(key), QSsl::Ec));
    listener->setSslConfiguration(serverSide);
    LocalHttpServer tls(listener);
    Reply reply;
    reply.body = "4.5.0.1\n";
    tls.answer("CorvaneZentrikRepairforJPEG.txt", reply);
    settings.set("UpdateLink", tls.base());

    runCheck(false);   // a certificate nobody vouches for: the check fails quietly
    EXPECT_EQ(offer(), nullptr);

    // Only the second check trusts the certificate; the default is restored right after runCheck,
    // which returns even on a timeout, so later tests keep the usual trust.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(serverCertificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    runCheck(false);
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_NE(offer(), nullptr);
    EXPECT_EQ(g_newVersionText, "4.5.0.1");
}

TEST_F(UpdateCheckTest, OnlyTheStartOfALongVersionTextIsTaken)
{
    // About 16 bytes of version lines followed by 200000 blanks: the stored text is cut at 64 KiB
    // and the first two lines still decide.
    check("4.5.0.1\n4.5.0.0\n" + QByteArray(200000, ' '), false);
    ASSERT_NE(offer(), nullptr);
    EXPECT_EQ(g_newVersionText, "4.5.0.1");
    EXPECT_EQ(QFileInfo(g_updateTextPath).size(), 64 * 1024);

    // Hundreds of megabytes: the check stops reading at the cap.
    Reply endless;
    // A generated body of 512 MiB: reading stops at the 64 KiB cap, the server sends far less than
    // 32 MiB, and the stored start is not taken for a newer version.
    endless.generated = qint64(512) << 20;
    server.answer("CorvaneZentrikRepairforJPEG.txt", endless);
    // Resets the server's counter so only this reply's body is measured.
    server.bodyBytesSent = 0;
    runCheck(true);
    EXPECT_EQ(QFileInfo(g_updateTextPath).size(), 64 * 1024);
    EXPECT_LT(server.bodyBytesSent, qint64(32) << 20);
    EXPECT_EQ(answerer.texts, QStringList{"No update available"});
}

// A link under the version text's name is taken away, never written through:
// the text lands in the update folder and the link's target stays as it was.
TEST_F(UpdateCheckTest, TheVersionTextIsNeverWrittenThroughALink)
{
    const QTemporaryDir outside;
    // A link to a file outside and a link to nothing are both planted under the version text's
    // name in the update folder.
    for (const PlantedLink::Target target : {PlantedLink::Target::OutsideFile, PlantedLink::Target::Nothing}) {
        SCOPED_TRACE(int(target));
        const PlantedLink link(updatefiles::localPath(updatefiles::versionTextName()), outside.path(), target);
        ASSERT_TRUE(link.planted);
        check("4.5.0.1\n", false);
        ASSERT_NE(offer(), nullptr);
        EXPECT_FALSE(QFileInfo(g_updateTextPath).isSymLink());
        EXPECT_EQ(testsupport::readFile(g_updateTextPath), "4.5.0.1\n");
        EXPECT_TRUE(link.targetUntouched());
    }
}

TEST_F(UpdateCheckTest, AStalledServerEndsTheCheckQuietly)
{
    const platform::StandIn idleLimit(updatehooks::downloadIdleLimit, [] { return std::chrono::milliseconds(500); });
    Reply stalled;
    stalled.body = "4.5.0.1\n";
    stalled.cutAfter = 3;
    // holdOpen keeps the connection open after the cut, so only the idle limit can end the check.
    stalled.holdOpen = true;
    server.answer("CorvaneZentrikRepairforJPEG.txt", stalled);
    runCheck(true);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_FALSE(QFile::exists(g_updateTextPath));
    EXPECT_TRUE(answerer.texts.isEmpty());
}

TEST_F(UpdateCheckTest, AnUnreadableSystemWideFileTurnsTheUpdateOff)
{
    // Everything the update needs stands in the user's file, and the
    // system-wide file exists but cannot be read: nothing is asked of the
    // server the user's file names. (As root a file's mode does not stop
    // reading; a folder in its place does.)
    Reply reply;
    reply.body = "4.5.0.1\n";
    server.answer("CorvaneZentrikRepairforJPEG.txt", reply);
    // Address and version stand in the user's file alone, so a request would be possible without
    // the system-wide file.
    settings.setForUser("UpdateLink", server.base());
    settings.setForUser("Version", "4.5.0.0");
    struct Case {
        const char* what;
        std::function<bool()> makeUnreadable;
    };
    // Each case makes the system-wide file unreadable in another way and returns false where it
    // could not, as happens when running as root.
    const QString system = settings.systemFile();
    const Case cases[] = {
        {"a file without read permission", [&] {
             // Leaves only write permission, then confirms that opening for reading really fails.
             return QFile::setPermissions(system, QFileDevice::WriteOwner) && !QFile(system).open(QIODevice::ReadOnly);
         }},
        {"a folder in the file's place", [&] { return QFile::remove(system) && QDir().mkdir(system); }},
        // stat fails with ENOTDIR, not ENOENT: the file may well be there.
        {"a file where its folder belongs", [&] {
             const QString folder = QFileInfo(system).path();
             // A plain file takes the place of the folder that holds the system-wide file.
             return QDir(folder).removeRecursively() && testsupport::writeFile(folder, "not a folder");
         }},
        {"a link to nowhere in the file's place", [&] {
             const QString folder = QFileInfo(system).path();
             // Removing the folder clears the previous case's plain file before the dangling link
             // takes the system-wide file's place.
             return QFile::remove(folder) && QDir().mkpath(folder) && QFile::link(system + ".gone", system);
         }},
        {"a link to nowhere as its folder", [&] {
             const QString folder = QFileInfo(system).path();
             return QFile::remove(system) && QDir(folder).removeRecursively() && QFile::link(folder + ".gone", folder);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases build on one another's leftovers; a case whose setup fails is skipped and the
        // loop goes on.
        if (!c.makeUnreadable()) {
            std::cout << "skipped: " << c.what << " (the test runs as root)\n";
            continue;
        }
        g_reportNoUpdate = true;
        checker = new QCheckUpdate(&window);
        // No request is expected, so there is no reply to wait for; half a second gives one time
        // to arrive.
        QTest::qWait(500);
        EXPECT_TRUE(server.requested().isEmpty());
        EXPECT_EQ(offer(), nullptr);
        EXPECT_TRUE(answerer.texts.isEmpty());
    }
}

TEST_F(UpdateCheckTest, AReplyLandingDuringARepairPassIsStillOffered)
{
    // Half the version text is in when the pass repairs a photo (and wipes
    // its scratch folder); then the rest arrives.
    Reply reply;
    reply.body = "4.5.0.1\n";
    // pauseAfter holds the reply after a few body bytes until server.resume().
    reply.pauseAfter = 4;
    server.answer("CorvaneZentrikRepairforJPEG.txt", reply);
    g_reportNoUpdate = false;
    checker = new QCheckUpdate(&window);
    // The repair pass starts only once the first part of the reply has been received.
    QSignalSpy received(checker->findChild<HttpClient*>(), &HttpClient::dataReadProgress);
    ASSERT_TRUE(received.wait(testsupport::kStateWaitMs));
    QTemporaryDir work;
    // Resetting the run state before and after the pass keeps its results apart from the check.
    testsupport::resetRunState();
    (void)repairSource(testsupport::fixturePath("exif-js__DSCN0614_small.jpg"), work.path() + "/");
    // The pass produced results, so it really ran between the two halves of the reply.
    EXPECT_FALSE(globalState.resultNames.isEmpty());
    testsupport::resetRunState();
    server.resume();
    ASSERT_TRUE(QTest::qWaitFor([this] { return offer() != nullptr; }, testsupport::kStateWaitMs));
    EXPECT_EQ(g_newVersionText, "4.5.0.1");
    EXPECT_TRUE(QFile::exists(g_updateTextPath));
}

TEST_F(UpdateCheckTest, DeletingTheCheckerClearsTheWindowsPointer)
{
    // Deleting the checker must set the global pointer back to nullptr, or later code would reach
    // a freed dialog.
    g_checkUpdateDialog = new QCheckUpdate(&window);
    delete g_checkUpdateDialog;
    EXPECT_EQ(g_checkUpdateDialog, nullptr);
}

} // namespace
