// A path's text and bytes: every string of bytes comes back whole from its
// text, a valid UTF-8 name reads as its characters, and each byte that is
// not part of valid UTF-8 is held as a character of its own.

#include "platform/PathBytes.h"

#include <QList>

#include <random>

#include <gtest/gtest.h>

namespace {

using platform::pathBytes;
using platform::pathText;

// The text holding the byte b, which is not part of valid UTF-8.
QString escaped(unsigned char b)
{
    return QString(QChar(char16_t(0xDC00 + b)));
}

// Any string of bytes is a name the system may give: its text gives it back.
void expectWhole(const QByteArray& bytes)
{
    EXPECT_EQ(pathBytes(pathText(bytes)), bytes) << bytes.toHex().toStdString();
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
        "\xe2\x82",                      // a three-byte sequence cut after two
        "\xf0\x9f\x93",                  // a four-byte sequence cut after three
        "\xc0\xaf",                      // an overlong '/'
        "\xc1\xbf",                      // an overlong DEL
        "\xe0\x80\xaf",                  // another overlong form
        "\xf0\x80\x80\xaf",              // a four-byte overlong '/'
        "\xed\xa0\x80",                  // an encoded surrogate (high)
        "\xed\xbf\xbf",                  // an encoded surrogate (low)
        "\xed\xa0\xbd\xed\xb3\xb7",      // a surrogate pair encoded as two characters
        "\xf4\x90\x80\x80",              // past U+10FFFF
        "\xf5\xf8\xfc\xfe",              // bytes that never start a sequence
        "\x80\xbf",                      // continuation bytes alone
        "\xef\xbf\xbd",                  // U+FFFD itself, a valid name
        "\xe9\xef\xbf\xbd",              // U+FFFD after an invalid byte
        "\xef\xbb\xbf" "a.jpg",          // a byte-order mark at the start
        "\xef\xbb\xbf",                  // a byte-order mark alone
        "\xef\xbb\xbf\xef\xbb\xbf",      // two of them
        "a\xef\xbb\xbf.jpg",             // one inside a name
        "caf\xe9\xef\xbb\xbf.jpg",       // one right after an invalid byte
        "\xe9\xef\xbb\xbf\xe9\xef\xbb\xbf", // and again after the next one
        "/tmp/caf\xe9/\xef\xbb\xbf" "a.jpg",
        QByteArray("a\0b", 3),           // a NUL inside
    };
    for (const QByteArray& bytes : table)
        expectWhole(bytes);

    // Every string of one and two bytes.
    for (int first = 0; first < 256; ++first) {
        const QByteArray one(1, char(first));
        ASSERT_EQ(pathBytes(pathText(one)), one) << first;
        for (int second = 0; second < 256; ++second) {
            const QByteArray two = one + char(second);
            ASSERT_EQ(pathBytes(pathText(two)), two) << first << " " << second;
        }
    }

    // Every string of up to four bytes drawn from those that start, end or
    // bound a sequence, and longer strings of any bytes, from a fixed seed.
    const QByteArray edges("\x00\x2f\x41\x7f\x80\x8f\x90\x9f\xa0\xbb\xbd\xbf\xc0\xc1\xc2\xdf\xe0\xe9\xed\xef\xf0\xf4\xf5\xff",
                           24);
    for (const char a : edges) {
        for (const char b : edges) {
            for (const char c : edges) {
                for (const char d : edges) {
                    const QByteArray four = QByteArray(1, a) + b + c + d;
                    ASSERT_EQ(pathBytes(pathText(four)), four) << four.toHex().toStdString();
                    ASSERT_EQ(pathBytes(pathText(four.left(3))), four.left(3)) << four.toHex().toStdString();
                }
            }
        }
    }
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> edgeByte(0, int(edges.size()) - 1);
    for (int n = 0; n < 200000; ++n) {
        QByteArray bytes;
        for (int i = length(random); i > 0; --i)
            bytes += n % 2 == 0 ? char(anyByte(random)) : edges.at(edgeByte(random));
        ASSERT_EQ(pathBytes(pathText(bytes)), bytes) << bytes.toHex().toStdString();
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
    // A byte-order mark is a character of the name, wherever it stands.
    EXPECT_EQ(pathText("\xef\xbb\xbf" "a.jpg"), QStringLiteral(u"\ufeffa.jpg"));
    EXPECT_EQ(pathText("\xe9\xef\xbb\xbf" "a"), escaped(0xe9) + QStringLiteral(u"\ufeffa"));

    // Text the system never gave comes out as UTF-8.
    EXPECT_EQ(pathBytes(QStringLiteral(u"Gr\u00fc\u00dfe \U0001F4F7.jpg")), QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x93\xb7.jpg"));
}

} // namespace
