/*
 * Shows a list whose rows the user reorders, and applies the result to the creation order of
 * components. TCreationOrderDlg moves rows only inside its list widget, and each way of moving
 * ends in UpdateControls. A caller sets the body, fills CreationList and reads the rows back after
 * Execute. EditCreationDialog does so, with the original index of the entry stored in each row.
 */
#include "tavrin/build/list-editors/CreaEdit.h"

#include "plugin-api/CreationOrder.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Images.h"

namespace tavrin {

namespace {

// Shared by all dialogs of this class and those derived from it, and lost when the program ends.
std::optional<QRect> KeptGeometry;

QPushButton* MoveButton(std::string_view name, std::string_view icon, const char* hint, std::function<void()> onClick) {
    QPushButton* button = Button(name, {}, std::move(onClick));
    button->setIcon(ThemeIcon(icon));
    button->setToolTip(hint);
    button->setEnabled(false);
    return button;
}

}  // namespace

TCreationOrderDlg::TCreationOrderDlg(std::string_view caption, int helpContext)
    : TDialog(caption, helpContext),
      CreationList(ListBox("CreationList")),
      FUpButton(MoveButton("UpButton", "go-up", "Move up", [this] { MoveClick(-1); })),
      FDownButton(MoveButton("DownButton", "go-down", "Move down", [this] { MoveClick(1); })) {
    CreationList->setDragDropMode(QAbstractItemView::InternalMove);
    Connect(CreationList, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    Connect(CreationList, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    // A drag can change the row of the current item while it stays current, so the other two
    // signals are not enough to refresh the buttons.
    Connect(CreationList->model(), &QAbstractItemModel::rowsMoved, this, [this] { UpdateControls(); });
    Closed.Add(this, [this](TModalResult result) {
        if (result == Ok)
            KeptGeometry = geometry();
    });
}

void TCreationOrderDlg::SetListBody(std::string_view label, TLayoutItem controls) {
    QLabel* caption = Label("Label1", label);
    caption->setWordWrap(true);
    caption->setBuddy(CreationList);
    SetBody(Column{caption, Stretch(Row{Stretch(CreationList), Column{FUpButton, FDownButton, Stretch()}}), controls,
                   Buttons(Ok | Cancel | Help)});
    if (KeptGeometry)
        setGeometry(FitToScreen(*KeptGeometry));
}

void TCreationOrderDlg::UpdateControls() {
    const int row = CreationList->currentRow();
    // With three rows, row 0 can only go down and row 2 only up. Without a current row, which Qt
    // gives as -1, both buttons are off.
    FUpButton->setEnabled(row > 0);
    FDownButton->setEnabled(row >= 0 && row + 1 < CreationList->count());
}

void TCreationOrderDlg::MoveClick(int step) {
    const int row = CreationList->currentRow();
    // No range check here: the buttons are enabled only when the target row exists. The index
    // counts after the removal, so moving A in A, B, C by 1 leaves B, C and inserts at 1, which
    // gives B, A, C.
    CreationList->insertItem(row + step, CreationList->takeItem(row));
    CreationList->setCurrentRow(row + step, QItemSelectionModel::ClearAndSelect);
    CreationList->setFocus();
    UpdateControls();
}

void EditCreationDialog(IOTACreateOrderable& orderable) {
    TCreationOrderDlg dialog;
    dialog.SetListBody("&Creation order of non-visual components:");
    QListWidget& list = *dialog.CreationList;

    const std::vector<TOTACreationEntry> entries = orderable.GetEntries();
    std::vector<int> places;
    for (int index = 0; const auto& entry : entries) {
        if (entry.Object) {
            (new QListWidgetItem(ToQt(entry.Name + ": " + entry.TypeName), &list))->setData(Qt::UserRole, index);
            // Collects the positions that may be refilled, in ascending order. Entries without an
            // object are counted in the index but get no row.
            places.push_back(index);
        }
        ++index;
    }
    if (places.empty())
        list.addItem("(None)");
    else
        list.setCurrentRow(0);

    // Row n goes to the nth collected place. With objects A at 0 and B at 2, and the user's order
    // B, A, the calls move B to 0 and A to 2. The "(None)" row carries no index, and the size test
    // keeps it from being read.
    if (dialog.Execute() && places.size() > 1)
        for (int row = 0; row < list.count(); ++row)
            orderable.Move(entries.at(list.item(row)->data(Qt::UserRole).toInt()).Object, places.at(row));
}

}  // namespace tavrin
