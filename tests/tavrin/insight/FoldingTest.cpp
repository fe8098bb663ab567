/*
 * Checks that NormalizeRegions changes a list of fold regions in place until any two of them are
 * nested or apart, in a table of regions before and after.
 */
#include <gmock/gmock.h>

#include "tavrin/insight/folding/ElisionParser.h"

namespace tavrin {
namespace {

using enum TOTARegionKind;

/// A region from line and index to line and index.
TOTARegion R(TOTARegionKind kind, int startLine, int startIndex, int stopLine, int stopIndex) {
    return {kind, {startLine, startIndex}, {stopLine, stopIndex}, ""};
}

// Compares the two ends only; the kind and the text of a region are not looked at.
MATCHER_P(Spans, expected, "") {
    return arg.Start == expected.Start && arg.Stop == expected.Stop;
}

TEST(NormalizeRegions, LeavesNoTwoRegionsCrossingOrTouching) {
    const struct {
        const char* Why;
        TOTARegions Given, Expected;
    } cases[] = {
        {"nested", {R(Method, 1, 0, 9, 4), R(Method, 2, 0, 5, 4)}, {R(Method, 1, 0, 9, 4), R(Method, 2, 0, 5, 4)}},
        {"apart", {R(Method, 1, 0, 2, 4), R(Method, 4, 0, 5, 4)}, {R(Method, 1, 0, 2, 4), R(Method, 4, 0, 5, 4)}},
        {"one start", {R(Method, 1, 0, 5, 4), R(Type, 1, 0, 8, 4)}, {R(Method, 1, 0, 5, 4), R(Type, 1, 0, 8, 4)}},
        {"a region grows over what crosses it",
         {R(Region, 1, 0, 5, 4), R(Method, 3, 0, 8, 4)},
         {R(Region, 1, 0, 8, 4), R(Method, 3, 0, 8, 4)}},
        {"a routine cuts what crosses it",
         {R(Method, 1, 0, 5, 4), R(Type, 3, 0, 8, 4)},
         {R(Method, 1, 0, 5, 4), R(Type, 3, 0, 5, 4)}},
        {"of one kind the later is cut",
         {R(Method, 1, 0, 5, 4), R(Method, 3, 0, 8, 4)},
         {R(Method, 1, 0, 5, 4), R(Method, 3, 0, 5, 4)}},
        {"touching ends a character earlier",
         {R(Method, 1, 0, 3, 4), R(Method, 3, 4, 6, 0)},
         {R(Method, 1, 0, 3, 3), R(Method, 3, 4, 6, 0)}},
        {"touching at a line's start ends on the line before",
         {R(Method, 1, 0, 3, 0), R(Method, 3, 0, 6, 0)},
         {R(Method, 1, 0, 2, -1), R(Method, 3, 0, 6, 0)}},
        {"a condition that touches ends on the line before",
         {R(If, 1, 0, 3, 6), R(If, 3, 6, 6, 0)},
         {R(If, 1, 0, 2, -1), R(If, 3, 6, 6, 0)}},
    };
    for (const auto& [why, given, expected] : cases) {
        // The table is const and the function works in place, so each case runs on a copy.
        TOTARegions regions = given;
        NormalizeRegions(regions);
        // The loop reads both lists by one index, so it must not run when their sizes differ.
        ASSERT_EQ(regions.size(), expected.size()) << why;
        for (size_t index = 0; index < regions.size(); ++index)
            EXPECT_THAT(regions[index], Spans(expected[index])) << why << ", region " << index;
    }
}

}  // namespace
}  // namespace tavrin
