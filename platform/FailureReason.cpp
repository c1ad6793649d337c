// Says in the user's words why the system refused a file or folder.

#include "platform/FailureReason.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace platform {

QString failureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the largest file this process or file system may write
        return QCoreApplication::translate("FailureReason", "no space left on the disk");
    case EROFS:
        return QCoreApplication::translate("FailureReason", "the disk is read-only");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("FailureReason", "permission denied");
    case EIO: // a failing card or card reader, an everyday case for photos
        return QCoreApplication::translate("FailureReason", "input/output error");
    case kNotAFile:
        return QCoreApplication::translate("FailureReason", "not a file");
    case kNameNotInSystemEncoding:
        return QCoreApplication::translate("FailureReason", "the file name is not valid in this system's encoding");
    case kHoldsASource:
        return QCoreApplication::translate("FailureReason",
                                           "the name holds one of the photos being repaired, which is left as it was");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace platform
