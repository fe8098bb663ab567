/*
 * Builds the option page on which the user picks one key mapping and switches and orders the
 * enhancement modules. The constructor fills both lists from the keyboard services, and the store
 * message writes the enhancements back through them. A chosen mapping takes another path: it is
 * set in the environment options as soon as it is selected. The page reads MainKBD while it is
 * constructed, so it can only be created between StartKBD and StopKBD.
 */
#include "tavrin/editor/keyboard/EditorBindings.h"

#include "base/Scope.h"
#include "controls/PropControls.h"
#include "controls/PropertySheets.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/editor/keyboard/KeyboardServices.h"

namespace tavrin {
namespace {

constexpr char PageClassName[] = "TEditorBindingPage";

QListWidgetItem& AddBinding(QListWidget& list, const TKeyBindingRecord& record) {
    auto* item = new QListWidgetItem(ToQt(record.DisplayName), &list);
    // The user sees the display name, while lookups and storing go by the binding name kept here.
    item->setData(Qt::UserRole, ToQt(record.BindingName));
    return *item;
}

std::string BindingNameAt(const QListWidget& list, int row) {
    return FromQt(list.item(row)->data(Qt::UserRole).toString());
}

TStrings BindingNames(const QListWidget& list) {
    TStrings names;
    for (int row = 0; row < list.count(); ++row)
        names.push_back(BindingNameAt(list, row));
    return names;
}

using K = TControlKind;
// The last field of a label names the list that it captions; FieldLabel finds the label by that
// name.
constexpr TDescribedControl BindingControls[] = {
    {K::Label, "", "&Key mapping modules:", "", "Emulations"},
    {K::Label, "", "&Enhancement modules:", "", "Enhancements"},
    {K::CheckBox, "eoUseCtrlAltKeys", "U&se Ctrl+Alt keys"},
    {K::Button, "MoveUp", "Move &Up"},
    {K::Button, "MoveDn", "Move D&own"},
};
constexpr TPageDescription BindingPage{PageClassName, "Key Mappings", "Editor Options", 1960, BindingControls};

class TEditorBindingPage : public TPropertySheet {
public:
    TEditorBindingPage() : TPropertySheet(BindingPage) {
        const TPageDescription& d = BindingPage;
        auto* useCtrlAlt =
            new TPropCheckBox("eoUseCtrlAltKeys", d.CaptionOf("eoUseCtrlAltKeys"), FOptions.UseCtrlAltKeys);
        SetBody(Grid{{Stretch(Column{FieldLabel(d, "Emulations"), FEmulations}),
                      Stretch(Column{FieldLabel(d, "Enhancements"), FEnhancements})},
                     {useCtrlAlt, Row{Stretch(), FMoveUp, FMoveDown}}});
        setMinimumSize(340, 325);
        FillEmulations();
        FillEnhancements();
        On<TStoreMessage>([this] { Store(); });
    }

private:
    void FillEmulations() {
        for (int index = 0; index < FServices.GetMappingCount(); ++index) {
            const TKeyBindingRecord& record = FServices.GetMappingRec(index);
            // A mapping is offered only when it is both loaded and complete, and not marked
            // bsMarrow.
            if (record.BindingState.HasAll({bsLoaded, bsComplete}) && !record.BindingState.Has(bsMarrow))
                AddBinding(*FEmulations, record);
        }
        // The current mapping is selected before the selection handler is connected, so opening
        // the page does not set the option.
        ShowEmulation();
        FOptions.EditorEmulation.OnChange.Add(this, &TEditorBindingPage::ShowEmulation);
        Connect(FEmulations, &QListWidget::itemSelectionChanged, this, [this] {
            if (!FEmulations->selectedItems().empty())
                FOptions.EditorEmulation.Set(
                    BindingNameAt(*FEmulations, FEmulations->row(FEmulations->selectedItems().front())));
        });
    }

    void ShowEmulation() {
        // A mapping that is not in the list gives a negative index, and the selection stays as it
        // is.
        if (const int row = IndexText(FOptions.EditorEmulation.Value(), BindingNames(*FEmulations)); row >= 0)
            FEmulations->setCurrentRow(row);
    }

    void FillEnhancements() {
        for (int index = 0; index < FServices.GetBindingCount(); ++index) {
            const TKeyBindingRecord& record = FServices.GetBindingRec(index);
            if (record.BindingState.Has(bsLoaded))
                AddBinding(*FEnhancements, record)
                    .setCheckState(record.BindingState.Has(bsEnabled) ? Qt::Checked : Qt::Unchecked);
        }
        // Store compares with this order to tell whether the user has moved anything.
        FFirstOrder = BindingNames(*FEnhancements);
        FEnhancements->setDragDropMode(QAbstractItemView::InternalMove);
        Connect(FEnhancements, &QListWidget::currentRowChanged, this, [this] { RefreshButtons(); });
        Connect(FEnhancements->model(), &QAbstractItemModel::rowsMoved, this, [this] { RefreshButtons(); });
        RefreshButtons();
    }

    void RefreshButtons() {
        const int row = FEnhancements->currentRow();
        // Of three rows, row 0 can only move down and row 2 only up; without a current row, which
        // is -1, both buttons are off.
        FMoveUp->setEnabled(row > 0);
        FMoveDown->setEnabled(row >= 0 && row + 1 < FEnhancements->count());
    }

    // Relies on RefreshButtons to have disabled a move past either end. The item is taken out
    // before it is inserted, so the target counts in the shortened list: moving A of A, B, C by 1
    // inserts it at 1 of B, C and gives B, A, C.
    void Move(int distance) {
        const int row = FEnhancements->currentRow();
        FEnhancements->insertItem(row + distance, FEnhancements->takeItem(row));
        FEnhancements->setCurrentRow(row + distance);
        RefreshButtons();
    }

    void Store() {
        // Lives until the method returns, so it spans the changes of state as well as those of
        // order.
        const auto update = Updating(FServices);
        const TStrings names = BindingNames(*FEnhancements);
        for (int index = 0; index < FServices.GetBindingCount(); ++index) {
            TKeyBindingStates state = FServices.GetBindingRec(index).BindingState;
            // A binding that the list does not show, because it is not loaded, keeps its enabled
            // state.
            if (const int row = IndexText(FServices.GetBindingRec(index).BindingName, names); row >= 0)
                state.Set(bsEnabled, FEnhancements->item(row)->checkState() == Qt::Checked);
            FServices.SetBindingState(index, state);
        }
        // Positions are written from the top row down, and only if the order differs from the one
        // the page was filled with.
        if (names != FFirstOrder)
            for (int row = 0; row < std::ssize(names); ++row)
                FServices.SetBindingIndex(names[row], row);
    }

    TEnvironmentOptions& FOptions = EnvironmentOptions();
    TKeyboardServices& FServices = MainKBD->Services();
    QListWidget* FEmulations = ListBox("Emulations");
    QListWidget* FEnhancements = ListBox("Enhancements");
    // These initializers run before the constructor's body, which lays the controls out and fills
    // them.
    QPushButton* FMoveUp = Button(BindingPage, "MoveUp", [this] { Move(-1); });
    QPushButton* FMoveDown = Button(BindingPage, "MoveDn", [this] { Move(1); });
    TStrings FFirstOrder;
};

}  // namespace

void InitEditorBindings() {
    RegisterPropertySheetClass<TEditorBindingPage>(BindingPage);
}

void DoneEditorBindings() {
    UnregisterPropertySheetClass(PageClassName);
}

}  // namespace tavrin
