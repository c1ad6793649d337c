// Where a repair pass puts its results until they are saved.

#include "engine/WorkFolder.h"

#include "engine/SaveFolders.h"
#include "platform/TempFolder.h"

namespace workfolder {

QString path(const QString& name)
{
    const QString temp = platform::systemTempFolder();
    if (name.isEmpty() || temp.isEmpty())
        return QString();
    return savefolders::folderIn(temp, name);
}

} // namespace workfolder
