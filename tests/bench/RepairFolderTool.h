#pragma once

// What the tests of repair_folder share: where the tool is, what one run
// of it gave, and the name of a work folder's own mark.

#include "devsupport/WorkFolderMark.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace repairfoldertool {

#ifdef HALVORA_REPAIR_FOLDER
inline const char kTool[] = HALVORA_REPAIR_FOLDER;
#else
inline const char kTool[] = "";
#endif

struct ToolRun {
    int exitCode = -1; // -1 when a signal ended the run, or it did not end
    QString out;
    QString err;
};

// Waits for process (started with the tool) and reads what it gave; a run
// killed by a signal, or still running after two minutes (then killed),
// fails the test.
inline ToolRun finish(QProcess& process)
{
    const bool ended = process.waitForFinished(120000);
    EXPECT_TRUE(ended) << "still running after two minutes";
    if (!ended) {
        process.kill();
        process.waitForFinished(-1);
    } else {
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed by a signal";
    }
    return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The name of folder's own mark, as the system reaches the folder now;
// empty when it cannot be looked at or its disk records no birth time.
inline QByteArray markNameOf(const QString& folder)
{
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const workfoldermark::OwnName own = workfoldermark::ownNameOf(fd);
    close(fd);
    return own.name;
}

} // namespace repairfoldertool
