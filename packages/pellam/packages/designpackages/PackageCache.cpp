/*
 * Remembers in a settings store what a design package registered, so that its components, gallery
 * categories, wizards and menu items can be offered again from that record. The constructor reads
 * a package's entry, and RegisterComponentCache puts its items on offer. BeginProfile and
 * EndProfile bracket a package's registration routines while the Register methods collect what
 * arrives; RecordDesignLibrary gathers it from a JSON list of calls instead. SavePackageCache
 * writes the result with a stamp of the library file, which decides whether the entry still holds.
 * Nested profiles share the globals, so begin and end calls must pair like brackets.
 */
#include "pellam/packages/designpackages/PackageCache.h"

#include <algorithm>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Json.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "base/StringList.h"
#include "base/WritesAside.h"
#include "pellam/packages/designpackages/CachedWizards.h"
#include "pellam/packages/designpackages/LibraryEditors.h"
#include "pellam/packages/designpackages/ProfiledPackage.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Experts.h"
#include "plugin-api/Gallery.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/services/packages/ExpertReg.h"

namespace pellam {
namespace {

// An entry that carries another number, or none and so reads as -1, counts as out of date.
// Changing this number therefore makes the entries written before it be passed over.
constexpr int CacheVersion = 1;
// Null while no profile records. Profiles nest: each keeps the one it displaced in FOuterProfile
// and puts it back in EndProfile.
TProfileData* ActiveProfile = nullptr;
/// Old-style experts registered while the active profile records.
int ExpertsRegistered = 0;
// The expert hook that was in place before the outermost profile began. One variable is enough for
// nested profiles, because only the outermost one swaps that hook.
bool (*SavedExpertProc)(TIExpert* expert) = nullptr;

/// The hooks that the profile puts in place while a package's registration routines run.
bool ProfileWizardProc(const Ref<IOTAWizard>& wizard) {
    return ActiveProfile ? ActiveProfile->RegisterPackageWizard(wizard) : false;
}

// An expert counts even when the saved hook refuses it or there is none: the attempt to register
// is what EndProfile looks for.
bool ProfileExpertProc(TIExpert* expert) {
    ++ExpertsRegistered;
    return SavedExpertProc ? SavedExpertProc(expert) : false;
}

std::string Key(std::string_view section, std::string_view subKey) {
    return JoinKey(section, subKey);
}

/// The library's age and size as the cache keeps them: the packed date that older entries have, and beside it the
/// nanoseconds and the size, since a rebuild within the same two seconds is a change too.
struct TLibraryStamp {
    // -1 stands for "not known", and it is also the default that EntryUpToDate reads for a setting
    // that is absent.
    int64_t Packed = -1, Nanoseconds = -1, Size = -1;

