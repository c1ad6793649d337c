// A path's text and bytes: every string of bytes comes back whole from its
// text, a valid UTF-8 name reads as its characters, and each byte that is
// not part of valid UTF-8 is held as a character of its own.

#include "platform/PathBytes.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

using platform::pathBytes;
using platform::pathText;

// The text holding the byte b, which is not part of valid UTF-8.
QString escaped(unsigned char b)
{
    return QString(QChar(char16_t(0xDC00 + b)));
}

TEST(PathBytes, EveryStringOfBytesComesBackWhole)
{
    const QList<QByteArray> table = {
        "",
        "photo.jpg",
        "/home/anna/Day 1/IMG_0001.JPG",
        "\xff\xfe.jpg",                  // Latin-1, as old cameras and archives write
        "Urlaub Gr\xfc\xdf" "e.jpg",     // Latin-1 letters inside a word
        "\xc3\xa9t\xc3\xa9.jpg",         // UTF-8
        "\xf0\x9f\x93\xb7.jpg",          // a character past U+FFFF
        "\xf0\x90\x82\x80\xed\xb2\x80", // U+10080 (its low surrogate is U+DC80) beside an encoded surrogate
        "\xc3",                          // a sequence cut at the end
        "\xc3\x28",                      // a lead byte without its continuation
        "\xc0\xaf",                      // an overlong '/'
        "\xe0\x80\xaf",                  // another overlong form
        "\xed\xa0\x80",                  // an encoded surrogate
        "\xf4\x90\x80\x80",              // past U+10FFFF
        "\xf5\xf8\xfc\xfe",              // bytes that never start a sequence
        "\x80\xbf",                      // continuation bytes alone
        "\xef\xbf\xbd",                  // U+FFFD itself, a valid name
    };
    for (const QByteArray& bytes : table)
        EXPECT_EQ(pathBytes(pathText(bytes)), bytes) << bytes.toHex().toStdString();

    // Every string of one and two bytes.
    for (int first = 1; first < 256; ++first) {
        const QByteArray one(1, char(first));
        ASSERT_EQ(pathBytes(pathText(one)), one) << first;
        for (int second = 1; second < 256; ++second) {
            const QByteArray two = one + char(second);
            ASSERT_EQ(pathBytes(pathText(two)), two) << first << " " << second;
        }
    }
}

TEST(PathBytes, ValidUtf8ReadsAsItsCharactersAndOtherBytesEachAsOne)
{
    EXPECT_EQ(pathText("\xc3\xa9t\xc3\xa9.jpg"), QStringLiteral(u"\u00e9t\u00e9.jpg"));
    EXPECT_EQ(pathText("\xf0\x9f\x93\xb7"), QStringLiteral(u"\U0001F4F7"));
    EXPECT_EQ(pathText("\xff\xfe.jpg"), escaped(0xff) + escaped(0xfe) + ".jpg");
    // A cut sequence: its bytes, each as one, and the name goes on.
    EXPECT_EQ(pathText("a\xe2\x82" "b"), "a" + escaped(0xe2) + escaped(0x82) + "b");
    EXPECT_EQ(pathText("\xef\xbf\xbd"), QString(QChar::ReplacementCharacter));

    // Text the system never gave comes out as UTF-8.
    EXPECT_EQ(pathBytes(QStringLiteral(u"Gr\u00fc\u00dfe \U0001F4F7.jpg")), QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x93\xb7.jpg"));
}

} // namespace
