// The compiled-in picture collection: every picture the windows name is there, at its size, as an uncompressed PNG.

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QResource>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// One expected picture: its file name under :/images/ and the exact pixel size it must decode to.
struct Picture {
    const char* name;
    int width;
    int height;
};

// Every name the windows' style sheets and picture loads use, letter case and
// blanks included.
const Picture kPictures[] = {
    {"background.png", 800, 560},
    {"Product Name.png", 393, 95},
    {"add 1.png", 134, 40}, {"add 2.png", 134, 40}, {"add 3.png", 134, 40},
    {"Remove File 1.png", 134, 40}, {"Remove File 2.png", 134, 40}, {"Remove File 3.png", 134, 40},
    {"Repair 1.png", 134, 40}, {"Repair 2.png", 134, 40}, {"Repair 3.png", 134, 40},
    {"save 1.png", 134, 40}, {"save 2.png", 134, 40}, {"save 3.png", 134, 40},
    {"stop-1.png", 117, 32},
    {"Add file 1.png", 141, 141}, {"Add file 2.png", 141, 141}, {"Add file 3.png", 141, 141},
    {"img_Menu.png", 20, 20}, {"img_MenuHover.png", 20, 20}, {"img_MenuPress.png", 20, 20},
    {"img_MenuSeperator.png", 2, 27},
    {"info 1.png", 20, 20}, {"info 2.png", 20, 20}, {"info 3.png", 20, 20},
    {"img_Help.png", 20, 20}, {"img_HelpHover.png", 20, 20}, {"img_HelpPressed.png", 20, 20},
    {"update-1.png", 20, 20}, {"update-2.png", 20, 20}, {"update-3.png", 20, 20},
    {"back_a.png", 20, 20}, {"back_b.png", 20, 20},
    {"minimize-1.png", 45, 29}, {"minimize-2.png", 45, 29},
    {"close-1.png", 45, 29}, {"close-2.png", 45, 29},
    {"Mark select.png", 11, 11}, {"img_UnSelectCheckBox.png", 11, 11}, {"img_PartiallyCheckBox.png", 11, 11},
    {"preview1.png", 420, 320},
    {"preview.png", 379, 197},
    {"info.png", 67, 67},
    {"question.png", 82, 82},
    {"logo_small.png", 72, 72},
    {"About small.png", 196, 293},
    {"img_SoftwareUpdate.png", 493, 368},
};

QString path(const Picture& p)
{
    // Keeps the name's letter case and blanks, so "add 1.png" becomes ":/images/add 1.png".
    return QStringLiteral(":/images/") + QString::fromUtf8(p.name);
}

TEST(Pictures, EveryNamedPictureIsAnUncompressedPngOfItsSize)
{
    for (const Picture& p : kPictures) {
        // Each failure inside the loop is labelled with the picture's name.
        SCOPED_TRACE(p.name);
        QImageReader reader(path(p));
        EXPECT_EQ(reader.format(), "png");
        const QImage image = reader.read();
        // Stops the whole test at the first picture that fails to decode, showing the reader's
        // error, because the size check means nothing on a null image.
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(p.width, p.height));
        // The resource must be stored with no compression algorithm.
        EXPECT_EQ(QResource(path(p)).compressionAlgorithm(), QResource::NoCompression);
    }
}

TEST(Pictures, CollectionHoldsExactlyTheNamedPictures)
{
    QSet<QString> expected;
    for (const Picture& p : kPictures)
        expected.insert(QString::fromUtf8(p.name));
    // 47 is the number of distinct names in the table, so a name listed twice shrinks the set and
    // fails here.
    ASSERT_EQ(expected.size(), 47);

    // Hidden entries are listed too, so any extra file under :/images makes the two sets differ,
    // as any missing named picture does.
    const QStringList present = QDir(QStringLiteral(":/images")).entryList(QDir::AllEntries | QDir::Hidden);
    EXPECT_EQ(QSet<QString>(present.begin(), present.end()), expected);
}

TEST(Pictures, ApplicationIconIsThereInEveryDesktopSize)
{
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(QStringLiteral(":/icons/halvora-jpeg-repair-%1.png").arg(size));
        // A missing icon loads as a null image of size 0x0 and fails, and the streamed size shows
        // which icon it was.
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
}

} // namespace
