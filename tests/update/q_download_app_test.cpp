// The installer download: progress texts, failures, the signature check and
// the start of the installer, against a local server.
#include "tests/update/UpdateTestSupport.h"
#include "platform/FailureReason.h"
#include "platform/InstallerSignature.h"
#include "tests/support/FileSizeLimit.h"
#include "update/FitToLabel.h"
#include "update/HttpClient.h"
#include "update/QCheckUpdate.h"
#include "update/QDownloadApp.h"
#include "update/QShowUpdate.h"
#include "update/UpdateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>
#include <cerrno>
#include <cstdio>

namespace {

using namespace updatetest;

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UpdateTestEnvironment);

// An installer one byte past the cap, and what the dialog says of it.
constexpr qint64 kPastTheCap = updatefiles::kInstallerLimit + 1;
const QString kPastTheCapText = QStringLiteral("Failed: the installer is larger than 1024 MB");

// The whole text a label gives: its tooltip's, where it holds one, else its own.
QString wholeText(const QLabel* label)
{
    return label->toolTip().isEmpty() ? label->text() : QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText();
}

// What a label shows lies within its box, and its box within the dialog.
void expectShownWhole(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    const QRect needed
        = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), INT_MAX), int(label->alignment()) | wrap, label->text());
    EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
    EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
    EXPECT_LE(label->geometry().right(), label->parentWidget()->width() - 1) << label->objectName().toStdString();
    EXPECT_LE(label->geometry().bottom(), label->parentWidget()->height() - 1) << label->objectName().toStdString();
}

class InstallerDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        keys = new QTemporaryDir;
        signer = new SigningKey(SigningKey::make(keys->path(), "signer"));
        stranger = new SigningKey(SigningKey::make(keys->path(), "stranger"));
    }
    static void TearDownTestSuite()
    {
        delete signer;
        delete stranger;
        delete keys;
    }

    void SetUp() override
    {
        ASSERT_FALSE(signer->publicKeyPem.isEmpty()) << "openssl could not make a key";
        resetUpdateGlobals();
        // Where the checker that offered the update put the files.
        g_updateExePath = updatefiles::localPath(updatefiles::installerName());
        g_updateTextPath = updatefiles::localPath(updatefiles::versionTextName());
        settings.set("UpdateLink", server.base());
        settings.set("Version", "4.5.0.0");
        settings.set("UpdatePublicKey", QString::fromLatin1(signer->publicKeyPem));
        marker = work.path() + "/installer ran";
        // The stand-in installer leaves a mark when it runs.
        installer = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
    }

    void serveInstaller(const QByteArray& body, const QByteArray& signature)
    {
        Reply exe;
        exe.body = body;
        server.answer("CorvaneZentrikRepairforJPEG.exe", exe);
        Reply sig;
        sig.body = signature;
        server.answer("CorvaneZentrikRepairforJPEG.exe.sig", sig);
    }
    void serveInstaller(const Reply& exe)
    {
        server.answer("CorvaneZentrikRepairforJPEG.exe", exe);
        Reply sig;
        sig.body = signer->sign(work.path(), exe.body);
        server.answer("CorvaneZentrikRepairforJPEG.exe.sig", sig);
    }

    // A download dialog as the Update button makes it, its download started.
    QDownloadApp* startDownload()
    {
        g_updateAvailable = true;
        g_newVersionText = "4.5.0.1";
        offer = new QShowUpdate(&window);
        offer->setVisible(true);
        offer->UpdateButton->click();
        return offer->findChild<QDownloadApp*>();
    }
    // The same, returned once the installer request has finished.
    QDownloadApp* download()
    {
        QDownloadApp* dialog = startDownload();
        QSignalSpy finished(dialog->findChild<HttpClient*>(), &HttpClient::requestFinished);
        EXPECT_TRUE(finished.wait(testsupport::kStateWaitMs));
        return dialog;
    }

    // The texts left after a failed download: blanks, a hidden bar, the reason.
    static void expectFailedDownload(QDownloadApp* dialog, const QString& progressText)
    {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->InfoLabel->text(), " ");
        EXPECT_EQ(dialog->DownLoadLabel->text(), " ");
        EXPECT_EQ(dialog->TimeElapsedLabel->text(), " ");
        EXPECT_EQ(dialog->TransferRateLabel->text(), " ");
        EXPECT_TRUE(dialog->ExeDownLoadProgressBar->isHidden());
        EXPECT_TRUE(wholeText(dialog->DownLoadProgressLabel).contains(progressText)) << wholeText(dialog->DownLoadProgressLabel).toStdString();
        EXPECT_FALSE(QFile::exists(g_updateExePath));
    }

    static QTemporaryDir* keys;
    static SigningKey* signer;
    static SigningKey* stranger;
    int quitCalls = 0;
    platform::StandIn<void()> quit {updatehooks::quitApplication, [this] { ++quitCalls; }};
    QTemporaryDir work;
    QString marker;
    QByteArray installer;
    ProductSettingsFile settings;
    LocalHttpServer server;
    MessageBoxAnswerer answerer;
    QWidget window;
    QShowUpdate* offer = nullptr;
};

QTemporaryDir* InstallerDownloadTest::keys = nullptr;
SigningKey* InstallerDownloadTest::signer = nullptr;
SigningKey* InstallerDownloadTest::stranger = nullptr;

