#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "design-runtime/DesignError.h"
#include "form-designer/DesignNotify.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/FormSurface.h"
#include "form-designer/ProjectForms.h"
#include "form-designer/surface/DesignSurface.h"
#include "form-designer/surface/SurfaceLayout.h"
#include "plugin-api/DesignEditors.h"

namespace designer {
namespace {

/// The offset of a component placed without a place, from the last one.
constexpr int CascadeStep = 8;

}  // namespace

std::string TDesignerCreation::UniqueName(std::string_view className) const {
    std::string base(className);
    if (base.size() > 1 && (base[0] == 'T' || base[0] == 't'))
        base.erase(0, 1);
    for (int number = 1;; ++number) {
        std::string name = base + std::to_string(number);
        if (!FDesigner.Find(name))
            return name;
    }
}

void TDesignerCreation::TakeAsFormMenu(std::string_view className, const std::string& name) const {
    const auto* described = FDesigner.Classes()->FindClass(className);
    auto& root = *FDesigner.FComponents.front();
    if (!described || !described->InheritsFrom("TMainMenu") ||
        !std::ranges::any_of(root.GetProperties(),
                             [](const auto& property) { return SameText(property.Name, "Menu"); }))
        return;
    const auto& library = FDesigner.Library();
    if (library.GetProperty(root.FHandle, "Menu").empty())
        library.SetProperty(root.FHandle, "Menu", name);
}

void TDesignerCreation::Validate(std::string_view className) const {
    FDesigner.CheckOpen();
    auto classes = FDesigner.Classes();
    if (const auto* rootClass = classes->FindClass(FDesigner.FAncestorClass);
        rootClass && !CustomModuleOf(*rootClass).empty())
        FDesigner.Library().Request(
            Concat({"CustomModule\nValidate\n", FDesigner.FComponents.front()->FName, "\n", className}));
}

Ref<IDesignComponent> TDesignerCreation::Create(std::string_view className, const Ref<IDesignComponent>& parent,
                                                const std::optional<TRect>& rect, const TSettle& settle) {
    FDesigner.CheckOpen();
    auto classes = FDesigner.Classes();
    const auto* described = classes->FindClass(className);
    // A frame of the project is placed inline, as open in the designer or else as its form file holds it.
    std::optional<std::string> frame;
    if (!described) {
        frame = FrameStream(className, classes);
        if (frame) {
            const auto open = OpenFrame(className);
            described = classes->FindClass(open ? open->BaseClass() : std::string("TFrame"));
        }
    }
    if (!described)
        throw EInvalidOperation(Format("There is no registered component class %s", className));
    // Without a parent the component goes into the selected container, else onto the root.
    TDesignedComponent* holder = parent ? &FDesigner.Own(parent) : nullptr;
    if (!holder)
        holder = FDesigner.FSelection.Container();
    // A menu's item goes into the menu or item it is given; any other non-visual component lies on the root.
    const auto* holderClass = holder ? classes->FindClass(holder->FClassName) : nullptr;
    const bool menuItem = holderClass && described->InheritsFrom("TMenuItem") &&
                          (holderClass->InheritsFrom("TMenu") || holderClass->InheritsFrom("TMenuItem"));
    if (!menuItem && (!holder || !described->IsControl || !holder->IsControl()))
        holder = FDesigner.FComponents.front().Get();
    // A control dropped on a control that holds none goes into the container that holds that one. A placed frame's
    // controls are the frame's, and the form writes nothing put into the frame: a control dropped on the frame or
    // among its controls goes beside the frame, into the container that holds it. Either way at the same place.
    std::optional<TRect> at = rect;
    while (described->IsControl && !holder->FIsRoot &&
           (!holder->IsContainer() || holder->FName.find('.') != std::string::npos || !holder->FBaseClass.empty())) {
        if (at) {
            const TRect bounds = holder->Bounds();
            at->Left += bounds.Left;
            at->Top += bounds.Top;
        }
        holder = &FDesigner.Own(holder->GetParentComponent());
    }
    // The custom module registered for the root's class may refuse the component; it says why, and nothing is placed.
    Validate(described->Name);
    const bool first = !FDesigner.FChanges.Changing();
    FDesigner.FChanges.Begin();
    const auto& library = FDesigner.Library();
    // A class that cannot be made leaves the form as it was: the next change is one of its own.
    design::THandle made = 0;
    try {
        made = frame ? library.CreateInline(holder->FHandle, className, *frame, FDesigner.Runtime().FrameFinder())
                     : library.CreateComponent(holder->FHandle, className);
    } catch (const design::EDesignError& error) {
        if (first)
            FDesigner.FChanges.Failed();
        // The component's own code failed: the user learns which one, by the name it was to have.
        throw design::EDesignError(
            Format("%s (%s) could not be created: %s", UniqueName(className), className, error.Message()));
    } catch (...) {
        if (first)
            FDesigner.FChanges.Failed();
        throw;
    }
    try {
        const std::string name = library.GetProperty(made, "Name");
        if (auto module = FDesigner.FModule.Lock())
            module->RenameComponent("", name, frame ? std::string(className) : described->Name);
        TakeAsFormMenu(described->Name, name);
        if (described->IsControl) {
            TRect place = at.value_or(TRect{});
            if (!at) {
                // Cascaded from the last control of the same parent.
                place = {CascadeStep, CascadeStep, 0, 0};
                for (auto it = FDesigner.FComponents.rbegin(); it != FDesigner.FComponents.rend(); ++it)
                    if (!(*it)->FIsRoot && SameText((*it)->FParentName, holder->FName) && (*it)->IsControl()) {
                        const TRect last = (*it)->Bounds();
                        place.Left = last.Left + CascadeStep;
                        place.Top = last.Top + CascadeStep;
                        break;
                    }
            }
            library.SetProperty(made, "Left", std::to_string(place.Left));
            library.SetProperty(made, "Top", std::to_string(place.Top));
            if (!place.Empty()) {
                library.SetProperty(made, "Width", std::to_string(place.Width));
                library.SetProperty(made, "Height", std::to_string(place.Height));
            }
        }
    } catch (...) {
        library.Free(made);
        FDesigner.Refresh();
        if (first)
            FDesigner.FChanges.Failed();
        throw;
    }
    FDesigner.Refresh();
    TDesignedComponent* created = nullptr;
    for (const auto& component : FDesigner.FComponents)
        if (component->FHandle == made)
            created = component.Get();
    Ref<IDesignComponent> result(created);
    if (created && !described->IsControl && rect)
        PlaceNonVisual(*created, parent, {rect->Left, rect->Top});
    if (created && settle) {
        try {
            settle(*created);
        } catch (...) {
            // What could not be set leaves the component made: the change ends with what it did.
            FDesigner.FChanges.End();
            throw;
        }
    }
    Notify([&](IDesignNotification& n) { n.ItemInserted(FDesigner.GetDesigner(), result); });
    FDesigner.FChanges.End();
    FDesigner.SelectComponent(result);
    return result;
}

void TDesignerCreation::PlaceNonVisual(TDesignedComponent& component, const Ref<IDesignComponent>& parent,
                                       design::TPoint local) {
    // The point lies in the client area of the container it was dropped on; the component lies on the root.
    design::TPoint at = local;
    int depth = 0;
    for (auto container = parent; container && !container->IsRoot() && depth < 64;
         container = container->GetParentComponent(), ++depth) {
        const TRect bounds = FDesigner.Own(container).Bounds();
        at.X += bounds.Left;
        at.Y += bounds.Top;
    }
    design::TSurfaceLayout layout;
    // Names under the boxes as the surface writes them.
    if (design::SurfaceShowsCaptions())
        layout.SetCaptionMeasure([metrics = QFontMetrics(QApplication::font())](std::string_view name) {
            return metrics.horizontalAdvance(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        });
    layout.Build(*FDesigner.GetDesigner());
    const int index = layout.IndexOf(Ref<IDesignComponent>(&component));
    const design::TPoint free = layout.FreeNonVisualPlace(index, at, std::vector<int>{index}, design::SurfaceGrid());
    // Never at the corner, which is where a component without a place lies.
    const auto& library = FDesigner.Library();
    library.SetProperty(component.FHandle, "Left", std::to_string(free.X == 0 && free.Y == 0 ? 1 : free.X));
    library.SetProperty(component.FHandle, "Top", std::to_string(free.Y));
}

}  // namespace designer
