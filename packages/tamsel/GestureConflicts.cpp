/*
 * Lists the gestures that resemble the edited one in a tree, grouped by where they come from. One
 * form serves both a plain notice and a question whether to go on. SetConflicts fills the tree and
 * ShowButtons picks the use; the buttons start hidden, so ShowButtons has to run before the form
 * is shown.
 */
#include "tamsel/GestureConflicts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "ui/Layout.h"
#include "ui/QtText.h"
#include "tamsel/GestureWidgets.h"

namespace tamsel {
namespace {

/// Rows sort by their rounded likeness, the highest first; the groups keep their order.
class TConflictRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // The comparison is turned round, so that an ascending sort puts 92 above 85. It uses the
    // number stored with the row, because as text "100" would come below "85".
    bool operator<(const QTreeWidgetItem& other) const override {
        return data(1, Qt::UserRole).toInt() > other.data(1, Qt::UserRole).toInt();
    }
};

}  // namespace

TGestureConflictsForm::TGestureConflictsForm() : TDialog("Gesture Conflicts") {
    setObjectName("GestureConflictsForm");
    FList = new QTreeWidget;
    FList->setObjectName("GestureListView1");
    FList->setHeaderLabels({"Name", "Likeness"});
    FList->setColumnWidth(1, 100);
    FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FList->header()->setStretchLastSection(false);
    FList->setIconSize(QSize(24, 24));
    FList->setRootIsDecorated(false);
    FContinue = Button("ContinueButton", "Continue", [this] { EndModal(Ok); });
    FCancel = Button("CancelButton", "Cancel", [this] { EndModal(Cancel); });
    FClose = Button("CloseButton", "Close", [this] { EndModal(TModalResult::Close); });
    SetBody(Column{Label("Label1", "The following potential conflicts have been detected:"), Stretch(FList),
                   Row{Stretch(), FContinue, FCancel, FClose}});
    resize(314, 292);
    setMinimumSize(330, 330);
    // Hidden until ShowButtons knows which of them are wanted.
    for (auto* button : {FContinue, FCancel, FClose})
        button->hide();
}

void TGestureConflictsForm::SetConflicts(const TGestureConflicts& conflicts) {
    // Lets the list be filled again without keeping the old rows.
    FList->clear();
    const struct {
        TGestureType Type;
        const char* Caption;
    } groups[] = {{TGestureType::Recorded, "Recorded Gestures"},
                  {TGestureType::Registered, "Registered Gestures"},
                  {TGestureType::Standard, "Standard Gestures"}};
    for (const auto& group : groups) {
        std::vector<const TGestureConflict*> members;
        for (const auto& conflict : conflicts)
            if (conflict.Type == group.Type)
                members.push_back(&conflict);
        // A group without conflicts gets no heading.
        if (members.empty())
            continue;
        auto* heading = new QTreeWidgetItem(FList, {group.Caption});
        heading->setFirstColumnSpanned(true);
        // Enabled but not selectable, so that only the conflicts themselves can be picked.
        heading->setFlags(Qt::ItemIsEnabled);
        for (const auto* conflict : members) {
            auto* row = new TConflictRow(heading, {ToQt(conflict->Gesture.Name), ToQt(LikenessText(conflict->Likeness))});
            // The rounded number is what the rows sort by, so 84.2 and 83.9 both count as 84 and
            // tie.
            row->setData(1, Qt::UserRole, RoundEven(conflict->Likeness));
            row->setIcon(0, QIcon(GesturePicture(conflict->Gesture.Points, 24)));
        }
        // Sorts the rows of this heading only, which leaves the groups in the order of the array
        // above. Ascending is right because TConflictRow compares the other way round.
        heading->sortChildren(1, Qt::AscendingOrder);
        heading->setExpanded(true);
    }
}

// Enter then presses Continue when asking, and Close otherwise.
void TGestureConflictsForm::ShowButtons(bool asking) {
    FContinue->setVisible(asking);
    FCancel->setVisible(asking);
    FClose->setVisible(!asking);
    (asking ? FContinue : FClose)->setDefault(true);
}

void ShowConflictsDialog(const TGestureConflicts& conflicts) {
    TGestureConflictsForm form;
    form.SetConflicts(conflicts);
    form.ShowButtons(false);
    form.ShowModal();
}

bool ShowContinueWithConflictsDialog(const TGestureConflicts& conflicts) {
    TGestureConflictsForm form;
    form.SetConflicts(conflicts);
    form.ShowButtons(true);
    return form.ShowModal() == Ok;
}

}  // namespace tamsel
