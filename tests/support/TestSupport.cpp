/*
 * Builds the byte strings, files and encoded images that tests feed to the repair engine. Bytes
 * appends markers and segments through segmentWithLength, which writes the length field; segment
 * sets that length to the payload size plus 2. The file helpers read and write whole files through
 * QFile or stdio. scanFile hands an opened file to currentfile::scan with a fresh jpg_repair. The
 * JPEG builders chain: encodeJpeg draws the picture, encodeProgressiveJpeg re-encodes its decode,
 * undecodableJpeg patches that result, and appSegment and withSegments splice extra segments in
 * behind SOI.
 */
#include "tests/support/TestSupport.h"

#include "state/EngineLists.h"
#include "state/RepairResult.h"
#include "state/GlobalState.h"
#include "engine/ConflictQuestions.h"
#include "engine/CurrentFileScan.h"
#include "engine/SourceSteps.h"
#include "engine/jpg_repair.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

namespace testsupport {

Bytes& Bytes::raw(std::initializer_list<int> bytes)
{
    for (int b : bytes)
        data_.append(char(b));
    return *this;
}

Bytes& Bytes::raw(const QByteArray& bytes)
{
    data_.append(bytes);
    return *this;
}

Bytes& Bytes::fill(int value, int count)
{
    data_.append(repeated(value, count));
    return *this;
}

Bytes& Bytes::marker(int code)
{
    return raw({0xFF, code});
}

Bytes& Bytes::segment(int code, const QByteArray& payload)
{
    return segmentWithLength(code, int(payload.size()) + 2, payload);
}

Bytes& Bytes::segmentWithLength(int code, int length, const QByteArray& payload)
{
    // The length goes high byte first, so 300 gives 0x01 then 0x2C. Only its low 16 bits are
    // written.
    raw({0xFF, code, (length >> 8) & 0xFF, length & 0xFF});
    data_.append(payload);
    return *this;
}

QByteArray repeated(int value, int count)
{
    return QByteArray(count, char(value));
}

void forTracedChild(QProcessEnvironment& env)
{
    const QString sanitizer = env.value("ASAN_OPTIONS");
    // Keeps any options already set, joined with ':'. With none set, the value is just
    // detect_leaks=0.
    env.insert("ASAN_OPTIONS", (sanitizer.isEmpty() ? QString() : sanitizer + ":") + "detect_leaks=0");
}

QString fixturePath(const QString& name)
{
    return QStringLiteral(HALVORA_FIXTURES_DIR "/") + name;
}

QStringList fixtureImages(const QString& folder)
{
    // Returns names, not paths. QDir sorts them by name, ignoring case, and a folder that does not
    // exist yields an empty list.
    return QDir(fixturePath(folder)).entryList({"*.jpg", "*.jpeg", "*.mpo"}, QDir::Files);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QMap<QString, QByteArray> contentsBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& path : filesBelow(folder))
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    return files;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

bool writeFileAt(const QString& path, int64_t offset, const QByteArray& data)
{
    // "wb" truncates, so seeking past the end leaves a gap that reads back as zeros.
    FILE* f = fopen(path.toUtf8().constData(), "wb");
    if (f == nullptr)
        return false;
    const bool written = fseeko(f, off_t(offset), SEEK_SET) == 0
        && fwrite(data.constData(), 1, size_t(data.size()), f) == size_t(data.size());
    // fclose runs even after a failed seek or write, and both the close and the write must
    // succeed.
    return fclose(f) == 0 && written;
}

QByteArray writtenThrough(const QString& path, const std::function<void(FILE*)>& write)
{
    FILE* out = fopen(path.toUtf8().constData(), "wb+");
    if (out == nullptr) {
        // The test is marked failed but goes on, and write is never called.
        ADD_FAILURE() << "cannot create " << path.toStdString();
        return {};
    }
    write(out);
    fclose(out);
    return readFile(path);
}

bool scanFile(const QString& path, ScanCall scan)
{
    FILE* file = fopen(path.toUtf8().constData(), "rb");
    if (file == nullptr)
        return false;
    jpg_repair scanner;
    // The scan's outcome is not returned; true only says the file opened.
    currentfile::scan(scanner, file, path, scan);
    return true;
}

QByteArray encodeJpeg(int width, int height, int quality)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return out;
}

QByteArray encodeProgressiveJpeg(int width, int height)
{
    const QImage image = QImage::fromData(encodeJpeg(width, height));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return out;
}

QByteArray undecodableJpeg()
{
    QByteArray image = encodeProgressiveJpeg(64, 48);
    const qsizetype frame = image.indexOf("\xFF\xC2");
    // In a frame header the marker and length take 4 bytes and the precision 1. So the 4 bytes
    // from frame+5 are the height, then the width. Without a progressive frame marker the image
    // comes back unchanged.
    if (frame >= 0)
        image.replace(frame + 5, 4, QByteArray("\x2E\xE0\x2E\xE0", 4));
    return image;
}

QByteArray appSegment(int code, const QList<QByteArray>& thumbnails)
{
    // Code 0xE1 gets an Exif header and any other code an FPXR one. Each thumbnail follows 24
    // filler bytes, and 16 more close the payload.
    QByteArray payload = code == 0xE1 ? QByteArray("Exif\0\0MM\0*\0\0\0\x08", 14) : QByteArray("FPXR\0\0\0\0", 8);
    for (const QByteArray& thumbnail : thumbnails)
        payload += repeated(0x11, 24) + thumbnail;
    payload += repeated(0x22, 16);
    return Bytes().segment(code, payload);
}

QByteArray withSegments(const QByteArray& photo, const QList<QByteArray>& segments)
{
    // left(2) is the SOI marker; the segments go before everything after it.
    QByteArray out = photo.left(2);
    for (const QByteArray& segment : segments)
        out += segment;
    return out + photo.mid(2);
}

} // namespace testsupport
