#pragma once

// A path made absolute against the working folder, by the folder's bytes.

#include <QString>

namespace platform {

// path, when relative, put after the working folder, and cleaned as
// QDir::cleanPath cleans it. The working folder is read by its bytes, and
// path's own escaped bytes stay as they are (QDir::absolutePath turns both
// into U+FFFD when they are not valid UTF-8). A relative path stays relative
// when the working folder cannot be read (it was removed).
QString absolutePath(const QString& path);

} // namespace platform
