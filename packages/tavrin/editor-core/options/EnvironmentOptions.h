#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/editor-core/options/AddInOptions.h"
#include "tavrin/editor-core/options/EditorOptions.h"
#include "tavrin/editor-core/options/EnvironmentSettings.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

class TBaseOptionsForm;
class TEditorFont;
class TOptionsPackageList;

inline constexpr char DefaultSourceOptionID[] = "Quorvel.EditOptions.Default";
inline constexpr char PascalSourceOptionID[] = "Quorvel.EditOptions.Pascal";
/// The name of the sample on the colour page, which leaves the code insight options as they are.
inline constexpr char ColorSampleFileName[] = "HIGHLITE.PAS";

/// The options whose changes are announced together.
enum class TChangeGroup {
    KeyBinding,
    Designer,
    ObjInsp,
    ToolPalette,
    MetaPrint,
    Editor,
    EditorFont,
    TypeLib,
    Misc,
    Compile,
    Desktop,
    Repository
};

struct TPrintOptions {
    bool HeaderPage, LineNumbers, SyntaxPrint, UseColor, WrapLines;
    int LeftMargin;
};

/// The one store of the IDE's options; TEnvironmentSettings lists them. Any thread may read a field. All else belongs
/// to the main thread.
class TEnvironmentOptions : public TEnvironmentSettings {
public:
    TEnvironmentOptions();
    ~TEnvironmentOptions() override;

    /// Goes back to what is stored, and announces the changes that are pending.
    void LoadOptions();
    void SaveOptions();

    // Changes

    /// Announces the group at once, unless that has to wait for SendModified.
    void Changed(TChangeGroup group);
    bool GetIsModified() const;
    void SendModified();

    /// Set while an options dialog is open: changes are then collected for SendModified.
    bool Editing = false;

    TEvent<> EvKeyBindingChanged, EvDesignerOptionsChanged, EvObjInspOptionsChanged, EvToolPaletteOptionsChanged,
        EvMetaPrintOptionsChanged, EvEditorOptionsChanged, EvTypeLibOptionsChanged, EvMiscOptionsChanged;
    /// The user switched the embedded designer, which takes effect at the next start, with the new value: the desktops
    /// name the layouts that suit it.
    TEvent<bool> EvEmbeddedDesignerSwitched;

    // The dialog

    /// Opens it at a dotted page path, with the focus on the named control. Answers whether it was accepted.
    bool Edit(std::string_view area = {}, std::string_view focusControl = {});
    /// Gives the dialog the pages of Tools > Options: the built-in ones, then those of the add-in modules. A page that
    /// fails is left out, with its message shown to the user or, for a dialog that nobody sees, skipped in silence.
    /// A described page is made when it is first shown; if it fails then, it shows its message and stays empty.
    enum class TPageFailure { Shown, Skipped };
    void AddPages(TBaseOptionsForm& dialog, TPageFailure failure = TPageFailure::Shown);
    /// The classes of the pages of Tools > Options in the dialog's order: the built-in ones, then those that the add-in
    /// modules name. A class that is not registered makes no page.
    TStrings PageClasses() const;
    /// Gives the dialog the pages that add-in modules make without naming a class, such as those of plug-ins. A page
    /// that fails is left out in silence.
    void AddUnnamedPages(TBaseOptionsForm& dialog);
    /// The same for a dialog that has its pages already.
    bool Edit(TBaseOptionsForm& dialog, std::string_view area = {}, std::string_view focusControl = {});

    // The editor. What varies with the kind of file is that of the current source option.

    qvreditu::TEdModes GetEditorModes() const;
    /// The reference stays valid.
    const qvreditu::TTabRack& GetTabRack();
    /// Valid until the source options are next changed or loaded.
    std::span<const qvreditu::TPairDesc> GetPairTable() const;
    /// By an index from 0 to 3.
    TCursorShape GetInsertShape(int index) const;
    TCursorShape GetOvertypeShape(int index) const;
    void SetEditorSpeedSetting(TEditorSpeedSetting setting);
    TPrintOptions GetPrintOptions() const;
    /// Going from method to method stays within one class. Not stored.
    bool ClassLock = false;

    /// Made on first use, which needs an application. Its EvChange also tells of new colours.
    TEditorFont& GetEdFont();
    /// The colour table in use.
    const TSyntaxAttributes& GetEdColors() const { return FEdColors; }
    /// What the fields of EditorAttributes hold.
    TSyntaxAttributes GetColorAttributes() const;
    /// Sets those fields, and the table in use.
    void SetColorAttributes(const TSyntaxAttributes& attributes);

    // Searching

