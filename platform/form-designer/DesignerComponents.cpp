/*
 * Answers the designer's outward calls about its components, selection, events and design surface.
 * Many calls go straight on to a helper that does the work, such as FCreation, FSelection or
 * FMethods, while the lookups here read two shared members: FComponents, the list that starts with
 * the root, and FByName, its index by lower-cased name. A renamed component has to be entered in
 * that index again under its new name. The surface is made on first request and then kept in
 * FSurface, where RootWidget also looks for the form's widget.
 */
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

// Case does not matter, since the keys are lower-cased: "EDIT1" finds Edit1. An unknown name gives
// null, so callers must test the result.
TDesignedComponent* TFormDesigner::Find(std::string_view name) const {
    const auto found = FByName.find(LowerCase(name));
    return found == FByName.end() ? nullptr : found->second;
}

// Goes by identity and not by name: a component of another designer is refused even if one here is
// called the same. Null matches nothing and ends in the same exception.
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
    // Only a name that matched nothing as a whole is split, and at its first dot:
    // "Form1.Frame1.Edit1" gives the root "Form1" and the rest "Frame1.Edit1", which keeps its own
    // dot.
    const auto dot = name.find('.');
    if (dot == std::string_view::npos)
        return nullptr;
    const auto rootName = name.substr(0, dot);
    // The designer's own root name comes off and the rest is looked up afresh; each round shortens
    // the name, so the recursion ends.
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
            // Descendants of the class count too; a component whose class has no description is
            // passed over.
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
    // Null clears the selection; it does not become an entry in it.
    SetSelection(component ? TDesignSelection{component} : TDesignSelection{});
}

void TFormDesigner::ItemsModified() {
    Notify([&](IDesignNotification& n) { n.ItemsModified(GetDesigner()); });
    FInheritance.TellPlacingRoots();
}

void TFormDesigner::ValidateComponent(std::string_view className) {
    FCreation.Validate(className);
}

Ref<IDesignComponent> TFormDesigner::CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                                     const std::optional<TRect>& rect) {
    return FCreation.Create(className, parent, rect);
}

Ref<IDesignComponent> TFormDesigner::CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                                     const std::optional<TRect>& rect,
                                                     const TDesignerCreation::TSettle& settle) {
    return FCreation.Create(className, parent, rect, settle);
}

void TFormDesigner::Modified() {
    if (!FDesign)
        return;
    // SetProperty leaves its change open when it succeeds, so three controls set one after another
    // can end here as a single change.
    FChanges.End();
}

// ---------------------------------------------------------------------------------------------------------------
// Events

std::string TFormDesigner::CreateMethod(std::string_view name, const Ref<IEventInfo>& event) {
    return FMethods.Create(name, event);
}

TStrings TFormDesigner::GetMethods(const Ref<IEventInfo>& event) {
    return FMethods.Matching(event);
}

bool TFormDesigner::MethodExists(std::string_view name) {
    return FMethods.Exists(name);
}

void TFormDesigner::RenameMethod(std::string_view oldName, std::string_view newName) {
    FMethods.Rename(oldName, newName);
}

void TFormDesigner::ShowMethod(std::string_view name) {
    FMethods.Show(name);
}

std::string TFormDesigner::GetMethodName(const Ref<IDesignComponent>& component, std::string_view eventName) {
    return FMethods.NameFor(component, eventName);
}

// ---------------------------------------------------------------------------------------------------------------
// The surface

QWidget* TFormDesigner::RootWidget() const {
    if (!FDesign || FComponents.empty())
        return nullptr;
    const QString name = QString::fromStdString(FComponents.front()->FName);
    // The surface's host is tried before FHost, and only their direct children count, so a control
    // deeper down with the same name is not taken for the form.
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
            // On this path FShown stays as it was and StartHere is not called, as there is no
            // finished form yet to take back to.
            FSurface = MakeDesignSurface(GetDesigner(), FOpening.Frame());
            return FSurface;
        }
        CheckOpen();
        // What the form is when it first shows is where taking back stops: what its creator set is not the user's
        // change.
        if (!std::exchange(FShown, true)) {
            // The flag is set before this runs, so a surface made again later does not move the
            // starting point and the earlier changes stay within reach.
            FChanges.StartHere();
        }
        // FSurface is still null while RootWidget runs here, so the form is looked for in FHost
        // alone.
        FSurface = MakeDesignSurface(GetDesigner(), RootWidget());
    }
    return FSurface;
}

Ref<IOTAStructureContext> TFormDesigner::GetStructureContext() {
    return SprigStructureContext(GetDesigner());
}

}  // namespace designer
