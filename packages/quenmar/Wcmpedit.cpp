#include "quenmar/Wcmpedit.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <map>

#include "base/Format.h"
#include "quenmar/WebClasses.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace quenmar {
namespace {

using TWindowKey = std::pair<const void*, TWebItemKind>;

std::map<TWindowKey, QPointer<TWebComponentsEditor>>& Windows() {
    static std::map<TWindowKey, QPointer<TWebComponentsEditor>> windows;
    return windows;
}

std::string ItemText(const Ref<IDesignComponent>& item, TWebItemKind kind) {
    const std::string name = item->GetPropValue(kind == TWebItemKind::Fields ? "FieldName" : "ActionName");
    return name.empty() ? item->GetName() : Format("%s (%s)", item->GetName(), name);
}

}  // namespace

/// Follows the designer: a change shows, the adapter's or the designer's end closes the window.
class TWebComponentsEditor::TNotification : public IDesignNotification {
public:
    explicit TNotification(TWebComponentsEditor* editor) : FEditor(editor) {}
    void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override {
        if (FEditor && designer == FEditor->FDesigner && item == FEditor->FAdapter)
            FEditor->close();
        else
            ItemsModified(designer);
    }
    void ItemInserted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) override { ItemsModified(designer); }
    void ItemsModified(const Ref<IDesigner>& designer) override {
        if (FEditor && designer == FEditor->FDesigner && !FEditor->FLocked)
            FEditor->Refresh();
    }
    void DesignerClosed(const Ref<IDesigner>& designer, bool) override {
        if (FEditor && designer == FEditor->FDesigner)
            FEditor->close();
    }

private:
    QPointer<TWebComponentsEditor> FEditor;
};

TWebComponentsEditor::TWebComponentsEditor(Ref<IDesigner> designer, Ref<IDesignComponent> adapter, TWebItemKind kind)
    : TDialog(Format("Editing %s.%s", adapter->GetName(), kind == TWebItemKind::Fields ? "Data" : "Actions")),
      FDesigner(std::move(designer)),
      FAdapter(std::move(adapter)),
      FKind(kind),
      FHelper(std::make_unique<TSiteFieldsComponentEditorHelper>(*this, kind, IsWebItemGroup(FAdapter))) {
    setObjectName("WebComponentsEditor");
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    FList = ListBox("ItemList");
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout();
    buttons->addWidget(Button("NewComponentButton", FHelper->GetAddItem(0), [this] { FHelper->ExecuteAddItem(0); }));
    for (int verb = 0; verb < FHelper->VerbCount(); ++verb)
        buttons->addWidget(Button("VerbButton" + std::to_string(verb), FHelper->Verb(verb),
                                  [this, verb] { FHelper->ExecuteVerb(verb); }));
    buttons->addWidget(Button("DeleteButton", "&Delete", [this] { DeleteSelected(); }));
    buttons->addWidget(Button("MoveUpButton", "Move &Up", [this] { MoveSelected(true); }));
    buttons->addWidget(Button("MoveDownButton", "Move Do&wn", [this] { MoveSelected(false); }));
    buttons->addStretch();
    SetBody(Row{Stretch(FList), buttons});
    Connect(FList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FLocked)
            FHelper->SetSelection();
    });
    FNotification = RegisterDesignNotification(New<TNotification>(this));
    Refresh();
}

TWebComponentsEditor::~TWebComponentsEditor() {
    if (FNotification >= 0)
        UnregisterDesignNotification(FNotification);
}

TWebComponentsEditor& TWebComponentsEditor::Show(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& adapter,
                                                 TWebItemKind kind) {
    auto& window = Windows()[{adapter.Identity(), kind}];
    if (!window)
        window = new TWebComponentsEditor(designer, adapter, kind);
    window->show();
    window->raise();
    return *window;
}

