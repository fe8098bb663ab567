/*
 * Offers the properties of the Object Inspector's current selection to the IDE search and jumps to
 * the one picked. Once registered, the notifier answers each request with one item per property;
 * an item keeps its property and uses the name to find the row again when executed.
 */
#include "pellam/packages/designer/PropInspIDEInsight.h"

#include "plugin-api/DeskUtil.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "ui/Images.h"

namespace pellam {
namespace {

// Holds the registration from RegisterPropInspIDEInsights until UnregisterPropInspIDEInsights
// removes it.
TNotifierSlot<IOTAIDEInsightService> InsightNotifier;

}  // namespace

void TPropInspIDEInsightItem::Execute() {
    const auto services = Service<IOTAPropInspServices>();
    auto* window = dynamic_cast<tavrin::TPropertyInspector*>(GetDesktopForm(tavrin::TPropertyInspector::Section));
    const auto selection = services ? services->GetSelection() : nullptr;
    // Checked before anything is touched: with no inspector window or no selection, picking the
    // item has no effect.
    if (!window || !selection)
        return;
    FocusWindow(*window);
    // The active name has to be in the selection before it is handed over again, since the refresh
    // reads it from there.
    selection->SetActiveItem(FProperty->GetName());
    // Handing the same selection again refreshes the window, which lands on the active row once the rows are made.
    services->SetSelection(selection);
    window->SelectItemName(FProperty->GetName());
}

std::string TPropInspIDEInsightItem::GetDescription() {
    if (auto typeName = Supports<IPropertyTypeName>(FProperty))
        return typeName->GetPropTypeName();
    return {};
}

bool TPropInspIDEInsightItem::Draw(QIcon& glyph) {
    glyph = ThemeIcon("document-properties");
    return true;
}

void TPropInspIDEInsightNotifier::RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>&) {
    const auto services = Service<IOTAPropInspServices>();
    const auto selection = services ? services->GetSelection() : nullptr;
    // The selection is tested in the loop condition, so without one no items are added.
    for (int index = 0; selection && index < selection->GetCount(); ++index)
        service->AddItem(New<TPropInspIDEInsightItem>(selection->GetItem(index)), ObjectInspectorCategory);
}

void RegisterPropInspIDEInsights() {
    const auto service = Service<IOTAIDEInsightService>();
    // Without the inspector's services there would be no rows to offer, so nothing is registered.
    if (service && Service<IOTAPropInspServices>())
        InsightNotifier.Add(service, New<TPropInspIDEInsightNotifier>());
}

void UnregisterPropInspIDEInsights() {
    InsightNotifier.Remove();
}

}  // namespace pellam
