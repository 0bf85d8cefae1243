/*
 * Checks how a gauge clamps its progress, works out a whole percentage and decides when to redraw.
 * The fixture's gauge calls back into a counter, and tests that count redraws first use Start to
 * set a state and zero that counter. A new maximum costs one redraw, a new progress only one when
 * the percentage moves.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/base/Errors.h"
#include "core/lists/GaugeModel.h"

namespace vindrel {
namespace {

// A gauge that counts its redraws.
class GaugeModelTest : public ::testing::Test {
 protected:
  GaugeModelTest() : gauge([this] { ++redraws; }) {}

  // Sets MaxValue and Progress, then forgets the redraws that took.
  void Start(int max, int progress) {
    // The maximum goes first: against the initial 100, a larger progress would be clamped.
    gauge.SetMaxValue(max);
    gauge.SetProgress(progress);
    redraws = 0;
  }

  // Declared before gauge, so the counter is initialized before the callback that increments it
  // exists.
  int redraws = 0;
  TGaugeModel gauge;
};

TEST_F(GaugeModelTest, StartsAtZeroOfHundred) {
  EXPECT_EQ(gauge.MinValue(), 0);
  EXPECT_EQ(gauge.MaxValue(), 100);
  EXPECT_EQ(gauge.Progress(), 0);
  EXPECT_EQ(gauge.Percent(), 0);
}

TEST_F(GaugeModelTest, ZeroMaximumClampsEveryProgressToZero) {
  Start(0, 0);
  for (int value : {1, 50, INT_MAX, -1, INT_MIN}) {
    gauge.SetProgress(value);
    EXPECT_EQ(gauge.Progress(), 0) << value;
    EXPECT_EQ(gauge.Percent(), 0) << value;
  }
  // Each value clamps back to 0 and an empty range counts as 0 %, so nothing changes to redraw.
  EXPECT_EQ(redraws, 0);
}

TEST_F(GaugeModelTest, ProgressOutsideRangeIsClamped) {
  Start(10, 5);
  gauge.SetProgress(11);
  EXPECT_EQ(gauge.Progress(), 10);
  EXPECT_EQ(gauge.Percent(), 100);
  gauge.SetProgress(INT_MIN);
  EXPECT_EQ(gauge.Progress(), 0);
  EXPECT_EQ(gauge.Percent(), 0);
  EXPECT_EQ(redraws, 2);
}

TEST_F(GaugeModelTest, PercentIsTheWholePart) {
  Start(3, 0);
  // The fraction is dropped, not rounded: 2 of 3 is 66.67 % and gives 66.
  const std::pair<int, int> cases[] = {{1, 33}, {2, 66}, {3, 100}, {0, 0}};
  for (const auto& [progress, percent] : cases) {
    gauge.SetProgress(progress);
    EXPECT_EQ(gauge.Percent(), percent) << progress;
  }
}

TEST_F(GaugeModelTest, PercentOfLargeRangesDoesNotOverflow) {
  // Progress times 100 does not fit in a 32-bit int here, so the percentage needs wider
  // arithmetic.
  Start(INT_MAX, INT_MAX - 1);
  EXPECT_EQ(gauge.Percent(), 99);
  gauge.SetProgress(INT_MAX);
  EXPECT_EQ(gauge.Percent(), 100);
}

TEST_F(GaugeModelTest, LoweringMaximumPullsProgressDown) {
  Start(10, 8);
  gauge.SetMaxValue(4);
  EXPECT_EQ(gauge.Progress(), 4);
  EXPECT_EQ(gauge.Percent(), 100);
  gauge.SetMaxValue(0);
  EXPECT_EQ(gauge.Progress(), 0);
  EXPECT_EQ(gauge.Percent(), 0);
  // One redraw per new maximum, even though each call also moves the progress: 8 to 4, then 4 to
  // 0.
  EXPECT_EQ(redraws, 2);
}

TEST_F(GaugeModelTest, RaisingMaximumKeepsProgress) {
  Start(4, 2);
  gauge.SetMaxValue(8);
  EXPECT_EQ(gauge.Progress(), 2);
  EXPECT_EQ(gauge.Percent(), 25);
}

TEST_F(GaugeModelTest, SameMaximumDoesNotRedrawNewOneAlwaysDoes) {
  Start(50, 0);
  gauge.SetMaxValue(50);
  EXPECT_EQ(redraws, 0);
  gauge.SetMaxValue(60);  // still 0 %, redrawn all the same
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(gauge.Percent(), 0);
}

TEST_F(GaugeModelTest, ProgressRedrawsOnlyWhenPercentChanges) {
  Start(1000, 1);
  gauge.SetProgress(2);
  EXPECT_EQ(redraws, 0);  // still 0 %
  gauge.SetProgress(9);
  EXPECT_EQ(redraws, 0);
  gauge.SetProgress(10);  // 1 %
  EXPECT_EQ(redraws, 1);
  gauge.SetProgress(10);  // no change at all
  EXPECT_EQ(redraws, 1);
  gauge.SetProgress(5000);  // clamped to 1000: 100 %
  EXPECT_EQ(redraws, 2);
  gauge.SetProgress(6000);  // clamped to the same 1000
  EXPECT_EQ(redraws, 2);
}

TEST_F(GaugeModelTest, MaximumBelowMinimumFailsAndChangesNothing) {
  Start(10, 7);
  try {
    gauge.SetMaxValue(-1);
    FAIL() << "no EInvalidOperation";
  } catch (const EInvalidOperation& error) {
    // The refusal has to come before any field is touched, as the old maximum, progress and redraw
    // count below show.
    EXPECT_EQ(error.Message(), "Value must be between 1 and 2147483647");
  }
  EXPECT_EQ(gauge.MaxValue(), 10);
  EXPECT_EQ(gauge.Progress(), 7);
  EXPECT_EQ(redraws, 0);
  EXPECT_THROW(gauge.SetMaxValue(INT_MIN), EInvalidOperation);
}

TEST_F(GaugeModelTest, MillionStepsRedrawOncePerPercent) {
  Start(1000000, 0);
  for (int row = 1; row <= 1000000; ++row) gauge.SetProgress(row);
  // The percentage steps up once every 10000 rows, from 0 to 100, which makes 100 redraws for a
  // million calls.
  EXPECT_EQ(redraws, 100);
  EXPECT_EQ(gauge.Percent(), 100);
}

TEST_F(GaugeModelTest, WorksWithoutRedrawCallback) {
  // No callback is given, so both setters must cope with having nothing to call.
  TGaugeModel silent;
  silent.SetMaxValue(5);
  silent.SetProgress(3);
  EXPECT_EQ(silent.Percent(), 60);
}

}  // namespace
}  // namespace vindrel
