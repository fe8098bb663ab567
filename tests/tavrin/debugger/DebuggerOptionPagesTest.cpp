/*
 * Drives the debugger's option pages through their dialogs, and checks how visualizers are
 * switched and when they conflict. The fixture installs the pages for each test. A handler is
 * queued with OnNextDialog before the call that opens a dialog; it changes the boxes and clicks a
 * button, and the test then reads the outcome from DebugMgr.
 */
#include <QCheckBox>
#include <algorithm>

#include "tavrin/debugger/DebuggerOptionPages.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/Debuggers.h"
#include "ui/PageDescription.h"

namespace tavrin {
namespace {

using testing::Optional;

/// Only one of the two kinds.
Ref<IOTADebuggerVisualizer> Visualizer(std::string name, bool replaces) {
    struct TReplacer : IOTADebuggerVisualizerValueReplacer {
        explicit TReplacer(std::string name) : Name(std::move(name)) {}
        std::string GetVisualizerIdentifier() override { return Name; }
        std::string GetVisualizerName() override { return Name; }
        std::string GetVisualizerDescription() override { return {}; }
        std::vector<TOTAVisualizedType> GetSupportedTypes() override { return {{"TDate"}}; }
        std::string GetReplacementValue(const TOTAVisualizedValue&) override { return Name; }
        std::string Name;
    };
    // Claims the same type as TReplacer, so a conflict between the two could only come from
    // ignoring their kinds.
    struct TInspector : IOTADebuggerVisualizerCustomInspector {
        explicit TInspector(std::string name) : Name(std::move(name)) {}
        std::string GetVisualizerIdentifier() override { return Name; }
        std::string GetVisualizerName() override { return Name; }
        std::string GetVisualizerDescription() override { return {}; }
        std::vector<TOTAVisualizedType> GetSupportedTypes() override { return {{"TDate"}}; }
        TOTAEvaluateResult CreateInspector(std::string_view, std::string_view, const Ref<IOTAThread>&,
                                           Ref<IOTAExpressionInspector>&) override {
            return TOTAEvaluateResult::Error;
        }
        std::string Name;
    };
    if (replaces)
        return New<TReplacer>(std::move(name));
    return New<TInspector>(std::move(name));
}

/// The check box of the options dialog, on the page that its description places it: a page is made when first shown.
QCheckBox* CheckBoxOfOptions(QWidget& dialog, std::string_view name) {
    // The cast to a reference throws if another dialog has come up.
    auto& options = dynamic_cast<TBaseOptionsForm&>(dialog);
    for (const TPropertySheet* sheet : options.Pages().Sheets())
        if (const TPageDescription* page = FindPageDescription(sheet->SheetClassName());
            page && std::ranges::any_of(page->Controls, [name](const TDescribedControl& each) {
                // The name may be that of the control itself or of the one it passes the focus to.
                return each.Name == name || each.FocusControl == name;
            })) {
            // Selecting the area makes the page, and before that the search below would not find
            // its box.
            options.SetCurrentArea(sheet->Path());
            break;
        }
    // The size is passed along because a string_view need not end in a null character. The result
    // is null if no such box exists, so callers check it.
    return dialog.findChild<QCheckBox*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

struct DebuggerOptionPages : TDebuggerTest {
    // The base fixture is built before this runs and torn down after the pages are gone.
    DebuggerOptionPages() { InitDebuggerOptionPages(); }
    ~DebuggerOptionPages() override { DoneDebuggerOptionPages(); }
};

TEST_F(DebuggerOptionPages, AReplacerTakesOverFromOneListedAfterIt) {
    TVisualizerList& list = DebugMgr->DebuggerVisualizers;
    const auto first = Visualizer("first", true), second = Visualizer("second", true);
    list.Add(first);
    list.Add(second);
    list.SetEnabled(first, false);
    list.SetEnabled(second, true);
    // Here the first is to be enabled while the second, listed after it, is still on. The states
    // must be applied as a whole: taken one by one, the first would meet a rival that is about to
    // be disabled.
    list.SetStates({{first, true}, {second, false}});
    EXPECT_TRUE(list.GetEnabled(first));
    EXPECT_FALSE(list.GetEnabled(second));
    EXPECT_EQ(DebugMgr->GetReplacerValue({"d", "TDate", "plain"}), "first");
}

TEST_F(DebuggerOptionPages, TwoVisualizersOfOneKindMayNotClaimOneType) {
    const auto a = Visualizer("A", true), b = Visualizer("B", true), inspector = Visualizer("C", false);
    // A replacer and an inspector may share a type, because only visualizers of the same kind
    // compete.
    EXPECT_EQ(FindVisualizerConflict({a, inspector}), std::nullopt);
    // The inspector between the two replacers does not hide their conflict. The message names the
    // later one first.
    EXPECT_THAT(FindVisualizerConflict({a, inspector, b}),
                Optional(std::string("There are two visualizers installed for type 'TDate'.  Please disable one of "
                                     "the following visualizers:\r\n\r\nB\r\nA")));
}

TEST_F(DebuggerOptionPages, TheEventLogOfOneProcessIsEditedApart) {
    const auto process = Register("a")->Start(1);
    OnNextDialog([](QWidget& dialog) {
        dialog.findChild<QCheckBox*>("cbBreakpointMessages")->setChecked(false);
        ClickButton(dialog, "OKButton");
    });
    DebugMgr->EditProcessProperties(process);
    // The page has changed the options of this process only, and the global ones keep their value.
    EXPECT_FALSE(DebugMgr->FindProcessOptions(process)->LogBPMessages);
    EXPECT_TRUE(DebugMgr->DebugOptions->LogBPMessages);
    // The process's own options decide, so the hit is dropped although the global options would
    // log it.
    DebugMgr->AddLogStr("hit", TLogItemType::BreakpointHit, {}, process);
    EXPECT_TRUE(DebugMgr->LogStringList().empty());
}

TEST_F(DebuggerOptionPages, TheEnvironmentOptionsStoreTheGlobalOnes) {
    // Settings that map the keystrokes with writable buffers are shown, and stored, as the page allows.
    DebugMgr->DebugOptions.Set(&TDebugSettings::MapMarrow32Keys, true);
    // Read-only is off while the key mapping is on, a pair that the page does not allow: it shows
    // the box ticked and locked.
    DebugMgr->DebugOptions.Set(&TDebugSettings::ReadOnlyOnRun, false);
    OnNextDialog([](QWidget& dialog) {
        auto* keys = CheckBoxOfOptions(dialog, "cbMarrow32Commands");
        auto* readOnly = CheckBoxOfOptions(dialog, "cbDisableEdit");
        ASSERT_TRUE(keys && readOnly);
        EXPECT_TRUE(readOnly->isChecked());
        EXPECT_FALSE(readOnly->isEnabled());
        keys->setChecked(false);
        // The box can be cleared only now that the key mapping is off; turning the mapping on
        // again ticks and locks it once more.
        readOnly->setChecked(false);
        keys->setChecked(true);
        EXPECT_TRUE(readOnly->isChecked());
        EXPECT_FALSE(readOnly->isEnabled());
        keys->setChecked(false);
        // Turning the mapping off unlocks the box but keeps the tick. That is why ReadOnlyOnRun
        // ends up true below, although it was false before the dialog opened.
        EXPECT_TRUE(readOnly->isChecked());
        EXPECT_TRUE(readOnly->isEnabled());
        ASSERT_TRUE(CheckBoxOfOptions(dialog, "cbPromptToRebuild"));
        CheckBoxOfOptions(dialog, "cbPromptToRebuild")->setChecked(false);
        ASSERT_TRUE(CheckBoxOfOptions(dialog, "cbUnlimited"));
        CheckBoxOfOptions(dialog, "cbUnlimited")->setChecked(false);
        ClickButton(dialog, "OKButton");
    });
    EXPECT_TRUE(EnvironmentOptions().Edit());
    EXPECT_FALSE(DebugMgr->DebugOptions->PromptToRebuild);
    EXPECT_TRUE(DebugMgr->DebugOptions->ReadOnlyOnRun);
    EXPECT_FALSE(DebugMgr->DebugOptions->LogUnlimited);
    // Fresh options loaded from the settings file show that the OK button wrote the change there
    // and not just to memory.
    TDebugMgrOptions stored;
    stored.LoadOptions(AppIniFile());
    EXPECT_FALSE(stored->PromptToRebuild);
}

}  // namespace
}  // namespace tavrin