TEST_F(InstallerDownloadTest, AFoundUpdateIsDownloadedVerifiedStartedAndTheProgramQuits)
{
    serveInstaller(installer, signer->sign(work.path(), installer));
    Reply text;
    text.body = "4.5.0.1\n";
    server.answer("CorvaneZentrikRepairforJPEG.txt", text);

    g_reportNoUpdate = true;
    QCheckUpdate* checker = new QCheckUpdate(&window);
    ASSERT_TRUE(QTest::qWaitFor([checker] { return checker->findChild<QShowUpdate*>() != nullptr; }, testsupport::kStateWaitMs));
    QShowUpdate* found = checker->findChild<QShowUpdate*>();
    found->UpdateButton->click();
    EXPECT_FALSE(found->isVisible());
    QDownloadApp* dialog = found->findChild<QDownloadApp*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->InfoLabel->text(), "Please wait process will take few seconds or minutes ");

    ASSERT_TRUE(QTest::qWaitFor([this] { return quitCalls > 0; }, testsupport::kStateWaitMs));
    EXPECT_EQ(quitCalls, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QFileInfo(g_updateExePath).isExecutable());
    EXPECT_TRUE(g_updateExePath.contains(' '));   // a scratch path with blanks starts all the same
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(marker); }, testsupport::kStateWaitMs));
    EXPECT_FALSE(QFile::exists(g_updateTextPath));
    EXPECT_TRUE(answerer.texts.isEmpty());
    QFile::remove(g_updateExePath);
}

// Links under the names of the installer, its signature and the version
// text are taken away, never written through: the installer and its
// signature land in the update folder, and each link's target stays as it was.
TEST_F(InstallerDownloadTest, NothingIsWrittenThroughALinkInTheUpdateFolder)
{
    const QByteArray signature = signer->sign(work.path(), installer);
    serveInstaller(installer, signature);
    const QTemporaryDir outside;
    for (const PlantedLink::Target target : {PlantedLink::Target::OutsideFile, PlantedLink::Target::Nothing}) {
        SCOPED_TRACE(int(target));
        const PlantedLink exeLink(g_updateExePath, outside.path(), target);
        const PlantedLink sigLink(platform::installerSignaturePath(g_updateExePath), outside.path(), target);
        const PlantedLink textLink(g_updateTextPath, outside.path(), target);
        ASSERT_TRUE(exeLink.planted && sigLink.planted && textLink.planted);
        QFile::remove(marker);
        const int quitsBefore = quitCalls;
        startDownload();
        ASSERT_TRUE(QTest::qWaitFor([&] { return quitCalls > quitsBefore; }, testsupport::kStateWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(marker); }, testsupport::kStateWaitMs));
        EXPECT_FALSE(QFileInfo(g_updateExePath).isSymLink());
        EXPECT_EQ(testsupport::readFile(g_updateExePath), installer);
        EXPECT_FALSE(QFileInfo(platform::installerSignaturePath(g_updateExePath)).isSymLink());
        EXPECT_EQ(testsupport::readFile(platform::installerSignaturePath(g_updateExePath)), signature);
        EXPECT_FALSE(QFileInfo(g_updateTextPath).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(g_updateTextPath));
        EXPECT_TRUE(exeLink.targetUntouched());
        EXPECT_TRUE(sigLink.targetUntouched());
        EXPECT_TRUE(textLink.targetUntouched());
        offer->deleteLater();
    }
    QFile::remove(g_updateExePath);
}

TEST_F(InstallerDownloadTest, AnUnverifiedInstallerIsRemovedAndNeverStarted)
{
    struct Case {
        const char* what;
        QByteArray signature;   // null: the server has none
        const char* reason;
        bool statesLength = true;
        qint64 cutAfter = -1;
        int chunkSize = 0;   // > 0: sent chunked
        bool finalChunk = false;
    };
    const Case cases[] = {
        {"signed by another key", stranger->sign(work.path(), installer), "the signature is wrong"},
        {"signature of other bytes", signer->sign(work.path(), installer + "#"), "the signature is wrong"},
        {"no signature on the server", QByteArray(), "the signature is missing"},
        {"an empty signature", QByteArray(""), "the signature is missing"},
        {"a cut signature", signer->sign(work.path(), installer).left(40), "the signature is wrong"},
        {"an error page for a signature", QByteArray(200, 'x'), "the signature is wrong"},
        {"an overlong signature, chunked", QByteArray(200, 'x'), "the signature is wrong", true, -1, 16, true},
        {"a whole signature and one byte more, chunked", signer->sign(work.path(), installer) + "j",
            "the signature is wrong", true, -1, 16, true},
        {"a signature that only the close ends", signer->sign(work.path(), installer),
            "the signature could not be downloaded (the server's reply does not say where it ends)", false},
        {"a signature cut short of its stated length", signer->sign(work.path(), installer),
            "the signature could not be downloaded (the connection was closed before the download was complete)", true,
            40},
        {"a chunked signature without its final chunk", signer->sign(work.path(), installer),
            "the signature could not be downloaded (the connection was closed before the download was complete)", false,
            -1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serveInstaller(installer, c.signature);
        Reply sig;
        sig.body = c.signature;
        sig.statesLength = c.statesLength;
        sig.cutAfter = c.cutAfter;
        sig.chunkSize = c.chunkSize;
        sig.finalChunk = c.finalChunk;
        server.answer("CorvaneZentrikRepairforJPEG.exe.sig", sig);
        if (c.signature.isNull())
            server.answer("CorvaneZentrikRepairforJPEG.exe.sig", Reply{404, "Not Found", "", true, -1});
        QDownloadApp* dialog = download();
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return wholeText(dialog->DownLoadProgressLabel).startsWith("Not started"); }, testsupport::kStateWaitMs));
        EXPECT_TRUE(wholeText(dialog->DownLoadProgressLabel).contains(c.reason)) << wholeText(dialog->DownLoadProgressLabel).toStdString();
        // Read in the label itself, not only in its tooltip.
        EXPECT_EQ(dialog->DownLoadProgressLabel->text().toStdString(), wholeText(dialog->DownLoadProgressLabel).toStdString());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(QFile::exists(g_updateExePath));
        EXPECT_FALSE(QFile::exists(platform::installerSignaturePath(g_updateExePath)));
        EXPECT_EQ(quitCalls, 0);
    }
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(marker));
}

