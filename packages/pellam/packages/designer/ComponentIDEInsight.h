#pragma once

#include "plugin-api/DesignIntf.h"
#include "plugin-api/IDEInsight.h"
#include "pellam/packages/designer/DesignerStartup.h"
#include "tavrin/workbench/search/IDEInsightItems.h"

/// The components of the form being designed as the IDE search's "Components" category: typing part of a name finds
/// the component, and picking it selects it in its designer. Main thread only.
namespace pellam {

inline constexpr char ComponentsCategory[] = "Components";

/// One component of the designed form.
class TFAIComponentItem : public tavrin::TBaseIDEInsightItem {
public:
    explicit TFAIComponentItem(Ref<IDesignComponent> component);

    /// Replaces the designer's selection with the component.
    void Execute() override;
    /// The component's class.
    std::string GetDescription() override;
    std::string GetTitle() override { return FName; }

protected:
    bool Draw(QIcon& glyph) override;

private:
    Ref<IDesignComponent> FComponent;
    /// Its name, or "Unknown" when the designer cannot read it.
    std::string FName;
};

/// Fills the category each time the search opens, from the designer of the current module's form.
class TComponentIDEInsightNotifier : public IOTAIDEInsightNotifier {
public:
    void RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>& context) override;

    /// Adds the root's own components: those of frames placed on it are left out, the frames themselves are not.
    void PopulateComponents(IDesigner& designer, IOTAIDEInsightService& service);
};

/// The designer of the current module's form, or null when it has none.
Ref<IDesigner> CurrentModuleDesigner();

}  // namespace pellam