    qvreditu::TEdSearchFlags GetSearchFlags() const;
    void SetSearchFlags(qvreditu::TEdSearchFlags flags);
    qvreditu::TEdSearchFlags GetReplaceFlags() const;
    void SetReplaceFlags(qvreditu::TEdSearchFlags flags);

    /// The last search. Only AdvancedSearch is stored, with SearchOptions.
    std::string SearchText, ReplaceSearchText, ReplaceText;
    bool ReplaceAll = false;
    TLastSearch LastSearch = lsNone;
    TAdvancedSearch AdvancedSearch = asNone;

    // Source options: the sub-keys of EditorSourceOptions, each named by its identifier

    /// The index of the option that takes the file, or else of the one for all other files. Selects nothing.
    int FindOptionForFileType(std::string_view fileName) const;
    /// Selects that option. Costs next to nothing while the kind of file stays the same.
    void MoveToOptionsForFileType(std::string_view fileName);
    /// An unknown identifier selects the first option.
    void MoveToOption(std::string_view id);
    std::string GetExtensionsForTypeID(std::string_view id) const;
    /// Answers its index, also when it exists.
    int AddEditorSourceOption(std::string_view id);
    void DeleteEditorSourceOption(int index);
    /// Each line is "nestable,implied direction,length,opening,closing".
    void LoadPairTable(int index, const TStrings& pairs);
    void LoadEditorSourceOptions();
    void LoadDefaultEditorSourceOptions();
    void ResetLastCachedExtension() { FLastExtension.clear(); }

    /// Gives the language of that source option code insight options of its own.
    void AddCodeInsightLanguage(std::string_view id);
    /// Selects the code insight options of the current source option, if it has any.
    void SetCodeInsightOptions();

    // The design packages, as the packages page edits them. Read on first use.

    TOptionsPackageList& KnownPackages();
    TOptionsPackageList& DisabledPackages();

    // Add-in modules

    /// Makes and loads the module. It lives until it is unregistered or the store ends.
    template <std::derived_from<TAddInOptions> T>
    T& RegisterAddInOptions() {
        return static_cast<T&>(AddModule(std::make_unique<T>()));
    }
    template <std::derived_from<TAddInOptions> T>
    void UnregisterAddInOptions() {
        std::erase_if(FAddIns, [](const auto& module) { return dynamic_cast<T*>(module.get()); });
    }
    /// Null when it is not registered.
    template <std::derived_from<TAddInOptions> T>
    T* FindAddInOptions() const {
        for (const auto& module : FAddIns)
            if (auto* found = dynamic_cast<T*>(module.get()))
                return found;
        return nullptr;
    }

    /// These three cover the add-in modules too.
    TPropComponent* FindComponent(std::string_view name) const override;
    std::vector<TPropComponent*> OptionComponents() const;
    /// Empty when no field has the name.
    std::string GetOptionText(std::string_view name) const;

private:
    TAddInOptions& AddModule(std::unique_ptr<TAddInOptions> module);
    bool RunDialog(TBaseOptionsForm& dialog, std::string_view area, std::string_view focusControl,
                   const std::function<void()>& addPages);
    TOptionsPackageList& PackageList(const std::string& section);
    void WireChangeGroups();
    void WireStorage();
    void WireSourceOptions();
    void Announce(TChangeGroup group);
    void ApplyFontAndColors();
    void AdoptFontName();
    void StoreColorElement(int element, const TSyntaxAttribute& attribute);
    void CompleteColorElements();
    void ValidateFileExtensions(std::string_view extensions, int index) const;
    void SavePairTables() const;
    std::string PairTableKey(int index) const;

    TFlagSet<TChangeGroup> FPending;
    TOTAExtensionSlot FBackupOptionsSlot;
    TSyntaxAttributes FEdColors;
    std::unique_ptr<TEditorFont> FEdFont;
    std::vector<std::unique_ptr<TAddInOptions>> FAddIns;
    /// By the section that holds them.
    std::map<std::string, std::unique_ptr<TOptionsPackageList>> FPackageLists;
    /// The page on which the dialog was last accepted.
    std::string FLastArea;

    /// By their text.
    std::map<std::string, qvreditu::TTabRack> FTabRacks;
    /// By the option's identifier.
    TTextMap<std::vector<qvreditu::TPairDesc>> FPairTables;
    /// The keys to remove at the next save.
    TStrings FDeletedSourceOptions;
    std::string FLastExtension;
    int FLastKeyIndex = -1;
};

/// Made and loaded on first use.
TEnvironmentOptions& EnvironmentOptions();

void InitEnvironmentOptions();
/// Saves the options and ends the store.
void DoneEnvironmentOptions();

}  // namespace tavrin