// The signature and the installer are read once both have arrived. One that
// is there and cannot be read says why, and is not taken for a missing one.
TEST_F(InstallerDownloadTest, AFileThatCannotBeReadForTheCheckIsToldWithItsReason)
{
    const QString signaturePath = platform::installerSignaturePath(g_updateExePath);
    const auto reason = [](int error) { return platform::failureReason(error); };
    struct Case {
        const char* what;
        std::function<bool()> meanwhile;   // done while the signature arrives
        QString text;
    };
    const Case cases[] = {
        {"a folder under the signature's name",
            [&] { return QFile::remove(signaturePath) && QDir().mkdir(signaturePath); },
            "Not started: the signature is unreadable (" + reason(EISDIR) + ")"},
        {"the signature gone", [&] { return QFile::remove(signaturePath); }, "Not started: the signature is missing"},
        {"the installer gone", [&] { return QFile::remove(g_updateExePath); },
            "Not started: the installer is unreadable (" + reason(ENOENT) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serveInstaller(installer, QByteArray());
        Reply sig;
        sig.body = signer->sign(work.path(), installer);
        sig.pauseAfter = 10;
        server.answer("CorvaneZentrikRepairforJPEG.exe.sig", sig);
        QDownloadApp* dialog = startDownload();
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.hasPaused(); }, testsupport::kStateWaitMs));
        ASSERT_TRUE(c.meanwhile());
        server.resume();
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return wholeText(dialog->DownLoadProgressLabel).startsWith("Not started"); }, testsupport::kStateWaitMs));
        EXPECT_EQ(wholeText(dialog->DownLoadProgressLabel), c.text);
        EXPECT_FALSE(QFile::exists(g_updateExePath));
        EXPECT_EQ(quitCalls, 0);
        QDir().rmdir(signaturePath);
        offer->deleteLater();
    }
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(InstallerDownloadTest, ARefusedReplyShowsItsReasonAsTextAndStoresNothing)
{
    // A long error page goes on arriving behind the message box. The reason
    // is the server's own text, markup included, and shown as it stands.
    const QByteArray markup = "<h2 style='color:red'>Security alert</h2>"
                              "<a href='http://127.0.0.1:9/fix'>Click here to install the fix</a>";
    struct Case {
        int status;
        QByteArray reason;
        QString failed;
    };
    // A 206 is a success to HTTP, not to the download: refused and not stored.
    // A reply without a reason phrase is named by its status.
    const Case cases[] = {{404, "Not Found", "Failed: Not Found"}, {500, markup, "Failed: " + QString::fromLatin1(markup)},
        {206, "Partial Content", "Failed: Partial Content"}, {404, "", "Failed: 404"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed.toStdString());
        Reply refused{c.status, c.reason, QByteArray(), false, -1};
        refused.generated = 64 << 20;
        serveInstaller(refused);
        answerer.texts.clear();
        answerer.titles.clear();
        answerer.formats.clear();
        QString elapsedBehindBox;
        qint64 storedBehindBox = -1;
        answerer.beforeAnswer = [&] {
            QTest::qWait(300);
            elapsedBehindBox = offer->findChild<QDownloadApp*>()->TimeElapsedLabel->text();
            storedBehindBox = QFileInfo(g_updateExePath).size();
        };
        QDownloadApp* dialog = download();
        const QString& failed = c.failed;
        EXPECT_EQ(elapsedBehindBox, " ");
        EXPECT_EQ(storedBehindBox, 0);
        expectFailedDownload(dialog, failed);
        EXPECT_EQ(wholeText(dialog->DownLoadProgressLabel), failed);
        EXPECT_EQ(dialog->DownLoadProgressLabel->textFormat(), Qt::PlainText);
        EXPECT_FALSE(dialog->DownLoadProgressLabel->openExternalLinks());
        EXPECT_EQ(answerer.texts, QStringList{failed});
        EXPECT_EQ(answerer.formats, QList<Qt::TextFormat>{Qt::PlainText});
        EXPECT_EQ(answerer.titles, QStringList{""});
        EXPECT_EQ(quitCalls, 0);
        offer->deleteLater();
    }
}

TEST_F(InstallerDownloadTest, AVerifiedInstallerThatCannotRunIsToldAndRemoved)
{
    // A Windows program: signed and whole, and this system cannot run it.
    const QByteArray windowsProgram = "MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff" + QByteArray(4000, '\0');
    serveInstaller(windowsProgram, signer->sign(work.path(), windowsProgram));
    QDownloadApp* dialog = download();
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return wholeText(dialog->DownLoadProgressLabel).startsWith("Not started"); }, testsupport::kStateWaitMs));
    EXPECT_EQ(wholeText(dialog->DownLoadProgressLabel), "Not started: the installer could not be run (exec format error)");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFile::exists(g_updateExePath));
    EXPECT_FALSE(QFile::exists(platform::installerSignaturePath(g_updateExePath)));
    EXPECT_FALSE(g_installerStarted);
    QTest::qWait(200);
    EXPECT_EQ(quitCalls, 0);
    EXPECT_TRUE(answerer.texts.isEmpty());
}

