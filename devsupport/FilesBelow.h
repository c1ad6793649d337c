#pragma once

// Lists the files below a folder: the tests and the fuzz targets look
// through what a repair left behind.

#include "devsupport/WorkFolderMark.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>

namespace devsupport {

// Every file below folder, hidden ones included, at any depth, but the marks
// repair_folder leaves in its work folders: no output of a repair.
inline QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!workfoldermark::isMarkName(it.fileName()))
            files << file;
    }
    return files;
}

} // namespace devsupport
