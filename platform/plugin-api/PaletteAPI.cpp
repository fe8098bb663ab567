#include "plugin-api/PaletteAPI.h"

#include "base/Errors.h"
#include "plugin-api/Services.h"
#include "ui/QtText.h"

inline namespace dravel {

TPaletteControlDataObject::TPaletteControlDataObject(const Ref<IOTABasePaletteItem>& item, QWidget& control)
    : TControlDataObject(control),
      FBasePaletteItem(item),
      FOleDragItem(Supports<IOTAPaletteOleDragDropOp>(item)) {}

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
    try {
        FServices->EndUpdate();
    } catch (...) {
        HandleException();
    }
}

}  // namespace dravel
