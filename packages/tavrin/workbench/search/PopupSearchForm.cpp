/*
 * Shows a manager's items in a filtered tree and hands back the ones the user picked. Text from
 * the box goes through Filter, which has the manager rebuild the rows, sorts them, selects a first
 * match and updates the OK button. A pick goes from CheckClose to CloseQuery, which copies the
 * selected items to FChosen before hiding the form empties the tree. Because filtering may lag
 * behind typing, both of them first bring the results up to date with the box.
 */
#include "tavrin/workbench/search/PopupSearchForm.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using enum TNodeData::TNodeType;

// A null node counts as no category, so callers can pass the focused or first selected node
// without testing it.
bool IsCategory(const TVirtualNode* node) {
    const TNodeData* data = node ? NodeDataOf(*node) : nullptr;
    return data && data->NodeType == ntCategory;
}

// Gives null for a category or a node without data, so callers also use it to ask whether a row is
// an item.
INTAIDEInsightItem* ItemOf(const TVirtualNode& node) {
    const TNodeData* data = NodeDataOf(node);
    return data && data->NodeType == ntItem ? &*data->Item->Item : nullptr;
}

}  // namespace

TPopupSearchForm::TPopupSearchForm(TBaseIDEInsightManager& manager, std::string_view caption)
    : TDialog(caption),
      ExtraPanel(Named<QWidget>("ExtraPanel")),
      FManager(manager),
      FFilterEdit(new TFilterEdit("FilterEdit")),
      FDrawTree(new TVirtualTree("DrawTree")),
      FOKBtn(Button("OKBtn", "OK", [this] { CheckClose(); })),
      FCancelBtn(Button("CancelBtn", "Cancel", [this] { EndModal(Cancel); })) {
    resize(391, 354);
    setMinimumSize(315, 260);
    FOKBtn->setDefault(true);
    FFilterEdit->SetInterval(200);
    FDrawTree->setHeaderHidden(true);
    FDrawTree->OnGetText = [this](TVirtualNode& node, int) { return NodeText(node); };
    FDrawTree->OnGetStyle = [](TVirtualNode& node, int, TCellStyle& style) {
        if (IsCategory(&node))
            style.Font.setBold(true);
    };
    FDrawTree->OnGetImage = [](TVirtualNode& node, int) {
        QIcon glyph;
        if (INTAIDEInsightItem* item = ItemOf(node))
            item->GetGlyph(glyph);
        return glyph;
    };
    FDrawTree->OnIncrementalSearch = [](TVirtualNode& node, const std::string& typed) {
        const std::string text = IsCategory(&node) ? NodeDataOf(node)->Category->Caption
                                                   : (ItemOf(node) ? ItemOf(node)->GetTitle() : std::string());
        // Both texts are cut to the shorter length before they are compared, so typing "op" finds
        // "Open File". An item is matched on its title alone, not on the description that NodeText
        // adds in brackets.
        const size_t length = std::min(text.size(), typed.size());
        return SameText(std::string_view(text).substr(0, length), std::string_view(typed).substr(0, length));
    };
    FDrawTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        if (hit.Node)
            CheckClose();
    });
    FDrawTree->OnSelectionChanged.Add(this, [this] { UpdateButtons(); });
    FFilterEdit->PerformFilter.Add(this, [this](const std::string& text) { Filter(text); });
    FFilterEdit->ClearFilter.Add(this, [this] { Filter({}); });
    FFilterEdit->installEventFilter(this);
    FDrawTree->installEventFilter(this);
    SetBody(Column{FFilterEdit, HorizontalLine(), Stretch(FDrawTree), ExtraPanel, Row{Stretch(), FOKBtn, FCancelBtn}});
    // This loads the items but makes no rows; those come with the first Filter, in FormShow.
    FManager.LoadItems();
}

bool TPopupSearchForm::Execute(INTAIDEInsightItemArray& items) {
    items.clear();
    const bool chosen = ShowModal() == Ok;
    // CloseQuery fills FChosen for Ok alone, so after Cancel this hands over an empty array. The
    // clear that follows is needed because a moved-from vector has no promised content.
    items = std::move(FChosen);
    FChosen.clear();
    return chosen;
}

