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
    return FCreation.UniqueName(className);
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
    FCreation.Validate(className);
}

Ref<IDesignComponent> TFormDesigner::CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                                     const std::optional<TRect>& rect) {
    return FCreation.Create(className, parent, rect);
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