    static TLibraryStamp Of(std::string_view fileName) {
        const auto info = GetFileInfo(fileName);
        // A file that can't be found gives -1 in all three fields. Those would match an entry
        // without stamps, so it is the cache version that keeps a package with no entry at all
        // from passing.
        if (!info)
            return {};
        return {ToPackedDate(info->Modified), info->Modified, static_cast<int64_t>(info->Size)};
    }
};

/// Whether the package's entry was written for the library as it is now, by this version of the cache.
bool EntryUpToDate(TRegistryIniFile& iniFile, const std::string& section, std::string_view fileName) {
    const TLibraryStamp stamp = TLibraryStamp::Of(fileName);
    // The nanoseconds and the size are compared as text, in the form that SavePackageCache gives
    // them with std::to_string. An entry that has just the packed date reads "-1" for both and is
    // out of date as long as the file exists.
    return iniFile.ReadInteger(section, "Cache Version", -1) == CacheVersion &&
           iniFile.ReadInteger(section, "Package Age", -1) == stamp.Packed &&
           std::to_string(stamp.Nanoseconds) == iniFile.ReadString(section, "Package Time", "-1") &&
           std::to_string(stamp.Size) == iniFile.ReadString(section, "Package Size", "-1");
}

// The names of the section's values are the designers and each value is the answer for that
// designer; WriteValidModules writes the same shape.
TValidModules ReadValidModules(const TRegistryIniFile& iniFile, const std::string& section) {
    TValidModules modules;
    for (const std::string& designer : iniFile.ReadSection(section))
        modules.emplace_back(designer, iniFile.ReadBool(section, designer));
    return modules;
}

void WriteValidModules(TRegistryIniFile& iniFile, const std::string& section, const TValidModules& modules) {
    for (const auto& [designer, valid] : modules)
        iniFile.WriteBool(section, designer, valid);
}

std::string NameOrNil(const TComponentClassRef& componentClass) {
    return componentClass ? componentClass->Name : "nil";
}

}  // namespace

// Cuts from the right, so a bar inside the page name does no harm: "A|B|Unit1||TFoo|0" gives
// consumer 0, class TFoo, an empty group, unit Unit1 and page "A|B". It has to mirror the field
// order of ComponentCacheName.
TComponentCacheItem ParseComponentCacheName(std::string_view name) {
    // page|unit|group|class|consumer, the page being all that is left of the last four.
    std::string fields[5];
    std::string_view rest = name;
    int field = 4;
    for (; field > 0; --field) {
        const size_t bar = rest.rfind('|');
        if (bar == std::string_view::npos)
            break;
        fields[field] = rest.substr(bar + 1);
        rest = rest.substr(0, bar);
    }
    // With fewer than four bars the fields that are there are the first ones, as they were written.
    if (field > 0) {
        // The loop filled the array from its end, so the pieces are moved to the front.
        // "Std|Unit1|G" leaves G in fields[4], Unit1 in fields[3] and Std in rest, with field at
        // 2; after the shift they are page, unit and group, and class and consumer are empty.
        std::string shifted[5];
        shifted[0] = rest;
        for (int from = field + 1, to = 1; from <= 4; ++from, ++to)
            shifted[to] = fields[from];
        std::copy(std::begin(shifted), std::end(shifted), std::begin(fields));
    } else {
        fields[0] = rest;
    }
    // The struct's order is unit, group, class, page, which is not the order in the text.
    TComponentCacheItem item{fields[1], fields[2], fields[3], fields[0]};
    // Text that is no number counts as 0, and a number outside pcCompat to pcTosk becomes
    // pcCompat, so the cast can't yield a value beyond the known ones.
    const int consumer = TryStrToInt(fields[4]).value_or(0);
    item.PackageConsumer = consumer >= tavrin::pcCompat && consumer <= tavrin::pcTosk
                               ? static_cast<TPackageConsumer>(consumer)
                               : tavrin::pcCompat;
    return item;
}

// The whole item becomes the name of one setting, so two items that differ in any of the five
// fields are two settings. The page goes first because ParseComponentCacheName lets only that
// field contain bars.
std::string ComponentCacheName(const TComponentCacheItem& item) {
    return Format("%s|%s|%s|%s|%s", item.PageName, item.UnitName, item.GroupName, item.ClassName,
                  std::to_string(static_cast<int>(item.PackageConsumer)));
}

// Answers from the settings and the file's stamp, without a profile. Both conditions are needed:
// an entry can be up to date and still say that the package has to be loaded.
bool RegistersFromCache(TRegistryIniFile& cache, std::string_view fileName) {
    // The section is named by the file name without its folder. TProfileData::Section() takes the
    // package's Name() instead, and the two must agree for this to find what a profile saved.
    const std::string section = Key(sPackageCacheKey, ExtractFileName(fileName));
    return cache.ReadBool(section, "Demand Load Package") && EntryUpToDate(cache, section, fileName);
}

// Unlike RegistersFromCache this is also true for a package that was found unfit for demand
// loading, since its entry is current all the same.
bool CacheEntryUpToDate(TRegistryIniFile& cache, std::string_view fileName) {
    return EntryUpToDate(cache, Key(sPackageCacheKey, ExtractFileName(fileName)), fileName);
}

TProfileData* TProfileData::Active() {
    return ActiveProfile;
}

// Reading the entry also writes into the package: its symbol file name, its flags and, where they
// are stored, its requirements.
TProfileData::TProfileData(TProfiledPackage& package, TRegistryIniFile& cache) : FDesignPackage(package) {
    LoadPackageCache(cache);
}

TProfileData::~TProfileData() = default;

// Reads the folders straight from the settings and does not ask whether the entry is up to date.
// Folders come in the order of their first unit, each one once: units stored as "1|src" and
// "0|src" give a single "src".
TStrings CachedDesignUnitFolders(TRegistryIniFile& cache, std::string_view fileName) {
    const std::string designUnits = Key(Key(sPackageCacheKey, ExtractFileName(fileName)), "Design Units");
    TStrings folders;
    for (const std::string& unit : cache.ReadSection(designUnits)) {
        const std::string value = cache.ReadString(designUnits, unit);
        if (const size_t bar = value.find('|'); bar != std::string::npos)
            if (std::string folder = value.substr(bar + 1); std::ranges::find(folders, folder) == folders.end())
                folders.push_back(std::move(folder));
    }
    return folders;
}

std::string TProfileData::Section() const {
    return Key(sPackageCacheKey, FDesignPackage.Name());
}

// Takes the entry in two parts: the package's own properties in any case, and the lists of
// registered items only from an entry that is current and allows demand loading.
void TProfileData::LoadPackageCache(TRegistryIniFile& iniFile) {
    const std::string section = Section();
    FCanDemandLoad = iniFile.ReadBool(section, "Demand Load Package");
    FOutOfDate = !EntryUpToDate(iniFile, section, FDesignPackage.FileName());

    // From here to the package group the values are taken even from a stale entry; the check
    // further down guards the item lists alone.
    FDesignPackage.SetSymbolFileName(iniFile.ReadString(section, "Package Symbol Filename"));
    tavrin::TPackageFlags flags;
    flags.Bits = static_cast<uint32_t>(iniFile.ReadInteger(section, "Package Flags"));
    FDesignPackage.SetFlags(flags);
    // Without this test a missing setting would replace the package's requirements with an empty
    // list. The group below is guarded in the same way.
    if (iniFile.ValueExists(section, "Package Requires List"))
        FDesignPackage.SetRequires(ParseDelimitedText(iniFile.ReadString(section, "Package Requires List")));
    if (iniFile.ValueExists(section, "Package Group"))
        FPackageGroup = ParseDelimitedText(iniFile.ReadString(section, "Package Group"));

    // Emptied before the check, so that reading a stale entry leaves nothing of an earlier read
    // behind.
    FComponentCache.clear();
    FNoIconComponents.clear();
    FWizardCache.clear();
    FCustomModules.clear();
    FGalleryCategoryCache.clear();
    FDesignUnits.clear();
    FMenuItemCache.clear();
    // With the lists empty, RegisterComponentCache has no items to offer for this package.
    if (!FCanDemandLoad || FOutOfDate)
        return;

    for (const std::string& name : iniFile.ReadSection(Key(section, "Components")))
        FComponentCache.push_back(ParseComponentCacheName(name));

    const std::string noIcon = Key(section, "NoIconComponents");
    // "Names" lists the items, and the designers of each lie in a section beside it that is called
    // by the full "group|class" text.
    for (const std::string& name : iniFile.ReadSection(Key(noIcon, "Names"))) {
        auto item = std::make_unique<TNoIconComponentItem>();
        // Split at the last bar, so the group may contain bars: "|TFoo" is TFoo with an empty
        // group, and a name without a bar is a class alone.
        const size_t bar = name.rfind('|');
        item->GroupName = bar == std::string::npos ? std::string() : name.substr(0, bar);
        item->ClassName = bar == std::string::npos ? name : name.substr(bar + 1);
        item->ValidModules = ReadValidModules(iniFile, Key(noIcon, name));
        FNoIconComponents.push_back(std::move(item));
    }

    const std::string wizards = Key(section, "Wizards");
    for (const std::string& id : iniFile.ReadSection(Key(wizards, "Names"))) {
        const std::string key = Key(wizards, id);
        auto item = std::make_unique<TWizardCacheItem>();
        item->IDString = id;
        item->Name = iniFile.ReadString(key, "Name");
        item->Comment = iniFile.ReadString(key, "Comment");
        item->Author = iniFile.ReadString(key, "Author");
        item->Designer = iniFile.ReadString(key, "Designer");
        item->Page = iniFile.ReadString(key, "Page");
        item->State = iniFile.ReadInteger(key, "State");
        // 1 means a project wizard and whatever else is stored means a form wizard.
        // SavePackageCache writes the enumerator's own number, so wtProject has to be 1 for the
        // kind to survive the round trip.
        item->WizardType = iniFile.ReadInteger(key, "Type") == 1 ? TWizardType::wtProject : TWizardType::wtForm;
        item->GalleryCategoryIdent = iniFile.ReadString(key, "Category");
        item->Personality = iniFile.ReadString(key, "Personality");
        // The glyph is binary and is read from the underlying store, which wants the full path;
        // hence the base key that the other reads do without.
        if (auto glyph = iniFile.Store().Find(JoinKey(iniFile.BaseKey(), key), "Glyph"))
            item->Glyph = glyph->Data;
        FWizardCache.push_back(std::move(item));
    }

    const std::string modules = Key(section, "Custom Modules");
    for (const std::string& className : iniFile.ReadSection(Key(modules, "Names")))
        FCustomModules.emplace_back(className, ReadValidModules(iniFile, Key(modules, className)));

    // Each unit as "registers|folder": whether the library calls its Register, and where its source lies.
    const std::string designUnits = Key(section, "Design Units");
    for (const std::string& unit : iniFile.ReadSection(designUnits)) {
        const std::string value = iniFile.ReadString(designUnits, unit);
        const size_t bar = value.find('|');
        // A value without a bar, or a name that is no identifier, is left out instead of being
        // taken for a unit. "1|src" gives a unit that registers and whose folder is "src".
        if (bar == std::string::npos || !IsValidIdent(unit, true))
            continue;
        FDesignUnits.push_back({unit, value.substr(bar + 1), value.substr(0, bar) == "1",
                                std::string(FDesignPackage.Name())});
    }

    LoadMenuItems(iniFile, Key(section, "Menu Items"));
    // Categories are kept nested under their parents; the key path says which parent each one has.
    LoadCategories(iniFile, Key(wizards, "Categories"), nullptr);
}

// Walks the key tree depth first and appends a category before its children. SavePackageCache and
// RegisterComponentCache depend on that order.
void TProfileData::LoadCategories(TRegistryIniFile& iniFile, const std::string& key,
                                  const TGalleryCategoryCacheItem* parent) {
    for (const std::string& ident : iniFile.ReadSubSections(key)) {
        const std::string childKey = Key(key, ident);
        auto item = std::make_unique<TGalleryCategoryCacheItem>();
        item->Parent = parent;
        item->Ident = ident;
        item->DisplayName = iniFile.ReadString(childKey, "DisplayName");
        // Taken before the move: the object stays where it is when its owner moves or the list
        // grows, so children can hold this pointer as their parent until the list is cleared.
        const TGalleryCategoryCacheItem* added = item.get();
        FGalleryCategoryCache.push_back(std::move(item));
        LoadCategories(iniFile, childKey, added);
    }
}

// Rebuilds the nested key from the leaf upwards. For C under B under A the path grows from C to B,
// C and then A, B, C, which is the nesting that LoadCategories descends.
void TProfileData::SaveCategory(TRegistryIniFile& iniFile, const TGalleryCategoryCacheItem& item) {
    std::string path = item.Ident;
    for (auto parent = item.Parent; parent; parent = parent->Parent)
        path = JoinKey(parent->Ident, path);
    iniFile.WriteString(Key(Key(Section(), "Wizards\\Categories"), path), "DisplayName", item.DisplayName);
}

// Writes this package's entry and then those of the profiled packages it requires. While
// PackageLoadCount() stays the same a second call returns at once, so changes made in between wait
// until the count has moved.
void TProfileData::SavePackageCache(TRegistryIniFile& iniFile, bool doReport) {
    if (FSaveCounter == PackageLoadCount())
        return;
    // Set before the requirements are followed: two packages that require each other would
    // otherwise call one another without end.
    FSaveCounter = PackageLoadCount();

    const std::string section = Section();
    const TLibraryStamp stamp = TLibraryStamp::Of(FDesignPackage.FileName());
    // These settings are written for a package that can't be demand loaded too. Its entry then
    // still counts as up to date, with the answer that it must be loaded.
    iniFile.WriteBool(section, "Demand Load Package", FCanDemandLoad);
    iniFile.WriteString(section, "Package Requires List", ToDelimitedText(FDesignPackage.Info().Requires));
    iniFile.WriteString(section, "Package Group", ToDelimitedText(FPackageGroup));
    iniFile.WriteString(section, "Package Symbol Filename", FDesignPackage.GetSymbolFileName());
    iniFile.WriteInteger(section, "Package Flags", FDesignPackage.Info().Flags.Bits);
    iniFile.WriteInteger(section, "Package Age", stamp.Packed);
    iniFile.WriteString(section, "Package Time", std::to_string(stamp.Nanoseconds));
    iniFile.WriteString(section, "Package Size", std::to_string(stamp.Size));
    iniFile.WriteInteger(section, "Cache Version", CacheVersion);

    // What an earlier build of the package registered and this one no longer does must not come back.
    for (const char* key :
         {"Components", "NoIconComponents", "Wizards", "Custom Modules", "Design Units", "Menu Items"})
        iniFile.EraseSection(Key(section, key));
    // When demand loading is ruled out the sections just erased stay empty.
    if (FCanDemandLoad) {
        const std::string components = Key(section, "Components");
        auto manager = ComponentPaletteManager();
        auto services = Service<IOTAPaletteServices>();
        // The components come from the palette as it stands now and not from FComponentCache,
        // which both ways of recording empty at their start. Without the palette manager or its
        // services none are written.
        if (manager && services)
            for (const auto& [name, item] : manager->GetPaletteItemsOfPackage(FDesignPackage.GetDisplayName())) {
                // Unit, group, class and page, in that order. The page is the group that holds the
                // item at the moment of saving; group and consumer keep their defaults when the
                // item lacks the consumer interface.
                TComponentCacheItem cached{item->GetUnitName(), {}, item->GetClassName(), {}};
                if (auto group = services->GetBaseGroup()->FindItemGroup(item->GetIDString()))
                    cached.PageName = group->GetName();
                if (auto consumer = Supports<IInternalComponentItemConsumer>(item)) {
                    cached.GroupName = consumer->GetGroupName();
                    cached.PackageConsumer = consumer->GetPackageConsumer();
                }
                // The information is all in the setting's name. The value is just there so that
                // ReadSection lists it.
                iniFile.WriteBool(components, ComponentCacheName(cached), true);
            }
        const std::string noIcon = Key(section, "NoIconComponents");
        for (const auto& item : FNoIconComponents) {
            const std::string name = Format("%s|%s", item->GroupName, item->ClassName);
            iniFile.WriteBool(Key(noIcon, "Names"), name, true);
            WriteValidModules(iniFile, Key(noIcon, name), item->ValidModules);
        }
        const std::string wizards = Key(section, "Wizards");
        for (const auto& item : FWizardCache) {
            iniFile.WriteBool(Key(wizards, "Names"), item->IDString, true);
            const std::string key = Key(wizards, item->IDString);
            iniFile.WriteString(key, "Name", item->Name);
            iniFile.WriteString(key, "Comment", item->Comment);
            iniFile.WriteString(key, "Author", item->Author);
            iniFile.WriteString(key, "Designer", item->Designer);
            iniFile.WriteString(key, "Page", item->Page);
            iniFile.WriteInteger(key, "State", item->State);
            iniFile.WriteInteger(key, "Type", static_cast<int>(item->WizardType));
            // The optional texts are skipped when empty. The erasing above has already removed an
            // earlier value, so the next read finds none.
            if (!item->GalleryCategoryIdent.empty())
                iniFile.WriteString(key, "Category", item->GalleryCategoryIdent);
            if (!item->Personality.empty())
                iniFile.WriteString(key, "Personality", item->Personality);
            if (!item->Glyph.empty())
                iniFile.Store().Write(JoinKey(iniFile.BaseKey(), key), "Glyph", TSettingValue::Binary(item->Glyph));
        }
        const std::string modules = Key(section, "Custom Modules");
        for (const auto& [className, validModules] : FCustomModules) {
            iniFile.WriteBool(Key(modules, "Names"), className, true);
            WriteValidModules(iniFile, Key(modules, className), validModules);
        }
        // Parents before children: the list holds every parent before the categories under it.
        for (const auto& category : FGalleryCategoryCache)
            SaveCategory(iniFile, *category);
        for (const auto& unit : FDesignUnits)
            iniFile.WriteString(Key(section, "Design Units"), unit.Name,
                                Format("%s|%s", unit.Registers ? "1" : "0", unit.Directory));
        SaveMenuItems(iniFile, Key(section, "Menu Items"));
    }

    for (const std::string& requirement : FDesignPackage.Info().Requires) {
        // A requirement may be stored without its extension: "Foo" is looked up as "Foo.qpl".
        const std::string name = HasExtension(requirement, ".qpl") ? requirement : requirement + ".qpl";
        // A requirement that isn't found, or is another kind of package, comes out of the cast as
        // null and is passed over.
        if (auto* required = dynamic_cast<TProfiledPackage*>(tavrin::Packages().FindPackage(name).Get()))
            if (required->Profile())
                required->Profile()->SavePackageCache(iniFile, doReport);
    }
    if (doReport && FReportEnable)
        Guarded([&] { WriteReport(); });
    // The notes belong to one recording and go once the report has had its chance to use them. A
    // call that returned at the top leaves them in place.
    FDisqualifiedReasons.clear();
    FPackageContents.clear();
}

// Works on a copy of the reasons, so the line about a forced state goes into the report alone.
// State 2 means forced to load on demand, 1 means forced not to, and 0 means that the package left
// it open.
void TProfileData::WriteReport() {
    TStrings reasons = FDisqualifiedReasons;
    if (!reasons.empty() && FDemandLoadState == 2)
        reasons.insert(reasons.begin(), "Package was disqualified from demand load, but was forced to be demand loaded");
    else if (reasons.empty() && FDemandLoadState == 1)
        reasons.push_back("Package qualified to be demand loaded, but was forced to not demand load");

    TStrings lines;
    if (!reasons.empty()) {
        lines.push_back("---- Disqualified reasons report ----");
        lines.insert(lines.end(), reasons.begin(), reasons.end());
    }
    if (FDetailedReport) {
        if (!FPackageContents.empty()) {
            lines.push_back("---- Detailed Package Report ----");
            lines.insert(lines.end(), FPackageContents.begin(), FPackageContents.end());
        }
        // The first line is the heading from BeginProfile, so a list of one has nothing to tell.
        if (FComponentIconReport.size() > 1)
            lines.insert(lines.end(), FComponentIconReport.begin(), FComponentIconReport.end());
    }
    const std::string fileName = ChangeFileExt(FDesignPackage.FileName(), ".rpt");
    if (lines.empty()) {
        // After a report of an earlier load that may still be on its way to the disk.
        if (PendingWrite(fileName))
            RunAside([fileName] { DeleteFile(fileName); });
        else if (FileExists(fileName))
            DeleteFile(fileName);
        // A load with nothing to say also removes the report of an earlier one, so a report that
        // exists isn't out of step with the last recording.
        return;
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    // Read by the user, not by the load: it need not wait for the disk.
    WriteFileAside(fileName, text);
}

// Gathers the package and, recursively, the packages it requires. A member enters the list before
// its requirements are followed, so a ring of requirements stops at the test above it, and a
// package reached by two ways is added once.
void TProfileData::AddGroupMember(tavrin::TDesignPackage& package) {
    if (std::ranges::find(FPackageGroup, package.FileName()) != FPackageGroup.end())
        return;
    FPackageGroup.push_back(package.FileName());
    for (const std::string& unit : package.Info().Contains)
        FGroupUnits.push_back(unit);
    // What a member that loaded before links into the design library is the group's too.
    if (auto* member = dynamic_cast<TProfiledPackage*>(&package); member && member != &FDesignPackage &&
                                                                   member->Profile())
        for (const auto& unit : member->Profile()->DesignUnits()) {
            FGroupUnits.push_back(unit.Name);
            FGroupFolders.push_back(unit.Directory);
        }
    for (const std::string& requirement : package.Info().Requires) {
        const std::string name = HasExtension(requirement, ".qpl") ? requirement : requirement + ".qpl";
        // Packages of the IDE stay out of the group, and so do the requirements that would be
        // reached through them. One that isn't found is skipped.
        if (auto required = tavrin::Packages().FindPackage(name); required && !required->OfIDE)
            AddGroupMember(*required);
    }
}

// Starts from the assumption that the package can be demand loaded; Disqualify withdraws it.
// Resetting the forced state lets the package choose again through ForceDemandLoadState in this
// recording.
void TProfileData::BeginRecord() {
    FCanDemandLoad = true;
    FSomethingWasRegistered = false;
    FDemandLoadState = 0;
    TRegistryIniFile* cache = tavrin::ComponentPackageCache;
    // Reporting can be switched on by the global flag or by the cache's own setting. A null cache
    // is allowed and leaves detailed reports off.
    FReportEnable = tavrin::PackageCacheReport || (cache && cache->ReadBool(sPackageCacheKey, "Report"));
    FDetailedReport = cache && cache->ReadBool(sPackageCacheKey, "DetailedReport");
    FDisqualifiedReasons.clear();
    FPackageContents.clear();
}

// Call this before the package's registration routines and EndProfile after them. What it sets
// aside, such as the outer profile, the hooks, the counts and the menu items, is needed there to
// restore the state and to see what changed.
void TProfileData::BeginProfile() {
    BeginRecord();
    // A package loaded by another's registration routine records inside the other's profile, and hands it back.
    FOuterProfile = std::exchange(ActiveProfile, this);

    FPackageGroup.clear();
    FGroupUnits.clear();
    FGroupFolders.clear();
    FGroupDeclared.Clear();
    FGroupSourcesRead = FGroupFilesRead = false;
    FGroupChecks.clear();
    FDesignUnits.clear();
    AddGroupMember(FDesignPackage);
    FComponentCache.clear();
    // Marks the wizards known from the cache as unconfirmed. One that registers again is recorded
    // afresh as valid, and DropStaleWizards removes those still unmarked at the end.
    for (const auto& wizard : FWizardCache)
        wizard->Valid = false;

    FPackageContents.push_back("Packages in group");
    for (const std::string& member : FPackageGroup)
        FPackageContents.push_back("  " + member);
    FComponentIconReport.clear();
    if (FDetailedReport)
        FComponentIconReport.push_back("---- Component Icon Report ----");
    // The package's own items take the place of the stand-ins.
    FMenuStandIns.reset();
    FActionCount = HostActionCount();
    FMenuCount = HostMenuItemCount();
    FMenuItemsBefore = HostMenuItems();
    FRegisterWizardProc = std::exchange(LibraryWizardProc, ProfileWizardProc);
    // Done by the outermost profile alone. If an inner one did it too, SavedExpertProc would
    // become ProfileExpertProc, which would then call itself without end.
    if (!FOuterProfile)
        SavedExpertProc = std::exchange(LibraryExpertProc, ProfileExpertProc);
    // The count starts at 0 for this package, while the outer profile's count waits here until
    // EndProfile.
    FOuterExpertsRegistered = std::exchange(ExpertsRegistered, 0);
    // The categories are recorded anew with the wizards that the package registers this time.
    FGalleryCategoryCache.clear();
}

void TProfileData::EndProfile() {
    // Restores the globals if this profile is the active one. ActiveProfile has to change first,
    // since a null there is what shows that the outermost profile is ending and the expert hook
    // goes back.
    if (ActiveProfile == this) {
        ActiveProfile = std::exchange(FOuterProfile, nullptr);
        LibraryWizardProc = std::exchange(FRegisterWizardProc, nullptr);
        if (!ActiveProfile)
            LibraryExpertProc = std::exchange(SavedExpertProc, nullptr);
    }
    FMenuItemCache = AddedMenuItems(std::exchange(FMenuItemsBefore, {}));
    CheckGroup();
    DropStaleWizards();
    // Reads this package's count and puts the outer one's back in a single step. If the outer
    // package had registered 1 and this one 0, `expert` is false and the global is 1 again.
    const bool expert = std::exchange(ExpertsRegistered, std::exchange(FOuterExpertsRegistered, 0)) > 0;
    if (expert)
        Disqualify("Registers at least one old style Expert");
    const bool menusChanged = HostActionCount() != FActionCount || HostMenuItemCount() != FMenuCount;
    // Adding menu items rules a package out by itself, so the items recorded above are saved when
    // the package has forced demand loading.
    if (menusChanged)
        Disqualify("Package appears to modify the IDE menus");
    // Given as a reason when nothing else has ruled the package out already.
    if (FCanDemandLoad && !FSomethingWasRegistered) {
        Disqualify("Registered no component or property/component/selection editors, or Wizards");
    }
    // The package's own choice has the last word, but after the reasons are collected, so that
    // WriteReport can say it was made against them.
    if (FDemandLoadState != 0)
        FCanDemandLoad = FDemandLoadState == 2;

    // What follows serves the detailed report alone and has no effect on the decision.
    if (!FDetailedReport)
        return;
    auto manager = ComponentPaletteManager();
    if (!manager)
        return;
    for (const auto& [name, item] : manager->GetPaletteItemsOfPackage(FDesignPackage.GetDisplayName())) {
        auto internal = Supports<IInternalBaseComponentItem>(item);
        TComponentIconStatus status;
        if (!internal || internal->ValidateIconStatus(status))
            continue;
        // One line for each size that has something to say.
        for (const TPaintIconSize size : PaintIconSizes)
            if (!status[size].empty())
                FComponentIconReport.push_back(Format("Icon for %s.%s.%s (%dx%d): %s",
                                                      ExtractFileStem(FDesignPackage.Name()), item->GetUnitName(),
                                                      item->GetClassName(), cActualIconSize[size],
                                                      cActualIconSize[size], status[size]));
    }
}

namespace {

const TJsonValue* FindUnitEntry(const TJsonValue* units, const std::string& key) {
    if (units)
        for (const auto& unit : units->Items())
            if (unit["key"].Text() == key)
                return &unit;
    return nullptr;
}

/// The library's classes of those names; one that it does not describe stays null, as a missing class.
std::vector<TComponentClassRef> ClassesNamed(const TJsonValue& names, IDesignClasses* classes) {
    // The result has one element for each name, in the same order. Without `classes` they are all
    // null, and RegisterNoIcon passes over those.
    std::vector<TComponentClassRef> found;
    for (const auto& name : names.Items()) {
        const TClassDescription* description = classes ? classes->FindClass(name.Text()) : nullptr;
        found.push_back(description ? MakeComponentClass(*description) : nullptr);
    }
    return found;
}

}  // namespace

// Does the work of BeginProfile and EndProfile for registrations that arrive as data, so it
// installs no hooks and compares no menus. `units` may be null: then no calls are recorded, but
// components already on the palette still are.
void TProfileData::RecordDesignLibrary(const TJsonValue* units, IDesignClasses* classes) {
    BeginRecord();
    TRegistryIniFile* cache = tavrin::ComponentPackageCache;
    FComponentIconReport.clear();
    FComponentCache.clear();
    // The wizards are recorded anew from what the library registered; a stand-in that is still offered for one that
    // it no longer registers goes.
    for (const auto& item : FWizardCache)
        if (const auto wizard = tavrin::FindWizard(item->IDString); wizard && IsCachedWizard(wizard))
            tavrin::UnregisterWizard(item->IDString);
    // A wizard that the library itself registered stays on offer, because the loop takes out
    // cached ones alone; RecordLibraryItems looks it up again further down.
    FWizardCache.clear();
    FGalleryCategoryCache.clear();
    FCustomModules.clear();
    // Its code runs in the design library, which holds every Pascal package: it is a group of its own.
    FPackageGroup = {FDesignPackage.FileName()};
    FGroupUnits = FDesignPackage.PascalUnits();
    FGroupChecks.clear();
    FGroupFolders.clear();
    FGroupDeclared.Clear();
    FGroupSourcesRead = FGroupFilesRead = false;
    FPackageContents.push_back("Packages in group");
    FPackageContents.push_back("  " + FDesignPackage.FileName());

    // Its units as a load registers them, from the last to the first; one that raised ends the registration.
    const TStrings& contained = FDesignPackage.PascalUnits();
    for (auto unit = contained.rbegin(); unit != contained.rend(); ++unit) {
        // Entries are matched by the registration symbol made from the unit's name; a unit without
        // an entry registered nothing and is skipped.
        const TJsonValue* entry = FindUnitEntry(units, RegistrationSymbol(*unit));
        if (!entry)
            continue;
        for (const auto& call : (*entry)["calls"].Items())
            if (call["call"].Text() == "RegisterNoIcon") {
                // RegisterNoIcon leaves this flag alone, so it is set here.
                FSomethingWasRegistered = true;
                RegisterNoIcon(ClassesNamed(call["classes"], classes));
            } else if (call["call"].Text() == "RegisterComponentEditor") {
                RegisterComponentEditor(call["classes"].At(0).Text(), call["editor"].Text());
            }
        // Comes before the look at the error, so what a unit registered up to the point where it
        // raised is kept.
        RecordLibraryItems(*entry);
        if (entry->Find("errorClass")) {
            Disqualify(Format("Registration procedure, %s.%s in package %s raised exception class %s: %s",
                              CapitalizedUnitName(*unit), "Register", FDesignPackage.FileName(),
                              (*entry)["errorClass"].Text(), (*entry)["errorMessage"].Text()));
            break;
        }
    }
    TStrings names;
    if (auto manager = ComponentPaletteManager())
        for (const auto& [name, item] : manager->GetPaletteItemsOfPackage(FDesignPackage.GetDisplayName())) {
            names.push_back(item->GetClassName());
            // The icons it shows now are the ones it shows from the cache after a restart.
            if (auto internal = Supports<IInternalComponentItem>(item); internal && cache)
                internal->SaveData(*cache);
        }
    // Whether the package has components is judged by the items that the palette holds under its
    // display name, not by the calls in the list.
    if (!names.empty()) {
        FSomethingWasRegistered = true;
        FPackageContents.push_back("Registered components: [" + Join(names, ", ") + "]");
    }
    CheckGroup();
    if (FCanDemandLoad && !FSomethingWasRegistered)
        Disqualify("Registered no component or property/component/selection editors, or Wizards");
}

// Feeds the entry through the same Register methods that record other packages, so the group
// checks and report lines are alike. Component editors are left out because RecordDesignLibrary
// has taken them from the calls already, and a second pass would note them twice.
void TProfileData::RecordLibraryItems(const TJsonValue& unit) {
    TLibraryRegistrations registered;
    ReadLibraryRegistrations(unit, registered);
    for (const auto& editor : registered.PropertyEditors)
        RegisterPropertyEditor(editor.PropertyType, editor.ComponentClass, editor.PropertyName, editor.EditorClass);
    for (const auto& editor : registered.SelectionEditors)
        RegisterSelectionEditor(editor.ComponentClass, editor.EditorClass);
    // The library's registrations have no list of designers, so that one is empty. The unit name
    // goes along for the group check.
    for (const auto& module : registered.CustomModules)
        RegisterCustomModule(module.ComponentClass, module.ModuleClass, {}, module.UnitName);
    for (const auto& each : registered.Wizards) {
        FSomethingWasRegistered = true;
        FPackageContents.push_back(Format("Registered IOTAWizard: %s", each.IDString));
        // The one that the package registered as the library loaded, which the gallery offers.
        if (const auto wizard = tavrin::FindWizard(each.IDString); wizard && !IsCachedWizard(wizard))
            RecordWizard(wizard);
    }
}

// Nothing in a recording sets the flag back apart from a forced state in EndProfile. Callers carry
// on afterwards, so the report can list several reasons.
void TProfileData::Disqualify(std::string reason) {
    FCanDemandLoad = false;
    FDisqualifiedReasons.push_back(std::move(reason));
}

// The page in the first parameter isn't used, since SavePackageCache asks the palette for it. A
// null class is noted as "nil" and goes to the group check with empty names.
void TProfileData::RegisterComponents(std::string_view, const std::vector<TComponentClassRef>& classes) {
    FSomethingWasRegistered = true;
    TStrings names;
    for (const auto& componentClass : classes) {
        names.push_back(NameOrNil(componentClass));
        RequireInGroup({{componentClass ? componentClass->Name : std::string(),
                         componentClass ? componentClass->UnitName : std::string()}},
                       Format("Registering component %s which resides outside the package group",
                              NameOrNil(componentClass)));
    }
    FPackageContents.push_back("Registered components: [" + Join(names, ", ") + "]");
}

// Group and class together identify an item, without regard to case, so registering a class again
// does not add a second one.
void TProfileData::RegisterNoIcon(const std::vector<TComponentClassRef>& classes) {
    for (const auto& componentClass : classes) {
        if (!componentClass)
            continue;
        const std::string groupName = GetComponentClassGroupName(componentClass.get());
        auto found = std::ranges::find_if(FNoIconComponents, [&](const auto& item) {
            return SameText(item->GroupName, groupName) && SameText(item->ClassName, componentClass->Name);
        });
        // An item read from the cache has its names but no class yet. It receives the class here
        // and keeps its list of valid modules.
        if (found != FNoIconComponents.end()) {
            (*found)->ComponentClass = componentClass;
            continue;
        }
        auto item = std::make_unique<TNoIconComponentItem>();
        item->GroupName = groupName;
        item->ClassName = componentClass->Name;
        item->ComponentClass = componentClass;
        FNoIconComponents.push_back(std::move(item));
    }
}

namespace {

std::string OrNil(std::string_view name) {
    return name.empty() ? std::string("nil") : std::string(name);
}

}  // namespace

void TProfileData::RegisterCustomModule(std::string_view componentBaseClass, std::string_view customModuleClass,
                                        const TValidModules& validModules, std::string_view unitName) {
    FSomethingWasRegistered = true;
    RequireInGroup({{std::string(componentBaseClass), std::string(unitName)}},
                   Format("Registering custom module %s for base class %s, which may reside outside the package group",
                          OrNil(customModuleClass), OrNil(componentBaseClass)));
    // Base class and designers are what the cache keeps; the module class appears in the report
    // lines alone.
    FCustomModules.emplace_back(std::string(componentBaseClass), validModules);
    FPackageContents.push_back(Format("Registered custom module: CustomModuleClass: %s; ComponentClass: %s",
                                      OrNil(customModuleClass), OrNil(componentBaseClass)));
}

void TProfileData::RegisterPropertyEditor(std::string_view propertyType, std::string_view componentClass,
                                          std::string_view propertyName, std::string_view editorClass) {
    FSomethingWasRegistered = true;
    // An empty editor class skips the group check, though the call still counts as a registration
    // and is noted with "nil". Otherwise both the property type and the component class are
    // checked, without a unit since none is given.
    if (!editorClass.empty())
        RequireInGroup({{std::string(propertyType), {}}, {std::string(componentClass), {}}},
                       Format("Registering property editor %s, which may apply to components outside the package group",
                              editorClass));
    FPackageContents.push_back(
        Format("Registered property editor: PropEdClass: %s; PropType: %s; PropName: %s; ComponentClass: %s",
               OrNil(editorClass), OrNil(propertyType), propertyName, OrNil(componentClass)));
}

// Leaves the flag and the notes behind; the editor itself has no place in the cache entry. The
// same holds for selection editors.
void TProfileData::RegisterComponentEditor(std::string_view componentClass, std::string_view editorClass) {
    FSomethingWasRegistered = true;
    RequireInGroup({{std::string(componentClass), {}}},
                   Format("Registering component editor %s, which may apply to components outside the package group",
                          OrNil(editorClass)));
    FPackageContents.push_back(Format("Registered component editor: CompEdClass: %s; ComponentClass: %s",
                                      OrNil(editorClass), OrNil(componentClass)));
}

void TProfileData::RegisterSelectionEditor(std::string_view componentClass, std::string_view editorClass) {
    FSomethingWasRegistered = true;
    RequireInGroup({{std::string(componentClass), {}}},
                   Format("Registering selection editor %s, which may apply to components outside the package group",
                          OrNil(editorClass)));
    FPackageContents.push_back(Format("Registered selection editor: SelEdClass: %s; ComponentClass: %s",
                                      OrNil(editorClass), OrNil(componentClass)));
}

bool TProfileData::RegisterPackageWizard(const Ref<IOTAWizard>& wizard) {
    FSomethingWasRegistered = true;
    const std::string idString = wizard->GetIDString();
    // The cached wizard that stood in for this one makes way.
    if (auto cached = std::ranges::find_if(FWizardCache, [&](const auto& item) { return SameText(item->IDString, idString); });
        cached != FWizardCache.end()) {
        tavrin::UnregisterWizard(idString);
        FWizardCache.erase(cached);
    }
    const bool taken = FRegisterWizardProc && FRegisterWizardProc(wizard);
    // The cache knows two kinds of wizard, form and project. One of another kind can't be offered
    // from it, so the package has to be loaded for it.
    if (Supports<IOTAFormWizard>(wizard) || Supports<IOTAProjectWizard>(wizard))
        RecordWizard(wizard);
    else
        Disqualify(Format("Registering an IOTAMenuWizard, %s", idString));
    FPackageContents.push_back(Format("Registered IOTAWizard: %s", idString));
    return taken;
}

// Records a category with its ancestors and returns its record. Null means the root or no
// category, and as a parent it marks a category at the top level.
const TGalleryCategoryCacheItem* TProfileData::RecordCategory(const Ref<IOTAGalleryCategory>& category) {
    // The gallery's root is there in every start.
    if (!category || SameText(category->GetIDString(), sCategoryRoot))
        return nullptr;
    const std::string ident = category->GetIDString();
    if (const auto* known = GetGalleryCategoryCacheItem(ident))
        return known;
    // The parent is recorded before this item is appended, which keeps parents ahead of children
    // in the list. For a new C under a new B, the list gets B and then C.
    const TGalleryCategoryCacheItem* parent = RecordCategory(category->GetParent());
    auto item = std::make_unique<TGalleryCategoryCacheItem>();
    item->Parent = parent;
    item->Ident = ident;
    item->DisplayName = category->GetDisplayName();
    FGalleryCategoryCache.push_back(std::move(item));
    return FGalleryCategoryCache.back().get();
}

// The wizard has to support IOTARepositoryWizard, whose author, comment, page and glyph are read
// without a further test. The two later interfaces are optional, and their fields stay empty
// without them.
void TProfileData::RecordWizard(const Ref<IOTAWizard>& wizard) {
    const auto repository = Supports<IOTARepositoryWizard>(wizard);
    auto item = std::make_unique<TWizardCacheItem>();
    item->IDString = wizard->GetIDString();
    item->Name = wizard->GetName();
    item->State = static_cast<int>(wizard->GetState().Bits());
    item->Author = repository->GetAuthor();
    item->Comment = repository->GetComment();
    item->Page = repository->GetPage();
    item->Glyph = GlyphBytes(repository->GetGlyph());
    // The form interface is asked first, so a wizard that supports both is stored as a form
    // wizard.
    item->WizardType = Supports<IOTAFormWizard>(wizard) ? TWizardType::wtForm : TWizardType::wtProject;
    if (auto designer = Supports<IOTARepositoryWizard60>(wizard))
        item->Designer = designer->GetDesigner();
    if (auto gallery = Supports<IOTARepositoryWizard80>(wizard)) {
        item->Personality = gallery->GetPersonality();
        if (const auto* category = RecordCategory(gallery->GetGalleryCategory()))
            item->GalleryCategoryIdent = category->Ident;
    }
    // Keeps the record from being dropped by DropStaleWizards when the profile ends.
    item->Valid = true;
    FWizardCache.push_back(std::move(item));
}

void TProfileData::DropStaleWizards() {
    for (auto item = FWizardCache.begin(); item != FWizardCache.end();) {
        if ((*item)->Valid) {
            ++item;
            continue;
        }
        // Still on offer from the cache, though the package no longer registers it.
        if (FCacheRegistered)
            tavrin::UnregisterWizard((*item)->IDString);
        // Erasing returns the position of the next item, so the loop advances itself only past
        // those it keeps.
        item = FWizardCache.erase(item);
    }
}

void TProfileData::RegisterPropertyMapper() {
    Disqualify("Registering property mapper function");
}

void TProfileData::RegisterActions(const TStrings& actionClasses) {
    Disqualify(Format("Registered actions: [%s], which are not supported for demand loading", Join(actionClasses, ", ")));
}

// The first state other than 0 is binding for the recording: after 2, another 2 is accepted, while
// 1 or 0 raises the exception. BeginRecord opens the choice again.
void TProfileData::ForceDemandLoadState(int state) {
    if (FDemandLoadState != 0 && state != FDemandLoadState)
        throw Exception("DemandLoadState cannot be changed once set.  Package invalid!");
    FDemandLoadState = state;
}

// Has no effect when a report is already on, so `detailed` can't change a choice made in the
// settings.
void TProfileData::EnableDemandLoadReport(bool detailed) {
    if (FReportEnable)
        return;
    FReportEnable = true;
    FDetailedReport = detailed;
}

// The pointer belongs to the list and is good until the list is cleared. Case is ignored, and an
// empty ident means no category.
const TGalleryCategoryCacheItem* TProfileData::GetGalleryCategoryCacheItem(std::string_view ident) const {
    if (ident.empty())
        return nullptr;
    auto found = std::ranges::find_if(FGalleryCategoryCache, [&](const auto& item) { return SameText(item->Ident, ident); });
    return found == FGalleryCategoryCache.end() ? nullptr : found->get();
}

const TWizardCacheItem* TProfileData::FindWizardCacheItem(std::string_view idString) const {
    auto found = std::ranges::find_if(FWizardCache, [&](const auto& item) { return SameText(item->IDString, idString); });
    return found == FWizardCache.end() ? nullptr : found->get();
}

// Puts the cached items on offer in the package's name. The order matters: categories come before
// the wizards that may name them by ident.
void TProfileData::RegisterComponentCache() {
    auto manager = ComponentPaletteManager();
    auto services = Service<IOTAPaletteServices>();
    const TPaletteUpdate update;
    const std::string packageName = FDesignPackage.GetDisplayName();
    const auto loadData = [](const Ref<IOTAComponentPaletteItem>& item) {
        if (auto internal = Supports<IInternalComponentItem>(item); internal && tavrin::ComponentPackageCache)
            internal->LoadData(*tavrin::ComponentPackageCache);
    };
    // The item is hidden first, and CheckValid is asked only if there is an active designer with a
    // root; without one this leaves it hidden.
    const auto updateDesigner = [](const Ref<IOTAComponentPaletteItem>& item) {
        auto internal = Supports<IInternalBaseComponentItem>(item);
        if (!internal)
            return;
        item->SetVisible(false);
        if (auto designer = ActiveDesigner(); designer && designer->GetRoot())
            internal->CheckValid(designer);
    };
    // Set before anything is registered, so that UnregisterComponentCache still clears up if a
    // conflict below raises halfway through.
    FCacheRegistered = true;
    if (!manager)
        return;
    for (const TComponentCacheItem& cached : FComponentCache) {
        const std::string id = TComponentPaletteManager::GenIDString(cached.ClassName, cached.GroupName);
        auto existing =
            services ? Supports<IOTAComponentPaletteItem>(services->GetBaseGroup()->FindItem(id, true)) : nullptr;
        // An unknown item is registered, one without a package from the same unit is adopted, and
        // one that already belongs to this package is left as it is. An item that another package
        // owns stops the whole registration with an error.
        if (!existing) {
            manager->ComponentRegistered(cached.PageName, cached.ClassName, cached.ClassName, cached.GroupName,
                                         cached.UnitName, packageName, cached.PackageConsumer, loadData,
                                         updateDesigner);
        } else if (existing->GetPackageName().empty() && SameText(existing->GetUnitName(), cached.UnitName)) {
            // Placed by a design library that was built with this package's units before the package itself was
            // installed: the item is this package's own.
            existing->SetPackageName(packageName);
        } else if (!TComponentPaletteManager::SamePackageName(existing->GetPackageName(), packageName)) {
            throw EFilerError(Format(
                "Component %s can't be registered by package %s because it has already been registered by package %s",
                cached.ClassName, packageName, existing->GetPackageName()));
        }
    }
    // The list has parents ahead of their children, so a parent is registered by the time its
    // child is.
    if (auto categories = Service<IOTAGalleryCategoryManager>())
        for (const auto& category : FGalleryCategoryCache)
            category->RegisterCategory(*categories);
    for (const auto& cached : FWizardCache)
        if (auto wizard = cached->ConstructWizard(FDesignPackage))
            // Straight to the registry: a package that loads meanwhile must not record it as its own.
            tavrin::RegisterLibraryWizard(wizard);
    if (!FMenuItemCache.empty())
        FMenuStandIns = std::make_unique<TMenuStandIns>(FMenuItemCache,
                                                        [this](const std::string& name) { RunCachedMenuItem(name); });
}

// Takes back what RegisterComponentCache offered, and a second call does nothing. It works from
// the current lists: once BeginProfile has emptied FComponentCache, the palette items are no
// longer touched here.
void TProfileData::UnregisterComponentCache() {
    if (!FCacheRegistered)
        return;
    FCacheRegistered = false;
    FMenuStandIns.reset();
    if (auto manager = ComponentPaletteManager())
        for (const TComponentCacheItem& cached : FComponentCache)
            manager->ComponentUnregistered(cached.ClassName, cached.GroupName, FDesignPackage.GetDisplayName());
    // Cached categories stay in the gallery.
    for (const auto& cached : FWizardCache)
        tavrin::UnregisterWizard(cached->IDString);
}

// Finds the packages, not yet loaded but fit for demand loading, whose groups share a member with
// this one. With a group of A and X here and one of B and X there, package B is returned because
// of X. Members are compared by their exact file names.
std::vector<Ref<tavrin::TDesignPackage>> TProfileData::IntersectingPackageGroups() const {
    if (!FCanDemandLoad)
        return {};
    std::vector<Ref<tavrin::TDesignPackage>> collected;
    for (const auto& package : tavrin::Packages().Items()) {
        auto* design = dynamic_cast<TProfiledPackage*>(package.Get());
        // A Pascal package is never loaded here: the one design library holds them all.
        if (design && design != &FDesignPackage && !design->OfIDE && !design->IsPascal() &&
            !design->Info().Flags.RuntimeOnly() && !design->IsLoaded() && design->Profile() &&
            design->Profile()->GetCanDemandLoad())
            collected.push_back(package);
    }
    std::vector<Ref<tavrin::TDesignPackage>> intersecting;
    for (const std::string& member : FPackageGroup)
        for (size_t index = collected.size(); index-- > 0;) {
            // The cast can't fail and the profile isn't null, since only packages that passed both
            // tests were collected.
            auto* profile = dynamic_cast<TProfiledPackage&>(*collected[index]).Profile();
            if (std::ranges::find(profile->PackageGroup(), member) != profile->PackageGroup().end()) {
                intersecting.push_back(collected[index]);
                // Once matched a package leaves the candidates, so several shared members don't
                // list it twice. The index runs downwards, so erasing moves just elements that
                // were already looked at.
                collected.erase(collected.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
    return intersecting;
}

}  // namespace pellam
