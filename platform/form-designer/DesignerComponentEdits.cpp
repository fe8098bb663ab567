#include "form-designer/FormDesigner.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "form-designer/DesignNotify.h"
#include "form-designer/properties/PropCollection.h"
#include "form-designer/properties/PropKinds.h"

namespace designer {
namespace {

/// Whether the property at path holds a list of strings, whose text may look like a collection's (an HTML page).
bool HoldsStrings(const std::vector<TPropertyDescription>& properties, std::string_view path) {
    const std::vector<TPropertyDescription>* level = &properties;
    const TPropertyDescription* found = nullptr;
    for (const std::string& name : Split(path, ".")) {
        const auto it =
            std::ranges::find_if(*level, [&](const auto& property) { return SameText(property.Name, name); });
        if (it == level->end())
            return false;
        found = &*it;
        level = &found->Properties;
    }
    return found && IsStringsType(*found);
}

}  // namespace

void TDesignerComponentEdits::SetProperty(TDesignedComponent& component, std::string_view path,
                                          std::string_view value) {
    FDesigner.CheckOpen();
    if (SameText(path, "Name")) {
        if (component.FIsRoot)
            FDesigner.SetName(value);
        else
            Rename(component, value);
        return;
    }
    const bool first = !FDesigner.FChanges.Changing();
    FDesigner.FChanges.Begin();
    const auto& library = FDesigner.Library();
    // A property that cannot be read back (an event's method, a value only a component editor sets) tells nothing.
    const auto ReadProperty = [&](TDesignedComponent& of, std::string_view at) -> std::optional<std::string> {
        try {
            return library.GetProperty(of.FHandle, at);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    try {
        // The value before and after tells whether the form changed, at the cost of the value and not of the form.
        const std::optional<std::string> before = ReadProperty(component, path);
        // A collection's items go as the form stream holds them; a text that only looks like one stays text.
        if (IsCollectionText(value) && !HoldsStrings(component.GetProperties(), path) && before &&
            IsCollectionText(*before))
            library.SetCollection(component.FHandle, path, value);
        else
            library.SetProperty(component.FHandle, path, value);
        // A value the component kept as it was may still have changed another (an alignment moves the neighbours):
        // then the form is compared as a whole when the change ends.
        if (before && ReadProperty(component, path) != before)
            FDesigner.FChanges.Changed();
        else
            FDesigner.FChanges.MayBeUnchanged();
    } catch (...) {
        if (first)
            FDesigner.FChanges.Failed();
        throw;
    }
    // The change ends with Modified, once for the whole selection that the inspector sets.
    FDesigner.FChanges.SetModified(true);
    FDesigner.FLinks.ImportReferencedRoot(component, path, value);
}

void TDesignerComponentEdits::ExecuteLibraryVerb(TDesignedComponent& component, int index) {
    FDesigner.FChanges.Begin();
    // A command may change nothing (a dialog the user cancelled).
    FDesigner.FChanges.MayBeUnchanged();
    // The command may make or delete components; what it did before it failed stays, and can be undone.
    TFinally changed([&] {
        FDesigner.Refresh();
        FDesigner.FChanges.End();
    });
    FDesigner.Library().ExecuteVerb(component.FHandle, index);
}

std::string TDesignerComponentEdits::ChangeInLibrary(std::string_view request) {
    FDesigner.FChanges.Begin();
    // The package's code may have answered without changing anything.
    FDesigner.FChanges.MayBeUnchanged();
    std::string answer;
    try {
        answer = FDesigner.Library().Request(request);
    } catch (...) {
        FDesigner.FChanges.EndFailed();
        throw;
    }
    FDesigner.Refresh();
    FDesigner.FChanges.End();
    return answer;
}

void TDesignerComponentEdits::Rename(TDesignedComponent& component, std::string_view newName) {
    FDesigner.CheckOpen();
    if (component.FInherited)
        throw EInvalidOperation(Format("%s comes from the ancestor form and cannot be renamed", component.FName));
    if (!IsValidIdent(newName))
        throw EConvertError(Format("'%s' is not a valid component name", newName));
    const std::string oldName = component.FName;
    if (oldName == newName)
        return;
    const bool first = !FDesigner.FChanges.Changing();
    FDesigner.FChanges.Begin();
    const auto& library = FDesigner.Library();
    try {
        library.SetProperty(component.FHandle, "Name", newName);
        try {
            if (auto module = FDesigner.FModule.Lock())
                module->RenameComponent(oldName, newName, component.FClassName);
        } catch (...) {
            library.SetProperty(component.FHandle, "Name", oldName);
            throw;
        }
    } catch (...) {
        if (first)
            FDesigner.FChanges.Failed();
        throw;
    }
    FDesigner.FByName.erase(LowerCase(component.FName));
    component.FName = newName;
    FDesigner.FByName[LowerCase(component.FName)] = &component;
    // A component that had no name held none: an empty parent name is no reference to it.
    for (const auto& child : FDesigner.FComponents)
        if (!oldName.empty() && SameText(child->FParentName, oldName))
            child->FParentName = newName;
    FDesigner.FChanges.Changed();
    FDesigner.FChanges.End();
}

void TDesignerComponentEdits::DeleteSelection() {
    FDesigner.CheckOpen();
    std::vector<Ref<TDesignedComponent>> doomed;
    for (auto* selected : FDesigner.FSelection.Components())
        if (!selected->FIsRoot) {
            if (selected->FInherited)
                throw EInvalidOperation(
                    Format("%s comes from the ancestor form and cannot be deleted", selected->FName));
            doomed.emplace_back(selected);
        }
    if (doomed.empty())
        return;
    FDesigner.FChanges.Begin();
    // A control goes with what it holds: children are freed by their owner's parent, so only the outermost are
    // freed, and the others are told of.
    const auto before = FDesigner.FComponents;
    // Whoever shows the selection lets go of it first: what a freed component does as it goes can reach them, and
    // they would ask the library about one that is already gone.
    FDesigner.FSelection.Clear();
    FDesigner.FSelection.Changed();
    const auto referrers = FDesigner.FLinks.Referrers();
    for (const auto& component : doomed)
        if (std::ranges::none_of(doomed, [&](const auto& other) {
                return other != component && !other->FName.empty() && SameText(component->FParentName, other->FName);
            }))
            Guarded([&] { FDesigner.Library().Free(component->FHandle); });
    FDesigner.Refresh();
    // The inspector goes on showing something: what held the first deleted control, else the form.
    TDesignedComponent* holder = nullptr;
    for (std::string parent = doomed.front()->FParentName; !holder && !parent.empty();) {
        holder = FDesigner.Find(parent);
        const auto up =
            std::ranges::find_if(before, [&](const auto& component) { return SameText(component->FName, parent); });
        parent = holder || up == before.end() ? std::string() : (*up)->FParentName;
    }
    if (!holder && !FDesigner.FComponents.empty())
        holder = FDesigner.FComponents.front().Get();
    if (holder)
        FDesigner.FSelection.Add(*holder);
    FDesigner.FChanges.FieldsLeaving();
    for (const auto& component : before)
        if (std::ranges::none_of(FDesigner.FComponents, [&](const auto& now) { return now == component; })) {
            if (auto module = FDesigner.FModule.Lock(); module && !component->FName.empty())
                module->RenameComponent(component->FName, "", component->FClassName);
            component->FHandle = {};
            Ref<IDesignComponent> gone(component.Get());
            Notify([&](IDesignNotification& n) { n.ItemDeleted(FDesigner.GetDesigner(), gone); });
        }
    FDesigner.FChanges.End();
    FDesigner.FLinks.ReferrersChanged(referrers);
    FDesigner.FSelection.Changed();
}

void TDesignerComponentEdits::RevertToInherited(const Ref<IDesignComponent>& component, std::string_view path) {
    auto& own = FDesigner.Own(component);
    FDesigner.FChanges.Begin();
    // The property may have had the ancestor's value already.
    FDesigner.FChanges.MayBeUnchanged();
    FDesigner.Library().RevertProperty(own.FHandle, path);
    FDesigner.FChanges.End();
}

}  // namespace designer
