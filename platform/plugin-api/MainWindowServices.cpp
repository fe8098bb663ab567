#include "plugin-api/MainWindowServices.h"

#include <QMenu>
#include <QPointer>

inline namespace dravel {

int ImageIndexOf(const QAction& action) {
    const QVariant index = action.property("ImageIndex");
    return index.isValid() ? index.toInt() : -1;
}

void SetImageIndex(QAction& action, int index) {
    action.setProperty("ImageIndex", index);
}

int GroupIndexOf(const QAction& item) {
    return item.property("GroupIndex").toInt();
}

void SetGroupIndex(QAction& item, int group) {
    item.setProperty("GroupIndex", group);
}

QMenu* DropDownMenuOf(const QAction& action) {
    return action.property("DropDownMenu").value<QPointer<QMenu>>();
}

void SetDropDownMenu(QAction& action, QMenu* menu) {
    action.setProperty("DropDownMenu", QVariant::fromValue(QPointer(menu)));
}

}  // namespace dravel
