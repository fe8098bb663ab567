/*
 * Caches what the kernel tells of each symbol table and lets a module answer plug-ins from
 * whichever of its tables is current. The kernel's news of a created or deleted table enters
 * through TEvaluatorCallback, which clears the derivation cache and then tells the process. A link
 * unit fetches its kernel object by id on first use and fills its lists when they are first asked
 * for; ClearLists makes the next call read them anew. Module methods answer zero or empty without
 * a current table, but an indexed lookup of a compilation unit or entry point throws.
 */
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "drossel/engine/Process.h"

// The symbol tables of a process and the modules that group them.
namespace drossel {

// Link units

vorn::IVornLinkUnit& TLinkUnit::VornLinkUnit() {
    // Asked for on first use, and again after ReleaseCallback has dropped it. If the process has
    // gone or the kernel hands out no unit, the methods that need it throw here.
    if (!FUnit && FProcess)
        FProcess->VornProcess().GetLinkUnit(FId, FUnit);
    if (!FUnit)
        throw vorn::EVornError(Format("Invalid link unit: %d", FId));
    return *FUnit;
}

std::string TLinkUnit::GetModName() {
    // The optional tells "not asked yet" from an empty name, so an empty answer is kept too and
    // the kernel is not asked twice.
    if (!FModName) {
        std::string name;
        VornLinkUnit().GetModName(name);
        FModName = name;
    }
    return *FModName;
}

std::string TLinkUnit::GetPathName() {
    if (!FPathName) {
        std::string path;
        int64_t age = 0;
        VornLinkUnit().GetPathName(path, age);
        FPathName = path;
    }
    return *FPathName;
}

vorn::TProcAddr TLinkUnit::GetBaseAddress() {
    if (!FBaseAddress) {
        vorn::TProcAddr addr;
        VornLinkUnit().GetBaseAddress(addr);
        FBaseAddress = addr;
    }
    return *FBaseAddress;
}

vorn::TProcAddr TLinkUnit::GetEntryPoint() {
    vorn::TProcAddr addr;
    VornLinkUnit().GetEntryPoint(addr);
    return addr;
}

bool TLinkUnit::GetHasDebug() {
    return VornLinkUnit().GetHasDebug();
}

std::string TLinkUnit::GetFileName(uint32_t fileIndex) {
    std::string name;
    // Index 0 means no file, just as GetFileIndex answers 0 without debug information, so the
    // kernel is not asked for it.
    if (fileIndex == 0 || !GetHasDebug() || !vorn::IsOk(VornLinkUnit().GetFileName(fileIndex, name)))
        return {};
    return name;
}

uint32_t TLinkUnit::GetFileIndex(std::string_view fileName) {
    return GetHasDebug() ? VornLinkUnit().GetFileIndex(fileName) : 0;
}

uint32_t TLinkUnit::GetFileCount() {
    return VornLinkUnit().GetFileCount();
}

std::string TLinkUnit::GetSymbolFileName() {
    std::string name;
    VornLinkUnit().GetSymbolFileName(name);
    return name;
}

const std::vector<TCompUnit>& TLinkUnit::CompUnits() {
    if (FCompUnits)
        return *FCompUnits;
    // Made before the kernel is asked, so a failed query is remembered as an empty list until
    // ClearLists rather than repeated on each call.
    FCompUnits.emplace();
    std::vector<vorn::TCompUnit> units;
    if (!vorn::IsOk(VornLinkUnit().GetCompUnits(units)))
        return *FCompUnits;
    for (const auto& unit : units) {
        TCompUnit& own = FCompUnits->emplace_back(TCompUnit{.Name = unit.Name});
        // The range includes both ends: first 3 and last 5 read files 3, 4 and 5. A first index of
        // 0 means that the unit has no files, and the loop is skipped.
        for (uint32_t index = unit.FirstSourceFile; index != 0 && index <= unit.LastSourceFile; ++index) {
            // For unit "crash" with crash.pas and then crash.inc, the first becomes the unit's own
            // file; the second finds that place taken and goes into Files. A file named exactly as
            // the unit takes the place even then.
            const std::string name = GetFileName(index);
            // The kernel names a unit as Pascal does and its files by path: "crash" is crash.pas.
            if (name == unit.Name || (own.OwnFileIndex < 0 && SameText(ExtractFileStem(name), unit.Name)))
                own.OwnFileIndex = index;
            else if (!name.empty())
                own.Files.emplace_back(name, index);
        }
        // Sorting moves the entries, so each keeps its kernel index beside its name; a position in
        // Files is not a kernel file index.
        std::ranges::sort(own.Files, [](const auto& a, const auto& b) { return CompareFileName(a.first, b.first) < 0; });
    }
    std::ranges::stable_sort(*FCompUnits, [](const TCompUnit& a, const TCompUnit& b) {
        return CompareText(a.Name, b.Name) < 0;
    });
    return *FCompUnits;
}

std::vector<TEntryPoint>& TLinkUnit::EntryPoints() {
    if (FEntryPoints)
        return *FEntryPoints;
    // As with CompUnits, a failure leaves an empty list in the cache. The entries stand in the
    // kernel's order until SortEntryPoints is called.
    FEntryPoints.emplace();
    std::vector<vorn::TFuncEntry> entries;
    if (vorn::IsOk(VornLinkUnit().GetFuncEntries(entries)))
        for (auto& entry : entries)
            FEntryPoints->push_back({std::move(entry.Name), entry.Address, entry.Size, entry.Flags});
    return *FEntryPoints;
}

void TLinkUnit::SortEntryPoints(int sortType, int direction) {
    // The wish to sort is not stored: a list loaded later, or loaded again after ClearLists, comes
    // in the kernel's order.
    if (!FEntryPoints)
        return;
    // Direction 1 descends and any other value ascends; sort type 0 goes by name and any other by
    // address. Both comparisons are strict, as the sort demands: negating the ascending one would
    // put equal entries before each other.
    const bool descending = direction == 1;
    std::ranges::stable_sort(*FEntryPoints, [&](const TEntryPoint& a, const TEntryPoint& b) {
        const int64_t order = sortType == 0 ? CompareText(a.Name, b.Name) : vorn::CompareOffsets(a.Address, b.Address);
        return descending ? order > 0 : order < 0;
    });
}

void TLinkUnit::ClearLists() {
    FCompUnits.reset();
    FEntryPoints.reset();
}

void TLinkUnit::ReleaseCallback() {
    // Only the lists and the kernel's object go; the cached names and base address can still be
    // answered afterwards.
    ClearLists();
    FUnit = nullptr;
}

void TLinkUnit::Reload(std::string_view fileName) {
    // A failed reload throws here, before ClearLists, so the lists read earlier stay in place.
    if (FProcess)
        vorn::CheckRetVal(FProcess->VornProcess().ReloadLinkUnit(FId, fileName));
    ClearLists();
}

// Modules

void TProcessModule::AddLinkUnit(const Ref<TLinkUnit>& unit) {
    FLinkUnits.push_back(unit);
    TLinkUnit* current = FCurLinkUnit.Get();
    const vorn::TDebugKernel* kernel = DebuggerKernel();
    // The newest table becomes current unless the present one has debug information and is of the
    // kernel's default evaluator type. So a table without debug information gives way to the next
    // one added, while one that meets both conditions stays.
    const bool keep = current && current->GetHasDebug() && kernel &&
                      current->GetEvalType() == kernel->DefaultEvaluatorType();
    if (!keep)
        FCurLinkUnit = unit.Get();
}

bool TProcessModule::HasLinkUnit(const TLinkUnit& unit) const {
    return std::ranges::any_of(FLinkUnits, [&](const Ref<TLinkUnit>& own) { return own.Get() == &unit; });
}

bool TProcessModule::RemoveLinkUnit(const TLinkUnit& unit) {
    std::erase_if(FLinkUnits, [&](const Ref<TLinkUnit>& own) { return own.Get() == &unit; });
    // When the current table was the one removed, or there is none, the most recently added of the
    // rest takes over.
    if (FCurLinkUnit.Get() == &unit || !FCurLinkUnit)
        FCurLinkUnit = FLinkUnits.empty() ? nullptr : FLinkUnits.back().Get();
    // False tells the caller that the module has no symbol table left.
    return !FLinkUnits.empty();
}

const TCompUnit& TProcessModule::CompUnit(int index) {
    TLinkUnit* unit = CurrentLinkUnit();
    // The size check itself loads the list if need be. The reference returned points into the
    // unit's cache and is good only until ClearLists.
    if (!unit || index < 0 || static_cast<size_t>(index) >= unit->CompUnits().size())
        throw EListError(Format("List index out of bounds (%d)", index));
    return unit->CompUnits()[static_cast<size_t>(index)];
}

TEntryPoint& TProcessModule::EntryPoint(int index) {
    TLinkUnit* unit = CurrentLinkUnit();
    if (!unit || index < 0 || static_cast<size_t>(index) >= unit->EntryPoints().size())
        throw EListError(Format("List index out of bounds (%d)", index));
    return unit->EntryPoints()[static_cast<size_t>(index)];
}

int TProcessModule::GetCompUnitCount() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit ? static_cast<int>(unit->CompUnits().size()) : 0;
}

