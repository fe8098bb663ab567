/*
 * Keeps the environment's options in one store, loads and saves them, and tells the rest of the
 * program when they change. A changed field reports its group to Changed, which announces it at
 * once or marks it in FPending until SendModified. Loading collects its changes in the same way
 * and announces them at its end. Add-in modules and package lists are loaded and saved along with
 * the store's own components. The store is created at first use and saved and destroyed by
 * DoneEnvironmentOptions.
 */
#include "tavrin/editor-core/options/EnvironmentOptions.h"

#include "base/Scope.h"
#include "base/Settings.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/packages/PackageList.h"
#include "ui/docking/DockModel.h"

namespace tavrin {
namespace {

std::unique_ptr<TEnvironmentOptions> Instance;

constexpr char AdvancedSearchValue[] = "AdvancedSearch";

/// Those with an event of their own, or work to do, in the order in which SendModified announces them.
constexpr TChangeGroup AnnouncedGroups[] = {
    TChangeGroup::KeyBinding,  TChangeGroup::Designer,  TChangeGroup::ObjInsp,
    TChangeGroup::ToolPalette, TChangeGroup::MetaPrint, TChangeGroup::Editor,
    TChangeGroup::EditorFont,  TChangeGroup::TypeLib,   TChangeGroup::Misc,
};

/// Older settings hold a number in place of the name.
void UpgradeSpeedSetting(const TPropField& field) {
    // The stored number is the index here. After the mask 130 becomes 2 and so "Quorvel.Brief",
    // while 200 becomes 72, which is past the end and gives "Quorvel.Default".
    constexpr const char* names[] = {"Default", "Classic", "Brief", "Epsilon", "VisualStudio", "VisualBasic"};
    const std::string& key = field.PropSet().KeyPath();
    const auto stored = UserSettings().Find(key, field.FieldName());
    if (!stored || stored->Kind != TSettingValue::TKind::Integer)
        return;
    const size_t number = StrToIntDef(stored->Data, 0) & 0x7F;
    UserSettings().Write(key, field.FieldName(),
                         TSettingValue::String(Concat({"Quorvel.", names[number < std::size(names) ? number : 0]})));
}

// Reads the option at the moment of the question, so it needs no notice of changes, but it must
// not be asked once the store is gone.
class TBackupOptions : public IBackupOptions {
public:
    explicit TBackupOptions(const TEnvironmentOptions& options) : FOptions(options) {}
    bool CreateBackups() override { return FOptions.CreateBackup.Value(); }

private:
    const TEnvironmentOptions& FOptions;
};

}  // namespace

TEnvironmentOptions::TEnvironmentOptions() {
    // The order matters: the key and the storage handlers must be in place before LoadOptions,
    // which uses them, and the change groups are wired after it, so that the first load does not
    // report each field as a change.
    PlaceBelow(rkBaseRegKey);
    WireStorage();
    WireSourceOptions();
    for (const TColorElement& element : ColorElements())
        EditorAttributes.AddSubKey(element.Name);
    EditorAttributes.SetKeyIndex(0);

    LoadOptions();
    // The internal copies hold what the session started with; Announce compares the embedded
    // designer setting with its copy to notice a switch.
    InternalEmbeddedDesigner.Set(EmbeddedDesigner.Value());
    InternalEmbeddedMenuDesigner.Set(EmbeddedMenuDesigner.Value());

    WireChangeGroups();
    using enum TChangeGroup;
    // Marked after the load, which empties the set, so the first SendModified announces these
    // groups to listeners that subscribed after the construction.
    FPending = {KeyBinding, Editor, Designer, ObjInsp, ToolPalette, TypeLib, Misc};
    FBackupOptionsSlot.Add(New<TBackupOptions>(*this));
}

TEnvironmentOptions::~TEnvironmentOptions() {
    // Withdrawn first, because the service refers to members that are about to be destroyed.
    FBackupOptionsSlot.Remove();
}

void TEnvironmentOptions::WireStorage() {
    // Runs before the fields are read, so the load already finds the name in place of the number.
    EditorOptions.BeforeLoad.Add([this] { UpgradeSpeedSetting(EditorSpeedSetting); });
    SearchOptions.AfterLoad.Add([this] {
        const auto stored = UserSettings().Find(SearchOptions.KeyPath(), AdvancedSearchValue);
        const int number = stored ? StrToIntDef(stored->Data, -1) : -1;
        // Accepts the numbers of TAdvancedSearch, 0 to 4: 3 becomes asFileMask, while 9 or a value
        // of another kind is deleted from the settings. With nothing stored, the present value
        // stays.
        if (stored && stored->Kind == TSettingValue::TKind::Integer && number >= asNone && number <= asProjectGroup)
            AdvancedSearch = static_cast<TAdvancedSearch>(number);
        else if (stored)
            UserSettings().DeleteValue(SearchOptions.KeyPath(), AdvancedSearchValue);
    });
    SearchOptions.AfterSave.Add([this] {
        UserSettings().Write(SearchOptions.KeyPath(), AdvancedSearchValue, TSettingValue::Integer(AdvancedSearch));
    });
    for (auto* event : {&MainWindow.AfterLoad, &MainWindow.AfterSave})
        event->Add([this] { DockManager().AutoDragDocking = AutoDragDocking.Value(); });
}

void TEnvironmentOptions::WireChangeGroups() {
    using Group = TChangeGroup;
    const auto wire = [this](Group group, std::initializer_list<TPropField*> fields) {
        for (TPropField* field : fields)
            field->OnChange.Add([this, group] { Changed(group); });
    };
    // These fields go first, since the sweep at the end skips a field that has a handler. The
    // other way round, a field here could also report the general group of its set.
    wire(Group::EditorFont, {&EditorFont, &FontSize});
    wire(Group::KeyBinding, {&EditorKeymapping, &EditorEmulation});
    wire(Group::Designer, {&HideDesignersOnRun});
    wire(Group::Misc, {&HeaderPage, &LineNumbers, &MakeComponent});

    // Their readers look at them when they need them.
    // clang-format off
    const std::set<const TPropField*> silent = {
        &FindAutoCompletes, &EditorOptionsShowFullPath, &AskToReloadModifiedFiles, &ShowAllSearchMatches,
        &HighlightBracePairs, &AutoCloseProgressDlg, &Verbosity, &ThreadPriority, &ScopeSort, &CodeCompleteHeight,
        &CodeCompleteWidth, &TypeLibraryStringPropField, &SourceOptionName, &SourceOptionIDString,
        &ToolPaletteCollapsedCategories, &ToolPaletteFirstPopup, &ToolPaletteCategoriesPopupWidth,
        &ToolPaletteCategoriesPopupHeight, &ToolPaletteMRUHistory, &ToolPaletteFirstLoad,
    };
    // clang-format on
    const std::pair<TPropSet*, Group> groupOfOtherFields[] = {
        {&EditorAttributes, Group::EditorFont},
        {&EditorOptions, Group::Editor},
        {&EditorSourceOptions, Group::Editor},
        {&AutoSave, Group::Desktop},
        {&FormDesign, Group::Designer},
        {&Debugging, Group::Misc},
        {&Compiling, Group::Compile},
        {&Repository, Group::Repository},
        {&CodeInsight, Group::Misc},
        {&MainWindow, Group::Misc},
        {&TypeLibrary, Group::TypeLib},
        {&ObjInspOptions, Group::ObjInsp},
        {&MetaPrintOptions, Group::MetaPrint},
        {&ToolPaletteOptions, Group::ToolPalette},
    };
    // Gives the remaining fields the group of their set. A field that is new in one of these sets
    // is thus wired without being named, unless it is listed as silent.
    for (const auto& [set, group] : groupOfOtherFields)
        for (TPropField* field : set->Fields())
            if (!field->OnChange.HasHandlers() && !silent.contains(field))
                wire(group, {field});
}

void TEnvironmentOptions::LoadOptions() {
    {
        // While this is set, Changed marks groups instead of announcing them, so listeners do not
        // see a half-loaded store. It is restored at the end of the block, before SendModified.
        const TScopedValue collecting(Editing, true);
        LoadComponents();
        LoadEditorSourceOptions();
        CompleteColorElements();
        for (const auto& module : FAddIns)
            module->LoadOptions();
        for (const auto& [section, list] : FPackageLists) {
            // Emptied first, so that an entry no longer in the ini file does not outlive the
            // reload.
            list->Clear();
            list->Load(AppIniFile(), section);
        }
    }
    tavrin::FileBackupLevel = FileBackupLevel.Value();
    // Compares with the colours in use, because during construction the fields have no handlers
    // yet to mark the group.
    if (GetColorAttributes() != FEdColors)
        FPending.Set(TChangeGroup::EditorFont);
    SendModified();
    // Drops the marks of groups without an announcement, which SendModified leaves, as the values
    // now are the stored ones.
    FPending = {};
}

// Package lists are written only when modified. Saving announces nothing and leaves the pending
// marks as they are.
void TEnvironmentOptions::SaveOptions() {
    SaveComponents();
    for (const auto& [section, list] : FPackageLists)
        if (list->Modified())
            list->Save(AppIniFile(), section);
    for (const auto& module : FAddIns)
        module->SaveOptions();
}

void TEnvironmentOptions::Changed(TChangeGroup group) {
    // A font or colour comes as several fields, which take effect together.
    const bool immediate = group != TChangeGroup::EditorFont && std::ranges::count(AnnouncedGroups, group) > 0;
    // A new key mapping outside an edit is thus announced at once, while a new font size waits for
    // SendModified. Desktop, Compile and Repository have no announcement and are merely marked.
    if (immediate && !Editing)
        Announce(group);
    else
        FPending.Set(group);
}

bool TEnvironmentOptions::GetIsModified() const {
    return !FPending.Empty() || std::ranges::any_of(FAddIns, &TAddInOptions::GetIsModified);
}

void TEnvironmentOptions::SendModified() {
    for (const TChangeGroup group : AnnouncedGroups) {
        if (FPending.Has(group)) {
            // Unmarked before the announcement, so a mark that a handler sets for the same group
            // is kept for the next call.
            FPending -= group;
            Announce(group);
        }
    }
    for (const auto& module : FAddIns)
        module->SendModified();
}

void TEnvironmentOptions::Announce(TChangeGroup group) {
    switch (group) {
        case TChangeGroup::KeyBinding: return EvKeyBindingChanged.Send();
        case TChangeGroup::Designer:
            EvDesignerOptionsChanged.Send();
            // Sent at each announcement of the group for as long as the setting differs from the
            // session's copy.
            if (EmbeddedDesigner.Value() != InternalEmbeddedDesigner.Value())
                EvEmbeddedDesignerSwitched.Send(EmbeddedDesigner.Value());
            return;
        case TChangeGroup::ObjInsp: return EvObjInspOptionsChanged.Send();
        case TChangeGroup::ToolPalette: return EvToolPaletteOptionsChanged.Send();
        case TChangeGroup::MetaPrint: return EvMetaPrintOptionsChanged.Send();
        case TChangeGroup::Editor:
            // Set ahead of the event, so that its listeners find the new level.
            tavrin::FileBackupLevel = FileBackupLevel.Value();
            return EvEditorOptionsChanged.Send();
        case TChangeGroup::EditorFont: return ApplyFontAndColors();
        case TChangeGroup::TypeLib: return EvTypeLibOptionsChanged.Send();
        case TChangeGroup::Misc: return EvMiscOptionsChanged.Send();
        default: return;
    }
}

TOptionsPackageList& TEnvironmentOptions::KnownPackages() {
    return PackageList("Known Packages");
}

TOptionsPackageList& TEnvironmentOptions::DisabledPackages() {
    return PackageList("Disabled Packages");
}

TOptionsPackageList& TEnvironmentOptions::PackageList(const std::string& section) {
    // Lists are made and loaded when first asked for. The map owns them through pointers, so a
    // returned reference stays good when other sections are added.
    auto& list = FPackageLists[section];
    if (!list) {
        list = std::make_unique<TOptionsPackageList>();
        list->Load(AppIniFile(), section);
    }
    return *list;
}

TAddInOptions& TEnvironmentOptions::AddModule(std::unique_ptr<TAddInOptions> module) {
    // The module must know its key before it loads, and loads here because the store's own load is
    // already over. The store owns it from then on.
    module->PlaceBelow(rkBaseRegKey);
    module->LoadOptions();
    return *FAddIns.emplace_back(std::move(module));
}

TPropComponent* TEnvironmentOptions::FindComponent(std::string_view name) const {
    // The store's own components win over those of add-ins, and among these the module added first
    // wins.
    TPropComponent* found = TPropModule::FindComponent(name);
    for (const auto& module : FAddIns)
        found = found ? found : module->FindComponent(name);
    return found;
}

std::vector<TPropComponent*> TEnvironmentOptions::OptionComponents() const {
    std::vector<TPropComponent*> all = Components();
    for (const auto& module : FAddIns)
        all.insert(all.end(), module->Components().begin(), module->Components().end());
    return all;
}

std::string TEnvironmentOptions::GetOptionText(std::string_view name) const {
    // A name that is unknown, or belongs to a component that is no field, gives an empty text.
    const auto* field = dynamic_cast<TPropField*>(FindComponent(name));
    return field ? field->GetEditText() : "";
}

TEnvironmentOptions& EnvironmentOptions() {
    // Instance is set once the constructor has returned, so code that runs during construction
    // must not call this, or it would begin a second store.
    if (!Instance)
        Instance = std::make_unique<TEnvironmentOptions>();
    return *Instance;
}

// With the store, whose lists it lends to the add-in modules.
THistoryManager& TAddInOptionsEx::GetHistoryManager() const {
    return EnvironmentOptions().HistoryLists;
}

void InitEnvironmentOptions() {
    EnvironmentOptions();
}

void DoneEnvironmentOptions() {
    // Destroys the store even if saving throws.
    const TFinally end([] { Instance.reset(); });
    if (Instance)
        Instance->SaveOptions();
}

}  // namespace tavrin
