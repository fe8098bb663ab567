#include "form-designer/FormDesigner.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "form-designer/DesignNotify.h"
#include "form-designer/FormSurface.h"
#include "form-designer/ProjectForms.h"
#include "form-designer/properties/PropCollection.h"
#include "form-designer/properties/PropKinds.h"
#include "form-designer/sprigs/SprigStructure.h"
#include "form-designer/surface/DesignSurface.h"
#include "plugin-api/DesignEditors.h"

namespace designer {
namespace {

/// The offset of a component placed without a place, from the last one.
constexpr int CascadeStep = 8;

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Components and selection

Ref<IDesignComponent> TFormDesigner::GetRootComponent() {
    return FComponents.empty() ? nullptr : Ref<IDesignComponent>(FComponents.front());
}

std::vector<Ref<IDesignComponent>> TFormDesigner::GetComponents() {
    return {FComponents.begin(), FComponents.end()};
}

TDesignedComponent* TFormDesigner::Find(std::string_view name) const {
    const auto found = FByName.find(LowerCase(name));
    return found == FByName.end() ? nullptr : found->second;
}

TDesignedComponent& TFormDesigner::Own(const Ref<IDesignComponent>& component) const {
    for (const auto& known : FComponents)
        if (static_cast<IDesignComponent*>(known.Get()) == component.Get())
            return *known;
    throw EInvalidOperation(Format("%s is no component of %s", component ? component->GetName() : "nothing",
                                   FComponents.empty() ? "the form" : FComponents.front()->FName));
}

Ref<IDesignComponent> TFormDesigner::FindComponent(std::string_view name) {
    // The components of inline frames go by their path from the root.
    if (auto* found = Find(name))
        return Ref<IDesignComponent>(found);
    const auto dot = name.find('.');
    if (dot == std::string_view::npos)
        return nullptr;
    const auto rootName = name.substr(0, dot);
    if (FDesign && SameText(rootName, GetName()))
        return FindComponent(name.substr(dot + 1));
    return FLinks.OtherRootComponent(rootName, name.substr(dot + 1));
}

std::vector<Ref<IDesignComponent>> TFormDesigner::GetComponentsOfClass(std::string_view className) {
    std::vector<Ref<IDesignComponent>> found;
    auto classes = Classes();
    auto collect = [&](const TFormDesigner& designer) {
        for (const auto& component : designer.FComponents) {
            const auto* described = component->Description();
            if (described && described->InheritsFrom(className))
                found.emplace_back(component);
        }
    };
    collect(*this);
    // Then those of the other open roots, which references name with their root ("Form2.Edit1").
    for (const auto& other : OpenDesigners())
        if (other.Get() != this && other->FDesign)
            collect(*other);
    return found;
}

std::string TFormDesigner::UniqueName(std::string_view className) {
    std::string base(className);
    if (base.size() > 1 && (base[0] == 'T' || base[0] == 't'))
        base.erase(0, 1);
    for (int number = 1;; ++number) {
        std::string name = base + std::to_string(number);
        if (!Find(name))
            return name;
    }
}

TDesignSelection TFormDesigner::GetSelection() {
    return FSelection.Get();
}

void TFormDesigner::SetSelection(const TDesignSelection& selection) {
    FSelection.Set(selection);
}

void TFormDesigner::SelectComponent(const Ref<IDesignComponent>& component) {
    SetSelection(component ? TDesignSelection{component} : TDesignSelection{});
}

void TFormDesigner::ItemsModified() {
    Notify([&](IDesignNotification& n) { n.ItemsModified(GetDesigner()); });
    TellPlacingRoots();
}

void TFormDesigner::ValidateComponent(std::string_view className) {
    CheckOpen();
    auto classes = Classes();
    if (const auto* rootClass = classes->FindClass(FAncestorClass); rootClass && !CustomModuleOf(*rootClass).empty())
        Library().Request(Concat({"CustomModule\nValidate\n", FComponents.front()->FName, "\n", className}));
}

Ref<IDesignComponent> TFormDesigner::CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                                     const std::optional<TRect>& rect) {
    CheckOpen();
    auto classes = Classes();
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
    TDesignedComponent* holder = parent ? &Own(parent) : nullptr;
    if (!holder)
        holder = FSelection.Container();
    // A menu's item goes into the menu or item it is given; any other non-visual component lies on the root.
    const auto* holderClass = holder ? classes->FindClass(holder->FClassName) : nullptr;
    const bool menuItem = holderClass && described->InheritsFrom("TMenuItem") &&
                          (holderClass->InheritsFrom("TMenu") || holderClass->InheritsFrom("TMenuItem"));
    if (!menuItem && (!holder || (described->IsControl && !holder->IsContainer()) || !described->IsControl))
        holder = FComponents.front().Get();
    // The custom module registered for the root's class may refuse the component; it says why, and nothing is placed.
    ValidateComponent(described->Name);
    const bool first = !FChanges.Changing();
    FChanges.Begin();
    const auto& library = Library();
    // A class that cannot be made leaves the form as it was: the next change is one of its own.
    design::THandle made = 0;
    try {
        made = frame ? library.CreateInline(holder->FHandle, className, *frame)
                     : library.CreateComponent(holder->FHandle, className);
    } catch (...) {
        if (first)
            FChanges.Failed();
        throw;
    }
    try {
        const std::string name = library.GetProperty(made, "Name");
        if (auto module = FModule.Lock())
            module->RenameComponent("", name, frame ? std::string(className) : described->Name);
        // The first main menu placed on a form is the form's menu, which the program shows.
        if (auto& root = *FComponents.front();
            described->InheritsFrom("TMainMenu") &&
            std::ranges::any_of(root.GetProperties(),
                                [](const auto& property) { return SameText(property.Name, "Menu"); }) &&
            library.GetProperty(root.FHandle, "Menu").empty())
            library.SetProperty(root.FHandle, "Menu", name);
        if (described->IsControl) {
            TRect place = rect.value_or(TRect{});
            if (!rect) {
                // Cascaded from the last control of the same parent.
                place = {CascadeStep, CascadeStep, 0, 0};
                for (auto it = FComponents.rbegin(); it != FComponents.rend(); ++it)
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
        Refresh();
        if (first)
            FChanges.Failed();
        throw;
    }
    Refresh();
    TDesignedComponent* created = nullptr;
    for (const auto& component : FComponents)
        if (component->FHandle == made)
            created = component.Get();
    Ref<IDesignComponent> result(created);
    if (created && !described->IsControl && rect)
        PlaceNonVisual(*created, parent, {rect->Left, rect->Top});
    Notify([&](IDesignNotification& n) { n.ItemInserted(GetDesigner(), result); });
    FChanges.End();
    SelectComponent(result);
    return result;
}

void TFormDesigner::PlaceNonVisual(TDesignedComponent& component, const Ref<IDesignComponent>& parent,
                                   design::TPoint local) {
    // The point lies in the client area of the container it was dropped on; the component lies on the root.
    design::TPoint at = local;
    int depth = 0;
    for (auto container = parent; container && !container->IsRoot() && depth < 64;
         container = container->GetParentComponent(), ++depth) {
        const TRect bounds = Own(container).Bounds();
        at.X += bounds.Left;
        at.Y += bounds.Top;
    }
    design::TSurfaceLayout layout;
    // Names under the boxes as the surface writes them.
    if (design::SurfaceShowsCaptions())
        layout.SetCaptionMeasure([metrics = QFontMetrics(QApplication::font())](std::string_view name) {
            return metrics.horizontalAdvance(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        });
    layout.Build(*GetDesigner());
    const int index = layout.IndexOf(Ref<IDesignComponent>(&component));
    const design::TPoint free =
        layout.FreeNonVisualPlace(index, at, std::vector<int>{index}, design::SurfaceGrid());
    // Never at the corner, which is where a component without a place lies.
    const auto& library = Library();
    library.SetProperty(component.FHandle, "Left", std::to_string(free.X == 0 && free.Y == 0 ? 1 : free.X));
    library.SetProperty(component.FHandle, "Top", std::to_string(free.Y));
}

void TFormDesigner::Modified() {
    if (!FDesign)
        return;
    FChanges.End();
}

// ---------------------------------------------------------------------------------------------------------------
// Events

std::string TFormDesigner::CreateMethod(std::string_view name, const Ref<IEventInfo>& event) {
    auto module = FModule.Lock();
    if (!module)
        throw EInvalidOperation("The form has no unit to hold the method");
    return module->CreateMethod(name, event);
}

TStrings TFormDesigner::GetMethods(const Ref<IEventInfo>& event) {
    auto module = FModule.Lock();
    return module ? module->GetMethods(event) : TStrings{};
}

bool TFormDesigner::MethodExists(std::string_view name) {
    auto module = FModule.Lock();
    return module && module->MethodExists(name);
}

void TFormDesigner::RenameMethod(std::string_view oldName, std::string_view newName) {
    if (auto module = FModule.Lock())
        module->RenameMethod(oldName, newName);
    // Every event that names the method follows.
    if (!FDesign)
        return;
    for (const auto& component : FComponents)
        for (const auto& property : component->GetProperties())
            if (property.Kind == TPropertyKind::Method &&
                SameText(Library().GetProperty(component->FHandle, property.Name), oldName))
                Library().SetProperty(component->FHandle, property.Name, newName);
}

void TFormDesigner::ShowMethod(std::string_view name) {
    if (auto module = FModule.Lock())
        module->ShowMethod(name);
}

std::string TFormDesigner::GetMethodName(const Ref<IDesignComponent>& component, std::string_view eventName) {
    std::string event(eventName);
    if (event.size() > 2 && SameText(event.substr(0, 2), "On"))
        event.erase(0, 2);
    // The root's handlers go by the base class's name: FormCreate, FrameResize.
    if (component && component->IsRoot()) {
        std::string base = FBaseClass.size() > 1 ? FBaseClass.substr(1) : FBaseClass;
        return base + event;
    }
    std::string name = component ? component->GetName() : std::string();
    // A nested event (Sub.OnX) and a component of an inline frame (Frame21.Button1) give names without dots.
    std::erase(event, '.');
    std::erase(name, '.');
    return name + event;
}

// ---------------------------------------------------------------------------------------------------------------
// The surface

QWidget* TFormDesigner::RootWidget() const {
    if (!FDesign || FComponents.empty())
        return nullptr;
    const QString name = QString::fromStdString(FComponents.front()->FName);
    for (QWidget* holder : {FSurface ? SurfaceFormHost(*FSurface) : nullptr, FHost.data()})
        if (holder)
            if (auto* form = holder->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
                return form;
    // A surface of another kind keeps the form where it likes.
    return FSurface ? FSurface->findChild<QWidget*>(name) : nullptr;
}

QWidget* TFormDesigner::GetSurface() {
    if (!FSurface) {
        // A root that waits for the design library shows its frame until it is made or read.
        if (FOpening.Waiting()) {
            FSurface = MakeDesignSurface(GetDesigner(), FOpening.Frame());
            return FSurface;
        }
        CheckOpen();
        // What the form is when it first shows is where taking back stops: what its creator set is not the user's
        // change.
        if (!std::exchange(FShown, true)) {
            FChanges.StartHere();
        }
        FSurface = MakeDesignSurface(GetDesigner(), RootWidget());
    }
    return FSurface;
}

Ref<IOTAStructureContext> TFormDesigner::GetStructureContext() {
    return SprigStructureContext(GetDesigner());
}

}  // namespace designer
