/*
 * Offers the components of the current module's form to the IDE search. When the search asks for
 * items, the notifier finds the module's designer, goes through its components, leaves out those
 * that came with a placed frame and adds an item for each of the others. An item reads its name
 * once, when it is made, but asks the component for its class, icon and designer at the time they
 * are needed. Registering and unregistering work on one shared notifier slot.
 */
#include "pellam/packages/designer/ComponentIDEInsight.h"

#include <QPainter>
#include <QPixmap>

#include "base/Errors.h"
#include "base/Text.h"
#include "pellam/packages/designer/DesignerStartup.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "ui/Images.h"

namespace pellam {
namespace {

constexpr int GlyphSize = 16;
constexpr char UnknownName[] = "Unknown";

TNotifierSlot<IOTAIDEInsightService> InsightNotifier;

// False as well when no designers are loaded or the library does not know the class, so such a
// component does not count as a frame.
bool IsFrameClass(std::string_view className) {
    const auto designers = LoadedDesigners();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    const TClassDescription* description = classes ? classes->FindClass(className) : nullptr;
    return description && description->IsRoot;
}

/// Whether the component belongs to a frame placed on the root rather than to the root itself.
bool InsideFrame(IDesignComponent& component, const Ref<IDesignComponent>& root) {
    // What is not inherited did not come with a frame, whatever its parents are.
    if (!component.GetInherited())
        return false;
    // The walk begins at the parent, so a frame is not inside itself, and ends before the root,
    // whose class is not tested. With Button1 on Frame1 on the root, an inherited Button1 meets
    // Frame1 and is left out, while Frame1 stays.
    for (auto parent = component.GetParentComponent(); parent && parent != root; parent = parent->GetParentComponent())
        if (IsFrameClass(parent->GetClassName()))
            return true;
    return false;
}

std::string ReadName(IDesignComponent& component) {
    for (const auto& property : component.GetProperties())
        if (SameText(property.Name, "Name")) {
            if (property.Kind != TPropertyKind::String)
                return UnknownName;
            // A failing read costs this one component its name, not the search its whole list.
            try {
                return component.GetPropValue("Name");
            } catch (const std::exception&) {
                return UnknownName;
            }
        }
    return UnknownName;
}

}  // namespace

// The name is read through FComponent, which is already set because it is declared before FName.
// The component must not be null.
TFAIComponentItem::TFAIComponentItem(Ref<IDesignComponent> component)
    : FComponent(std::move(component)), FName(ReadName(*FComponent)) {}

void TFAIComponentItem::Execute() {
    if (!FComponent)
        return;
    if (const auto designer = FComponent->GetDesigner())
        designer->SetSelection({FComponent});
}

std::string TFAIComponentItem::GetDescription() {
    return FComponent ? FComponent->GetClassName() : std::string();
}

bool TFAIComponentItem::Draw(QIcon& glyph) {
    const auto palette = Service<IOTAPaletteServices>();
    const auto base = palette ? palette->GetBaseGroup() : nullptr;
    if (!base || !FComponent)
        return true;
    // A palette item that cannot paint gives false and leaves the glyph alone. A class without a
    // palette item gets a theme icon below.
    if (const auto item = base->FindItemByName(FComponent->GetClassName(), true)) {
        const auto paint = Supports<INTAPalettePaintIcon>(item);
        if (!paint)
            return false;
        QPixmap picture(GlyphSize, GlyphSize);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint->Paint(painter, 0, 0, GlyphSize);
        // The painter must let go of the pixmap before the icon takes it.
        painter.end();
        glyph = QIcon(picture);
        return true;
    }
    glyph = ThemeIcon(FComponent->IsRoot() ? "new-form" : "code-block");
    return true;
}

Ref<IDesigner> CurrentModuleDesigner() {
    const auto modules = Service<IOTAModuleServices>();
    const auto module = modules ? modules->CurrentModule() : nullptr;
    if (!module)
        return nullptr;
    // A module that is itself a root gives its own designer, even a null one; the designer in
    // front is not asked then.
    if (const auto root = Supports<IRoot>(module))
        return root->GetDesigner();
    // The designer in front counts when it designs the current module's form.
    const auto designer = ActiveDesigner();
    const auto root = designer ? designer->GetRoot() : nullptr;
    return root && DesignsModule(*root, *module) ? designer : nullptr;
}

void TComponentIDEInsightNotifier::RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>&) {
    const auto category = service->GetCategory(ComponentsCategory, true);
    // A category that was not found does not stop the filling; a disabled one does, before any
    // designer is looked up.
    if (category && category->GetDisabled())
        return;
    if (const auto designer = CurrentModuleDesigner())
        PopulateComponents(*designer, *service);
}

void TComponentIDEInsightNotifier::PopulateComponents(IDesigner& designer, IOTAIDEInsightService& service) {
    const auto root = designer.GetRootComponent();
    if (!root)
        return;
    for (const auto& component : designer.GetComponents())
        if (component && !InsideFrame(*component, root))
            service.AddItem(New<TFAIComponentItem>(component), ComponentsCategory);
}

void RegisterComponentIDEInsights() {
    InsightNotifier.Add(Service<IOTAIDEInsightService>(), New<TComponentIDEInsightNotifier>());
}

void UnregisterComponentIDEInsights() {
    InsightNotifier.Remove();
}

}  // namespace pellam
