#include "base/DesignHooks.h"
#include "base/Text.h"
#include "form-designer/DesignNotify.h"
#include "form-designer/FormDesigner.h"

// A root's changes: begun, failed and ended, taken back and made again.
namespace designer {

void TDesignerChanges::Begin() {
    if (FChanging)
        return;
    FDesigner.CheckOpen();
    if (auto module = FDesigner.FModule.Lock())
        module->ValidateEdit();
    // What comes next may run a component's code that never returns.
    if (const auto beginning = design::DesignHooks().ChangeBeginning.load())
        beginning();
    FHistory.Changing(CurrentState());
    NoteSaved(FHistory.Before()->Stream);
    FChanging = true;
    FKnownChanged = false;
    FMayBeUnchanged = false;
    FMark = FDesigner.FDesign->ChangeMark();
}

void TDesignerChanges::FieldsLeaving() {
    const TDesignState* before = FHistory.Before();
    if (!FChanging || !before || !before->Fields.empty())
        return;
    if (auto module = FDesigner.FModule.Lock())
        FHistory.NoteFieldsBefore(module->GetComponentFields());
}

void TDesignerChanges::Failed() {
    FKnownChanged = false;
    FMayBeUnchanged = false;
    if (std::exchange(FChanging, false))
        FHistory.Failed();
}

bool TDesignerChanges::Happened(std::optional<std::string_view> readFrom) {
    const TDesignState* before = FHistory.Before();
    if (!before || !FDesigner.FDesign)
        return false;
    if (FKnownChanged)
        return true;
    // Nothing was asked of the library that could change the root: it is as it was.
    if (FDesigner.FDesign->ChangeMark() == FMark)
        return false;
    if (readFrom)
        return before->Stream != *readFrom;
    // Only a call that may have changed nothing costs a second write of the root, to tell.
    return !FMayBeUnchanged || before->Stream != FDesigner.FDesign->Snapshot();
}

void TDesignerChanges::Finish(std::optional<std::string_view> readFrom, bool always) {
    // A property may have given a component another parent (an adapter's field goes to another adapter).
    if (FDesigner.FDesign)
        FDesigner.Refresh();
    const bool happened = FChanging && Happened(readFrom);
    if (happened)
        FHistory.Happened();
    else
        FHistory.Failed();
    FChanging = false;
    FKnownChanged = false;
    FMayBeUnchanged = false;
    if (!happened && !always)
        return;
    FModified = true;
    if (auto module = FDesigner.FModule.Lock())
        module->RootModified();
    FDesigner.ItemsModified();
}

TDesignState TDesignerChanges::CurrentState() {
    // A state to go back to in this library: what a component still makes aside is not waited for.
    TDesignState state{FDesigner.FDesign->Snapshot(), {}};
    for (const auto* selected : FDesigner.FSelection.Components())
        state.Selection.push_back(selected->FName);
    return state;
}

bool TDesignerChanges::Step(TDesignHistory::TWay way) {
    if (!FDesigner.FDesign)
        return false;
    // A change that was begun and not ended is over now.
    if (FChanging)
        End();
    const auto* target = FHistory.Target(way);
    if (!target)
        return false;
    if (auto module = FDesigner.FModule.Lock())
        module->ValidateEdit();
    TDesignState now = CurrentState();
    // The step may take components away, which the step back brings to where their fields stand now.
    if (auto module = FDesigner.FModule.Lock())
        now.Fields = module->GetComponentFields();
    NoteSaved(now.Stream);
    RestoreState(*target);
    FHistory.Went(way, std::move(now));
    return true;
}

void TDesignerChanges::RestoreFields(IDesignerModule& module, const TStrings& order,
                                     std::vector<TDesignedComponent*> coming) {
    // Those whose place the state knows come back in the unit's order, each after the nearest field before it that
    // the unit has by then: fields that went together come back together. The others go last, as new ones do.
    const auto place = [&](const TDesignedComponent* component) {
        const int index = IndexText(component->FName, order);
        return index < 0 ? order.size() : static_cast<size_t>(index);
    };
    std::ranges::stable_sort(coming, {}, place);
    TStrings present = order.empty() ? TStrings{} : module.GetComponentFields();
    for (const auto* component : coming) {
        const size_t index = place(component);
        if (index >= order.size()) {
            module.RenameComponent("", component->FName, component->FClassName);
            continue;
        }
        std::string previous;
        for (size_t other = index; other-- > 0 && previous.empty();)
            if (IndexText(order[other], present) >= 0)
                previous = order[other];
        module.RestoreComponent(component->FName, component->FClassName, previous);
        present.push_back(component->FName);
    }
}

void TDesignerChanges::RestoreState(const TDesignState& state) {
    // Whoever shows the selection lets go of it first: it may hold components that the state has not.
    FDesigner.FSelection.Clear();
    FDesigner.FSelection.Changed();
    const std::vector<Ref<TDesignedComponent>> before = FDesigner.FComponents;
    const std::string oldRoot = FDesigner.GetName();
    const auto referrers = FDesigner.FLinks.Referrers();
    FDesigner.Runtime().Reload(*FDesigner.FDesign, FDesigner.FAncestorStreams, state.Stream);
    const auto listed = FDesigner.FDesign->Components();
    auto module = FDesigner.FModule.Lock();
    // The root stays the root under the name the state gives it.
    if (auto& root = *FDesigner.FComponents.front(); !SameText(listed.front().Name, oldRoot)) {
        FDesigner.FByName.erase(LowerCase(root.FName));
        root.FName = listed.front().Name;
        FDesigner.FByName[LowerCase(root.FName)] = &root;
        if (module)
            module->RenameRoot(oldRoot, root.FName);
    }
    FDesigner.FDesignClass = listed.front().ClassName;
    FDesigner.Refresh();
    // Components that the state has not leave the unit, those that it brings come to it: as a delete and a drop do.
    // One without a name has no field in the unit. A rename taken back or made again brings a component of another
    // name at the place of one that went, of the same class: that is a rename for the unit, which its handlers follow.
    const auto kept = [](const auto& list, const auto& component) {
        return std::ranges::any_of(list, [&](const auto& other) { return other == component; });
    };
    // A placed frame's own components ("Frame21.Button1") are the frame's: the unit has a field of the frame alone.
    const auto hasField = [](const auto& component) {
        return !component->FName.empty() && component->FName.find('.') == std::string::npos;
    };
    const bool sameCount = before.size() == FDesigner.FComponents.size();
    for (size_t index = 0; index < before.size(); ++index) {
        const auto& component = before[index];
        if (kept(FDesigner.FComponents, component))
            continue;
        const auto* renamed =
            sameCount && !kept(before, FDesigner.FComponents[index]) ? &FDesigner.FComponents[index] : nullptr;
        if (renamed && (*renamed)->FClassName == component->FClassName && hasField(component) && hasField(*renamed)) {
            if (module)
                module->RestoreComponentName(component->FName, (*renamed)->FName, component->FClassName);
        } else if (module && hasField(component)) {
            module->RenameComponent(component->FName, "", component->FClassName);
        }
        // What still holds it learns that it is gone instead of asking the library about another.
        component->FHandle = {};
        Ref<IDesignComponent> gone(component.Get());
        Notify([&](IDesignNotification& n) { n.ItemDeleted(FDesigner.GetDesigner(), gone); });
    }
    std::vector<TDesignedComponent*> came, fielded;
    for (size_t index = 0; index < FDesigner.FComponents.size(); ++index) {
        const auto& component = FDesigner.FComponents[index];
        if (kept(before, component))
            continue;
        const bool renamed = sameCount && !kept(FDesigner.FComponents, before[index]) &&
                             before[index]->FClassName == component->FClassName && hasField(before[index]) &&
                             hasField(component);
        came.push_back(component.Get());
        if (!renamed && hasField(component))
            fielded.push_back(component.Get());
    }
    if (module)
        RestoreFields(*module, state.Fields, fielded);
    for (auto* component : came) {
        Ref<IDesignComponent> inserted(component);
        Notify([&](IDesignNotification& n) { n.ItemInserted(FDesigner.GetDesigner(), inserted); });
    }
    // Back at the saved form, the root has nothing to save; the unit may still have.
    FModified = !FSavedStream || state.Stream != *FSavedStream;
    if (module && FModified)
        module->RootModified();
    else if (module)
        module->RootUnmodified();
    FDesigner.ItemsModified();
    FDesigner.FLinks.ReferrersChanged(referrers);
    for (const auto& name : state.Selection)
        if (auto* component = FDesigner.Find(name))
            FDesigner.FSelection.Add(*component);
    FDesigner.FSelection.Changed();
}

}  // namespace designer
