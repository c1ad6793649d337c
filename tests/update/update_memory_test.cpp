// What a server that never stops sending can make the update take: an
// endless chunked body or an endless reply header, sent as fast as loopback
// carries it, keeps the program's resident memory within a fixed bound for
// the start-up check, the signature and the installer.
#include "tests/update/ClosedByClient.h"
#include "tests/update/UpdateTestSupport.h"
#include "devsupport/EndlessReplyServer.h"
#include "devsupport/ResidentMemory.h"
#include "update/HttpClient.h"
#include "update/QCheckUpdate.h"
#include "update/QDownloadApp.h"
#include "update/QShowUpdate.h"
#include "update/UpdateFiles.h"

#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVORA_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HALVORA_UNDER_ASAN 1
#endif

#ifdef HALVORA_UNDER_ASAN
// The address sanitizer holds freed memory back from reuse in its quarantine
// (256 MiB by default), which the resident size counts as taken: a small one
// still catches a use after free, and lets the bound mean here what it
// means without the sanitizer.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8";
}
#endif

namespace {

using namespace updatetest;

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UpdateTestEnvironment);

// What the program may take above its idle size, whatever a server sends.
constexpr qint64 kMemoryBound = 64LL << 20;

using Endless = devsupport::EndlessReplyServer::Endless;
// Header lines that never end, and a header that never ends its line.
constexpr Endless kEndlessHeaders[] = {Endless::HeaderLine, Endless::HeaderLines};
const QString kHeaderTooLarge = QStringLiteral("the server's reply header is too large");

class UpdateMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        resetUpdateGlobals();
        g_updateExePath = updatefiles::localPath(updatefiles::installerName());
        g_updateTextPath = updatefiles::localPath(updatefiles::versionTextName());
        settings.set("UpdateLink", server.base());
        settings.set("Version", "4.5.0.0");
    }

    // The start-up check as the program makes it, run until its request has
    // finished; the highest resident size meanwhile.
    qint64 peakOfCheck(QCheckUpdate*& checker, HttpClient*& client)
    {
        checker = new QCheckUpdate(&window);
        client = checker->findChild<HttpClient*>();
        auto finished = std::make_shared<bool>(false);
        QObject::connect(client, &HttpClient::requestFinished, client, [finished] { *finished = true; });
        const qint64 peak = devsupport::peakResidentWhile([finished] { return *finished; }, 60000);
        EXPECT_TRUE(*finished);
        return peak;
    }

    // The download dialog as the Update button makes it, run until its
    // progress text says how it ended; the highest resident size meanwhile.
    qint64 peakOfDownload(QDownloadApp*& dialog)
    {
        g_updateAvailable = true;
        g_newVersionText = "4.5.0.1";
        auto* offer = new QShowUpdate(&window);
        offer->setVisible(true);
        offer->UpdateButton->click();
        dialog = offer->findChild<QDownloadApp*>();
        const auto ended = [&dialog] {
            const QString text = QTextDocumentFragment::fromHtml(dialog->DownLoadProgressLabel->toolTip()).toPlainText()
                + dialog->DownLoadProgressLabel->text();
            return text.contains("Failed") || text.contains("Not started");
        };
        return devsupport::peakResidentWhile(ended, 60000);
    }

    devsupport::EndlessReplyServer server;
    ProductSettingsFile settings;
    MessageBoxAnswerer answerer;
    QWidget window;
    const qint64 idle = devsupport::residentBytes();
    int quitCalls = 0;
    platform::StandIn<void()> quit {updatehooks::quitApplication, [this] { ++quitCalls; }};
};

TEST_F(UpdateMemoryTest, AnEndlessVersionTextAtStartUpIsCappedInBoundedMemory)
{
    QCheckUpdate* checker = nullptr;
    HttpClient* client = nullptr;
    const qint64 peak = peakOfCheck(checker, client);
    EXPECT_LT(peak - idle, kMemoryBound) << "peak " << (peak >> 20) << " MiB, idle " << (idle >> 20) << " MiB";
    // Nothing more is read once the text is capped: what was sent stays near the cap.
    EXPECT_LT(server.bodyBytesSent(), 64LL << 20);
    EXPECT_EQ(checker->findChild<QShowUpdate*>(), nullptr);
}

