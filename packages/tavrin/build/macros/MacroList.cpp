#include "tavrin/build/macros/MacroList.h"

#include <QKeyEvent>
#include <QMimeData>

#include "plugin-api/Services.h"
#include "tavrin/build/macros/IDEMacros.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

QString MacroText(const QTreeWidgetItem& row) {
    return "$(" + row.text(0) + ")";
}

}  // namespace

TMacroList::TMacroList(ICustomProject* project) {
    SetComponentName(this, "lvMacros");
    setHeaderLabels({"Name", "Description"});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setDragDropMode(DragOnly);
    if (const auto macros = Service<TIDEMacros>())
        for (const TIDEMacro* macro : macros->GetMacros(project))
            addTopLevelItem(new QTreeWidgetItem({ToQt(macro->Name), ToQt(macro->Desc)}));
    setColumnWidth(0, fontMetrics().averageCharWidth() * 24);
    setCurrentItem(topLevelItem(0));
    Connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { Chosen.Send(MacroText(*row)); });
}

QMimeData* TMacroList::mimeData(const QList<QTreeWidgetItem*>& items) const {
    auto* data = new QMimeData;
    if (!items.empty())
        data->setText(MacroText(*items.front()));
    return data;
}

void TMacroList::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ControlModifier) && currentItem())
        Chosen.Send(MacroText(*currentItem()));
    else
        QTreeWidget::keyPressEvent(event);
}

}  // namespace tavrin
