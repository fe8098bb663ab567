/*
 * Finds and maintains references from one root to components of another, and finds the stream of a
 * project frame. A reference lives in one of two places: in a property that is already set, read
 * as text such as "Form2.Button1", or among the library's pending links, which wait for the other
 * root to open. Most operations therefore look at both. Referrers and ReferrersChanged work as a
 * pair around a change to this root: the first records who refers to it, the second restores what
 * was lost and marks the roots that ended up different.
 */
#include "form-designer/FormDesigner.h"

#include <QWidget>
#include <algorithm>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Text.h"
#include "form-designer/DesignNotify.h"
#include "form-designer/FormText.h"
#include "form-designer/ProjectForms.h"

namespace designer {

// ---------------------------------------------------------------------------------------------------------------
// Links to other roots: component references written as "Form2.Button1"

namespace {

// Visits the class properties that have no properties of their own and whose value is a name. An
// empty value means nothing is referred to, and one that starts with a parenthesis is not a name.
// The strings passed to visit last only for that call, so a visitor that keeps them must copy
// them.
template <class F>
void ForEachReference(const std::vector<Ref<IDesignComponent>>& components, F&& visit) {
    for (const auto& component : components)
        for (const auto& property : component->GetProperties())
            if (property.Kind == TPropertyKind::Class && property.Properties.empty()) {
                const std::string value = component->GetPropValue(property.Name);
                if (value.empty() || value.front() == '(')
                    continue;
                visit(*component, property.Name, value);
            }
}

}  // namespace

TStrings TFormDesigner::GetLinkedRoots() {
    CheckOpen();
    return FLinks.LinkedRoots();
}

bool TFormDesigner::IsLinkedTo(std::string_view rootName) {
    const auto roots = GetLinkedRoots();
    return std::ranges::any_of(roots, [&](const auto& root) { return SameText(root, rootName); });
}

void TFormDesigner::RemoveLinksTo(std::string_view rootName) {
    CheckOpen();
    FLinks.RemoveLinksTo(rootName);
}

// A dormant root is passed over quietly, unlike in GetLinkedRoots and RemoveLinksTo, which call
// CheckOpen.
void TFormDesigner::RootRenamed(std::string_view oldName, std::string_view newName) {
    if (!FDesign)
        return;
    FLinks.RootRenamed(oldName, newName);
}

TStrings TDesignerLinks::LinkedRoots() {
    auto& designer = FDesigner;
    const auto rootHandle = designer.FComponents.front()->Handle();
    TStrings roots;
    for (const auto& link : designer.Library().PendingLinks(rootHandle))
        roots.push_back(link.Root);
    ForEachReference(designer.GetComponents(), [&](IDesignComponent&, const std::string&, const std::string& value) {
        // A value without a dot names a component of this root and is no link. "Form2.Button1"
        // adds "Form2", and a later "form2.Edit1" adds nothing, because names are compared without
        // regard to case.
        const auto dot = value.find('.');
        if (dot == std::string::npos)
            return;
        const std::string root = value.substr(0, dot);
        if (std::ranges::none_of(roots, [&](const auto& known) { return SameText(known, root); }))
            roots.push_back(root);
    });
    return roots;
}

void TDesignerLinks::RemoveLinksTo(std::string_view rootName) {
    auto& designer = FDesigner;
    const auto rootHandle = designer.FComponents.front()->Handle();
    bool changed = false;
    for (const auto& link : designer.Library().PendingLinks(rootHandle))
        if (SameText(link.Root, rootName)) {
            designer.FChanges.Begin();
            changed = true;
            // An empty new root name lets go of the pending link, as the empty value below does
            // for a property that is set.
            designer.Library().RedirectLinks(rootHandle, link.Root, "");
        }
    ForEachReference(designer.GetComponents(), [&](IDesignComponent& component, const std::string& property,
                                                   const std::string& value) {
        const auto dot = value.find('.');
        if (dot != std::string::npos && SameText(value.substr(0, dot), rootName)) {
            if (!changed)
                designer.FChanges.Begin();
            changed = true;
            designer.Library().SetProperty(designer.Own(Ref<IDesignComponent>(&component)).Handle(), property, "");
        }
    });
    if (changed)
        designer.FChanges.End();
}

void TDesignerLinks::RootRenamed(std::string_view oldName, std::string_view newName) {
    auto& designer = FDesigner;
    const auto rootHandle = designer.FComponents.front()->Handle();
    // The references that are set hold the other root's components and are written under its new name; those
    // waiting for it to open follow its name.
    for (const auto& link : designer.Library().PendingLinks(rootHandle))
        if (SameText(link.Root, oldName))
            designer.Library().RedirectLinks(rootHandle, link.Root, newName);
    // Called even when no link was pending, because the references already set now read
    // differently too.
    designer.ItemsModified();
}

// Looks among the other open, awake designers. The first one with this name decides, so a null
// result means either that no such root is open or that it has no such component.
Ref<IDesignComponent> TDesignerLinks::OtherRootComponent(std::string_view rootName, std::string_view name) {
    for (const auto& other : OpenDesigners())
        if (other.Get() != &FDesigner && other->FDesign && SameText(other->GetName(), rootName))
            return other->FindComponent(name);
    return nullptr;
}

void TDesignerLinks::ImportReferencedRoot(TDesignedComponent& component, std::string_view path,
                                          std::string_view value) {
    // A reference to a component of another form reads "Form2.PopupMenu1"; the unit must see that form.
    const size_t dot = value.find('.');
    // Values without a dot stay within this form, and a path with a dot is a nested property,
    // which is not handled here.
    if (dot == std::string_view::npos || path.find('.') != std::string_view::npos)
        return;
    // Split at the first dot: "Form2.PopupMenu1" gives "Form2" and "PopupMenu1", while
    // "Form2.Frame1.Button1" gives "Form2" and "Frame1.Button1".
    const std::string_view rootName = value.substr(0, dot), name = value.substr(dot + 1);
    const auto properties = component.GetProperties();
    const bool isReference = std::ranges::any_of(properties, [&](const TPropertyDescription& property) {
        return SameText(property.Name, path) && property.Kind == TPropertyKind::Class;
    });
    // Text with a dot in an ordinary property, such as a caption, must not bring in a unit, and
    // neither must a reference to this form itself or to a component that cannot be found.
    if (!isReference || SameText(rootName, FDesigner.GetName()) || !OtherRootComponent(rootName, name))
        return;
    if (auto module = FDesigner.FModule.Lock())
        module->ImportRoot(rootName);
}

void TDesignerLinks::AskAboutPendingLinks() {
    auto& designer = FDesigner;
    const auto rootHandle = designer.FComponents.front()->Handle();
    // With nobody to ask, the links stay pending.
    const auto questions = FormReadQuestions();
    if (!questions)
        return;
    for (const auto& link : designer.Library().PendingLinks(rootHandle)) {
        const auto answer = questions->RedirectLinks(designer.GetDesigner(), link.Root, link.Components);
        if (!answer)
            continue;  // kept: they are set when that root opens
        // An answer may be an empty name, which differs from no answer: it is passed on and lets
        // go of the link, as in RemoveLinksTo.
        designer.Library().RedirectLinks(rootHandle, link.Root, *answer);
        // The redirected link makes the form differ from what was last saved.
        designer.FChanges.SetModified(true);
    }
}

// To be called before the change, while the references can still be read. It keeps component names
// rather than pointers, since the components may be freed and made anew before ReferrersChanged
// runs. Streams are saved just for the roots that refer to this one.
TDesignerLinks::TReferrers TDesignerLinks::Referrers() {
    TReferrers referrers;
    // The dot belongs to the prefix, so that for Form1 a reference to "Form10.Button1" does not
    // match.
    const std::string prefix = FDesigner.GetName() + ".";
    for (const auto& other : OpenDesigners()) {
        if (other.Get() == &FDesigner || !other->FDesign)
            continue;
        bool refers = false;
        ForEachReference(other->GetComponents(), [&](IDesignComponent& component, const std::string& property,
                                                     const std::string& value) {
            if (!StartsText(value, prefix))
                return;
            refers = true;
            referrers.References.push_back({other, component.GetName(), property, value});
        });
        if (refers)
            referrers.Streams.emplace_back(other, other->FDesign->Save());
    }
    return referrers;
}

void TDesignerLinks::ReferrersChanged(const TReferrers& before) {
    // The library let go of what named a component that was freed, and a root read anew frees them all.
    const std::string prefix = FDesigner.GetName() + ".";
    for (const auto& reference : before.References) {
        // The other root may have gone dormant or lost the component since the references were
        // recorded, and is then left alone.
        auto* holder = reference.Root->FDesign ? reference.Root->Find(reference.Component) : nullptr;
        // A reference is set again only if its target still exists here: from "Form1.Button1" the
        // prefix of 6 characters is cut and "Button1" is looked up. If it is gone, the reference
        // stays lost.
        if (holder && StartsText(reference.Value, prefix) && FDesigner.Find(reference.Value.substr(prefix.size())))
            Guarded([&] {
                reference.Root->Library().SetProperty(holder->Handle(), reference.Property, reference.Value);
            });
    }
    // Comes after the references are restored, so a root that got all of them back saves the same
    // stream as before and is not marked as modified. One whose target was deleted differs, and it
    // and its module are told.
    for (const auto& [other, stream] : before.Streams) {
        if (!other->FDesign || other->FDesign->Save() == stream)
            continue;
        other->FChanges.SetModified(true);
        if (auto module = other->FModule.Lock())
            module->RootModified();
        other->ItemsModified();
    }
}

namespace {

std::string WithoutT(std::string_view name) {
    // "TFrame2" becomes "Frame2", the name under which the project's form is sought. A lone "T" is
    // kept, so the result is not empty unless the name was.
    if (name.size() > 1 && (name[0] == 'T' || name[0] == 't'))
        return std::string(name.substr(1));
    return std::string(name);
}

}  // namespace

std::optional<std::string> FrameStream(std::string_view frameClass, const Ref<IDesignClasses>& classes) {
    // An open frame comes first, so that edits not yet saved to its file are seen.
    if (auto frame = OpenFrame(frameClass))
        return frame->GetStream(false);
    // A frame that is not open is read from its form file as last saved.
    const auto form = FindProjectForm(WithoutT(frameClass));
    // No stream means the class is not a project frame that can be read, and
    // TDesignerCreation::Create then reports it as an unregistered class.
    if (!form || !IsProjectFrame(*form, classes) || !FileExists(form->FormFile))
        return std::nullopt;
    return BinaryStream(ReadFile(form->FormFile));
}

}  // namespace designer
