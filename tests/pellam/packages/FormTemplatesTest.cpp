#include <gmock/gmock.h>

#include "pellam/packages/creators/FormTemplates.h"

namespace pellam {
namespace {

TEST(FormTemplates, AncestorsThatJoinAProjectAreNotCreatedAtStartUpUnlessTheyWereBefore) {
    const struct {
        TStrings collected, before, after, expected;
    } cases[] = {
        {{"BaseForm", "MainForm"}, {"Form1"}, {"Form1", "BaseForm", "MainForm"}, {"Form1"}},
        {{"BaseForm"}, {"Form1", "baseform"}, {"Form1", "BaseForm"}, {"Form1", "BaseForm"}},  // names ignore case
        {{"", "Form2"}, {}, {"Form1"}, {"Form1"}},  // a unit without form, a form that was never listed
    };
    for (const auto& [collected, before, after, expected] : cases) {
        TStrings list = after;
        TInheritTemplate::UpdateAutoList(collected, before, list);
        EXPECT_EQ(list, expected);
    }
}

}  // namespace
}  // namespace pellam
