#include "tavrin/projects/history/ReopenMenuOptionsPage.h"

#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/services/ui/OptionAreas.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

using K = TControlKind;
constexpr TDescribedControl ReopenControls[] = {
    {K::Group, "gbCapacity", "Capacity"},
    {K::Label, "", "&Number of projects:", "gbCapacity", "edNumProjects"},
    {K::Label, "", "Number of &files:", "gbCapacity", "edNumFiles"},
    {K::Group, "gbReopenItems", "Reopen items"},
    {K::Button, "btnDeleteInvalid", "Delete None&xistent Files", "gbReopenItems"},
    {K::Button, "btnDelete", "&Delete", "gbReopenItems"},
    {K::Button, "btnClear", "&Clear", "gbReopenItems"},
};
constexpr TPageDescription ReopenPage{"TReopenMenuOptionsPage", "Reopen Menu", EnvironmentOptionsArea, 2102,
                                      ReopenControls};
constexpr int MaxCapacity = 100;

/// The two lists stay as they are until the dialog is accepted.
class TReopenMenuOptionsPage : public TPropertySheet {
public:
    TReopenMenuOptionsPage() : TPropertySheet(ReopenPage) {
        const TPageDescription& d = ReopenPage;
        SetBody(Column{
            Group(d, "gbCapacity",
                  Row{Form{{FieldLabel(d, "edNumProjects"), FNumProjects}, {FieldLabel(d, "edNumFiles"), FNumFiles}},
                      Stretch()}),
            Stretch(
                Group(d, "gbReopenItems", Column{Stretch(FItems), Row{FDeleteInvalid, Stretch(), FDelete, FClear}}))});
        SetUpList();
        AddGroup("Projects", ClosedProjectList);
        AddGroup("Files", ClosedFileList);
        SelectEntry(0);
        OnAccept([this] { Apply(); });
    }

private:
    /// The data of a row. A heading has no list.
    struct TRow {
        std::string Text;
        TClosedFileList* List = nullptr;
        bool Valid = true;
    };
    using TRowFilter = std::function<bool(TVirtualNode&)>;

    static bool IsInvalid(TVirtualNode& node) { return !node.As<TRow>().Valid; }

    void SetUpList() {
        FItems->SetMultiSelect(true);
        FItems->OnGetText = [](TVirtualNode& node, int) { return node.As<TRow>().Text; };
        FItems->OnGetStyle = [](TVirtualNode& node, int, TCellStyle& style) {
            style.Font.setBold(!node.Parent());
            if (IsInvalid(node))
                style.Color = ToQColor(clGrayText);
        };
        FItems->OnSelectionChanged.Add(this, &TReopenMenuOptionsPage::UpdateButtons);

        auto* actions = new TActionList(FItems);
        auto* menu = new TMenu("ReopenItemsMenu", {}, this);
        const auto addCommand = [&](const char* name, QPushButton* button, const char* shortcut) {
            menu->Add(actions->Add({.Name = name,
                                    .Caption = Text(button),
                                    .Shortcut = shortcut,
                                    .Execute = [button] { button->click(); },
                                    .Enabled = [button] { return button->isEnabled(); }}));
        };
        addCommand("actDeleteItem", FDelete, "Del");
        menu->AddSeparator();
        addCommand("actClearList", FClear, "");
        FItems->OnContextMenu.Add(menu, &TMenu::Popup);
    }

    void AddGroup(const char* caption, TClosedFileList& list) {
        TVirtualNode* heading = FItems->AddChild(nullptr, TRow{caption});
        for (const auto& entry : list.Items())
            FItems->AddChild(heading, TRow{entry->FileName, &list, entry->GetValid()});
        FItems->SetExpanded(heading, true);
    }

    TVirtualTree::TNodes Entries() const {
        TVirtualTree::TNodes entries;
        for (TVirtualNode* node = FItems->First(); node; node = FItems->Next(node))
            if (node->Parent())
                entries.push_back(node);
        return entries;
    }

    /// Or the last one, if there are fewer.
    void SelectEntry(size_t index) {
        if (const auto entries = Entries(); !entries.empty())
            FItems->SelectOnly(entries[std::min(index, entries.size() - 1)]);
        UpdateButtons();
    }

    void UpdateButtons() {
        const auto entries = Entries();
        FDelete->setEnabled(std::ranges::any_of(entries, [this](auto* node) { return FItems->IsSelected(node); }));
        FDeleteInvalid->setEnabled(std::ranges::any_of(entries, [](auto* node) { return IsInvalid(*node); }));
        FClear->setEnabled(!entries.empty());
    }

    void DeleteItems(const TRowFilter& matches) {
        auto entries = Entries();
        const auto stays = [&](TVirtualNode* node) { return !matches(*node); };
        const size_t first = std::ranges::find_if_not(entries, stays) - entries.begin();
        std::erase_if(entries, stays);
        const auto update = Updating(*FItems);
        for (TVirtualNode* node : entries) {
            FItemsToFree.push_back(node->As<TRow>());
            FItems->DeleteNode(node);
        }
        SelectEntry(first);
    }

    void DeleteSelected() {
        DeleteItems([this](TVirtualNode& node) { return FItems->IsSelected(&node); });
    }

    void ClearList() {
        if (Confirm("Are you sure you want to clear the Reopen list?"))
            DeleteItems([](TVirtualNode&) { return true; });
    }

    void Apply() {
        if (!WasShown())
            return;
        for (const TRow& row : FItemsToFree)
            row.List->Extract(row.Text);
        ClosedProjectList.SetCapacity(FNumProjects->value());
        ClosedFileList.SetCapacity(FNumFiles->value());
        UpdateFileReopenMenu();
    }

    QSpinBox* FNumProjects = SpinBox("edNumProjects", 0, MaxCapacity, ClosedProjectList.Capacity());
    QSpinBox* FNumFiles = SpinBox("edNumFiles", 0, MaxCapacity, ClosedFileList.Capacity());
    TVirtualTree* FItems = new TVirtualTree("lvReopenItems");
    QPushButton* FDeleteInvalid = Button(ReopenPage, "btnDeleteInvalid", [this] { DeleteItems(IsInvalid); });
    QPushButton* FDelete = Button(ReopenPage, "btnDelete", [this] { DeleteSelected(); });
    QPushButton* FClear = Button(ReopenPage, "btnClear", [this] { ClearList(); });
    std::vector<TRow> FItemsToFree;
};

class TReopenMenuPropertiesDialog : public TBaseOptionsForm {
public:
    TReopenMenuPropertiesDialog() : TBaseOptionsForm("Reopen Menu Properties") {
        Pages().Add(new TReopenMenuOptionsPage);
    }
};

}  // namespace

void ShowReopenMenuProperties() {
    TReopenMenuPropertiesDialog().Execute();
}

void InitReopenMenuOptionsPage() {
    RegisterPropertySheetClass<TReopenMenuOptionsPage>(ReopenPage);
}

void DoneReopenMenuOptionsPage() {
    UnregisterPropertySheetClass(ReopenPage.ClassName);
}

}  // namespace tavrin
