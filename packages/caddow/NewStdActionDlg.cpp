#include "caddow/NewStdActionDlg.h"

#include <QTreeWidget>

#include "base/Text.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace caddow {

TNewStdActionDlg::TNewStdActionDlg(const std::vector<TStandardAction>& actions)
    : TDialog("Standard Action Classes"), FTree(new QTreeWidget) {
    setObjectName("NewStdActionDlg");
    FTree->setObjectName("ActionTree");
    FTree->setHeaderHidden(true);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QTreeWidgetItem* category = nullptr;
    for (const auto& action : actions) {
        if (!category || !SameText(FromQt(category->text(0)), action.Category)) {
            category = new QTreeWidgetItem(FTree, QStringList{ToQt(action.Category)});
            category->setFlags(Qt::ItemIsEnabled);
            category->setExpanded(true);
        }
        new QTreeWidgetItem(category, QStringList{ToQt(action.ClassName)});
    }
    Connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item && item->parent())
            accept();
    });
    SetBody(Column{"&Available Action Classes:", FTree, Buttons(Ok | Cancel)});
    resize(320, 400);
}

std::vector<TStandardAction> TNewStdActionDlg::Chosen() const {
    std::vector<TStandardAction> chosen;
    for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = FTree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j)
            if (category->child(j)->isSelected())
                chosen.push_back({FromQt(category->child(j)->text(0)), FromQt(category->text(0))});
    }
    return chosen;
}

}  // namespace caddow
