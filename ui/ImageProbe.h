#pragma once

// Reads what the window shows of an image without decoding more than it
// needs: its size from the file's header, or a copy already scaled down to
// the preview while decoding. A 150-megapixel photo costs no full decode.

#include <QImage>
#include <QSize>
#include <QString>

namespace imageprobe {

// The image's height, "x" and its width ("480x640" for a 640 by 480 photo);
// "0x0" when the file cannot be read as an image. Safe in any thread.
QString resolutionText(const QString& path);

// The image, decoded at no more than the size that fits box keeping its
// aspect ratio (smaller images come at their own size); a null image when
// the file cannot be decoded.
QImage loadToFit(const QString& path, const QSize& box);

} // namespace imageprobe