// Another process puts something else under the installer's name right
// after it verified: nothing is made executable or started, the program runs
// on, and the dialog says why.
TEST_F(InstallerDownloadTest, AnInstallerReplacedAfterItVerifiedIsNeverStarted)
{
    serveInstaller(installer, signer->sign(work.path(), installer));
    const QTemporaryDir outside;
    const QString otherRan = work.path() + "/another program ran";
    // Programs ready to run: a start of either would leave its mark.
    const QByteArray otherProgram = "#!/bin/sh\ntouch '" + otherRan.toUtf8() + "'\n";
    const QString outsideProgram = outside.path() + "/a program outside";
    const auto plantProgram = [&](const QString& path) {
        return testsupport::writeFile(path, otherProgram)
            && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    ASSERT_TRUE(plantProgram(outsideProgram));
    const struct {
        const char* what;
        std::function<bool()> replace;
    } cases[] = {
        {"another file", [&] {
             const QString other = g_updateExePath + ".other";
             return plantProgram(other)
                 && ::rename(QFile::encodeName(other).constData(), QFile::encodeName(g_updateExePath).constData()) == 0;
         }},
        {"a link to a program outside", [&] {
             return QFile::remove(g_updateExePath) && QFile::link(outsideProgram, g_updateExePath);
         }},
        {"nothing", [&] { return QFile::remove(g_updateExePath); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool replaced = false;
        const platform::StandIn afterTheCheck(updatehooks::verifyInstaller, [&](const QString& path) {
            const platform::InstallerVerdict verdict = platform::verifyInstaller(path);
            EXPECT_EQ(verdict.check, platform::InstallerCheck::Verified);
            replaced = c.replace();
            return verdict;
        });
        QDownloadApp* dialog = startDownload();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return wholeText(dialog->DownLoadProgressLabel).startsWith("Not started") || quitCalls > 0;
        }, testsupport::kStateWaitMs));
        ASSERT_TRUE(replaced);
        EXPECT_EQ(wholeText(dialog->DownLoadProgressLabel), "Not started: the installer was replaced after it was verified");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(g_installerStarted);
        EXPECT_FALSE(QFileInfo::exists(g_updateExePath) || QFileInfo(g_updateExePath).isSymLink());
        EXPECT_FALSE(QFile::exists(platform::installerSignaturePath(g_updateExePath)));
        EXPECT_EQ(testsupport::readFile(outsideProgram), otherProgram);
        QTest::qWait(300);
        EXPECT_EQ(quitCalls, 0);
        EXPECT_FALSE(QFile::exists(otherRan));
        EXPECT_FALSE(QFile::exists(marker));
        offer->deleteLater();
    }
    EXPECT_TRUE(answerer.texts.isEmpty());
}

TEST_F(InstallerDownloadTest, WithoutAUsableKeyNothingIsFetched)
{
    serveInstaller(installer, signer->sign(work.path(), installer));
    // A sound public key of a type that signs nothing.
    const QByteArray notEd25519 = SigningKey::make(work.path(), "x25519", {"-algorithm", "x25519"}).publicKeyPem;
    // Sound signing keys of the other kinds: only an Ed25519 key verifies.
    const QByteArray rsa = SigningKey::make(work.path(), "rsa", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"}).publicKeyPem;
    const QByteArray ec = SigningKey::make(work.path(), "ec", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"}).publicKeyPem;
    ASSERT_FALSE(notEd25519.isEmpty() || rsa.isEmpty() || ec.isEmpty()) << "openssl could not make the keys";
    for (const QString& key : {QString(), QString("not a key"), QString::fromLatin1(notEd25519), QString::fromLatin1(rsa),
             QString::fromLatin1(ec)}) {
        SCOPED_TRACE(key.toStdString());
        settings.set("UpdatePublicKey", key);
        QDownloadApp* dialog = startDownload();
        EXPECT_EQ(wholeText(dialog->DownLoadProgressLabel), "Not started: no update key is set");
        EXPECT_TRUE(dialog->ExeDownLoadProgressBar->isHidden());
        EXPECT_TRUE(dialog->isVisible());
        QTest::qWait(300);
        EXPECT_TRUE(server.requested().isEmpty());
        EXPECT_FALSE(QFile::exists(g_updateExePath));
        EXPECT_EQ(quitCalls, 0);
        offer->deleteLater();
    }
}

// What stands where the update's folder goes: a file, or a link to a folder
// outside, into which nothing may be fetched.
TEST_F(InstallerDownloadTest, AnUpdateFolderThatCannotBeMadeRefusesTheDownloadWithItsReason)
{
    serveInstaller(installer, signer->sign(work.path(), installer));
    const QString folder = QFileInfo(g_updateExePath).path();
    const QTemporaryDir outside;
    const struct {
        const char* what;
        std::function<bool()> plant;
    } cases[] = {
        {"a file", [&] { return testsupport::writeFile(folder, "in the way"); }},
        {"a link to a folder outside", [&] { return QFile::link(outside.path(), folder); }},
    };
    // Files of the same names outside are not the update's: none is removed.
    ASSERT_TRUE(testsupport::writeFile(outside.path() + "/CorvaneZentrikRepairforJPEG.exe", "not the update's"));
    ASSERT_TRUE(testsupport::writeFile(outside.path() + "/CorvaneZentrikRepairforJPEG.txt", "not the update's"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(c.plant());
        const QFileInfo planted(folder);
        QDownloadApp* dialog = startDownload();
        EXPECT_EQ(wholeText(dialog->DownLoadProgressLabel),
            "Unable to save the file CorvaneZentrikRepairforJPEG.exe : not a directory");
        QTest::qWait(300);
        EXPECT_TRUE(server.requested().isEmpty());
        EXPECT_EQ(QFileInfo(folder).isSymLink(), planted.isSymLink());
        if (!planted.isSymLink()) {
            EXPECT_EQ(testsupport::readFile(folder), "in the way");
        }
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"CorvaneZentrikRepairforJPEG.exe", "CorvaneZentrikRepairforJPEG.txt"}));
        EXPECT_EQ(testsupport::readFile(outside.path() + "/CorvaneZentrikRepairforJPEG.exe"), "not the update's");
        EXPECT_EQ(testsupport::readFile(outside.path() + "/CorvaneZentrikRepairforJPEG.txt"), "not the update's");
        EXPECT_TRUE(QFile::remove(folder));
        offer->deleteLater();
    }
}

