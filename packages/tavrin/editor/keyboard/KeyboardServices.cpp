/*
 * Keeps the known mappings and enhancements, stores the order and enabled state of the
 * enhancements in the settings, and fills the key engine from them. Records are first read from
 * the settings without an object; AddKeyboardBinding attaches an object to the record of its name,
 * and Unload detaches it but leaves the record. FMappings therefore never shrinks, and FOrder can
 * refer to it by index. Changes within an update lead to one save and one rebuild at its end.
 * BindMapping replaces the key tables, so BindEnhancements has to come after it.
 */
#include "tavrin/editor/keyboard/KeyboardServices.h"

#include <climits>

#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/PackageGroups.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/keyboard/KeyMapFiles.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/packages/PakMgr.h"

namespace tavrin {
namespace {

constexpr char EnhancementsKey[] = "Editor\\Options\\Known Editor Enhancements";

struct TBuiltInMapping {
    const char* Resource;
    const char* Name;
    const char* DisplayName;
    bool IsMarrow32 = false;
};

// DefaultKeyMapName views a whole string literal, so its data() ends in a null character as the
// other names do.
constexpr TBuiltInMapping BuiltInMappings[] = {
    {DefaultKeyMapName.data(), "Quorvel.Internal", "Default"},
    {"CLASSIC", "Quorvel.Classic", "IDE classic"},
    {"BRIEF", "Quorvel.Brief", "BRIEF emulation"},
    {"EPSILON", "Quorvel.Epsilon", "Epsilon emulation"},
    {"VISUALSTUDIO", "Quorvel.VisualStudio", "Visual Studio (TM) emulation"},
    {"VISUALBASIC", "Quorvel.VisualBasic", "Visual Basic (TM) emulation"},
    {"MARROW32", "Quorvel.Marrow32", "Swiftel Debugger", true},
};

class TInternalKeyBinding : public IOTAInternalKeyboardBinding {
public:
    explicit TInternalKeyBinding(const TBuiltInMapping& mapping) : FMapping(mapping) {}

    TBindingType GetBindingType() override { return TBindingType::Complete; }
    std::string GetDisplayName() override { return FMapping.DisplayName; }
    std::string GetName() override { return FMapping.Name; }
    bool GetIsMarrow32() override { return FMapping.IsMarrow32; }

