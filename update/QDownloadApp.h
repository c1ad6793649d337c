// The installer download dialog: fetches the installer with progress,
// checks its signature, starts it and ends the program.
#pragma once

#include "ui_DownloadUpdate.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class HttpClient;
class DownloadFile;
namespace platform {
struct FileIdentity;
}

// Created by the Update button of the update-available dialog, its parent.
// It downloads at once; after a failure it stays open, without buttons,
// until Escape closes it. Closed during the download, it cancels it.
class QDownloadApp : public QDialog, public Ui::DownloadUpdate {
    Q_OBJECT
public:
    explicit QDownloadApp(QWidget* parent);
    ~QDownloadApp() override;

public slots:
    void reject() override;

private slots:
    void httpDownloadRequestFinished(int requestId, bool error);
    void readResponseHeader(int statusCode, const QString& reasonPhrase);
    void updateDataReadProgress(qint64 done, qint64 total);
    void signatureDownloadFinished(int requestId, bool error);

private:
    void createWebClient();
    void startInstallerDownload();
    void startSignatureDownload();
    void showProgressText(const QString& before, const QString& path = QString(), const QString& after = QString());
    void showFailure(const QString& text);
    void showUnableToSave(const QString& name, const QString& reason);
    void blankProgressTexts();
    void discardDownload();
    void refuseInstaller(const QString& reason);
    void startInstaller(const platform::FileIdentity& verified);

    int getRequestId = 0;
    bool requestAborted = false;
    QElapsedTimer downloadTime;
    HttpClient* webClient = nullptr;
    DownloadFile* file = nullptr;
    // Where the installer is stored (the last segment of its address in the
    // download folder) and its detached signature, fetched after it.
    QString localFilePath;
    HttpClient* signatureClient = nullptr;
    DownloadFile* signatureFile = nullptr;
};
