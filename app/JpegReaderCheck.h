// Start-up check that Qt can read JPEG images, which every repair needs, and the message when it cannot.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace startup {

QString missingJpegReaderMessage();

// True when `readableFormats` (what QImageReader::supportedImageFormats()
// reports) holds JPEG. Otherwise it tells the user in a message box, waits
// until the box is closed and returns false.
bool checkJpegReader(const QList<QByteArray>& readableFormats);

} // namespace startup
