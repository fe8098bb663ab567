#include "tavrin/designer/commands/TabEdit.h"

#include <QListWidget>
#include <QPushButton>
#include <optional>

#include "ui/Connect.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

constexpr int TabOrderHelp = 1638;
/// Where the list's entries keep the index of their object.
constexpr int ObjectRole = Qt::UserRole;

/// Until the program ends: the place and size of the dialog when it was last closed with OK.
std::optional<QRect> LastGeometry;

QPushButton* MoveButton(std::string_view name, std::string_view icon, const char* hint, std::function<void()> onClick) {
    QPushButton* button = Button(name, {}, std::move(onClick));
    button->setIcon(ThemeIcon(icon));
    button->setToolTip(hint);
    return button;
}

}  // namespace

TTabOrderDlg::TTabOrderDlg()
    : TDialog("Edit Tab Order", TabOrderHelp),
      TabList(ListBox("TabList")),
      UpButton(MoveButton("UpButton", "go-up", "Move up", [this] { MoveClick(-1); })),
      DownButton(MoveButton("DownButton", "go-down", "Move down", [this] { MoveClick(1); })) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    TabList->setDragDropMode(QAbstractItemView::InternalMove);
    TabList->setDefaultDropAction(Qt::MoveAction);
    SetBody(Column{"&Controls listed in tab order:",
                   Stretch(Row{Stretch(TabList), Column{UpButton, DownButton, Stretch()}}),
                   Buttons(Ok | Cancel | Help)});
    Connect(TabList, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    Connect(TabList, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    Connect(TabList->model(), &QAbstractItemModel::rowsMoved, this, [this] { UpdateControls(); });
    Closed.Add(this, [this](TModalResult result) {
        if (result == Ok)
            LastGeometry = geometry();
    });
    UpdateControls();
}

void TTabOrderDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        setMinimumSize(sizeHint());
        if (LastGeometry)
            setGeometry(FitToScreen(*LastGeometry));
    }
    TDialog::showEvent(event);
}

void TTabOrderDlg::Fill(IOTATabOrderable& orderable) {
    TabList->clear();
    FObjects.clear();
    for (int index = 0; index < orderable.GetTabOrderCount(); ++index) {
        std::string name, typeName;
        Ref<TObject> object;
        orderable.GetTabOrderItem(index, name, typeName, object);
        auto* entry = new QListWidgetItem(ToQt(name + ": " + typeName), TabList);
        entry->setData(ObjectRole, index);
        FObjects.push_back(std::move(object));
    }
    if (FObjects.empty()) {
        auto* none = new QListWidgetItem("(None)", TabList);
        none->setFlags(none->flags() & ~Qt::ItemIsDragEnabled);
        TabList->setDragDropMode(QAbstractItemView::NoDragDrop);
    } else {
        TabList->setCurrentRow(0);
    }
    UpdateControls();
}

std::vector<Ref<TObject>> TTabOrderDlg::Order() const {
    std::vector<Ref<TObject>> order;
    if (FObjects.empty())
        return order;
    for (int row = 0; row < TabList->count(); ++row)
        order.push_back(FObjects.at(TabList->item(row)->data(ObjectRole).toInt()));
    return order;
}

void TTabOrderDlg::UpdateControls() {
    const int row = FObjects.empty() ? -1 : TabList->currentRow();
    UpButton->setEnabled(row >= 1);
    DownButton->setEnabled(row >= 0 && row + 1 < TabList->count());
}

void TTabOrderDlg::MoveClick(int step) {
    const int row = TabList->currentRow();
    const int target = row + step;
    if (TabList->count() <= 1 || row < 0 || target < 0 || target >= TabList->count())
        return;
    TabList->insertItem(target, TabList->takeItem(row));
    TabList->setCurrentRow(target, QItemSelectionModel::ClearAndSelect);
    TabList->setFocus();
    UpdateControls();
}

void EditTabDialog(const Ref<IOTATabOrderable>& tabOrderable) {
    if (!tabOrderable)
        return;
    TTabOrderDlg dialog;
    dialog.Fill(*tabOrderable);
    if (!dialog.Execute())
        return;
    const auto order = dialog.Order();
    if (order.size() <= 1)
        return;
    for (int index = 0; index < static_cast<int>(order.size()); ++index)
        tabOrderable->SetTabOrder(order[index], index);
}

}  // namespace tavrin
