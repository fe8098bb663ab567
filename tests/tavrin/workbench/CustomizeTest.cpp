#include "tavrin/workbench/toolbars/CustomizeDialog.h"

#include <gmock/gmock.h>

#include "tests/support/Gui.h"
#include "ui/Application.h"
#include "ui/Components.h"

namespace {

using namespace tavrin;

TEST(Customize, AsksBeforeResetNamingEachToolbar) {
    const struct {
        TStrings Captions;
        std::string Expected;
    } cases[] = {
        {{"Edit"}, "Are you sure you want to reset the changes made to the 'Edit' toolbar?"},
        {{"Edit", "Debug"},
         "Are you sure you want to reset the changes made to the following toolbars?\n\nEdit\nDebug"},
    };
    for (const auto& [captions, expected] : cases)
        EXPECT_EQ(ResetQuestion(captions), expected);
}

/// Offers what its filter lets through: commands of one category only, and no category named "Hidden".
struct TFilter : INTAToolbarNotifier {
    bool FilterAction(const TAction& action) override { return action.Name() != "Secret"; }
    bool FilterCategory(std::string_view category) override { return category != "Hidden"; }
};

TEST(Customize, OffersCommandsByCategoryOrAllByCaption) {
    NeedApplication();
    TActionList actions;
    actions.Add({.Name = "Zed", .Caption = "&Zed", .Category = "file"});
    actions.Add({.Name = "Alpha", .Caption = "Alpha", .Category = "Edit"});
    actions.Add({.Name = "Open", .Caption = "&Open", .Category = "File"});
    actions.Add({.Name = "Secret", .Caption = "Secret", .Category = "File"});
    actions.Add({.Name = "Shy", .Caption = "Shy", .Category = "Hidden"});
    actions.Add({.Name = "Loose", .Caption = "Loose"});
    TFilter filter;

    EXPECT_THAT(TCommandChoice::Categories(actions, &filter), testing::ElementsAre("Edit", "file"));
    auto names = [&](std::string_view category) {
        TStrings found;
        for (TAction* action : TCommandChoice::Commands(actions, category, &filter))
            found.push_back(action->Name());
        return found;
    };
    EXPECT_THAT(names("FILE"), testing::ElementsAre("Zed", "Open"));
    EXPECT_THAT(names(""), testing::ElementsAre("Alpha", "Loose", "Open", "Shy", "Zed"));
}

TEST(Customize, WhileOpenNoCommandButItsOwnRunsOrUpdates) {
    NeedApplication();
    TActionList actions;
    int ran = 0, updated = 0;
    TAction* outside = actions.Add({.Name = "Outside", .Execute = [&] { ++ran; }, .Enabled = [&] {
        ++updated;
        return true;
    }});
    {
        TCustomizeDlg dialog(actions, {}, nullptr);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_FALSE(outside->Execute());
        outside->Update();
        outside->trigger();
        EXPECT_EQ(ran + updated, 0);
        // Its own commands still work: Escape closes it.
        const auto* own = FindComponent<TActionList>(&dialog, "ActionList1");
        TAction* close = own ? own->Find("CloseAction") : nullptr;
        ASSERT_TRUE(close);
        EXPECT_TRUE(close->Execute());
    }
    EXPECT_TRUE(outside->Execute());
    EXPECT_EQ(ran, 1);
}

TEST(Customize, OffersHelpOnlyWhenAViewerListens) {
    NeedApplication();
    TActionList actions;
    for (const bool listening : {false, true}) {
        const auto viewer = listening ? Application().HelpRequested.Add([](int) {}) : 0;
        TCustomizeDlg dialog(actions, {}, nullptr);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        EXPECT_EQ(FindComponent<QWidget>(&dialog, "HelpButton")->isVisible(), listening);
        dialog.close();
        if (listening)
            Application().HelpRequested.Remove(viewer);
    }
}

}  // namespace
