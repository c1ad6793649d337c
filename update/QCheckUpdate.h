// The hidden update checker: fetches the version text, compares it with the
// installed version and offers what it found.
#pragma once

#include "ui_CheckUpdate.h"

#include <QDialog>
#include <QString>

class HttpClient;
class DownloadFile;

// Created by the main window, with the window as its parent, for the silent
// check at start-up and for every manual check; it starts its request at
// once and stays hidden. It evaluates one reply and then stays as the parent
// of the update-available dialog it may have opened.
class QCheckUpdate : public QDialog, public Ui::CheckUpdate {
    Q_OBJECT
public:
    explicit QCheckUpdate(QWidget* parent);
    ~QCheckUpdate() override;

public slots:
    void httpRequestFinished(int requestId, bool error);
    void readResponseHeader(int statusCode, const QString& reasonPhrase);

private:
    void initUpdateFilePaths();
    void createWebClient();
    void startVersionDownload();

    HttpClient* webClient = nullptr;
    int getRequestId = 0;
    bool requestAborted = false;
    QString localFilePath;
    bool bChecking = false;
    DownloadFile* file = nullptr;
    QString strLine1Version;
    QString strLine2Version;
    int nResponsesHandled = 0;
};