std::vector<Ref<IDesignComponent>> TWebComponentsEditor::SelectedItems() const {
    std::vector<Ref<IDesignComponent>> selected;
    for (int row = 0; row < FList->count() && row < static_cast<int>(FItems.size()); ++row)
        if (FList->item(row)->isSelected())
            selected.push_back(FItems[row]);
    return selected;
}

void TWebComponentsEditor::SelectItem(const Ref<IDesignComponent>& item) {
    for (int row = 0; row < static_cast<int>(FItems.size()); ++row)
        FList->item(row)->setSelected(FItems[row] == item);
}

void TWebComponentsEditor::Refresh() {
    const auto selected = SelectedItems();
    ++FLocked;
    FItems = FHelper->Items();
    FList->clear();
    for (const auto& item : FItems) {
        FList->addItem(ToQt(ItemText(item, FKind)));
        FList->item(FList->count() - 1)->setSelected(std::ranges::find(selected, item) != selected.end());
    }
    --FLocked;
}

void TWebComponentsEditor::Unlock() {
    if (--FLocked == 0)
        Refresh();
}

void TWebComponentsEditor::DeleteSelected() {
    const auto selected = SelectedItems();
    if (selected.empty())
        return;
    FDesigner->SetSelection(selected);
    FDesigner->EditAction(TEditAction::Delete);
    Refresh();
}

bool TWebComponentsEditor::MoveSelected(bool up) {
    const auto selected = SelectedItems();
    if (selected.size() != 1)
        return false;
    const auto found = std::ranges::find(FItems, selected.front());
    const int index = static_cast<int>(found - FItems.begin());
    const int target = up ? index - 1 : index + 1;
    if (target < 0 || target >= static_cast<int>(FItems.size()))
        return false;
    selected.front()->SetPropValue("Index", std::to_string(target));
    FDesigner->SetSelection(selected);
    FDesigner->Modified();
    Refresh();
    return true;
}

// The window's helper

std::vector<Ref<IDesignComponent>> TSiteFieldsComponentEditorHelper::Items() {
    return FGroup ? GroupItems(FEditor.Designer(), FEditor.Adapter()) : TAbstractWebFieldsEditorHelper::Items();
}

bool TSiteFieldsComponentEditorHelper::CanAdd(std::string_view className) const {
    if (!FGroup)
        return TAbstractWebFieldsEditorHelper::CanAdd(className);
    return ClassInheritsFrom(className, Kind() == TWebItemKind::Fields ? "TAdapterDataDisplay"
                                                                       : "TCustomAdapterActionButton");
}

std::string_view TSiteFieldsComponentEditorHelper::ParentPropertyName() const {
    return FGroup ? "Container" : TAbstractWebFieldsEditorHelper::ParentPropertyName();
}

void TSiteFieldsComponentEditorHelper::LockState() { FEditor.Lock(); }
void TSiteFieldsComponentEditorHelper::UnlockState() { FEditor.Unlock(); }

void TSiteFieldsComponentEditorHelper::SetSelection() {
    const auto selected = FEditor.SelectedItems();
    if (!selected.empty())
        FEditor.Designer()->SetSelection(selected);
}

Ref<IDesignComponent> TSiteFieldsComponentEditorHelper::ChildComponent() { return FEditor.Adapter(); }
Ref<IDesigner> TSiteFieldsComponentEditorHelper::GetDesigner() { return FEditor.Designer(); }
bool TSiteFieldsComponentEditorHelper::AnySelection() { return !FEditor.SelectedItems().empty(); }
void TSiteFieldsComponentEditorHelper::FocusChildren() { FEditor.findChild<QListWidget*>("ItemList")->setFocus(); }

std::vector<Ref<IDesignComponent>> TSiteFieldsComponentEditorHelper::GetSelectedComponents() {
    return FEditor.SelectedItems();
}

void TSiteFieldsComponentEditorHelper::WebComponentInserted(const Ref<IDesignComponent>& component) {
    FEditor.Refresh();
    FEditor.SelectItem(component);
}

}  // namespace quenmar
