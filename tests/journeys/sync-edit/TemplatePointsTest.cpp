#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "plugin-api/SyncEdit.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/syncedit/SyncButton.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tests/journeys/Journey.h"
#include "tests/support/SyncEditPoints.h"
#include "ui/Application.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using enum TOTASyncEditPointEventType;

constexpr std::string_view Unit =
    "unit Unit1;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure Run;\n"
    "begin\n"
    "  for i := 0 to n do\n"
    "    Write(i);\n"
    "end;\n"
    "\n"
    "end.\n";

/// What a template engine hears: "run:" events of the run, "name+" and "name-" as the caret enters and leaves.
struct TListener : IOTASyncEditNotifier {
    void OnSyncEdit(const Ref<IOTASyncEditPoints>&, TOTASyncEditPointEventType event) override {
        Heard.push_back(event == Started ? "run:started" : event == Accepted ? "run:accepted" : "run:cancelled");
    }
    void OnPoint(const Ref<IOTASyncEditPoint>& point, const Ref<IOTASyncEditPoints>&,
                 TOTASyncEditPointEventType event) override {
        Heard.push_back(point->GetName() + (event == Started ? "+" : "-"));
    }
    std::vector<std::string> Heard;
};

class SyncEditTemplate : public Journey {
protected:
    static TEditControl& Editor() { return *FindComponent<TEditControl>(&GetTopEditWindow(), "Editor"); }
    static std::string Line(int line) { return Editor().Lines().Get(line - 1); }

    /// The loop of the routine, with its variable and its bound to fill in; the called routine is shown, not filled.
    static Ref<TPoints> LoopPoints(std::string variable = "i", std::string bound = "n") {
        const auto points = New<TPoints>();
        points->AddPoint(New<TPoint>("i", variable, std::vector<TOTACharPos>{{7, 6}, {8, 10}}));
        points->AddPoint(New<TPoint>("Write", "Write", std::vector<TOTACharPos>{{8, 4}}, false));
        points->AddPoint(New<TPoint>("n", bound, std::vector<TOTACharPos>{{7, 16}}));
        return points;
    }

    /// Marks the loop's lines and hands the points over, as a template engine does after inserting its text.
    static void Expand(const Ref<IOTASyncEditPoints>& points) {
        const Ref<IOTAEditView> view = Service<IOTAEditorServices>()->GetTopView();
        ASSERT_TRUE(view);
        view->GetPosition()->Move(7, 1);
        view->GetBlock()->BeginBlock();
        view->GetPosition()->Move(9, 1);
        view->GetBlock()->EndBlock();
        view->GetBlock()->SyncEditBlock(points);
        Settle();
    }

    /// The point's hint as shown, its groups apart; empty when none shows.
    static std::string Hint() {
        const auto* window = FindComponent<TTokenHintWindow>(Application().MainForm(), "SyncEditTooltipWindow");
        if (!window || !window->isVisible())
            return {};
        std::string text;
        for (int group = 0; group < window->GetGroupCount(); ++group)
            text += (group > 0 ? "|" : "") + window->GetGroupString(group);
        return text;
    }

    static TOTASyncMode Mode() { return Service<IOTAEditorServices>()->GetTopView()->GetBlock()->GetSyncMode(); }
};

TEST_F(SyncEditTemplate, APlugInFillsPlacesInTurnAndHearsOfEachStep) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        const auto listener = New<TListener>();
        const Ref<ISyncEditServices> services = Service<ISyncEditServices>();
        ASSERT_TRUE(services);
        const int index = services->AddNotifier(listener);
        // As the Hints box of the code insight options turns them on.
        EnvironmentOptions().CodeInsightSyncEditHints.Set(true);
        const Ref<TPoints> points = LoopPoints();
        Expand(points);
        EXPECT_EQ(Mode(), TOTASyncMode::Points);
        // The place's hint shows, and the first one tells how to move on.
        EXPECT_EQ(Hint(), "the i\n|<tab> or <shift + tab> to navigate\n");
        ASSERT_TRUE(FindSyncButton(&Editor()) && FindSyncButton(&Editor())->Down());

        // The first place is selected: typing replaces it everywhere, and the point learns its new text.
        Type("k");
        EXPECT_EQ(Line(7), "  for k := 0 to n do");
        EXPECT_EQ(Line(8), "    Write(k);");
        EXPECT_EQ(points->Items[0]->GetText(), "k");
        EXPECT_EQ(Hint(), "the i\n|<tab> or <shift + tab> to navigate\n") << "the hint stays while the place is typed in";
        // Tab goes on to the bound and passes over the routine, which is not to be filled in.
        Press("Tab");
        EXPECT_EQ(Hint(), "the n\n");
        Type("Count");
        EXPECT_EQ(Line(7), "  for k := 0 to Count do");
        EXPECT_EQ(Line(8), "    Write(k);");
        // Tab after the last place accepts the template; the points know where their places are now.
        Press("Tab");
        EXPECT_EQ(Mode(), TOTASyncMode::None);
        EXPECT_FALSE(FindSyncButton(&Editor())->Down());
        EXPECT_THAT(points->Items[2]->GetOffset(0), (TOTACharPos{7, 16}));
        // The caret starts in the first place as the run starts, and leaves the last as it ends: only moving
        // between them is told of.
        EXPECT_THAT(listener->Heard, ElementsAre("run:started", "i-", "n+", "run:accepted"));

        // Enter accepts too, and types no line break; Esc cancels.
        listener->Heard.clear();
        Expand(LoopPoints("k", "Count"));
        Press("Return");
        EXPECT_EQ(Line(8), "    Write(k);");
        Expand(LoopPoints("k", "Count"));
        Press("Esc");
        EXPECT_EQ(Line(7), "  for k := 0 to Count do");
        EXPECT_EQ(Mode(), TOTASyncMode::None);
        EXPECT_THAT(listener->Heard, ElementsAre("run:started", "run:accepted", "run:started", "run:cancelled"));

        // A new template over a running one ends that one first; leaving the region cancels.
        listener->Heard.clear();
        Expand(LoopPoints("k", "Count"));
        Expand(LoopPoints("k", "Count"));
        Press("Ctrl+Home");
        EXPECT_EQ(Mode(), TOTASyncMode::None);
        EXPECT_THAT(listener->Heard, ElementsAre("run:started", "run:cancelled", "run:started", "run:cancelled"));

        // A listener that was removed hears nothing more.
        services->RemoveNotifier(index);
        listener->Heard.clear();
        Expand(LoopPoints("k", "Count"));
        Press("Esc");
        EXPECT_TRUE(listener->Heard.empty());
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
}  // namespace tavrin
