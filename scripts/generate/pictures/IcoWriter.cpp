// Writes a Windows icon file (.ico) holding images at several sizes and colour depths.
#include "scripts/generate/pictures/IcoWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace {

// Appends v as two bytes, low byte first, the order the ICO format uses for every number.
void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The sixteen colours of the classic Windows palette, used for 4-bit entries.
QList<QRgb> windowsSixteenColours()
{
    // Order matters: each 4-bit pixel stores its position in this list.
    return {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080,
            0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff,
            0xff00ffff, 0xffffffff};
}

// Pixels below half opacity become the transparent part of the mask; the rest
// are laid over white, the usual desktop behind a low-colour icon.
QImage flattenOverWhite(const QImage& argb)
{
    // Blends half-transparent pixels with white and turns fully transparent ones white; the mask
    // later hides those below half opacity.
    QImage flat(argb.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, argb);
    return flat;
}

QByteArray andMask(const QImage& argb)
{
    const int w = argb.width(), h = argb.height();
    // Each mask row has one bit per pixel, padded to whole 32-bit words: a width of 48 needs 6
    // bytes, rounded up to 8.
    const int stride = ((w + 31) / 32) * 4;
    QByteArray mask(stride * h, '\0');
    for (int y = 0; y < h; ++y) {
        const int row = h - 1 - y; // bottom-up
        for (int x = 0; x < w; ++x)
            if (qAlpha(argb.pixel(x, y)) < 128)
                mask[row * stride + x / 8] = char(mask[row * stride + x / 8] | (0x80 >> (x % 8)));
    }
    return mask;
}

// Builds a bitmap body for one ICO entry: a 40-byte info header, a palette, the colour rows and
// the mask, for 32, 8 or 4 bits per pixel.
QByteArray bitmapEntry(const QImage& source, int bits)
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    QImage indexed;
    QList<QRgb> palette;
    if (bits == 8) {
        // Qt picks up to 256 colours and dithers. The table is padded to 256 so that the palette
        // written covers every index 8 bits can hold.
        indexed = flattenOverWhite(argb).convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        palette = indexed.colorTable();
        palette.resize(256, 0xff000000);
    } else if (bits == 4) {
        palette = windowsSixteenColours();
        // Dithered onto the fixed palette, so every pixel index lies from 0 to 15.
        indexed = flattenOverWhite(argb).convertToFormat(QImage::Format_Indexed8, palette, Qt::DiffuseDither);
    }

    // Colour rows are also padded to 32-bit words: 16 pixels take 8 bytes at 4 bits and 16 bytes
    // at 8 bits.
    const int stride = ((w * bits + 31) / 32) * 4;
    QByteArray pixels(stride * h, '\0');
    for (int y = 0; y < h; ++y) {
        char* row = pixels.data() + (h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            // 32-bit pixels are stored as blue, green, red, alpha, with no palette.
            if (bits == 32) {
                const QRgb c = argb.pixel(x, y);
                row[x * 4] = char(qBlue(c));
                row[x * 4 + 1] = char(qGreen(c));
                row[x * 4 + 2] = char(qRed(c));
                row[x * 4 + 3] = char(qAlpha(c));
            } else if (bits == 8) {
                row[x] = char(indexed.pixelIndex(x, y));
            } else {
                const int v = indexed.pixelIndex(x, y) & 0x0f;
                // Two pixels share a byte, the even one in the high half: x = 3 ors its index into
                // the low half of byte 1.
                row[x / 2] = char(row[x / 2] | (x % 2 ? v : v << 4));
            }
        }
    }
    const QByteArray mask = andMask(argb);

    QByteArray out;
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(h * 2)); // colour rows and mask rows together
    put16(out, 1);
    put16(out, quint16(bits));
    put32(out, 0);
    put32(out, quint32(pixels.size() + mask.size()));
    put32(out, 0);
    put32(out, 0);
    // The colour count is 0 for 32 bits, where the palette is empty and the loop below writes
    // nothing.
    put32(out, bits == 32 ? 0 : quint32(palette.size()));
    put32(out, 0);
    // Each palette entry is blue, green, red and a zero byte.
    for (QRgb c : palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    out.append(pixels);
    out.append(mask);
    return out;
}

QByteArray pngEntry(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

bool writeIco(const QString& path, const std::vector<IcoEntry>& entries)
{
    std::vector<QByteArray> bodies;
    // An entry 256 pixels wide or wider at 32 bits is stored as PNG data; every other entry is
    // stored as a bitmap.
    for (const IcoEntry& e : entries)
        bodies.push_back(e.image.width() >= 256 && e.bitsPerPixel == 32 ? pngEntry(e.image)
                                                                          : bitmapEntry(e.image, e.bitsPerPixel));

    QByteArray out;
    put16(out, 0);
    put16(out, 1); // icon, not cursor
    put16(out, quint16(entries.size()));
    // Bodies start after the 6-byte header and one 16-byte directory record per entry, so with
    // three entries the first body starts at 54.
    quint32 offset = quint32(6 + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const QImage& img = entries[i].image;
        // A size byte of 0 stands for 256 or more, which one byte cannot hold.
        out.append(char(img.width() >= 256 ? 0 : img.width()));
        out.append(char(img.height() >= 256 ? 0 : img.height()));
        // The colour count byte is 16 for 4-bit entries. It is 0 for the rest, 8-bit ones
        // included, because their 256 colours do not fit in a byte.
        out.append(char(entries[i].bitsPerPixel == 4 ? 16 : 0));
        out.append('\0');
        put16(out, 1);
        put16(out, quint16(entries[i].bitsPerPixel));
        put32(out, quint32(bodies[i].size()));
        put32(out, offset);
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        out.append(body);

    QFile file(path);
    // True only when the file opened and every byte was written; on failure the caller gets false
    // and no reason.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}