// Here the items run while the form object still exists. A caller that needs the form destroyed
// first takes the items from the other overload and runs them itself.
bool TPopupSearchForm::Execute() {
    INTAIDEInsightItemArray items;
    if (!Execute(items))
        return false;
    for (const auto& item : items)
        item->Execute();
    return true;
}

void TPopupSearchForm::Filter(const std::string& text) {
    // Recorded before the run, so that FilterPending and RunPendingFilter compare the box with the
    // newest text asked for, even if the run fails.
    FLastFiltered = text;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TFinally restore([] { QApplication::restoreOverrideCursor(); });
    FManager.Filter(text, *FDrawTree);
    // Sorting comes before the selection below, so that Find walks the rows in their final order
    // and Enter takes the item at the top of the results.
    FDrawTree->Sort(nullptr, &TBaseIDEInsightManager::ResultLess);
    OnFilter();
    // With no filter text the user sees closed categories and no selection, which leaves OK
    // disabled. With text the first item is selected, passing over the category rows; if nothing
    // matches, Find gives null and SelectNode does nothing.
    if (text.empty()) {
        FDrawTree->FullCollapse();
        FDrawTree->SelectOnly(nullptr);
    } else {
        FDrawTree->FullExpand();
        SelectNode(FDrawTree->Find([](TVirtualNode& node) { return ItemOf(node) != nullptr; }));
    }
    UpdateButtons();
}

void TPopupSearchForm::Refresh() {
    // The rows stand for the items: they go first, so that nothing draws an item that is gone.
    FDrawTree->Clear();
    FManager.UnloadItems();
    FManager.LoadItems();
    // Calls Filter directly, since the text has not changed and RunPendingFilter would see nothing
    // to do.
    Filter(Text(FFilterEdit));
}

// Null leaves the selection as it is. To clear it, call SelectOnly(nullptr) on the tree.
void TPopupSearchForm::SelectNode(TVirtualNode* node) {
    if (node)
        FDrawTree->SelectOnly(node);
}

bool TPopupSearchForm::CanClose() const {
    const auto selected = FDrawTree->SelectedNodes();
    // The test for an empty selection is needed because all_of is true of an empty range. One
    // category among the selected items is enough to refuse.
    return !selected.empty() && std::ranges::all_of(selected, [](TVirtualNode* node) { return ItemOf(*node); });
}

void TPopupSearchForm::UpdateButtons() {
    FOKBtn->setEnabled(CanClose());
}

void TPopupSearchForm::ClearItems() {
    FDrawTree->Clear();
    FManager.UnloadItems();
}

std::string TPopupSearchForm::SettingsSection() const {
    // typeid of the object gives the descendant's class, so each kind of form keeps its own size.
    // In a constructor it would give the class being constructed instead.
    return ClassName(typeid(*this));
}

void TPopupSearchForm::FormShow() {
    const std::string section = SettingsSection();
    // The present size is the default, so a first run keeps the size set by the constructor.
    resize(AppIniFile().ReadInteger(section, "Width", width()), AppIniFile().ReadInteger(section, "Height", height()));
    Filter({});
}

void TPopupSearchForm::FormHide() {
    const std::string section = SettingsSection();
    // Erasing drops everything in the section, so a descendant that stores values of its own there
    // must write them after calling this.
    AppIniFile().EraseSection(section);
    AppIniFile().WriteInteger(section, "Width", width());
    AppIniFile().WriteInteger(section, "Height", height());
    // The category states are saved while the items are still loaded; ClearItems comes last.
    FManager.SaveCategoryStates();
    ClearItems();
}

void TPopupSearchForm::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    // FShown pairs the two events: FormShow runs once per showing, and FormHide runs only if a
    // showing came before it.
    if (!std::exchange(FShown, true))
        Guarded([this] { FormShow(); });
}

void TPopupSearchForm::hideEvent(QHideEvent* event) {
    TDialog::hideEvent(event);
    if (std::exchange(FShown, false))
        Guarded([this] { FormHide(); });
}

