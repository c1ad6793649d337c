#pragma once

// Puts a stand-in xdg-open first on PATH for as long as the object lives: a
// small shell script, so the program starts and watches a real process.

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

class OpenerOnPath {
public:
    // body runs with the URL as $1; an empty body leaves no xdg-open at all,
    // not even the system's.
    explicit OpenerOnPath(const QByteArray& body)
        : savedPath_(qgetenv("PATH"))
    {
        const QString opener = folder_.path() + QStringLiteral("/xdg-open");
        if (!body.isEmpty()) {
            ready_ = writeFile(opener, "#!/bin/sh\n" + body + "\n")
                && QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("PATH", folder_.path().toUtf8() + ':' + savedPath_);
        } else {
            ready_ = folder_.isValid();
            qputenv("PATH", folder_.path().toUtf8());
        }
    }
    ~OpenerOnPath() { qputenv("PATH", savedPath_); }
    OpenerOnPath(const OpenerOnPath&) = delete;
    OpenerOnPath& operator=(const OpenerOnPath&) = delete;

    // The script is in place.
    bool ready() const { return ready_; }

    // A file in the opener's folder, for a script to leave what it was given.
    QString file(const QString& name) const { return folder_.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir folder_;
    QByteArray savedPath_;
    bool ready_ = false;
};

} // namespace testsupport
