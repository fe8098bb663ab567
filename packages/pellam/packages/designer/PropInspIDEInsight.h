#pragma once

#include "controls/Property.h"
#include "plugin-api/IDEInsight.h"
#include "pellam/packages/designer/DesignerStartup.h"
#include "tavrin/workbench/search/IDEInsightItems.h"

/// The rows of the Object Inspector's selection as the IDE search's "Object Inspector" category: typing a property's
/// name finds it, and picking it makes it the inspector's current row. Main thread only.
namespace pellam {

inline constexpr char ObjectInspectorCategory[] = "Object Inspector";

/// One row of the top level.
class TPropInspIDEInsightItem : public tavrin::TBaseIDEInsightItem {
public:
    explicit TPropInspIDEInsightItem(Ref<IProperty> property) : FProperty(std::move(property)) {}

    /// Brings the Object Inspector up with the row current.
    void Execute() override;
    /// The name of the row's type; empty when it has none.
    std::string GetDescription() override;
    std::string GetTitle() override { return FProperty->GetName(); }

protected:
    bool Draw(QIcon& glyph) override;

private:
    Ref<IProperty> FProperty;
};

/// Fills the category each time the search opens, from the property-inspector services' current selection.
class TPropInspIDEInsightNotifier : public IOTAIDEInsightNotifier {
public:
    void RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>& context) override;
};

}  // namespace pellam