// Any result but Ok closes at once. Ok is refused while the selection holds a category, so an item
// and a category selected together pass CheckClose but are stopped here.
bool TPopupSearchForm::CloseQuery(TModalResult result) {
    if (result != Ok)
        return true;
    RunPendingFilter();
    if (!CanClose())
        return false;
    FChosen.clear();
    for (TVirtualNode* node : FDrawTree->SelectedNodes())
        if (INTAIDEInsightItem* item = ItemOf(*node))
            FChosen.emplace_back(item);
    return true;
}

bool TPopupSearchForm::FilterPending() const {
    // Before the first run FLastFiltered is empty, which differs from every text, so the form then
    // counts as pending.
    return FFilterEdit->FilterPending() || FLastFiltered != Text(FFilterEdit);
}

void TPopupSearchForm::RunPendingFilter() {
    // Any change counts, not only letters and digits: Enter right after "_" or a Backspace acts on what the box holds.
    FFilterEdit->Flush();
    if (FLastFiltered != Text(FFilterEdit))
        Filter(Text(FFilterEdit));
}

void TPopupSearchForm::CheckClose() {
    RunPendingFilter();
    const auto selected = FDrawTree->SelectedNodes();
    // A single category is no pick, so double-clicking one or pressing Enter on it does not close
    // the form.
    if (!selected.empty() && !(selected.size() == 1 && IsCategory(FDrawTree->FocusedNode())))
        EndModal(Ok);
}

bool TPopupSearchForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A key that is handled goes no further: neither the box, the tree nor the dialog acts on
        // it as well.
        if (watched == FFilterEdit ? FilterKey(key) : watched == FDrawTree && TreeKey(key))
            return true;
    }
    return TDialog::eventFilter(watched, event);
}

bool TPopupSearchForm::FilterKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: CheckClose(); return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Down enters the tree at its first visible row and Up at its last, so the box acts as
            // a stop between the two ends. The key is taken even when the tree is empty.
            if (TVirtualNode* node = key == Qt::Key_Up ? FDrawTree->Last(TWalk::Visible) : FDrawTree->First(TWalk::Visible)) {
                FDrawTree->setFocus();
                SelectNode(node);
            }
            return true;
        default: return false;
    }
}

bool TPopupSearchForm::TreeKey(int key) {
    TVirtualNode* focused = FDrawTree->FocusedNode();
    switch (key) {
        case Qt::Key_Backspace:
            // Backspace leads back to the box from a top-level row; deeper down it is left to the
            // tree.
            if (!focused || focused->Level() > 0)
                return false;
            FFilterEdit->setFocus();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on a lone category opens or closes it; with any other selection it tries to
            // accept the pick.
            if (FDrawTree->SelectedCount() == 1 && IsCategory(FDrawTree->FirstSelected())) {
                FDrawTree->SetExpanded(focused, !focused->Expanded());
                return true;
            }
            CheckClose();
            return true;
        case Qt::Key_Up:
            // Going up from the first row keeps the selection, so Enter in the box still takes it.
            // Going down from the last row clears it.
            if (!focused || focused != FDrawTree->First(TWalk::Visible))
                return false;
            FFilterEdit->setFocus();
            return true;
        case Qt::Key_Down:
            if (!focused || focused != FDrawTree->Last(TWalk::Visible))
                return false;
            FFilterEdit->setFocus();
            FDrawTree->SelectOnly(nullptr);
            return true;
        default: return false;
    }
}

std::string TPopupSearchForm::NodeText(TVirtualNode& node) {
    const TNodeData* data = NodeDataOf(node);
    if (!data)
        return {};
    if (data->NodeType == ntCategory) {
        // The caption is only the starting text: a descendant may change it through
        // OnGetCategoryText.
        std::string text = data->Category->Caption;
        OnGetCategoryText(*data->Category, text);
        return text;
    }
    // A title "Build" with the description "Project" gives "Build (Project)"; an empty description
    // adds no brackets.
    INTAIDEInsightItem& item = *data->Item->Item;
    std::string text = data->Item->Title;
    if (const std::string description = item.GetDescription(); !description.empty())
        text += " (" + description + ")";
    return text;
}

}  // namespace tavrin
