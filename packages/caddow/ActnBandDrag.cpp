#include "caddow/ActnBandDrag.h"

#include <QDataStream>
#include <QMimeData>

#include "base/Errors.h"
#include "caddow/ActnBandItems.h"
#include "caddow/ActnBandKeys.h"
#include "ui/QtText.h"

namespace caddow {
namespace {

bool InheritsFrom(const Ref<IDesignComponent>& component, std::string_view ancestor) {
    const auto classes = Designers() ? Designers()->GetClasses() : nullptr;
    const auto* described = classes && component ? classes->FindClass(component->GetClassName()) : nullptr;
    return described && described->InheritsFrom(ancestor);
}

/// The dragged actions of the designer's form; empty when a row names anything else.
std::vector<Ref<IDesignComponent>> DraggedActions(const Ref<IDesigner>& designer, const QMimeData& data) {
    std::vector<Ref<IDesignComponent>> actions;
    for (const auto& name : DraggedRowNames(&data)) {
        auto action = designer->FindComponent(name);
        if (!action || !InheritsFrom(action, "TContainedAction"))
            return {};
        actions.push_back(std::move(action));
    }
    return actions;
}

bool IsManagedBar(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target) {
    return InheritsFrom(target, "TCustomActionBar") && !target->GetPropValue("ActionManager").empty() &&
           designer->FindComponent(target->GetPropValue("ActionManager"));
}

}  // namespace

TStrings DraggedRowNames(const QMimeData* data) {
    // The list's rows travel in the item model's own format: row, column and the values of each role.
    constexpr char ListRowsFormat[] = "application/x-qabstractitemmodeldatalist";
    if (!data || !data->hasFormat(ListRowsFormat))
        return {};
    QByteArray encoded = data->data(ListRowsFormat);
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    TStrings names;
    while (!stream.atEnd()) {
        int row = 0, column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok)
            return {};
        names.push_back(FromQt(roles.value(Qt::DisplayRole).toString()));
    }
    return names;
}

bool TActionDragObject::DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int, int,
                                 const QMimeData& data) {
    return IsManagedBar(designer, target) && !DraggedActions(designer, data).empty();
}

void TActionDragObject::DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                                 const QMimeData& data) {
    if (!DragOver(designer, target, x, y, data))
        return;
    const auto actions = DraggedActions(designer, data);
    TBarItems items(designer, target);
    const int shown = ShownControlAt(target, x, y);
    int at = shown < 0 ? -1 : items.ShownItem(shown);
    if (at < 0)
        at = items.Count();
    TStrings names;
    for (const auto& action : actions)
        names.push_back(action->GetName());
    items.InsertActions(at, names);
    // The first of them has the keys, as a click on it would give them.
    FocusItem(designer, target, at);
}

}  // namespace caddow
