#include "base/Scope.h"
#include "base/Settings.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/ui/BaseOptionsForm.h"

namespace tavrin {
namespace {

/// The pages that come before those of the add-in modules. One whose class is not registered is left out.
constexpr const char* EnvOptionPropertySheets[] = {
    "TEnvironmentOptionsPage",
    "TDesignerOptionsPage",
    "TPropInspOptionsPage",
    "TToolFormOptionsSheet",
    "TComponentToolbarPropertySheet",
    "TPaletteConfigPage",
    "TVariableOptionsPage",
    "TDifferenceViewerPage",
    "TMergeViewerPage",
    "TEditorOptions",
    "TEditorSourceOptionsPg",
    "TEditorColor",
    "TEditorDisplay",
    "TEditorBindingPage",
    "TCodeInsightOptionsPg",
    "TToolFormColorSheet",
    "TReopenMenuOptionsPage",
};

}  // namespace

bool TEnvironmentOptions::Edit(std::string_view area, std::string_view focusControl) {
    TDefaultEnvironmentDialog dialog;
    return RunDialog(dialog, area, focusControl, [&] { AddPages(dialog); });
}

void TEnvironmentOptions::AddPages(TBaseOptionsForm& dialog, TPageFailure failure) {
    // A plug-in whose page fails must not lock the user out of all others.
    const auto add = [failure](const std::function<void()>& work) {
        if (failure == TPageFailure::Shown) {
            Guarded(work);
            return;
        }
        try {
            work();
        } catch (const std::exception&) {
        }
    };
    // Making all pages before the dialog shows held the window for tens of milliseconds: each is made when first
    // shown, and the tree and IDE Insight read the described ones from their descriptions.
    dialog.Pages().SetBuildPagesWhenShown(true);
    for (const char* className : EnvOptionPropertySheets)
        add([&] { dialog.Pages().Add(className); });
    for (const auto& module : FAddIns)
        add([&] { module->CustomizeDialog(dialog.Pages(), dialog); });
}

TStrings TEnvironmentOptions::PageClasses() const {
    TStrings classes(std::begin(EnvOptionPropertySheets), std::end(EnvOptionPropertySheets));
    for (const auto& module : FAddIns)
        for (std::string& className : module->PageClasses())
            if (std::ranges::none_of(classes, [&](const std::string& known) { return SameText(known, className); }))
                classes.push_back(std::move(className));
    return classes;
}

void TEnvironmentOptions::AddUnnamedPages(TBaseOptionsForm& dialog) {
    for (const auto& module : FAddIns)
        if (module->PageClasses().empty())
            try {
                module->CustomizeDialog(dialog.Pages(), dialog);
            } catch (const std::exception&) {
            }
}

bool TEnvironmentOptions::Edit(TBaseOptionsForm& dialog, std::string_view area, std::string_view focusControl) {
    return RunDialog(dialog, area, focusControl, [] {});
}

bool TEnvironmentOptions::RunDialog(TBaseOptionsForm& dialog, std::string_view area, std::string_view focusControl,
                                    const std::function<void()>& addPages) {
    // A plug-in's call waits here for the build's end; the IDE's own commands have stopped it before, and show the
    // options once its thread has ended.
    if (!CancelBackgroundCompile(true))
        return false;
    if (TEditView* view = FindTopEditView())
        MoveToOptionsForFileType(view->GetFileName());
    const int sourceOption = EditorSourceOptions.KeyIndex();
    const TFinally reselect(
        [this, id = sourceOption < 0 ? "" : EditorSourceOptions.SubKeys()[sourceOption]] { MoveToOption(id); });
    // Cancel reloads, which must undo the changes of this dialog and no earlier ones.
    SaveOptions();

    bool accepted = false;
    const TFinally revert([&] {
        if (!accepted &&
            (GetIsModified() || HasUnsavedValues() || std::ranges::any_of(FAddIns, &TPropModule::HasUnsavedValues)))
            LoadOptions();
    });
    {
        const TScopedValue editing(Editing, true);
        addPages();
        HistoryLists.UpdateHistoryLists(true);
        dialog.Pages().Broadcast(TLoadMessage());
        const bool withinArea = area.empty() || FLastArea.starts_with(Concat({area, "."}));
        dialog.SetCurrentArea(withinArea && focusControl.empty() ? FLastArea : area);
        dialog.FocusControlName = focusControl;
        accepted = dialog.Execute();
        if (!accepted)
            return false;

        FLastArea = dialog.GetCurrentArea();
        dialog.Pages().Broadcast(TStoreMessage());
        HistoryLists.UpdateHistoryLists(false);
    }
    SendModified();
    SaveOptions();
    // The disk is waited for aside; while an earlier write still runs, this one follows it.
    UserSettings().FlushAside();
    return true;
}

}  // namespace tavrin