// A folder standing under the installer's name cannot be removed: the
// download says why it cannot start instead of never starting.
TEST_F(InstallerDownloadTest, AnInstallerNameThatCannotBeFreedRefusesTheDownloadWithItsReason)
{
    serveInstaller(installer, signer->sign(work.path(), installer));
    ASSERT_TRUE(QDir().mkpath(g_updateExePath + "/inside"));
    QDownloadApp* dialog = startDownload();
    const QString reason = " : " + platform::failureReason(EISDIR);
    EXPECT_EQ(wholeText(dialog->DownLoadProgressLabel), "Unable to save the file " + g_updateExePath + reason);
    // However long the path, the reason is read whole.
    expectShownWhole(dialog->DownLoadProgressLabel);
    EXPECT_TRUE(dialog->DownLoadProgressLabel->text().startsWith("Unable to save the file /"));
    EXPECT_TRUE(dialog->DownLoadProgressLabel->text().endsWith("CorvaneZentrikRepairforJPEG.exe" + reason))
        << dialog->DownLoadProgressLabel->text().toStdString();
    EXPECT_TRUE(dialog->ExeDownLoadProgressBar->isHidden());
    QTest::qWait(300);
    EXPECT_TRUE(server.requested().isEmpty());
    EXPECT_TRUE(QFileInfo(g_updateExePath + "/inside").isDir());
    EXPECT_EQ(quitCalls, 0);
    EXPECT_TRUE(QDir(g_updateExePath).removeRecursively());
}

// A server that compresses what it may: a small gzip reply that unpacks to
// more than the cap. The installer is asked for as it is stored, so the cap
// holds on the bytes themselves.
TEST_F(InstallerDownloadTest, ACompressedReplyCannotPassTheCap)
{
    QProcess gzip;
    gzip.start("sh", {"-c", QStringLiteral("head -c %1 /dev/zero | gzip -1").arg(kPastTheCap)});
    ASSERT_TRUE(gzip.waitForFinished(120000));
    Reply huge;
    huge.generated = kPastTheCap;
    huge.gzipped = gzip.readAllStandardOutput();
    ASSERT_GT(huge.gzipped.size(), 1000);
    serveInstaller(huge);
    QDownloadApp* dialog = download();
    expectFailedDownload(dialog, kPastTheCapText);
    ASSERT_FALSE(server.requestHeads().isEmpty());
    EXPECT_TRUE(server.requestHeads().first().toLower().contains("accept-encoding: identity"))
        << server.requestHeads().first().toStdString();
}

TEST_F(InstallerDownloadTest, AnInstallerThatCannotBeStoredWholeIsNotKept)
{
    // Writes past 64 KiB fail, as on a full disk; the installer is larger.
    serveInstaller(QByteArray(300000, 'i'), QByteArray(64, 's'));
    QDownloadApp* dialog = nullptr;
    {
        const testsupport::FileSizeLimit limit(64 * 1024);
        dialog = download();
    }
    expectFailedDownload(dialog, "/Update/CorvaneZentrikRepairforJPEG.exe : no space left on the disk");
    EXPECT_TRUE(wholeText(dialog->DownLoadProgressLabel).startsWith("Unable to save the file /"));
    // The reason is read whole, a long name shortened before it ever is.
    expectShownWhole(dialog->DownLoadProgressLabel);
    EXPECT_TRUE(dialog->DownLoadProgressLabel->text().endsWith(" : no space left on the disk"))
        << dialog->DownLoadProgressLabel->text().toStdString();
    EXPECT_FALSE(server.requested().contains("/upd/CorvaneZentrikRepairforJPEG.exe.sig"));
    EXPECT_EQ(quitCalls, 0);
}

// A download that breaks off says so and why, instead of reading as one
// still under way.
TEST_F(InstallerDownloadTest, ABrokenConnectionFailsTheDownloadWithItsReason)
{
    Reply cut;
    cut.body = QByteArray(300000, 'i');
    cut.cutAfter = 1000;
    Reply unanswered;
    unanswered.status = -1;
    Reply chunksCut;
    chunksCut.body = QByteArray(16 * 64 * 1024, 'i');
    chunksCut.chunkSize = 64 * 1024;
    chunksCut.finalChunk = false;
    // A download held in bounded memory may never hear of a chunked body's
    // cut (Qt then leaves the reply open): it fails at the idle limit
    // instead, and is never taken whole.
    const platform::StandIn idleLimit(updatehooks::downloadIdleLimit, [] { return std::chrono::seconds(5); });
    const QString cutText = "Failed: the connection was closed before the download was complete";
    const QString stallText = "Failed: nothing received for 5 seconds";
    struct Case {
        const char* what;
        Reply reply;
        int runs;   // a cut whose telling depends on timing runs many times
        QStringList told;
    };
    const Case cases[] = {
        {"a body cut short of its stated length", cut, 1, {cutText}},
        {"closed with no reply", unanswered, 1, {cutText}},
        {"a chunked body cut between two chunks", chunksCut, 12, {cutText, stallText}},
    };
    for (const Case& c : cases) {
        for (int run = 0; run < c.runs; ++run) {
            SCOPED_TRACE(testing::Message() << c.what << ", run " << run);
            serveInstaller(c.reply);
            QDownloadApp* dialog = download();
            const QString text = wholeText(dialog->DownLoadProgressLabel);
            EXPECT_TRUE(c.told.contains(text)) << text.toStdString();
            expectFailedDownload(dialog, text);
            EXPECT_FALSE(server.requested().contains("/upd/CorvaneZentrikRepairforJPEG.exe.sig"));
            offer->deleteLater();
        }
    }

    // No server at all: the network's own words.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    settings.set("UpdateLink", QStringLiteral("http://127.0.0.1:%1/upd/").arg(port));
    QDownloadApp* dialog = download();
    expectFailedDownload(dialog, "Failed: connection refused");
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_EQ(quitCalls, 0);
    offer->deleteLater();

    // An address the client cannot speak to, in the same voice.
    settings.set("UpdateLink", QStringLiteral("ftp://127.0.0.1:%1/upd/").arg(port));
    dialog = download();
    expectFailedDownload(dialog, "Failed: the protocol \"ftp\" is unknown");
    EXPECT_EQ(quitCalls, 0);
}

