// The start-up check for Qt's JPEG reader: silent when it is there, a plain message box and a refusal when not.

#include "app/JpegReaderCheck.h"
#include "tests/update/MessageBoxAnswer.h"

#include <QImageReader>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs the check with the given formats; any message box it opens is read
// and answered.
bool runCheck(const QList<QByteArray>& formats, SeenBox& box)
{
    testsupport::MessageBoxAnswerer answerer;
    const bool passed = startup::checkJpegReader(formats);
    box.seen = !answerer.texts.isEmpty();
    if (box.seen) {
        box.title = answerer.titles.last();
        box.text = answerer.texts.last();
        box.icon = answerer.icons.last();
    }
    return passed;
}

TEST(JpegReaderCheck, PassesSilentlyWhereQtReadsJpeg)
{
    SeenBox box;
    EXPECT_TRUE(runCheck(QImageReader::supportedImageFormats(), box));
    EXPECT_FALSE(box.seen);
}

TEST(JpegReaderCheck, MissingReaderIsToldPlainlyAndRefused)
{
    SeenBox box;
    EXPECT_FALSE(runCheck({"png", "gif", "jpg2000"}, box));
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.title, QStringLiteral("Halvora JPEG Repair"));
    EXPECT_EQ(box.text, startup::missingJpegReaderMessage());
    EXPECT_TRUE(box.text.contains(QStringLiteral("cannot read JPEG images")));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
}

} // namespace