    void BindKeyboard(IOTAKeyBindingServices& services) override {
        if (const auto internal = Supports<IOTAInternalKeyboardServices>(&services))
            internal->LoadKeyboardRes(FMapping.Resource);
    }

private:
    // A reference is enough, since the entries of BuiltInMappings last as long as the program.
    const TBuiltInMapping& FMapping;
};

int Checked(int index, int count) {
    if (index < 0 || index >= count)
        throw EListError(Format("List index out of bounds (%d)", index));
    return index;
}

}  // namespace

TKeyboardServices::TKeyboardServices(IKeyboardHost& host) : FHost(&host) {
    // Changes made between the package manager's two update events are gathered. A package's
    // bindings are unloaded on the uninstalling event.
    Packages().EvBeginUpdate.Add(this, &TKeyboardServices::BeginUpdate);
    Packages().EvEndUpdate.Add(this, [this] { EndUpdate(); });
    Packages().EvUninstalling.Add(this, [this](TDesignPackage& package) { UnloadGroup(package.Group); });
    LoadBindings();
}

TKbdMac& TKeyboardServices::Kbd() const {
    return FHost->Kbd();
}

void TKeyboardServices::AddBuiltInBindings() {
    // Without this, each mapping would save the settings and rebuild the key tables.
    const auto update = Updating(*this);
    for (const TBuiltInMapping& mapping : BuiltInMappings)
        AddKeyboardBinding(New<TInternalKeyBinding>(mapping));
}

void TKeyboardServices::ReleaseBindings() {
    Packages().EvBeginUpdate.Remove(this);
    Packages().EvEndUpdate.Remove(this);
    Packages().EvUninstalling.Remove(this);
    // No EndUpdate follows here, so such removals neither save the settings nor rebuild the key
    // tables.
    BeginUpdate();  // A binding may answer by removing itself.
    for (int index = 0; index < GetMappingCount(); ++index)
        if (const auto binding = std::exchange(FMappings[index].KeyBinding, nullptr))
            Guarded([&] { binding->Destroyed(); });
}

void TKeyboardServices::LoadBindings() {
    const TRegistryIniFile& settings = AppIniFile();
    std::vector<int> priorities;
    for (const std::string& name : settings.ReadSubSections(EnhancementsKey)) {
        const std::string key = JoinKey(EnhancementsKey, name);
        const int priority = settings.ReadInteger(key, "Priority", -1);
        // A missing or negative priority sorts last, and the stable sort keeps equal ones in the
        // order of the settings. Priorities 2, -1 and 0 for records 0, 1 and 2 give the order 2,
        // 0, 1.
        priorities.push_back(priority < 0 ? INT_MAX : priority);
        FOrder.push_back(GetMappingCount());
        FMappings.push_back({.BindingName = name, .DisplayName = settings.ReadString(key, "DisplayName")});
        FMappings.back().BindingState.Set(bsEnabled, settings.ReadBool(key, "Enabled"));
    }
    std::ranges::stable_sort(FOrder, {}, [&](int index) { return priorities[index]; });
}

void TKeyboardServices::SaveBindings() const {
    for (int index = 0; index < GetBindingCount(); ++index) {
        const TKeyBindingRecord& record = GetBindingRec(index);
        const std::string key = JoinKey(EnhancementsKey, record.BindingName);
        // The priority is the place in FOrder, so saving closes gaps. Enhancements that are only
        // remembered are saved too, while complete mappings are not in FOrder.
        AppIniFile().WriteInteger(key, "Priority", index);
        AppIniFile().WriteBool(key, "Enabled", record.BindingState.Has(bsEnabled));
    }
}

void TKeyboardServices::BeginUpdate() {
    ++FUpdateCount;
}

void TKeyboardServices::EndUpdate(bool cancel) {
    // Only the outermost end counts: from 2 to 1 nothing happens, from 1 to 0 the change is
    // announced. A surplus call is ignored. Cancelling there drops the save and the rebuild, but
    // the records keep their changes.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && std::exchange(FChanged, false) && !cancel)
        BindingsChanged();
}

void TKeyboardServices::BindingsChanged() {
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    SaveBindings();
    FHost->KeyboardChanged();
}

// Outside an update this saves but leaves the key tables alone. Within one it shares FChanged with
// BindingsChanged, so the end of the update does both.
void TKeyboardServices::OrderChanged() {
    if (FUpdateCount > 0)
        FChanged = true;
    else
        SaveBindings();
}

const TKeyBindingRecord& TKeyboardServices::GetMappingRec(int mappingIndex) const {
    return FMappings[Checked(mappingIndex, GetMappingCount())];
}

const TKeyBindingRecord& TKeyboardServices::GetBindingRec(int bindingIndex) const {
    // Goes through two indexes: with FOrder {2, 0}, binding 0 is mapping 2.
    return FMappings[FOrder[Checked(bindingIndex, GetBindingCount())]];
}

void TKeyboardServices::SetBindingState(int bindingIndex, TKeyBindingStates state) {
    TKeyBindingRecord& record = FMappings[FOrder[Checked(bindingIndex, GetBindingCount())]];
    if (std::exchange(record.BindingState, state) != state)
        OrderChanged();
}

void TKeyboardServices::SetBindingIndex(std::string_view name, int bindingIndex) {
    Checked(bindingIndex, GetBindingCount());
    const std::optional<int> mapping = FindBindingRecord(name);
    // A complete mapping is not in FOrder, so nothing is erased and the call has no effect.
    if (!mapping || FOrder[bindingIndex] == mapping || std::erase(FOrder, *mapping) == 0)
        return;
    // The index is the place after the removal: moving 4 to place 2 in {4, 5, 6} leaves {5, 6} and
    // then gives {5, 6, 4}. The check above keeps the place within the shortened list.
    FOrder.insert(FOrder.begin() + bindingIndex, *mapping);
    OrderChanged();
}

std::optional<int> TKeyboardServices::FindBindingRecord(std::string_view name) const {
    for (int index = 0; index < GetMappingCount(); ++index)
        if (SameText(FMappings[index].BindingName, name))
            return index;
    return {};
}

Ref<IOTAKeyboardBinding> TKeyboardServices::FindCompleteBinding(std::string_view name) const {
    const std::optional<int> index = FindBindingRecord(name);
    // Also null for a complete mapping that was unloaded, since its record remains without an
    // object.
    return index && FMappings[*index].BindingState.Has(bsComplete) ? FMappings[*index].KeyBinding : nullptr;
}

int TKeyboardServices::AddKeyboardBinding(Ref<IOTAKeyboardBinding> binding) {
    const std::string name = binding->GetName();
    const int index = FindBindingRecord(name).value_or(GetMappingCount());
    if (index < GetMappingCount() && FMappings[index].BindingState.Has(bsLoaded))
        throw Exception(Format("Can't register duplicate keybinding, %s", FMappings[index].BindingName));

    // The binding is asked for everything before the lists change, so one that throws here leaves
    // them as they were.
    const std::string displayName = binding->GetDisplayName();
    const bool complete = binding->GetBindingType() == TBindingType::Complete;
    const auto internal = Supports<IOTAInternalKeyboardBinding>(binding);
    // Only a new record starts enabled; a remembered one keeps the state from the settings.
    if (index == GetMappingCount())
        FMappings.push_back({.BindingName = name, .BindingState = bsEnabled});
    // Records from the settings all start in FOrder, so one that proves to be complete is taken
    // out. A returning enhancement keeps its place, and a new one goes last.
    if (complete)
        std::erase(FOrder, index);
    else if (std::ranges::count(FOrder, index) == 0)
        FOrder.push_back(index);

    // Taken only after push_back, which may move the records.
    TKeyBindingRecord& record = FMappings[index];
    record.KeyBinding = binding;
    record.GroupIndex = CurrentGroup;
    record.BindingState |= bsLoaded;
    record.BindingState.Set(bsComplete, complete);
    record.BindingState.Set(bsMarrow, internal && internal->GetIsMarrow32());
    if (record.DisplayName.empty())
        record.DisplayName = displayName;
    BindingsChanged();
    return index;
}

void TKeyboardServices::Unload(TKeyBindingRecord& record) {
    record.BindingState -= bsLoaded;
    record.GroupIndex = NoPackageGroup;
    // Holds the object until BindingsChanged returns, so outside an update the key tables are
    // rebuilt before this reference goes.
    const auto binding = std::exchange(record.KeyBinding, nullptr);
    BindingsChanged();
}

void TKeyboardServices::RemoveKeyboardBinding(int index) {
    Unload(FMappings[Checked(index, GetMappingCount())]);
}

void TKeyboardServices::UnloadGroup(int group) {
    const auto update = Updating(*this);
    // Unloaded records have NoPackageGroup, so that value must not match as a group.
    for (int index = 0; index < GetMappingCount(); ++index)
        if (group != NoPackageGroup && FMappings[index].GroupIndex == group)
            Unload(FMappings[index]);
}

void TKeyboardServices::LoadKeyboardRes(std::string_view name) {
    // The engine read the default image as it started: the default mapping, bound at each start, needs no second read.
    const bool isDefault = SameText(name, DefaultKeyMapName);
    if ((isDefault ? Kbd().LoadDefaultKeyboard() : Kbd().LoadKeyboardFile(LoadKeyMapResource(name))) != LoadOK)
        throw EKeyboardError(Format("Can't access KBD resource, %s", name));
}

void TKeyboardServices::BindMapping() {
    const auto mapping = FindCompleteBinding(EnvironmentOptions().EditorEmulation.Value());
    const bool bound = mapping && Guarded([&] {
                           // Clears what the previous mapping bound, so that a mapping which only
                           // adds keys does not mix with it. If this or the binding throws, the
                           // default mapping replaces whatever was loaded so far.
                           LoadKeyboardRes("EMPTY");
                           mapping->BindKeyboard(*this);
                       });
    if (!bound)
        Kbd().LoadDefaultKeyboard();
}

void TKeyboardServices::BindEnhancements() {
    for (int index = 0; index < GetBindingCount(); ++index) {
        // A copy, because BindKeyboard may register bindings and so move the records; it also
        // keeps the object alive during the call.
        const TKeyBindingRecord record = GetBindingRec(index);
        if (record.KeyBinding && record.BindingState.Has(bsEnabled))
            Guarded([&] { record.KeyBinding->BindKeyboard(*this); });
    }
}

}  // namespace tavrin