TEST_F(UpdateMemoryTest, AnEndlessSignatureIsWrongInBoundedMemory)
{
    const QTemporaryDir keys;
    settings.set("UpdatePublicKey", QString::fromLatin1(SigningKey::make(keys.path(), "signer").publicKeyPem));
    server.answerWith(updatefiles::installerName().toUtf8(), "#!/bin/sh\n");
    QDownloadApp* dialog = nullptr;
    const qint64 peak = peakOfDownload(dialog);
    EXPECT_LT(peak - idle, kMemoryBound) << "peak " << (peak >> 20) << " MiB, idle " << (idle >> 20) << " MiB";
    EXPECT_EQ(dialog->DownLoadProgressLabel->text(), "Not started: the signature is wrong");
    EXPECT_EQ(quitCalls, 0);
}

TEST_F(UpdateMemoryTest, AnEndlessInstallerIsRefusedAtItsCapInBoundedMemory)
{
    const QTemporaryDir keys;
    settings.set("UpdatePublicKey", QString::fromLatin1(SigningKey::make(keys.path(), "signer").publicKeyPem));
    // Far more than the bound, and less than a real gibibyte on the disk.
    const platform::StandIn cap(updatehooks::installerLimit, [] { return qint64(256) << 20; });
    QDownloadApp* dialog = nullptr;
    const qint64 peak = peakOfDownload(dialog);
    EXPECT_LT(peak - idle, kMemoryBound) << "peak " << (peak >> 20) << " MiB, idle " << (idle >> 20) << " MiB";
    EXPECT_EQ(dialog->DownLoadProgressLabel->text(), "Failed: the installer is larger than 256 MB");
    EXPECT_FALSE(QFile::exists(g_updateExePath));
    EXPECT_EQ(quitCalls, 0);
}

TEST_F(UpdateMemoryTest, AnEndlessHeaderAtStartUpFailsQuietlyInBoundedMemory)
{
    for (const Endless what : kEndlessHeaders) {
        SCOPED_TRACE(int(what));
        devsupport::EndlessReplyServer endless(what);
        settings.set("UpdateLink", endless.base());
        QCheckUpdate* checker = nullptr;
        HttpClient* client = nullptr;
        const qint64 peak = peakOfCheck(checker, client);
        EXPECT_EQ(client->reason(), kHeaderTooLarge);
        EXPECT_LT(peak - idle, kMemoryBound) << "peak " << (peak >> 20) << " MiB, idle " << (idle >> 20) << " MiB";
        expectClosedByClient(endless);
        EXPECT_EQ(checker->findChild<QShowUpdate*>(), nullptr);
        EXPECT_TRUE(answerer.texts.isEmpty());
        delete checker;
    }
}

TEST_F(UpdateMemoryTest, AnEndlessHeaderFailsTheDownloadInBoundedMemory)
{
    const QTemporaryDir keys;
    settings.set("UpdatePublicKey", QString::fromLatin1(SigningKey::make(keys.path(), "signer").publicKeyPem));
    for (const Endless what : kEndlessHeaders) {
        SCOPED_TRACE(int(what));
        devsupport::EndlessReplyServer endless(what);
        settings.set("UpdateLink", endless.base());
        QDownloadApp* dialog = nullptr;
        const qint64 peak = peakOfDownload(dialog);
        EXPECT_LT(peak - idle, kMemoryBound) << "peak " << (peak >> 20) << " MiB, idle " << (idle >> 20) << " MiB";
        EXPECT_EQ(dialog->DownLoadProgressLabel->text(), "Failed: " + kHeaderTooLarge);
        expectClosedByClient(endless);
        EXPECT_FALSE(QFile::exists(g_updateExePath));
        EXPECT_EQ(quitCalls, 0);
        delete dialog->parent();
    }
}

} // namespace
