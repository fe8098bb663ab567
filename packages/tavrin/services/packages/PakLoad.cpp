/*
 * Decodes what a package says of itself and ties a TPackage to its module in memory. A null
 * FHandle means not loaded; otherwise FImplicit tells an adopted module from one that this object
 * loaded itself. Load turns an implicit hold into its own, SetHandle adopts, and InternalUnload
 * gives back only a load of its own.
 */
#include "tavrin/services/packages/PakLoad.h"

#include "base/Paths.h"
#include "tavrin/services/startup/IDETimerServices.h"

namespace tavrin {
namespace {

constexpr int ProducerShift = 26;
constexpr uint32_t ProducerMask = 0x0C000000;
constexpr uint32_t ConsumerMask = 0x00F00000, SarvikConsumer = 0x00100000, ToskConsumer = 0x00200000;
constexpr uint32_t PackageUnit = 0x02, WeakUnit = 0x04, ImplicitUnit = 0x10;

}  // namespace

// The mask covers bits 26 and 27, so the result is 0 to 3, one for each enumerator: 0x08000000
// gives 2, ppTosk4.
TPackageProducer TPackageFlags::Producer() const {
    return static_cast<TPackageProducer>((Bits & ProducerMask) >> ProducerShift);
}

TPackageConsumer TPackageFlags::Consumer() const {
    switch (Bits & ConsumerMask) {
        case SarvikConsumer: return pcSarvik;
        case ToskConsumer: return pcTosk;
        // Reached with no consumer bits or with a mix such as 0x00300000; the producer then
        // decides.
        default: return Producer() == ppTosk4 ? pcTosk : pcCompat;
    }
}

TPackageInfo::TPackageInfo(const TPackageInformation& information)
    : Description(information.Description),
      SymbolFileName(information.SymbolFileName),
      Flags{information.Flags},
      FlagsNamed(information.FlagsNamed),
      Requires(information.Requires) {
    for (const auto& unit : information.Contains) {
        Contains.push_back(unit.Name);
        // Implicit only without the other two bits: 0x10 counts, while 0x12 and 0x14 do not.
        if ((unit.Flags & (ImplicitUnit | PackageUnit | WeakUnit)) == ImplicitUnit)
            ImplicitUnits.push_back(unit.Name);
    }
}

void TPackage::Load() {
    if (FHandle && !FImplicit)
        return;
    TScopedTimer timer(Name(), "TPackage.Load");
    // Must be asked before LoadPackage, after which the module is in memory in any case. For one
    // that was there already, SetHandle has read the information.
    const bool inMemory = FHandle && FHandle->IsLoaded();
    if (!inMemory) {
        FHandle = nullptr;
        Clear();
    }
    // If this throws, the lines below are skipped, so an implicit hold stays implicit.
    FHandle = &LoadPackage(FFilename);
    FImplicit = false;
    if (!inMemory && !HasExtension(FFilename, ".dll"))
        Update();
}

void TPackage::InternalUnload(bool freeHandle) {
    TLibraryModule* module = std::exchange(FHandle, nullptr);
    if (!module)
        return;
    // An implicit hold took no load, so giving one back would take away someone else's.
    if (!FImplicit)
        UnloadPackage(*module);
    FImplicit = !freeHandle;
    if (FImplicit && module->IsLoaded())
        FHandle = module;
}

void TPackage::SetHandle(TLibraryModule* handle) {
    // Its own load must stay paired with its own unload, so neither another module nor null
    // replaces it.
    if (FHandle && !FImplicit)
        return;
    FHandle = handle;
    if (!handle)
        return;
    FFilename = handle->FileName();
    FImplicit = true;
    Update();
}

void TPackage::Update() {
    FInfo = TPackageInfo(FHandle->Information());
}

void TPackage::Clear() {
    FInfo.Requires.clear();
    FInfo.Contains.clear();
    FInfo.ImplicitUnits.clear();
}

std::string TPackage::Name() const {
    return ExtractFileName(FFilename);
}

std::string TPackage::MakeDisplayName(std::string_view packageName) {
    return LowerCase(ExtractFileName(packageName));
}

std::string TPackage::GetSymbolFileName() const {
    return FInfo.SymbolFileName.empty() ? ExtractFileStem(FFilename) : FInfo.SymbolFileName;
}

std::string TPackage::GetDescription() const {
    return FHandle ? FInfo.Description : ReadPackageInformation(FFilename).Description;
}

}  // namespace tavrin