// An installer that only the connection's close would end may be cut by a
// reset as well as whole: it is no installer, nothing is kept, and its
// signature is never asked for.
TEST_F(InstallerDownloadTest, AnInstallerWithoutAStatedEndFailsTheDownload)
{
    const std::pair<const char*, Ending> endings[] = {{"a reset", Ending::Reset}, {"a clean close", Ending::Close}};
    for (const auto& [what, ending] : endings) {
        SCOPED_TRACE(what);
        Reply unframed;
        unframed.raw = "HTTP/1.0 200 OK\r\n\r\n" + installer;
        unframed.ending = ending;
        serveInstaller(unframed);
        QDownloadApp* dialog = download();
        expectFailedDownload(dialog, "Failed: the server's reply does not say where it ends");
        EXPECT_FALSE(server.requested().contains("/upd/CorvaneZentrikRepairforJPEG.exe.sig"));
        EXPECT_EQ(quitCalls, 0);
        offer->deleteLater();
    }
}

// A reply whose body two readers would frame differently is no installer:
// the dialog says why, nothing is kept, no signature is asked for.
TEST_F(InstallerDownloadTest, AReplyOutsideHttpsSyntaxFailsTheDownload)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    const QByteArray body(1000, 'i');
    const std::pair<const char*, QByteArray> cases[] = {
        {"a folded length", ok + "Content-Length: 1\r\n 1000\r\n\r\n" + body},
        {"a blank before a coding's colon",
            ok + "Transfer-Encoding : chunked\r\n\r\n3e8\r\n" + body + "\r\n0\r\n\r\n"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        Reply malformed;
        malformed.raw = bytes;
        serveInstaller(malformed);
        QDownloadApp* dialog = download();
        expectFailedDownload(dialog, "Failed: the server's reply is not valid HTTP");
        EXPECT_FALSE(server.requested().contains("/upd/CorvaneZentrikRepairforJPEG.exe.sig"));
        EXPECT_TRUE(answerer.texts.isEmpty());
        offer->deleteLater();
    }
}

// Every value the bar is drawn with, or takes, during a download that
// reports its progress many times: it only moves forward, never drawn empty.
TEST_F(InstallerDownloadTest, TheProgressBarOnlyMovesForward)
{
    class BarValues : public QObject {
    public:
        QList<int> seen;
        bool eventFilter(QObject* bar, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                seen.append(static_cast<QProgressBar*>(bar)->value());
            return false;
        }
    };
    Reply dripped;
    dripped.body = installer + '#' + QByteArray(4 << 20, 'i') + '\n';
    dripped.dripMs = 30;
    serveInstaller(dripped);
    BarValues values;
    QDownloadApp* dialog = startDownload();
    dialog->ExeDownLoadProgressBar->installEventFilter(&values);
    QObject::connect(dialog->ExeDownLoadProgressBar, &QProgressBar::valueChanged, &values,
        [&values](int value) { values.seen.append(value); });
    QSignalSpy finished(dialog->findChild<HttpClient*>(), &HttpClient::requestFinished);
    ASSERT_TRUE(finished.wait(testsupport::kStateWaitMs));
    ASSERT_GE(values.seen.size(), 10);
    EXPECT_TRUE(std::is_sorted(values.seen.begin(), values.seen.end())) << ::testing::PrintToString(values.seen);
    EXPECT_GE(values.seen.first(), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return quitCalls > 0; }, testsupport::kStateWaitMs));
    QFile::remove(g_updateExePath);
}

TEST_F(InstallerDownloadTest, AReplyWithoutLengthShowsABusyBarAndZeroTotal)
{
    Reply unsized;
    unsized.body = installer;
    unsized.chunkSize = 16;
    serveInstaller(unsized);
    QDownloadApp* dialog = download();
    ASSERT_TRUE(QTest::qWaitFor([this] { return quitCalls > 0; }, testsupport::kStateWaitMs));
    EXPECT_EQ(dialog->ExeDownLoadProgressBar->maximum(), 0);
    EXPECT_TRUE(dialog->TimeElapsedLabel->text().endsWith("MB of  0.00 MB copied) "))
        << dialog->TimeElapsedLabel->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(marker); }, testsupport::kStateWaitMs));
    QFile::remove(g_updateExePath);
}

// An installer that says it is larger than the cap is refused before its body
// is read. (One that grows past the cap without saying so is shown below.)
TEST_F(InstallerDownloadTest, AnInstallerPastTheCapIsRefusedAndNotKept)
{
    Reply huge;
    huge.generated = kPastTheCap;
    serveInstaller(huge);
    server.bodyBytesSent = 0;
    QDownloadApp* dialog = download();
    expectFailedDownload(dialog, kPastTheCapText);
    EXPECT_EQ(wholeText(dialog->DownLoadProgressLabel), kPastTheCapText);
    EXPECT_LT(server.bodyBytesSent, qint64(16) << 20) << "the body was read";
    EXPECT_FALSE(server.requested().contains("/upd/CorvaneZentrikRepairforJPEG.exe.sig"));
    EXPECT_EQ(quitCalls, 0);
}

