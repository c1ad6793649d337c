// The decode check: the same verdict as decoding the whole picture, on real
// photos and on damaged ones, in memory that does not grow with the picture.

#include "engine/DecodeCheck.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The whole-picture decode an image viewer makes.
bool wholeImageDecodes(const QString& path)
{
    QImageReader::setAllocationLimit(2048);
    QImage image;
    return image.load(path);
}

int at(const QByteArray& jpeg, const char* marker)
{
    return int(jpeg.indexOf(QByteArray(marker, 2)));
}

// The segment at the marker taken out whole.
QByteArray without(const QByteArray& jpeg, const char* marker)
{
    const int p = at(jpeg, marker);
    const int length = (uchar(jpeg[p + 2]) << 8) | uchar(jpeg[p + 3]);
    return jpeg.left(p) + jpeg.mid(p + 2 + length);
}

QByteArray patched(QByteArray jpeg, int offset, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        jpeg[offset++] = char(b);
    return jpeg;
}

TEST(DecodeCheck, SameVerdictAsTheWholePictureOnRealAndDamagedPhotos)
{
    QTemporaryDir dir;
    QMap<QString, QByteArray> files;
    const QStringList fixtures = testsupport::fixtureImages();
    ASSERT_FALSE(fixtures.isEmpty());
    for (const QString& name : fixtures)
        files[name] = readFile(testsupport::fixturePath(name));

    const QByteArray base = testsupport::encodeJpeg(64, 48);
    const QByteArray progressive = testsupport::encodeProgressiveJpeg(64, 48);
    const int sof = at(base, "\xFF\xC0");
    const int sos = at(base, "\xFF\xDA");
    const int dht = at(base, "\xFF\xC4");
    const int psos = at(progressive, "\xFF\xDA");
    // Segments the decoder skips: three of the longest length before the
    // frame cross the check's read blocks; one whose length reaches past a
    // cut file's end is skipped into the end.
    const QByteArray longSegment = QByteArray("\xFF\xE3\xFF\xFF", 4) + QByteArray(0xFFFD, '\x33');
    const QByteArray longSegments = base.left(2) + longSegment + longSegment + longSegment + base.mid(2);
    const QByteArray cutSegment = longSegment.left(1000);
    const QMap<QString, QByteArray> damaged = {
        {"long segments before the frame", longSegments},
        {"cut inside a long segment before the frame", base.left(2) + cutSegment},
        {"a long segment behind the scan, cut by the end", base.left(base.size() - 2) + cutSegment},
        {"sound", base},
        {"sound progressive", progressive},
        {"empty", {}},
        {"start and end only", QByteArray("\xFF\xD8\xFF\xD9", 4)},
        {"cut inside the header", base.left(sof + 6)},
        {"cut right behind the scan header", base.left(sos + 14)},
        {"cut halfway through the scan", base.left((sos + base.size()) / 2)},
        {"progressive cut after its first scan", progressive.left(at(progressive.mid(psos + 2), "\xFF\xDA") + psos + 2)},
        {"no quantization table", without(base, "\xFF\xDB")},
        {"no Huffman table", without(base, "\xFF\xC4")},
        {"no frame", without(base, "\xFF\xC0")},
        {"frame of no lines", patched(base, sof + 5, {0, 0})},
        {"frame of no columns", patched(base, sof + 7, {0, 0})},
        {"frame of 12-bit samples", patched(base, sof + 4, {12})},
        {"frame of two components", patched(base, sof + 9, {2})},
        {"scan naming a missing table", patched(base, sos + 6, {0x33})},
        {"Huffman counts beyond 256 codes", patched(base, dht + 5, {0xFF, 0xFF, 0xFF})},
        {"scan data of random bytes", base.left(sos + 14) + QByteArray(3000, '\x5A') + QByteArray("\xFF\xD9", 2)},
        {"invalid marker pairs in the scan", patched(base, (sos + base.size()) / 2, {0xFF, 0x01, 0xFF, 0xD8})},
        {"progressive with a wrong spectral range", patched(progressive, psos + 10, {0x00, 0x3F})},
        // A few kilobytes claiming 30000 x 30000: a progressive decoder would
        // need gigabytes for its coefficients.
        {"progressive claiming a huge picture", patched(progressive, at(progressive, "\xFF\xC2") + 5, {0x75, 0x30, 0x75, 0x30})},
    };
    for (auto it = damaged.begin(); it != damaged.end(); ++it)
        files["damaged: " + it.key()] = it.value();

    int index = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = dir.path() + QStringLiteral("/%1.jpg").arg(index++);
        ASSERT_TRUE(writeFile(path, it.value()));
        EXPECT_EQ(decodecheck::decodes(path), wholeImageDecodes(path)) << it.key().toStdString();
    }
}

// The sound 64x48 colour frame and scan rewritten to name two components,
// each segment's length agreeing with its count: well formed, but no image
// viewer shows a two-component picture.
QByteArray twoComponentJpeg()
{
    QByteArray jpeg = testsupport::encodeJpeg(64, 48);
    const int sof = at(jpeg, "\xFF\xC0");
    jpeg = patched(jpeg, sof + 2, {0, 8 + 2 * 3}).remove(sof + 10 + 2 * 3, 3); // the third component goes
    jpeg[sof + 9] = 2;
    const int sos = at(jpeg, "\xFF\xDA");
    jpeg = patched(jpeg, sos + 2, {0, 6 + 2 * 2}).remove(sos + 5 + 2 * 2, 2);
    jpeg[sos + 4] = 2;
    return jpeg;
}

TEST(DecodeCheck, WellFormedButUnshowableOrOversizedPicturesAreRefused)
{
    QTemporaryDir dir;
    const QByteArray progressive = testsupport::encodeProgressiveJpeg(64, 48);
    // 12000 x 12000 needs some hundreds of megabytes of coefficients: under
    // the largest limit, far over what a file of a few kilobytes may claim.
    const QByteArray huge = testsupport::undecodableJpeg();
    ASSERT_LT(huge.size(), 64 * 1024);
    const struct {
        const char* what;
        QByteArray jpeg;
        bool decodes;
    } cases[] = {
        {"sound progressive", progressive, true},
        {"two components, self-consistent", twoComponentJpeg(), false},
        {"a small progressive file claiming 12000 x 12000", huge, false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.what);
        ASSERT_TRUE(writeFile(path, c.jpeg));
        EXPECT_EQ(decodecheck::decodes(path), c.decodes) << c.what;
    }
}

TEST(DecodeCheck, MissingFileDoesNotDecode)
{
    EXPECT_FALSE(decodecheck::decodes(QStringLiteral("/nonexistent/photo.jpg")));
}

} // namespace
