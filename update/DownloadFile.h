// A download's file, written straight through its descriptor: a write or
// close that fails keeps the system's errno, so its reason reads the same
// in every language the user may run the program in.
#pragma once

#include "platform/IoOutcome.h"

#include <QIODevice>
#include <QString>

class DownloadFile : public QIODevice {
public:
    explicit DownloadFile(const QString& path);
    ~DownloadFile() override;
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    QString fileName() const { return path; }
    // Takes fd, open for writing, as this file's own; the device is then
    // open for writing.
    void openOn(int fd);
    // Closes the file: the first failure of its writes or of the close
    // itself, or success. Its error string words a failed write as
    // platform::failureReason does.
    [[nodiscard]] platform::IoOutcome finish();
    // Closes the file, whether that worked or not.
    void close() override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QString path;
    int fd = -1;
    platform::IoOutcome failure = platform::IoOutcome::ok();
};
