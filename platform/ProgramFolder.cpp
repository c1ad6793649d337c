// The folder the running program file lies in.

#include "platform/ProgramFolder.h"

#include "platform/PathBytes.h"

#include <QCoreApplication>

#include <climits>

#include <unistd.h>

namespace platform {

QString programFolder()
{
    QByteArray program(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", program.data(), size_t(program.size()));
    // readlink puts no closing zero after the bytes and cuts a longer target short, so a length
    // that fills the whole buffer may be cut off, and Qt's answer is used instead.
    if (length <= 0 || length >= program.size())
        return QCoreApplication::applicationDirPath();
    program.truncate(length);
    // qMax keeps the root: "/app" has its last '/' at 0, giving "/" rather than an empty text;
    // "/usr/bin/app" gives "/usr/bin".
    return pathText(program.left(qMax(program.lastIndexOf('/'), qsizetype(1))));
}

} // namespace platform
