#include <gmock/gmock.h>

#include "base/Scope.h"
#include "pellam/packages/creators/FormTemplates.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"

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

// Each way of using a template but a copy needs a project, and so does the copy once it is chosen.
TEST(FormTemplates, WithoutAProjectATemplateOffersOnlyACopyAndThatSaysWhyItCannot) {
    NeedApplication();
    tavrin::InitPersonalityServices();
    TFinally done(tavrin::DonePersonalityServices);
    TInheritTemplate form;
    form.FileName = "/nowhere/Greeting";
    EXPECT_TRUE(form.GetBrowseOptions() == TBrowseOptions(TBrowseOption::Copy));
    EXPECT_FALSE(form.GetEnabled());
    EXPECT_FALSE(form.IsItemVisible());
    std::string message;
    AnswerNextMessage("OKButton", &message);
    form.DoSelect(TBrowseOption::Copy);
    EXPECT_EQ(message, "No project loaded");
}

}  // namespace
}  // namespace pellam
