// The yard benchmark's per-pass table from fixed numbers.
#include "render/frame/PassTable.h"

#include <gtest/gtest.h>

namespace {

TEST(PassTable, RowsShowMillisecondsShareAndCopies)
{
    // The rows add up to 27.6 ms, so the frame line must come from the frame time passed in, not
    // from their sum. Bloom's 2.1 ms is 2.1 / 1.25 = 1.68 copies. The long name is cut to keep the
    // columns aligned.
    const strPassRow rows[] = {{"Terrain", 25.0}, {"Bloom", 2.1}, {"A name longer than the column", 0.5}};
    // Frame 100 ms, one copy 1.25 ms: 25 ms is 25.0 % and 20 copies.
    const std::string expected = "pass                          ms   share   copies\n"
                                 "Terrain                    25.00   25.0%    20.00\n"
                                 "Bloom                       2.10    2.1%     1.68\n"
                                 "A name longer than the      0.50    0.5%     0.40\n"
                                 "frame                     100.00  100.0%    80.00\n";
    EXPECT_EQ(FormatPassTable(rows, 3, 100.0, 1.25), expected);
}

TEST(PassTable, NoFrameOrCopyTimeLeavesTheirColumnsEmpty)
{
    // Both divisors are zero here, so a dash replaces each quotient, on the frame line too.
    const strPassRow rows[] = {{"Sky", 3.0}};
    const std::string expected = "pass                          ms   share   copies\n"
                                 "Sky                         3.00       -        -\n"
                                 "frame                       0.00       -        -\n";
    EXPECT_EQ(FormatPassTable(rows, 1, 0.0, 0.0), expected);
    // A null row pointer goes with a count of 0. The frame time is known, so its share is still
    // 100 %.
    EXPECT_EQ(FormatPassTable(nullptr, 0, 10.0, 0.0),
              "pass                          ms   share   copies\n"
              "frame                      10.00  100.0%        -\n");
}

} // namespace