// A chunked reply, which does not state its length, is held to the cap as
// it arrives: an installer of the cap's size is taken, one byte more is
// refused. (The cap is lowered to a size a test can send; the real one is
// shown above.)
TEST_F(InstallerDownloadTest, AnInstallerWithoutLengthIsHeldToTheCap)
{
    constexpr qint64 cap = qint64(1) << 20;
    const platform::StandIn lowered(updatehooks::installerLimit, [] { return cap; });
    const QByteArray atCap = installer + QByteArray(cap - installer.size(), '#');
    Reply unsized;
    unsized.chunkSize = 64 * 1024;

    unsized.body = atCap + "#";
    serveInstaller(unsized);
    QDownloadApp* dialog = download();
    expectFailedDownload(dialog, "Failed: the installer is larger than 1 MB");
    EXPECT_FALSE(server.requested().contains("/upd/CorvaneZentrikRepairforJPEG.exe.sig"));
    EXPECT_EQ(quitCalls, 0);
    offer->deleteLater();

    unsized.body = atCap;
    serveInstaller(unsized);
    startDownload();
    ASSERT_TRUE(QTest::qWaitFor([this] { return quitCalls > 0; }, testsupport::kStateWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(marker); }, testsupport::kStateWaitMs));
    QFile::remove(g_updateExePath);
}

TEST_F(InstallerDownloadTest, ClosingTheDialogCancelsTheDownloadAndKeepsNothing)
{
    // Closed while the installer arrives, by Escape or by a close; then
    // while its signature is awaited.
    struct Case {
        const char* what;
        bool duringSignature;
        bool byEscape;
    };
    const Case cases[] = {
        {"Escape during the installer", false, true},
        {"closed during the installer", false, false},
        {"Escape during the signature", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply exe;
        Reply sig;
        if (c.duringSignature) {
            exe.body = installer;
            sig.body = signer->sign(work.path(), installer);
            sig.cutAfter = 10;
            sig.holdOpen = true;
        } else {
            exe.generated = qint64(512) << 20;
        }
        server.answer("CorvaneZentrikRepairforJPEG.exe", exe);
        server.answer("CorvaneZentrikRepairforJPEG.exe.sig", sig);
        server.bodyBytesSent = 0;
        QDownloadApp* dialog = startDownload();
        if (c.duringSignature) {
            ASSERT_TRUE(QTest::qWaitFor([this] {
                return server.requested().contains("/upd/CorvaneZentrikRepairforJPEG.exe.sig");
            }, testsupport::kStateWaitMs));
            QTest::qWait(100);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([this] { return server.bodyBytesSent > (4 << 20); }, testsupport::kStateWaitMs));
        }
        if (c.byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        const QList<HttpClient*> clients = dialog->findChildren<HttpClient*>();
        ASSERT_TRUE(QTest::qWaitFor([&clients] {
            return std::none_of(clients.begin(), clients.end(), [](HttpClient* client) { return client->isRunning(); });
        }, testsupport::kStateWaitMs));
        QTest::qWait(200);
        EXPECT_FALSE(QFile::exists(g_updateExePath));
        EXPECT_FALSE(QFile::exists(platform::installerSignaturePath(g_updateExePath)));
        if (!c.duringSignature) {
            EXPECT_LT(server.bodyBytesSent, qint64(256) << 20) << "the download went on after the close";
        }
        EXPECT_EQ(quitCalls, 0);
    }
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(answerer.texts.isEmpty());
}

TEST_F(InstallerDownloadTest, AStalledServerFailsTheDownloadWithAText)
{
    const platform::StandIn idleLimit(updatehooks::downloadIdleLimit, [] { return std::chrono::seconds(1); });
    Reply stalled;
    stalled.body = installer;
    stalled.cutAfter = 10;   // the header and a few bytes, then silence
    stalled.holdOpen = true;
    serveInstaller(stalled);
    QDownloadApp* dialog = download();
    expectFailedDownload(dialog, "Failed: nothing received for 1 seconds");
    EXPECT_EQ(quitCalls, 0);

    // The same silence before the header.
    Reply silent;
    silent.status = 0;
    serveInstaller(silent);
    dialog = download();
    expectFailedDownload(dialog, "Failed: nothing received for 1 seconds");
}

// The bar and the elapsed text follow the bytes stored, also when the
// server stalls right after a quick run of pieces (whose reports Qt's own
// progress signal would mostly leave out). The stall lasts until Escape:
// an idle limit ending it first would blank the text a busy machine had
// not yet been seen to show.
TEST_F(InstallerDownloadTest, TheProgressShowsTheBytesStoredDuringAStall)
{
    Reply stalling;
    stalling.body = installer + QByteArray(3 * 1048576 - installer.size(), '#');
    stalling.cutAfter = 5 * 1048576 / 2;
    stalling.dripMs = 2;
    stalling.holdOpen = true;
    serveInstaller(stalling);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        QDownloadApp* dialog = startDownload();
        // The bar, not the label: "2.50 MB" already reads so a few KiB short
        // of the stall.
        ASSERT_TRUE(QTest::qWaitFor([dialog] {
            return dialog->ExeDownLoadProgressBar->value() == 5 * 1048576 / 2;
        }, testsupport::kStateWaitMs)) << dialog->ExeDownLoadProgressBar->value();
        EXPECT_EQ(dialog->ExeDownLoadProgressBar->maximum(), 3 * 1048576);
        EXPECT_TRUE(dialog->TimeElapsedLabel->text().contains("(2.50 MB of  3.00 MB copied)"))
            << dialog->TimeElapsedLabel->text().toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
        offer->deleteLater();
    }
}

