// Says in the user's words why the system refused a file or folder.

#include "platform/FailureReason.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

#include <locale.h>

namespace platform {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FailureReason", text);
}

// The system's own words for error in the program's voice: the C locale's,
// English in every locale as the program's own reasons are.
QString systemWords(int error)
{
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const char* words = english != locale_t(0) ? strerror_l(error, english) : std::strerror(error);
    return reasonInOneVoice(QString::fromLocal8Bit(words));
}

} // namespace

QString reasonInOneVoice(QString words)
{
    if (words.size() > 1 && words.at(0).isUpper() && words.at(1).isLower())
        words[0] = words.at(0).toLower();
    return words;
}

QString failureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the largest file this process or file system may write
        return tr("no space left on the disk");
    case EROFS:
        return tr("the disk is read-only");
    case EACCES:
    case EPERM:
        return tr("permission denied");
    case EIO: // a failing card or card reader, an everyday case for photos
        return tr("input/output error");
    case ENOENT:
        return tr("no such file or directory");
    case ENOTDIR:
        return tr("not a directory");
    case EISDIR:
        return tr("is a directory");
    case ELOOP:
        return tr("too many levels of symbolic links");
    case ENAMETOOLONG:
        return tr("file name too long");
    case EEXIST:
        return tr("file exists");
    case ENOTEMPTY:
        return tr("directory not empty");
    case EMFILE:
    case ENFILE:
        return tr("too many open files");
    case ENOEXEC:
        return tr("exec format error");
    case kNotAFile:
        return tr("not a file");
    case kNameNotInSystemEncoding:
        return tr("the file name is not valid in this system's encoding");
    case kHoldsASource:
        return tr("the name holds one of the photos being repaired, which is left as it was");
    default:
        return systemWords(error);
    }
}

} // namespace platform
