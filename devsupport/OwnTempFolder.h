#pragma once

// A temporary folder of the process's own for the test programs and the fuzz
// targets: they run side by side, and the engine's scratch and work folders
// sit below the temporary folder, so each gets its own and never wipes
// another's files.

#include "platform/PathBytes.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdlib>

namespace devsupport {

// Makes a fresh folder below the temporary folder at the first call, points
// TMPDIR at it and removes it when the process exits. Call it before the
// engine first asks for the temporary folder, which it then makes its own
// folders in. The folder, no trailing "/"; empty when it cannot be made, and
// TMPDIR then stays as it was.
inline const QString& ownTempFolder()
{
    // Never destroyed, and the removal is registered while the path is being
    // made: it runs after the destructors of the statics made after it, the
    // engine's folder (which wipes itself) among them.
    static const QString* const path = [] {
        QByteArray pattern = platform::pathBytes(QDir::tempPath()) + "/halvora-own-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return new QString();
        setenv("TMPDIR", pattern.constData(), 1);
        std::atexit([] { QDir(ownTempFolder()).removeRecursively(); });
        return new QString(platform::pathText(pattern));
    }();
    return *path;
}

} // namespace devsupport
