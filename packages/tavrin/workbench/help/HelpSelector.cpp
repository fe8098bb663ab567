/*
 * Shows the topics in a modal list and hands back the row picked, while an extension slot holds
 * the selector object between InitHelpSelector and DoneHelpSelector.
 */
#include "tavrin/workbench/help/HelpSelector.h"

#include <QListWidget>

#include "tavrin/services/IDEServices.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Layout.h"

namespace tavrin {
namespace {

class TSelector : public TDialog {
public:
    explicit TSelector(const TStrings& items) : TDialog("Help Topics Found"), FItems(ListBox("ItemsListBox", items)) {
        SetBody(Column{Stretch(FItems), Buttons(Ok | Cancel)});
        resize(434, 266);
        // The row is taken only on acceptance, so cancelling leaves the initial -1; currentRow is
        // itself -1 when no row is current.
        OnAccept([this] { FSelectedString = FItems->currentRow(); });
        Connect(FItems, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
            FItems->setCurrentItem(item);
            EndModal(TModalResult::Ok);
        });
    }

    int SelectedString() const { return FSelectedString; }

private:
    QListWidget* FItems;
    int FSelectedString = -1;
};

TOTAExtensionSlot ExtensionSlot;

}  // namespace

int SelectHelpTopic(const TStrings& items) {
    TSelector selector(items);
    selector.ShowModal();
    // Read from the dialog object, which lives on until this function returns.
    return selector.SelectedString();
}

void InitHelpSelector() {
    ExtensionSlot.Add(New<TIDEHelpSelector>());
}

void DoneHelpSelector() {
    ExtensionSlot.Remove();
}

}  // namespace tavrin
