#pragma once

// A path as the program holds it (text) and as the system takes it (bytes).
// A file name is any string of bytes, and one written in another encoding
// (Latin-1 names from old cameras and archives) is not valid UTF-8. Each
// byte that is not part of valid UTF-8 is held in the text as a lone
// surrogate, U+DC80 plus the byte, and turned back into that byte, so a name
// keeps its bytes from the listing to the open; a byte-order mark is a
// character of the name like any other, wherever it stands. Every path the
// program turns into bytes for a system call, or back, goes through this
// pair (scripts/check_path_bytes.cmake fails on any other way).

#include <QByteArray>
#include <QString>

namespace platform {

// The text of a path given by the system.
QString pathText(const QByteArray& bytes);

// The bytes of a path to give the system: pathBytes(pathText(b)) == b for
// every b.
QByteArray pathBytes(const QString& text);

} // namespace platform
