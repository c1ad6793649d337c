// The hidden update checker.
#include "update/QCheckUpdate.h"

#include "platform/ProductSettings.h"
#include "platform/RegularFile.h"
#include "platform/TempFolder.h"
#include "update/HttpClient.h"
#include "update/ModalMessages.h"
#include "update/QShowUpdate.h"
#include "update/UpdateFiles.h"
#include "update/UpdateGlobals.h"
#include "update/VersionRule.h"

#include <QTextStream>

#include <cstdio>

QCheckUpdate::QCheckUpdate(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    initUpdateFilePaths();
    createWebClient();
    nResponsesHandled = 0;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
}

QCheckUpdate::~QCheckUpdate()
{
    // The main window's pointer must not outlive the checker it names.
    if (g_checkUpdateDialog == this)
        g_checkUpdateDialog = nullptr;
    delete file;
}

void QCheckUpdate::initUpdateFilePaths()
{
    const platform::UpdateFolder folder = platform::updateFolder();
    g_updateTextPath = updatefiles::localPath(updatefiles::versionTextName(), folder);
    g_updateExePath = updatefiles::localPath(updatefiles::installerName(), folder);
}

void QCheckUpdate::createWebClient()
{
    webClient = new HttpClient(this);
    connect(webClient, &HttpClient::requestFinished, this, &QCheckUpdate::httpRequestFinished);
    connect(webClient, &HttpClient::responseHeaderReceived, this, &QCheckUpdate::readResponseHeader);
    startVersionDownload();
}

void QCheckUpdate::startVersionDownload()
{
    setVisible(false);
    bChecking = true;
    updatefiles::removeDownload(g_updateTextPath);

    // Settings an administrator deployed but nobody can read leave the
    // update off, rather than the user's own file deciding where it goes.
    if (!platform::systemSettingsReadable()) {
        bChecking = false;
        return;
    }
    const QUrl address = updatefiles::updateAddress(updatefiles::versionTextName());
    localFilePath = updatefiles::localPathFor(address);

    // A new file: with an address whose name differs from the usual one, an
    // older, longer text under that name must not leave lines behind.
    file = new DownloadFile(localFilePath);
    if (!updatefiles::openDownload(*file).succeeded()) {
        bChecking = false;
        return;
    }
    requestAborted = false;
    // Only the first two lines count: a longer text is cut, not refused.
    getRequestId = webClient->get(updatefiles::requestAddress(address), file, updatefiles::kVersionTextLimit,
        HttpClient::OverLimit::KeepStart);
}

void QCheckUpdate::readResponseHeader(int statusCode, const QString&)
{
    if (HttpClient::accepts(statusCode))
        return;
    // The client has already ended the request and closed its connection.
    bChecking = false;
    requestAborted = true;
    close();
}

void QCheckUpdate::httpRequestFinished(int requestId, bool error)
{
    g_updateAvailable = false;
    g_majorUpdateAvailable = false;
    if (requestAborted)
        updatefiles::removeDownload(localFilePath);
    if (requestId != getRequestId)
        return;
    const bool saved = !file || updatefiles::closeDownload(*file).isEmpty();
    if (error || !saved) {
        updatefiles::removeDownload(localFilePath);
        close();
        return;
    }
    if (!bChecking)
        return;

    const platform::OpenedStream opened = platform::openRegularFile(localFilePath);
    if (opened.file == nullptr)
        return;
    QByteArray versionText(updatefiles::kVersionTextLimit, '\0');
    versionText.truncate(qsizetype(std::fread(versionText.data(), 1, versionText.size(), opened.file)));
    const bool read = std::ferror(opened.file) == 0;
    std::fclose(opened.file);
    if (!read)
        return;
    const QString installed = platform::productSetting(QStringLiteral("Version"));
    if (installed.isEmpty()) {
        close();
        return;
    }
    QTextStream stream(versionText);
    const QString line1 = stream.readLine().trimmed();
    const QString line2 = stream.readLine().trimmed();
    if (nResponsesHandled != 0)
        return;
    nResponsesHandled = 1;

    strLine1Version = line1.left(7);
    strLine2Version = line2.left(7);
    const VersionFinding finding = compareVersionLines(strLine1Version, strLine2Version, installed);
    g_updateAvailable = finding.updateAvailable;
    g_majorUpdateAvailable = finding.majorUpdateAvailable;
    if (finding.updateAvailable)
        g_newVersionText = finding.newVersionText;

    if (g_updateAvailable || g_majorUpdateAvailable) {
        QShowUpdate* offer = new QShowUpdate(this);
        close();
        offer->setVisible(true);
    } else if (g_reportNoUpdate) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Halvora JPEG Repair"), tr("No update available"),
            QMessageBox::Ok);
        modalmessages::run(box);
    }
}
