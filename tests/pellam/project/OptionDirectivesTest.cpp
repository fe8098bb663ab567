#include <gmock/gmock.h>

#include "pellam/source-model/project/OptionDirectives.h"

namespace pellam {
namespace {

// A comment that starts with a blank is a disabled switch only when it names one with its value; every other comment
// of a package's source, of which a large one has hundreds of thousands, is left alone.
TEST(OptionDirectives, APackageReadsDirectivesAndDisabledSwitchesButNoOtherComment) {
    const struct {
        const char* Comment;
        TDirectiveRead Read;
        int RangeChecks;  // -1: not set
        bool Disabled;
    } cases[] = {
        {"{$RANGECHECKS ON}", TDirectiveRead::Taken, 1, false},
        {"{ RANGECHECKS ON}", TDirectiveRead::Taken, 1, true},
        {"{ rangechecks off}", TDirectiveRead::Taken, 0, true},
        {"{ RANGECHECKS 'ON'}", TDirectiveRead::Taken, 1, true},  // a quoted value
        {"{ RANGECHECKS follow here }", TDirectiveRead::NotAnOption, -1, false},
        {"{ A comment that takes up room and says nothing more: 000042 }", TDirectiveRead::NotAnOption, -1, false},
        {"{ Online help }", TDirectiveRead::NotAnOption, -1, false},
        {"{ Version 2 }", TDirectiveRead::NotAnOption, -1, false},  // a value, but no switch's name
        {"{$RANGECHECKS}", TDirectiveRead::ParameterMissing, -1, false},
    };
    for (const auto& [comment, read, rangeChecks, disabled] : cases) {
        TDirectiveOptions options;
        TDisabledSwitches switches;
        EXPECT_EQ(ReadPackageDirective(comment, options, switches), read) << comment;
        const auto found = options.Switches.find('R');
        EXPECT_EQ(found == options.Switches.end() ? -1 : found->second, rangeChecks) << comment;
        EXPECT_EQ(switches.contains('R'), disabled) << comment;
    }
}

}  // namespace
}  // namespace pellam