// Every failure the dialog can tell, with every reason it can carry, is read
// whole: only a path may give way, in its middle. Texts are shown as the
// dialog shows them, through its own label.
TEST_F(InstallerDownloadTest, EveryFailureTextShowsItsReasonWhole)
{
    settings.set("UpdateLink", "");   // the request fails, but only once the event loop runs
    QDownloadApp dialog(nullptr);
    QLabel& label = *dialog.DownLoadProgressLabel;
    QStringList fileReasons;
    for (int error = 1; error <= EHWPOISON; ++error)
        fileReasons << platform::failureReason(error);
    for (int error : {platform::kNotAFile, platform::kNameNotInSystemEncoding, platform::kHoldsASource})
        fileReasons << platform::failureReason(error);
    // The network's reasons in the program's own words, at the real limits.
    const QStringList networkReasons = {"the connection was closed before the download was complete",
        "nothing received for 60 seconds", "the server's reply header took more than 10 seconds",
        "the server's reply header is too large", "the server's reply is not valid HTTP",
        "the server's reply does not say where it ends"};
    const QString unableToSave = "Unable to save the file ";
    struct Case {
        QString before;   // %1: the reason
        QString path;
        QString after;    // %1: the reason
        QStringList reasons;
    };
    const Case cases[] = {
        {"%1", "", "",
            {"Not started: no update key is set", "Not started: the signature is missing",
                "Not started: the signature is wrong", "Not started: the installer was replaced after it was verified",
                kPastTheCapText}},
        {"Failed: %1", "", "", networkReasons},
        {"Not started: the signature could not be downloaded (%1)", "", "", networkReasons},
        {"Not started: the signature cannot be saved (%1)", "", "", fileReasons},
        {"Not started: the signature is unreadable (%1)", "", "", fileReasons},
        {"Not started: the installer is unreadable (%1)", "", "", fileReasons},
        {"Not started: the installer could not be made executable (%1)", "", "", fileReasons},
        {"Not started: the installer could not be run (%1)", "", "", fileReasons},
        {unableToSave, "CorvaneZentrikRepairforJPEG.exe", " : %1", fileReasons},
        {unableToSave, g_updateExePath, " : %1", fileReasons},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.before + c.path + c.after).toStdString());
        QStringList cut;
        for (const QString& reason : c.reasons) {
            const QString before = QString(c.before).replace("%1", reason);
            const QString after = QString(c.after).replace("%1", reason);
            fitToLabel(label, before, c.path, after);
            if (!label.text().startsWith(before) || !label.text().endsWith(after))
                cut << label.text();
            expectShownWhole(&label);
        }
        EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    }
}

TEST_F(InstallerDownloadTest, ElapsedAndRateTextsAtGivenByteCounts)
{
    settings.set("UpdateLink", "");   // the request fails, but only once the event loop runs
    QDownloadApp dialog(nullptr);
    qint64 now = 0;
    const platform::StandIn clock(updatehooks::elapsedMilliseconds, [&now](const QElapsedTimer&) { return now; });
    const auto progress = [&](qint64 ms, qint64 done, qint64 total) {
        now = ms;
        QMetaObject::invokeMethod(&dialog, "updateDataReadProgress", Q_ARG(qint64, done), Q_ARG(qint64, total));
    };
    struct Step {
        qint64 ms, done, total;
        const char* elapsed;
        const char* rate;   // the rate label afterwards
    };
    const Step steps[] = {
        {900, 2097152, 10485760, "Time Elapsed: 0 sec (2.00 MB of  10.00 MB copied) ", ""},   // first second: no rate
        {1500, 1048575, 10485760, "Time Elapsed: 1 sec (1.00 MB of  10.00 MB copied) ", ""},  // under one whole MiB
        {7400, 3670016, 10485760, "Time Elapsed: 7 sec (3.50 MB of  10.00 MB copied) ", "Transfer Rate: 438 KB/sec "},
        {9000, 500000, 10485760, "Time Elapsed: 9 sec (0.48 MB of  10.00 MB copied) ", "Transfer Rate: 438 KB/sec "},  // rate 0 keeps the text
        {2000, 10485760, 10485760, "Time Elapsed: 2 sec (10.00 MB of  10.00 MB copied) ", "Transfer Rate: 5120 KB/sec "},
        {1999, 2086666, 0, "Time Elapsed: 1 sec (1.99 MB of  0.00 MB copied) ", "Transfer Rate: 1024 KB/sec "},
        // Long figures, read whole with the wide fonts of a Linux desktop.
        {112300, 142407106, 157286400, "Time Elapsed: 112 sec (135.81 MB of  150.00 MB copied) ",
            "Transfer Rate: 1234 KB/sec "},
        {3599999, updatefiles::kInstallerLimit - 1, updatefiles::kInstallerLimit,
            "Time Elapsed: 3599 sec (1024.00 MB of  1024.00 MB copied) ",
            "Transfer Rate: 291 KB/sec "},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.elapsed);
        progress(s.ms, s.done, s.total);
        EXPECT_EQ(dialog.TimeElapsedLabel->text(), s.elapsed);
        EXPECT_EQ(dialog.TransferRateLabel->text(), s.rate);
        EXPECT_EQ(dialog.ExeDownLoadProgressBar->maximum(), int(s.total));
        expectShownWhole(dialog.TimeElapsedLabel);
        expectShownWhole(dialog.TransferRateLabel);
    }
}

} // namespace
