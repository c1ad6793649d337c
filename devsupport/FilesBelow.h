#pragma once

// Lists the files below a folder: the tests and the fuzz targets look
// through what a repair left behind.

#include <QDir>
#include <QDirIterator>
#include <QStringList>

namespace devsupport {

// Every file below folder, hidden ones included, at any depth.
inline QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace devsupport
