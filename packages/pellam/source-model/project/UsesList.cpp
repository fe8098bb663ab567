/*
 * Keeps a project's entries in one ordered vector and answers lookups through caches: an index by
 * file name, the places of entries without a file, and hashes of runs of names. Each cache
 * remembers the FileNamesChanged() value it was made at and counts as stale once that differs. An
 * addition extends the caches, while removal and replacement work on a copy of the vector and hand
 * it to Assign, which drops them. Where entries share a file name, the index holds the first.
 */
#include "pellam/source-model/project/UsesList.h"

#include <algorithm>

#include "base/Paths.h"
#include "plugin-api/Platforms.h"
#include "tavrin/projects/files/FileNameChanges.h"
#include "tavrin/services/AppStrs.h"

namespace pellam {
namespace {

bool Matches(const TUsesEntry& entry, std::string_view name, TUsesNameType nameType) {
    switch (nameType) {
        case TUsesNameType::File: return SameFileName(entry.FileName(), name);
        case TUsesNameType::Unit: return SameText(entry.ModuleName(), name);
        case TUsesNameType::Form: return SameText(entry.FormName, name);
        case TUsesNameType::CoClass: return IndexText(name, entry.CoClasses) >= 0;
        // Compared exactly, unlike the unit and form names above.
        case TUsesNameType::AdditionalFile: return std::ranges::count(entry.AdditionalFiles, name) > 0;
    }
}

/// Odd, with its bits spread.
constexpr size_t NamesHashMultiplier = 0x9e3779b97f4a7c15ULL;

}  // namespace

void TNamesHash::Add(std::string_view name) {
    // Each name shifts the earlier ones by one more power of the multiplier, so order counts: a,
    // b, c give (a*M + b)*M + c. Power holds M to the number of names.
    Hash = Hash * NamesHashMultiplier + std::hash<std::string_view>{}(name);
    Power *= NamesHashMultiplier;
}

void TNamesHash::Add(const TNamesHash& run) {
    // Shifts by as many names as the run has: a, b followed by the run c, d give (a*M + b)*M*M +
    // (c*M + d), the same as adding all four singly. An empty run, with hash 0 and power 1,
    // changes nothing.
    Hash = Hash * run.Power + run.Hash;
    Power *= run.Power;
}

void TUsesList::NoteRunMadeElsewhere(size_t first, const TNamesHash& names, TIndex index) {
    if (first > FEntries.size())
        return;
    // The run reaches to the present end of the list, so this must be called after its entries
    // were added and before others are. Runs have to be noted in rising order without overlap, as
    // NamesHash() walks them once from the front.
    FHashedRuns.push_back({first, FEntries.size() - first, names, FileNamesChanged()});
    if (index.empty())
        return;
    // The few entries before the run are indexed anew and hold over the run's of their names, as they come first:
    // from the last, so that the first of a name is the one kept.
    for (size_t before = first; before-- > 0;)
        index.insert_or_assign(FEntries[before]->FileName(), FEntries[before].Get());
    FByFileName = std::move(index);
    FIndexedAt = FileNamesChanged();
}

TNamesHash TUsesList::NamesHash() const {
    TNamesHash names;
    size_t next = 0;
    for (const THashedRun& run : FHashedRuns) {
        // A stale run is passed over without moving `next`, so its entries are hashed singly by
        // one of the loops below.
        if (run.NamedAt != FileNamesChanged())
            continue;
        for (; next < run.First; ++next)
            names.Add(FEntries[next]->FileName());
        names.Add(run.Names);
        next = run.First + run.Count;
    }
    for (; next < FEntries.size(); ++next)
        names.Add(FEntries[next]->FileName());
    return names;
}

void TUsesList::Add(Ref<TCustomFileEntry> entry) {
    // An empty or stale index is left for ByFileName() to rebuild. In a current one, emplace keeps
    // an earlier entry of the same name.
    if (!FByFileName.empty() && FIndexedAt == FileNamesChanged())
        FByFileName.emplace(entry->FileName(), entry.Get());
    // The size before the push is the new entry's place, and the entry is still readable here;
    // both end with the push_back below.
    if (FWithoutFileAt == FileNamesChanged() && entry->FileName().empty())
        FWithoutFile.push_back(FEntries.size());
    FEntries.push_back(std::move(entry));
}

void TUsesList::Remove(const TCustomFileEntry* entry) {
    TFileEntries kept = FEntries;
    std::erase(kept, entry);
    Assign(std::move(kept));
}

void TUsesList::Replace(const TCustomFileEntry* old, Ref<TCustomFileEntry> entry) {
    TFileEntries entries = FEntries;
    for (auto& each : entries)
        if (each.Get() == old)
            each = entry;
    Assign(std::move(entries));
}

void TUsesList::Assign(TFileEntries entries) {
    // Places and pointers in the caches refer to the old vector. An empty index and an unset
    // FWithoutFileAt both force a rebuild at the next lookup.
    FByFileName.clear();
    FWithoutFileAt.reset();
    FHashedRuns.clear();
    FEntries = std::move(entries);
}

const TUsesList::TIndex& TUsesList::ByFileName() const {
    if (FByFileName.empty() || FIndexedAt != FileNamesChanged()) {
        FByFileName.clear();
        FIndexedAt = FileNamesChanged();
        FByFileName.reserve(FEntries.size());
        // From the first entry on, since emplace does not replace: the first entry of a name
        // stays.
        for (const auto& entry : FEntries)
            FByFileName.emplace(entry->FileName(), entry.Get());
    }
    return FByFileName;
}

TCustomFileEntry* TUsesList::FindFileEntry(std::string_view fileName) const {
    if (fileName.empty())
        return nullptr;
    const TIndex& index = ByFileName();
    if (const auto found = index.find(NativePath(fileName)); found != index.end())
        return found->second;
    // Only a name without a directory can be a module's, and a file of that name has gone first.
    if (ExtractFilePath(fileName).empty())
        for (const auto& entry : FEntries)
            if (SameText(entry->ModuleName(), fileName))
                return entry.Get();
    // `Main.sfm` is looked for as itself and then as `Main.pas`. The second call cannot recurse
    // again, as `.pas` is no form file.
    const bool isFormFile = HasExtension(fileName, ".sfm") || HasExtension(fileName, ".cfm");
    return isFormFile ? FindFileEntry(ChangeFileExt(fileName, ".pas")) : nullptr;
}

TUsesEntry* TUsesList::FindUsesEntry(std::string_view name, TUsesNameType nameType) const {
    if (name.empty())
        return nullptr;
    if (nameType == TUsesNameType::File && IsAbsolutePath(name)) {
        TUsesEntry* found = AsUsesEntry(FindFileEntry(name));
        // FindFileEntry() may have answered with the unit of a form file or a module of that name;
        // the check lets through only an entry whose own file name matches.
        return found && Matches(*found, name, nameType) ? found : nullptr;
    }
    // A name without a directory is the whole name of the entries that it matches: if the first of that name is one
    // that the source names, it is the one.
    if (nameType == TUsesNameType::File && name.find_first_of("/\\") == std::string_view::npos) {
        const TIndex& index = ByFileName();
        const auto found = index.find(std::string(name));
        if (found == index.end())
            return nullptr;
        // If the first of that name is a plain file entry, a later one may still be a uses entry,
        // which the scan below finds.
        if (TUsesEntry* uses = AsUsesEntry(found->second))
            return uses;
    }
    for (const auto& entry : FEntries)
        if (TUsesEntry* uses = AsUsesEntry(entry.Get()); uses && Matches(*uses, name, nameType))
            return uses;
    return nullptr;
}

TUsesEntry* TUsesList::FindUnitWithoutFile(std::string_view unitName) const {
    if (unitName.empty())
        return nullptr;
    // An unset optional equals no number, so this also covers the first call and the one after
    // Assign.
    if (FWithoutFileAt != FileNamesChanged()) {
        FWithoutFileAt = FileNamesChanged();
        FWithoutFile.clear();
        for (size_t at = 0; at < FEntries.size(); ++at)
            if (FEntries[at]->FileName().empty())
                FWithoutFile.push_back(at);
    }
    const auto isUnit = [unitName](const TCustomFileEntry& entry) {
        const auto* uses = dynamic_cast<const TUsesEntry*>(&entry);
        return uses && SameText(uses->ModuleName(), unitName);
    };
    for (size_t at : FWithoutFile) {
        if (!isUnit(*FEntries[at]))
            continue;
        // An entry of the unit with a file before it is the first of the unit.
        const bool first = std::none_of(FEntries.begin(), FEntries.begin() + static_cast<std::ptrdiff_t>(at),
                                        [&](const auto& entry) { return isUnit(*entry); });
        // Later places need no look: this entry already comes before them. With `Foo` in a file
        // ahead of a `Foo` without one, the answer is null.
        return first ? AsUsesEntry(FEntries[at].Get()) : nullptr;
    }
    return nullptr;
}

TUsesFormType KindOf(const TCustomFileEntry& entry) {
    const auto* uses = dynamic_cast<const TUsesEntry*>(&entry);
    return uses ? uses->UsesFormType : TUsesFormType::Custom;
}

TUsesFormType GetUsesFormType(std::string_view fileName) {
    using enum TUsesFormType;
    constexpr std::pair<std::string_view, TUsesFormType> Kinds[] = {
        {"", Custom},           {".pas", Form},         {".pp", Form},
        {".p", Form},           {".tlb", TypeLib},      {".res", Res},
        {".scr", Res},          {".scu", Unit},         {".scp", PackageImport},
        {".sfm", FormResource}, {".cfm", FormResource}, {".rc", Rc},
    };
    // The fixed extensions are tried in order, then those that the platform gives its unit and
    // package binaries. What matches none is Custom.
    for (const auto& [extension, kind] : Kinds)
        if (HasExtension(fileName, extension))
            return kind;
    return HasExtension(fileName, UnitBinaryExt(cLinux64Platform))      ? Unit
           : HasExtension(fileName, PackageImportExt(cLinux64Platform)) ? PackageImport
                                                                        : Custom;
}

}  // namespace pellam
