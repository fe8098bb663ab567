/*
 * Finds which entries of a project may be removed and lets the user pick some of them from a
 * sorted list with multiple selection. The dialog must be filled by InitializeData before SetData
 * can select the row of the current document, since that searches the rows. The rows own
 * references to their entries, and the selection is turned back into entries after the dialog has
 * closed with OK.
 */
#include "tavrin/project-manager/dialogs/RemovMod.h"

#include <QHeaderView>

#include "base/Paths.h"
#include "controls/VirtualTree.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Forms.h"

namespace tavrin {

namespace {

constexpr char Section[] = "TRemoveModulesDlg";
constexpr QSize DesignSize{400, 340};

struct TRow {
    Ref<TCustomFileEntry> Entry;
    std::string Unit, Form;
};

// The module name is shown only for a unit that has one, and only when file names were not asked
// for; in the other cases the file name without its folder is shown. An entry that is not a unit
// gets an empty form column.
TRow RowOf(const Ref<TCustomFileEntry>& entry, bool displayFileName) {
    auto unit = Supports<TUsesEntry>(entry);
    const bool byModuleName = unit && !displayFileName && !unit->ModuleName().empty();
    return {entry, byModuleName ? unit->ModuleName() : ExtractFileName(entry->FileName()), unit ? unit->FormName : ""};
}

class TRemoveModulesDlg : public TDialog {
public:
    TRemoveModulesDlg();

    void InitializeData(const TFileEntries& entries, bool displayFileName);
    void SetData(TDocModule& module);
    TFileEntries Selected() const;

private:
    TVirtualTree* FList = new TVirtualTree("ModuleListBox");
};

TRemoveModulesDlg::TRemoveModulesDlg() : TDialog("Remove From Project", 3050) {
    SetBody(Column{Stretch(FList), Buttons(Ok | Cancel | Help)});
    // The minimum is set before the stored size is applied, so a stored width of 200 still opens
    // the window 400 wide.
    setMinimumSize(DesignSize);
    resize(AppIniFile().ReadInteger(Section, "Width", DesignSize.width()),
           AppIniFile().ReadInteger(Section, "Height", DesignSize.height()));
    // The size is stored on OK only; cancelling keeps the earlier one.
    OnAccept([this] {
        AppIniFile().WriteInteger(Section, "Width", width());
        AppIniFile().WriteInteger(Section, "Height", height());
    });

    FList->AddColumn("Unit", 50);
    FList->AddColumn("Form", 50);
    FList->header()->setSectionResizeMode(QHeaderView::Stretch);
    FList->header()->setSectionsClickable(false);
    FList->setRootIsDecorated(false);
    FList->SetMultiSelect(true);
    FList->OnGetText = [](TVirtualNode& node, int column) {
        return column == 0 ? node.As<TRow>().Unit : node.As<TRow>().Form;
    };
    // The list is still empty here, so nothing is selected. From then on the button follows the
    // selection, so that OK stands for at least one entry.
    StandardButton(Ok)->setEnabled(false);
    FList->OnSelectionChanged.Add(this, [this] { StandardButton(Ok)->setEnabled(FList->FirstSelected()); });
    FList->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        // A double click beside the rows has no node and must not close the dialog.
        if (hit.Node)
            EndModal(Ok);
    });
}

void TRemoveModulesDlg::InitializeData(const TFileEntries& entries, bool displayFileName) {
    std::vector<TRow> rows;
    for (const auto& entry : entries)
        rows.push_back(RowOf(entry, displayFileName));
    // The rows are sorted by the text that they show, before they become nodes. The header cannot
    // be clicked, so this order stays.
    std::ranges::sort(rows, TLessText(), &TRow::Unit);
    for (auto& row : rows)
        FList->AddChild(nullptr, std::move(row));
}

void TRemoveModulesDlg::SetData(TDocModule& module) {
    // The match goes by the file name of the entry and not by the shown text, so it works for
    // module names and file names alike.
    FList->SelectOnly(
        FList->Find([&](TVirtualNode& node) { return module.ModuleIs(node.As<TRow>().Entry->FileName()); }));
}

TFileEntries TRemoveModulesDlg::Selected() const {
    TFileEntries entries;
    for (TVirtualNode* node : FList->SelectedNodes())
        entries.push_back(node->As<TRow>().Entry);
    return entries;
}

}  // namespace

TFileEntries GetRemovableEntries(ICustomProject& project) {
    TFileEntries entries = project.GetProjectFileEntries();
    std::erase_if(entries, [&](const auto& entry) {
        TDocModule* module = FindDocModule(entry->FileName());
        // An entry without an open document has no module to ask, and therefore stays in the list.
        // With one, it drops out when the module is a project or is owned by this project.
        return module && (module->GetIsProject() || project.IsModuleOwned(As<IBaseModule>(module)));
    });
    return entries;
}

TFileEntries SelectModulesToRemove(const TFileEntries& entries, TDocModule* current, bool displayFileName) {
    TRemoveModulesDlg dialog;
    dialog.InitializeData(entries, displayFileName);
    if (current)
        dialog.SetData(*current);
    return dialog.Execute() ? dialog.Selected() : TFileEntries{};
}

}  // namespace tavrin
