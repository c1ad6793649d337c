// Reads an image's size and a scaled copy of it for the window.

#include "ui/ImageProbe.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QImageReader>

#include <memory>

namespace imageprobe {

namespace {

// The image at path opened for reading as the engine opens a source: only a
// regular file, never waiting (a named pipe under a photo's name would hold
// the pass for good), on the path's own bytes. Null when it cannot be.
std::unique_ptr<QFile> openImage(const QString& path)
{
    const platform::OpenedStream opened = platform::openRegularFile(path);
    if (opened.file == nullptr)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(opened.file, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        fclose(opened.file);
        return nullptr;
    }
    return file;
}

} // namespace

QString resolutionText(const QString& path)
{
    const std::unique_ptr<QFile> file = openImage(path);
    QImageReader reader(file.get());
    const QSize size = file != nullptr && reader.canRead() ? reader.size() : QSize();
    if (!size.isValid())
        return QStringLiteral("0x0");
    return QString::number(size.height()) + QLatin1Char('x') + QString::number(size.width());
}

QImage loadToFit(const QString& path, const QSize& box)
{
    const std::unique_ptr<QFile> file = openImage(path);
    if (file == nullptr)
        return QImage();
    QImageReader reader(file.get());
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
