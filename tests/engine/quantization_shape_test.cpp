// The shape test of quantization tables: encoders' tables, ours and other
// encoders', are smooth; garbled ones are not.

#include "engine/QuantizationShape.h"
#include "tables/quantization/IjgQuality.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using quantizationshape::looksGarbled;

namespace {

using Table = std::vector<unsigned char>;

// Every 8-bit table of the DQT segments in front of a JPEG's first scan.
std::vector<Table> tablesOf(const QByteArray& jpeg)
{
    std::vector<Table> tables;
    const auto at = [&](qsizetype i) { return i < jpeg.size() ? uchar(jpeg[i]) : 0; };
    for (qsizetype i = 2; i + 4 <= jpeg.size() && at(i) == 0xFF && at(i + 1) != 0xDA;) {
        const qsizetype behind = i + 2 + (at(i + 2) << 8 | at(i + 3));
        for (qsizetype p = i + 4; at(i + 1) == 0xDB && p + 65 <= behind;) {
            if (at(p) >> 4 != 0)
                break; // a 16-bit table
            tables.emplace_back(jpeg.begin() + p + 1, jpeg.begin() + p + 65);
            p += 65;
        }
        i = behind;
    }
    return tables;
}

// The tables of the real photos beside the tests: a Nikon's, Photoshop's,
// a compact camera's, other encoders' and libjpeg's at several qualities.
std::vector<Table> realTables()
{
    std::vector<Table> tables;
    const QDir fixtures(testsupport::fixturePath(QString()));
    for (const QString& folder : {QString(), QStringLiteral("made/")}) {
        const QDir dir(fixtures.filePath(folder));
        for (const QString& name : testsupport::fixtureImages(folder)) {
            for (Table& t : tablesOf(testsupport::readFile(dir.filePath(name))))
                tables.push_back(std::move(t));
        }
    }
    return tables;
}

std::vector<Table> ijgTables()
{
    std::vector<Table> tables;
    for (int quality = 1; quality <= 100; ++quality) {
        for (const auto& base : {ijg::kLuminanceZigzag, ijg::kChrominanceZigzag}) {
            const ijg::Table t = ijg::ijgQualityTable(base, quality);
            tables.emplace_back(t.begin(), t.end());
        }
    }
    return tables;
}

} // namespace

TEST(QuantizationShape, EncodersTablesAreSmooth)
{
    const std::vector<Table> real = realTables();
    ASSERT_GE(real.size(), size_t(20));
    for (const std::vector<Table>& set : {real, ijgTables()}) {
        for (const Table& t : set)
            EXPECT_FALSE(looksGarbled(t.data())) << testing::PrintToString(t);
    }
    // Flat tables, as at quality 100, and the largest values.
    EXPECT_FALSE(looksGarbled(Table(64, 1).data()));
    EXPECT_FALSE(looksGarbled(Table(64, 255).data()));
}

TEST(QuantizationShape, GarbageIsTold)
{
    std::vector<Table> sound = realTables();
    for (const Table& t : ijgTables())
        sound.push_back(t);
    std::mt19937 rng(27);
    std::uniform_int_distribution<int> anyByte(1, 255);
    int told = 0;
    int tails = 0;
    for (const Table& t : sound) {
        // A 0 is never a quantizer.
        Table zero = t;
        zero[40] = 0;
        EXPECT_TRUE(looksGarbled(zero.data()));

        // One value far below its grid neighbours: stored value 17 is row 2,
        // column 3, whose neighbours are stored at 12, 13, 24 and 25.
        Table low = t;
        if (*std::min_element(t.begin() + 12, t.begin() + 26) >= 12) {
            low[17] = 1;
            EXPECT_TRUE(looksGarbled(low.data())) << testing::PrintToString(t);
        }

        // The high-frequency half random, as a damaged file holds it.
        for (int round = 0; round < 5; ++round) {
            Table tail = t;
            for (int k = 25; k < 64; ++k)
                tail[size_t(k)] = static_cast<unsigned char>(anyByte(rng));
            told += looksGarbled(tail.data()) ? 1 : 0;
            ++tails;
        }
    }
    // Random values can happen to lie smooth; nearly every such table is told.
    EXPECT_GE(told * 100, tails * 97) << told << " of " << tails;
}

TEST(QuantizationShape, BuiltInTableWithStrayValues)
{
    const ijg::Table builtIn = ijg::ijgQualityTable(ijg::kLuminanceZigzag, 92);
    const Table ours(builtIn.begin(), builtIn.end());
    auto changed = [&](std::initializer_list<std::pair<int, int>> values) {
        Table t = ours;
        for (auto [k, value] : values)
            t[size_t(k)] = static_cast<unsigned char>(value);
        return t;
    };
    const struct {
        const char* title;
        Table values;
        bool stray;
    } cases[] = {
        {"the table itself", ours, false},
        {"one value rounded the other way", changed({{52, ours[52] + 1}}), false},
        {"four values one off", changed({{30, ours[30] + 1}, {40, ours[40] - 1}, {50, ours[50] + 1}, {60, ours[60] + 1}}), false},
        {"one byte far off", changed({{44, 200}}), true},
        {"one byte a little low", changed({{44, ours[44] / 2}}), true},
        {"four bytes far off", changed({{1, 90}, {20, 3}, {44, 200}, {63, 1}}), true},
        // Five or more: another table, which its shape judges.
        {"five bytes far off", changed({{1, 90}, {20, 3}, {44, 200}, {50, 1}, {63, 1}}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quantizationshape::isBuiltInWithStrayValues(c.values.data(), builtIn.data()), c.stray) << c.title;
}

// The bounds themselves: a value may reach twice its largest grid neighbour
// plus 4, or half its smallest less 2, and no further.
TEST(QuantizationShape, OneValuePastItsNeighboursByTheMarginIsGarbled)
{
    // Stored value 17 is row 2, column 3 of the grid; in a flat table its
    // four neighbours all hold the table's value.
    const auto flatWith = [](int flat, int value) {
        Table t(64, static_cast<unsigned char>(flat));
        t[17] = static_cast<unsigned char>(value);
        return t;
    };
    const struct {
        const char* what;
        Table values;
        bool garbled;
    } cases[] = {
        {"twice the neighbours plus 4", flatWith(10, 24), false},
        {"one more", flatWith(10, 25), true},
        {"half the neighbours less 2", flatWith(30, 13), false},
        {"just under half the neighbours less 2", flatWith(29, 12), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looksGarbled(c.values.data()), c.garbled) << c.what;
}
