/*
 * Follows the user's variable overrides from the list that holds them to the environment that the
 * process looks up and its child programs receive, then drives the same kind of list through the
 * options page and its dialog.
 */
#include "tavrin/services/environment/EnvVariableFrame.h"

#include <cstdlib>

#include "base/Environment.h"
#include "base/Process.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"

namespace tavrin {
namespace {

using namespace testing;

TEST(VariableOverrides, KeepTheProcessInStep) {
    bool agree = false;
    TVariableOverrides overrides;
    overrides.ChangeEnv = true;
    overrides.ConfirmChange = [&](std::string_view) { return agree; };
    // Stands for the values underneath the overrides, to which a name returns once its override is
    // gone.
    overrides.OnGetEnvironmentList = [] { return TStrings{"SYS=system"}; };

    EXPECT_EQ(overrides.AddNew("", "x"), -1);
    overrides.AddNew("SYS", "mine");
    // Names match without regard to case, so this meets the entry at 0; the refusal leaves its
    // value and returns its index.
    EXPECT_EQ(overrides.AddNew("sys", "refused"), 0);
    EXPECT_EQ(GetEnvironmentVariable("SYS"), "mine");

    overrides.Edit(0, "RENAMED", "mine");
    EXPECT_EQ(GetEnvironmentVariable("SYS"), "system");

    agree = true;
    overrides.AddNew("TAKEN", "old");
    // Entry 0 takes the name of entry 1, and with consent the two become one. RENAMED has no
    // system value to return to, so it disappears.
    EXPECT_EQ(overrides.Edit(0, "TAKEN", "new"), 0);
    EXPECT_THAT(overrides.Items(), ElementsAre("TAKEN=new"));
    EXPECT_FALSE(FindEnvironmentVariable("RENAMED"));
}

/// A program started after a change on the page gets it, while the IDE's own process keeps what it started with.
TEST(VariableOverrides, AreWhatAProgramStartedAfterwardsSees) {
    const TScopedEnvironmentVariable restored("LINTERA_FROM_THE_PAGE", std::nullopt);
    TVariableOverrides overrides;
    overrides.ChangeEnv = true;
    overrides.OnGetEnvironmentList = [] { return TStrings{}; };
    overrides.AddNew("LINTERA_FROM_THE_PAGE", "for the child");

    EXPECT_THAT(SplitLines(RunProcess({{"env"}}).Output), Contains("LINTERA_FROM_THE_PAGE=for the child"));
    EXPECT_EQ(std::getenv("LINTERA_FROM_THE_PAGE"), nullptr);
    // The system list is empty here, so the name itself must go, not just its value.
    overrides.Delete(0);
    EXPECT_THAT(RunProcess({{"env"}}).Output, Not(HasSubstr("LINTERA_FROM_THE_PAGE")));
}

TEST(VariableOptionsFrame, AddsAndDeletesButGuardsTheRoot) {
    NeedApplication();
    TVariableOptionsFrame frame;
    frame.SetUserVariables({"A=1"});
    frame.show();
    std::string message;
    // Set up before the click that opens the dialog. The refused name leaves the dialog open, so
    // the second entry is typed into the same one.
    OnNextDialog([&](QWidget& dialog) {
        SetText(FindComponent<QWidget>(&dialog, "VarName"), "orvo");
        AnswerNextMessage("OKButton", &message);
        ClickButton(dialog, "OKButton");
        SetText(FindComponent<QWidget>(&dialog, "VarName"), "B");
        SetText(FindComponent<QWidget>(&dialog, "VarValue"), "x=y");
        ClickButton(dialog, "OKButton");
    });
    ClickButton(frame, "bNew");
    EXPECT_EQ(message, "Cannot override value of built-in variable 'orvo'");
    EXPECT_THAT(frame.GetUserVariables(), ElementsAre("A=1", "B=x=y"));

    // The entry just added is the selected one, so B goes first and A next, after which nothing is
    // left to edit.
    ClickButton(frame, "bDelete");
    EXPECT_THAT(frame.GetUserVariables(), ElementsAre("A=1"));
    ClickButton(frame, "bDelete");
    EXPECT_FALSE(FindComponent<QWidget>(&frame, "bEdit")->isEnabled());
}

}  // namespace
}  // namespace tavrin
