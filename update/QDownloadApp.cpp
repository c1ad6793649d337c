// The installer download dialog.
#include "update/QDownloadApp.h"

#include "platform/FailureReason.h"
#include "platform/InstallerSignature.h"
#include "platform/ProgramStart.h"
#include "platform/TempFolder.h"
#include "update/CenterOnDesktop.h"
#include "update/FitToLabel.h"
#include "update/HttpClient.h"
#include "update/ModalMessages.h"
#include "update/UpdateFiles.h"
#include "update/UpdateGlobals.h"
#include "update/UpdateHooks.h"

#include <QDebug>

#include <climits>

namespace {

constexpr double kMebibyte = 1048576.0;

// Without a key no installer can be verified: said before the download and,
// should the key go meanwhile, after it.
QString noKeyText()
{
    return QDownloadApp::tr("Not started: no update key is set");
}

// Why a request broke off that neither a cap nor this dialog ended.
QString brokenOff(const HttpClient& client)
{
    switch (client.failure()) {
    case HttpClient::Failure::IdleTimedOut:
        return QDownloadApp::tr("nothing received for %1 seconds")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(updatehooks::downloadIdleLimit()).count());
    case HttpClient::Failure::Cut:
        return QDownloadApp::tr("the connection was closed before the download was complete");
    default:
        return client.reason();
    }
}

} // namespace

QDownloadApp::QDownloadApp(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    createWebClient();
    centerOnDesktop(this);
}

QDownloadApp::~QDownloadApp()
{
    delete file;
    delete signatureFile;
}

void QDownloadApp::createWebClient()
{
    webClient = new HttpClient(this);
    connect(webClient, &HttpClient::requestFinished, this, &QDownloadApp::httpDownloadRequestFinished);
    connect(webClient, &HttpClient::dataReadProgress, this, &QDownloadApp::updateDataReadProgress);
    connect(webClient, &HttpClient::responseHeaderReceived, this, &QDownloadApp::readResponseHeader);
    startInstallerDownload();
}

void QDownloadApp::startInstallerDownload()
{
    // Each removal opens the Update folder without following a link: one
    // put in its place never leads it into another folder.
    updatefiles::removeDownload(g_updateExePath);
    updatefiles::removeDownload(g_updateTextPath);

    // Without a key nothing could ever be started: nothing is fetched.
    if (!platform::updateKeySet()) {
        showFailure(noKeyText());
        return;
    }
    const QUrl address = updatefiles::updateAddress(updatefiles::installerName());
    // A folder that cannot be made refuses the download with its own reason.
    const platform::UpdateFolder folder = platform::updateFolder();
    if (!folder.made.succeeded()) {
        showUnableToSave(address.fileName(), platform::failureReason(folder.made.error));
        return;
    }
    localFilePath = updatefiles::localPathFor(address, folder);
    updatefiles::removeDownload(platform::installerSignaturePath(localFilePath));
    // Something that cannot be taken away from the installer's name would
    // stand for this download: nothing is fetched, and the user is told why
    // instead of watching a dialog that never starts.
    file = new DownloadFile(localFilePath);
    const platform::IoOutcome opened = updatefiles::openDownload(*file);
    if (!opened.succeeded()) {
        showUnableToSave(localFilePath, platform::failureReason(opened.error));
        return;
    }
    requestAborted = false;
    getRequestId = webClient->get(updatefiles::requestAddress(address), file, updatehooks::installerLimit(),
        HttpClient::OverLimit::Fail);
    InfoLabel->setText(tr("Please wait process will take few ") + tr("seconds or minutes "));
}

// Closing the dialog (Escape, close) ends a download still under way: what
// it received is removed and nothing is started.
void QDownloadApp::reject()
{
    if (webClient->isRunning())
        webClient->abort();
    if (signatureClient && signatureClient->isRunning())
        signatureClient->abort();
    QDialog::reject();
}

// Everything this label shows after the form's first text is plain text: a
// server's reason phrase or a file's path must not be read as markup. The
// reason at its end is always read: a long path is shortened in its middle,
// and the tooltip holds the whole text.
void QDownloadApp::showProgressText(const QString& before, const QString& path, const QString& after)
{
    fitToLabel(*DownLoadProgressLabel, before, path, after);
}

// A download that cannot go on: the progress texts give way to why.
void QDownloadApp::showFailure(const QString& text)
{
    blankProgressTexts();
    showProgressText(text);
}

