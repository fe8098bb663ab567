#include <QMenu>

#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/workbench/search/IDEInsightForm.h"
#include "tavrin/workbench/search/IDEInsightService.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

struct IDEInsight : PascalProjects {
    /// Opens the search by its key, takes the steps in it, and waits until it has gone.
    void Search(const std::function<void(TIDEInsightForm&)>& steps) {
        ExpectDialog("VID Odudova", [&](QWidget& dialog) { steps(dynamic_cast<TIDEInsightForm&>(dialog)); });
        Press("Ctrl+.");
        WaitForDialogs();
    }
    /// Types the words and waits for the results to show them.
    static void Find(TIDEInsightForm& form, std::string_view words) {
        Type(words);
        form.FilterEdit().Flush();
    }
    static std::string Chosen(TIDEInsightForm& form) {
        TVirtualNode* node = form.DrawTree().FirstSelected();
        return node ? form.DrawTree().OnGetText(*node, 0) : std::string();
    }
};

TEST_F(IDEInsight, BuildAllRunsTheCommandOfTheProjectMenu) {
    Run({"-NS", WriteProgram("Say.spr", "")}, [&] {
        std::optional<TCompileResult> result;
        const auto id = EvProjectGroupCompileFinished.Add([&](TCompileResult r, const TBuildControl&) { result = r; });
        TFinally unsubscribe([&] { EvProjectGroupCompileFinished.Remove(id); });
        Search([&](TIDEInsightForm& form) {
            Find(form, "build all");
            EXPECT_THAT(Chosen(form), HasSubstr("Build All Projects"));
            Press("Enter");
        });
        WaitFor([&] { return result.has_value(); });
        EXPECT_EQ(result, TCompileResult::Succeeded) << BuildMessages();
        EXPECT_TRUE(FileExists(Project().GetTargetName()));
    });
}

TEST_F(IDEInsight, ConsoleOffersTheNewItemAndCreatesTheProject) {
    Run({"-NS"}, [&] {
        ASSERT_EQ(MainProjectGroup().GetActiveProject(), nullptr);
        Search([&](TIDEInsightForm& form) {
            Find(form, "console");
            // The commands come first; the new item is further down, under "New Items".
            for (int row = 0; row < 30 && !Chosen(form).starts_with("Console Application"); ++row)
                Press("Down");
            ASSERT_THAT(Chosen(form), HasSubstr("Console Application"));
            Press("Enter");
        });
        WaitFor([] { return MainProjectGroup().GetActiveProject() != nullptr; });
        EXPECT_THAT(MainSource(), HasSubstr("program"));
        MainProjectGroup().CloseProjectGroup();
    });
}

// Waits on the environment option pages becoming searchable descriptions.
TEST_F(IDEInsight, DISABLED_TabWidthOpensTheEditorOptionsOnThatField) {
    Run({"-NS"}, [&] {
        ExpectDialog("Editor Options", [&](QWidget& dialog) {
            EXPECT_THAT(FromQt(dialog.focusWidget()->objectName()), HasSubstr("TabWidth"));
            Click("CancelButton");
        });
        Search([&](TIDEInsightForm& form) {
            Find(form, "tab width");
            Press("Enter");
        });
    });
}

TEST_F(IDEInsight, ACategorySwitchedOffStaysOffAfterARestart) {
    Run({"-NS"}, [&] {
        Search([&](TIDEInsightForm& form) {
            form.PopulateCategoriesMenu();
            for (QAction* entry : form.CategoriesMenu().actions())
                if (entry->text() == "Desktop SpeedSettings")
                    entry->setChecked(false);
            Find(form, "default");
            EXPECT_EQ(form.DrawTree().Find([](TVirtualNode& node) {
                const TNodeData* data = NodeDataOf(node);
                return data->Category && data->Category->Caption == "Desktop SpeedSettings";
            }),
                      nullptr);
            Press("Escape");
        });
    });
    Run({"-NS"}, [&] {
        ASSERT_NE(IDEInsightManager().GetCategory("Desktop SpeedSettings", false), nullptr);
        EXPECT_TRUE(IDEInsightManager().GetCategory("Desktop SpeedSettings", false)->Disabled);
        Search([&](TIDEInsightForm& form) {
            form.PopulateCategoriesMenu();
            const auto entries = form.CategoriesMenu().actions();
            const auto desktops =
                std::ranges::find_if(entries, [](QAction* a) { return a->text() == "Desktop SpeedSettings"; });
            ASSERT_NE(desktops, entries.end());
            EXPECT_FALSE((*desktops)->isChecked());
            Press("Escape");
        });
    });
}

}  // namespace
}  // namespace tavrin