std::string TProcessModule::GetCompUnit(int index) {
    return CompUnit(index).Name;
}

int TProcessModule::GetCompUnitFileCount(int index) {
    return static_cast<int>(CompUnit(index).Files.size());
}

std::string TProcessModule::GetCompUnitFileName(int index, int fileIndex) {
    const auto& files = CompUnit(index).Files;
    // This index is a position in the sorted Files, starting at 0, and the unit's own file is not
    // among them.
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= files.size())
        throw EListError(Format("List index out of bounds (%d)", fileIndex));
    return files[static_cast<size_t>(fileIndex)].first;
}

TOTAAddress TProcessModule::GetEntryPoint() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit ? vorn::GetFlatAddr(unit->GetEntryPoint()) : 0;
}

TOTAAddress TProcessModule::GetBaseAddress() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit ? vorn::GetFlatAddr(unit->GetBaseAddress()) : 0;
}

int TProcessModule::GetFileCount() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit && unit->GetHasDebug() ? static_cast<int>(unit->GetFileCount()) : 0;
}

std::string TProcessModule::GetFileName(int index) {
    TLinkUnit* unit = CurrentLinkUnit();
    // File indices start at 1 here, unlike those of compilation units and entry points; 0 or less
    // gives an empty name instead of an exception.
    return unit && index > 0 ? unit->GetFileName(static_cast<uint32_t>(index)) : std::string();
}