// Why the installer, or the file it would be stored in, cannot be saved.
void QDownloadApp::showUnableToSave(const QString& name, const QString& reason)
{
    blankProgressTexts();
    showProgressText(QStringLiteral("Unable to save the file "), name, QStringLiteral(" : ") + reason);
}

void QDownloadApp::blankProgressTexts()
{
    const QString blank = QStringLiteral(" ");
    InfoLabel->setText(blank);
    DownLoadLabel->setText(blank);
    TimeElapsedLabel->setText(blank);
    TransferRateLabel->setText(blank);
    ExeDownLoadProgressBar->hide();
}

// A cut or refused download leaves no file behind.
void QDownloadApp::discardDownload()
{
    if (!file)
        return;
    file->close();
    updatefiles::removeDownload(localFilePath);
    delete file;
    file = nullptr;
}

void QDownloadApp::readResponseHeader(int statusCode, const QString& reasonPhrase)
{
    if (HttpClient::accepts(statusCode)) {
        downloadTime.start();
        return;
    }
    // The client has already ended the request and closed its connection.
    requestAborted = true;
    // A reply without a reason phrase is named by its status.
    const QString failed = tr("Failed: ") + (reasonPhrase.trimmed().isEmpty() ? QString::number(statusCode) : reasonPhrase);
    showFailure(failed);
    QMessageBox box(QMessageBox::Information, QString(), failed, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    modalmessages::run(box);
}

void QDownloadApp::updateDataReadProgress(qint64 done, qint64 total)
{
    // The bar counts in ints; a total past their range is shown in KiB. It
    // is never reset here: a reset repaints it empty at once, and the bar
    // only moves forward while data arrives.
    const int scale = total > INT_MAX ? 1024 : 1;
    ExeDownLoadProgressBar->setMaximum(int(total / scale));
    ExeDownLoadProgressBar->setValue(int(done / scale));

    const qint64 seconds = updatehooks::elapsedMilliseconds(downloadTime) / 1000;
    const double doneMB = double(done) / kMebibyte;
    const double totalMB = double(total) / kMebibyte;
    TimeElapsedLabel->setText(tr("Time Elapsed: ") + QString::number(seconds) + tr(" sec ") + QLatin1Char('(')
        + QString::number(doneMB, 'f', 2) + tr(" MB of  ") + QString::number(totalMB, 'f', 2)
        + tr(" MB copied) "));
    if (seconds == 0)
        return;
    // Whole mebibytes only: below one, no rate is shown.
    const qint64 rate = qint64(doneMB) * 1024 / seconds;
    if (rate <= 0)
        return;
    TransferRateLabel->setText(tr("Transfer Rate: ") + QString::number(rate) + tr(" KB/sec "));
}

void QDownloadApp::httpDownloadRequestFinished(int requestId, bool error)
{
    if (requestAborted)
        discardDownload();
    if (requestId != getRequestId)
        return;
    const QString notSaved = file ? updatefiles::closeDownload(*file) : QString();
    if (error || !notSaved.isEmpty()) {
        discardDownload();
        // An installer whose bytes did not all reach the disk is none,
        // whatever the network says.
        if (!notSaved.isEmpty()) {
            showUnableToSave(localFilePath, notSaved);
            return;
        }
        // A refused reply, or a close by the user, already says why.
        if (webClient->failure() == HttpClient::Failure::Refused || webClient->failure() == HttpClient::Failure::Aborted) {
            blankProgressTexts();
            return;
        }
        if (webClient->failure() == HttpClient::Failure::TooLarge) {
            showFailure(tr("Failed: the installer is larger than %1 MB").arg(updatehooks::installerLimit() / 1048576));
            return;
        }
        showFailure(tr("Failed: ") + brokenOff(*webClient));
        return;
    }
    InfoLabel->hide();
    DownLoadLabel->hide();
    TimeElapsedLabel->hide();
    TransferRateLabel->hide();
    ExeDownLoadProgressBar->hide();
    delete file;
    file = nullptr;
    startSignatureDownload();
}

// Downloaded code is never started unchecked: the installer's detached
// signature comes from the same place and must verify first.
void QDownloadApp::startSignatureDownload()
{
    const QString signaturePath = platform::installerSignaturePath(localFilePath);
    signatureFile = new DownloadFile(signaturePath);
    const platform::IoOutcome opened = updatefiles::openDownload(*signatureFile);
    if (!opened.succeeded()) {
        refuseInstaller(tr("Not started: the signature cannot be saved (%1)").arg(platform::failureReason(opened.error)));
        return;
    }
    signatureClient = new HttpClient(this);
    connect(signatureClient, &HttpClient::requestFinished, this, &QDownloadApp::signatureDownloadFinished);
    // On the server the signature stands beside the installer, named as it is on disk.
    const QUrl signatureAddress
        = updatefiles::updateAddress(platform::installerSignaturePath(updatefiles::installerName()));
    signatureClient->get(updatefiles::requestAddress(signatureAddress), signatureFile,
        platform::kInstallerSignatureSize, HttpClient::OverLimit::Fail);
}

void QDownloadApp::signatureDownloadFinished(int, bool error)
{
    const QString notSaved = updatefiles::closeDownload(*signatureFile);
    delete signatureFile;
    signatureFile = nullptr;
    if (!notSaved.isEmpty()) {
        refuseInstaller(tr("Not started: the signature cannot be saved (%1)").arg(notSaved));
        return;
    }

    platform::InstallerVerdict verdict {platform::InstallerCheck::NoSignature, platform::IoOutcome::ok()};
    if (!error) {
        verdict = updatehooks::verifyInstaller(localFilePath);
    } else if (signatureClient->failure() == HttpClient::Failure::TooLarge) {
        verdict.check = platform::InstallerCheck::Invalid;
    } else if (signatureClient->failure() != HttpClient::Failure::Refused
        && signatureClient->failure() != HttpClient::Failure::Aborted) {
        // A refused request (or a closed dialog) is a missing signature,
        // one longer than a signature a wrong one; any other failure is told.
        refuseInstaller(tr("Not started: the signature could not be downloaded (%1)").arg(brokenOff(*signatureClient)));
        return;
    }
    switch (verdict.check) {
    case platform::InstallerCheck::Verified:
        startInstaller(verdict.checked);
        return;
    case platform::InstallerCheck::NoKey:
        refuseInstaller(noKeyText());
        return;
    case platform::InstallerCheck::NoSignature:
        refuseInstaller(tr("Not started: the signature is missing"));
        return;
    case platform::InstallerCheck::Invalid:
        refuseInstaller(tr("Not started: the signature is wrong"));
        return;
    case platform::InstallerCheck::SignatureUnreadable:
        refuseInstaller(tr("Not started: the signature is unreadable (%1)").arg(platform::failureReason(verdict.read.error)));
        return;
    case platform::InstallerCheck::InstallerUnreadable:
        refuseInstaller(tr("Not started: the installer is unreadable (%1)").arg(platform::failureReason(verdict.read.error)));
        return;
    }
}

// The installer is never left behind unstarted; the reason also goes to the
// debug output, for whoever looks at a program that stayed open.
void QDownloadApp::refuseInstaller(const QString& reason)
{
    updatefiles::removeDownload(localFilePath);
    updatefiles::removeDownload(platform::installerSignaturePath(localFilePath));
    showProgressText(reason);
    qWarning().noquote() << reason;
}

void QDownloadApp::startInstaller(const platform::FileIdentity& verified)
{
    // Executable only now that it has verified, and only the file that did:
    // its mode is changed through a descriptor that never follows a link,
    // and a name that no longer holds that file (a link, another file,
    // nothing) is refused.
    const platform::InstallerPreparation prepared = platform::makeInstallerExecutable(localFilePath, verified);
    if (prepared.outcome == platform::InstallerPrepared::Replaced) {
        refuseInstaller(tr("Not started: the installer was replaced after it was verified"));
        return;
    }
    if (prepared.outcome == platform::InstallerPrepared::Failed) {
        refuseInstaller(tr("Not started: the installer could not be made executable (%1)")
                            .arg(platform::failureReason(prepared.io.error)));
        return;
    }
    // Then it is started by its path, with no shell in between: the name is
    // looked up once more, so whatever stands under it at that moment, a
    // link followed, is what runs. Only a process that may write in the
    // Update folder, inside this user's private folder, could change it
    // between the check and the start. A verified installer this system
    // cannot run (a Windows program here) must not end the program as if it
    // had started.
    if (const platform::IoOutcome started = platform::startDetached(localFilePath); !started.succeeded()) {
        refuseInstaller(tr("Not started: the installer could not be run (%1)").arg(platform::failureReason(started.error)));
        return;
    }
    close();
    // The exit's wipe of this copy's folder leaves the installer in place:
    // it may read its own file after the program has gone.
    platform::keepAtExit(localFilePath);
    g_installerStarted = true;
    updatehooks::quitApplication();
}
