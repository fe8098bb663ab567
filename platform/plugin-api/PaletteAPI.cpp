/*
 * Carries a palette item through a Qt drag, pairs update calls by scope, and puts the picked tool
 * back after the tree changes. A drag asks the item for data first and falls back on the
 * control's. TKeptTool notes the tool and its id when constructed, then searches the tree when
 * Restore runs.
 */
#include "plugin-api/PaletteAPI.h"

#include <utility>

#include "base/Errors.h"
#include "plugin-api/Services.h"
#include "ui/QtText.h"

inline namespace dravel {

TPaletteControlDataObject::TPaletteControlDataObject(const Ref<IOTABasePaletteItem>& item, QWidget& control)
    : TControlDataObject(control), FBasePaletteItem(item), FOleDragItem(Supports<IOTAPaletteOleDragDropOp>(item)) {}

bool TPaletteControlDataObject::hasFormat(const QString& format) const {
    if (FOleDragItem && FOleDragItem->QueryGetData(FromQt(format)))
        return true;
    return TControlDataObject::hasFormat(format);
}

QStringList TPaletteControlDataObject::formats() const {
    QStringList result = TControlDataObject::formats();
    if (FOleDragItem)
        result.append(ToQt(FOleDragItem->GetFormat()));
    return result;
}

// The item's data wins over the control's for the same format; when GetData answers false, the
// control's is used.
QVariant TPaletteControlDataObject::retrieveData(const QString& format, QMetaType type) const {
    if (std::string data; FOleDragItem && FOleDragItem->GetData(FromQt(format), data))
        return QByteArray::fromStdString(data);
    return TControlDataObject::retrieveData(format, type);
}

Ref<IOTABasePaletteItem> DraggedPaletteItem(const QMimeData& data) {
    const auto* own = dynamic_cast<const TPaletteControlDataObject*>(&data);
    return own ? own->GetPaletteItem() : nullptr;
}

TPaletteUpdate::TPaletteUpdate() : FServices(Service<IOTAPaletteServices>()) {
    if (FServices)
        FServices->BeginUpdate();
}

TPaletteUpdate::~TPaletteUpdate() {
    if (!FServices)
        return;
    // A destructor is noexcept, so an exception that left it would end the program.
    try {
        FServices->EndUpdate();
    } catch (...) {
        HandleException();
    }
}

namespace {

bool Holds(IOTAPaletteGroup& group, const Ref<IOTABasePaletteItem>& item) {
    for (int index = 0; index < group.GetCount(); ++index) {
        const auto child = group.GetItem(index);
        if (child == item)
            return true;
        if (auto sub = Supports<IOTAPaletteGroup>(child); sub && Holds(*sub, item))
            return true;
    }
    return false;
}

}  // namespace

TKeptTool::TKeptTool() : TKeptTool(Service<IOTAPaletteServices>()) {}

TKeptTool::TKeptTool(Ref<IOTAPaletteServices> services)
    : FServices(std::move(services)), FTool(FServices ? FServices->GetSelectedTool() : nullptr) {
    if (FTool)
        FId = FTool->GetIDString();
}

void TKeptTool::Restore() {
    // Emptying FTool makes a second call do nothing. Without services FTool is null from the
    // start, so FServices is not dereferenced below.
    const auto tool = std::exchange(FTool, nullptr);
    if (!tool)
        return;
    const auto current = FServices->GetSelectedTool();
    // A null current goes on, since the tool may have been dropped when its item left.
    if (current && current != tool)
        return;
    const auto root = FServices->GetBaseGroup();
    // An item without an id is found only as itself.
    Ref<IOTABasePaletteItem> found;
    if (!FId.empty())
        found = root->FindItem(FId, true);
    else if (Holds(*root, tool))
        found = tool;
    // When the old tool is still picked but found is null, this picks the arrow.
    if (found != current)
        FServices->SetSelectedTool(found);
}

}  // namespace dravel
