#include "ui/ImageProbe.h"

#include <QImageReader>

namespace imageprobe {

QString resolutionText(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid())
        return QStringLiteral("0x0");
    return QString::number(size.height()) + QLatin1Char('x') + QString::number(size.width());
}

QImage loadToFit(const QString& path, const QSize& box)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > box.width() || size.height() > box.height())) {
        // Decode straight at the scaled size (the JPEG reader scales while
        // decoding), at least one pixel each way.
        const QSize scaled = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(scaled);
    }
    return reader.read();
}

} // namespace imageprobe
