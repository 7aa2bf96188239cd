#include "platform/core/Random.h"

#include <gtest/gtest.h>

namespace propwash {
namespace {

TEST(Random, RangesAndBounds) {
    Random r(7);
    bool sawMin = false, sawTop = false;
    for (int i = 0; i < 20000; ++i) {
        int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "integer upper bound is excluded";
        float f = r.Range(-2.0f, 5.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 5.0f);
        sawMin |= v == 0;
        sawTop |= v == 2;
        ASSERT_LE(r.InsideUnitCircle().SqrLength(), 1.0f);
        ASSERT_LE(r.InsideUnitSphere().SqrLength(), 1.0f);
        ASSERT_NEAR(r.OnUnitSphere().Length(), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(sawMin && sawTop);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    // Value() is bits / (2^24 - 1), so the extremes are reachable: check the mapping itself.
    Random r(1);
    float lo = 1, hi = 0;
    for (int i = 0; i < 1 << 26 && (lo > 0 || hi < 1); ++i) {
        float v = r.Value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
}

TEST(Random, SeedsDecideTheSequence) {
    Random a(42), b(42), c(43);
    bool differ = false;
    for (int i = 0; i < 100; ++i) {
        uint64_t x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        differ |= x != c.NextU64();
    }
    EXPECT_TRUE(differ);
    // Fixed values: the generator is our own, so these hold on every platform.
    Random d(0);
    EXPECT_EQ(d.NextU64(), 0x99EC5F36CB75F2B4ull);
}

}  // namespace
}  // namespace propwash
