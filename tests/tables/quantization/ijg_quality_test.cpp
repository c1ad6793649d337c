// The IJG quality rule over the Annex K tables: the scale a quality gives and
// the tables it makes.

#include "tables/quantization/IjgQuality.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(IjgQuality, QualityRule)
{
    EXPECT_EQ(ijg::ijgScaleForQuality(50), 100);
    EXPECT_EQ(ijg::ijgScaleForQuality(10), 500);
    EXPECT_EQ(ijg::ijgScaleForQuality(16), 312);
    EXPECT_EQ(ijg::ijgScaleForQuality(95), 10);
    const ijg::Table q50 = ijg::ijgQualityTable(ijg::kLuminanceZigzag, 50);
    EXPECT_TRUE(std::equal(q50.begin(), q50.end(), ijg::kLuminanceZigzag.begin()));
    // Quality 100 would give 0 everywhere; values stay at 1 or more.
    ijg::Table ones{};
    ones.fill(1);
    EXPECT_EQ(ijg::ijgQualityTable(ijg::kChrominanceZigzag, 100), ones);
    EXPECT_EQ(ijg::scaledValue(99, 500), 255);
}

// Tables given by a quality or a scale, against the rule and the rows printed
// for them.
