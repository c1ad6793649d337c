#pragma once

// A scratch folder private to one fuzzing process, made before the engine
// first asks for the system temporary folder, so that parallel fuzzing
// processes never share (or wipe) each other's files. Removed at exit.

#include <QDir>
#include <QString>

#include <cstdlib>
#include <string>

namespace fuzzscratch {

// The process's own folder, no trailing "/". Points TMPDIR at it, which is
// where the engine's scratch folder is then made.
inline const QString& folder()
{
    // Never destroyed: the removal at exit, registered while the path is
    // being made, runs after the destructors of statics made before it.
    static const QString* const path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/halvora-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        setenv("TMPDIR", pattern.c_str(), 1);
        std::atexit([] { QDir(folder()).removeRecursively(); });
        return new QString(QString::fromStdString(pattern));
    }();
    return *path;
}

} // namespace fuzzscratch