int TProcessModule::GetModuleEntryPointCount() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit ? static_cast<int>(unit->EntryPoints().size()) : 0;
}

std::string TProcessModule::GetModuleEntryPoint(int index) {
    return EntryPoint(index).Name;
}

TOTAAddress TProcessModule::GetModuleEntryPointAddress(int index) {
    return vorn::GetFlatAddr(EntryPoint(index).Address);
}

std::string TProcessModule::GetModuleName() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit ? ExtractFileName(unit->GetModName()) : std::string();
}

std::string TProcessModule::GetModuleFileName() {
    TLinkUnit* unit = CurrentLinkUnit();
    if (!unit)
        return {};
    const std::string path = unit->GetPathName();
    // Without a path the module name stands in, so a plug-in still gets something to show.
    return path.empty() ? unit->GetModName() : path;
}

bool TProcessModule::CanReloadSymbolTable() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit && (unit->GetPathName().empty() || !unit->GetHasDebug());
}

void TProcessModule::ReloadSymbolTable(std::string_view fileName) {
    if (!FLinkUnits.empty())
        FLinkUnits.front()->Reload(fileName);
}

void TProcessModule::SortEntryPoints(int sortType, int direction) {
    if (TLinkUnit* unit = CurrentLinkUnit())
        unit->SortEntryPoints(sortType, direction);
}

bool TProcessModule::GetHasSymbols() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit && unit->GetHasDebug();
}

std::string TProcessModule::GetSymbolFileName() {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit ? unit->GetSymbolFileName() : std::string();
}

bool TProcessModule::ContainsSourceFile(std::string_view fileName) {
    TLinkUnit* unit = CurrentLinkUnit();
    return unit && unit->GetFileIndex(fileName) > 0;
}

Ref<vorn::ILinkUnitClient> TEvaluatorCallback::NtfyLinkUnitDelta(uint32_t linkUnitId, bool created) {
    TProcess* process = FProcess.Get();
    if (!process)
        return nullptr;
    // A deleted table needs no client, so the kernel gets null back.
    if (!created) {
        process->ClearIsClassDerivedCache(FEvalType);
        process->LinkUnitDeleted(linkUnitId);
        return nullptr;
    }
    // A new or lost symbol table may change what derives from what.
    process->ClearIsClassDerivedCache(FEvalType);
    // The same object is given to the process and returned to the kernel as its client for this
    // table.
    const auto unit = New<TLinkUnit>(*process, linkUnitId, FEvalType);
    process->LinkUnitCreated(unit);
    return unit;
}

}  // namespace drossel
