#include <gtest/gtest.h>

#include <cstdint>

#include "launcher/hover.h"

namespace qlx {
namespace {

TEST(HoverReports, FirstHoverReportsAndRepeatsDoNot) {
    std::int32_t last = -1;
    // The start value -1 is no button's index, so the very first hover over any button reports.
    for (std::int32_t index : {0, 1, 2, 3, 4}) {
        std::int32_t fresh = -1;
        EXPECT_TRUE(takeHoverReport(fresh, index)) << index;
        EXPECT_EQ(fresh, index);
    }
    EXPECT_TRUE(takeHoverReport(last, kHoverDvrSystem));
    // Many mouse moves over the same button, and coming back after the background: no report.
    EXPECT_FALSE(takeHoverReport(last, kHoverDvrSystem));
    EXPECT_FALSE(takeHoverReport(last, kHoverDvrSystem));
    EXPECT_EQ(last, kHoverDvrSystem);
    EXPECT_TRUE(takeHoverReport(last, kHoverCms));
    EXPECT_EQ(last, kHoverCms);
    EXPECT_TRUE(takeHoverReport(last, kHoverDvrSystem));
    EXPECT_FALSE(takeHoverReport(last, kHoverDvrSystem));
}

}  // namespace
}  // namespace qlx
