/*
 * Lets plug-ins inspect the design packages in Packages() and load, unload, install or uninstall
 * them. The service hands out info objects that hold only an index, and their getters look the
 * package up anew through AskPackage, so the answers follow the list as it stands at the call. An
 * index without a package gives an empty answer instead of an exception. Installing and
 * uninstalling are passed on to the IDesignPackageInstaller service.
 */
#include "tavrin/services/packages/OTAPackageServices.h"

#include <ranges>

#include "plugin-api/PackageServices.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/PakMgr.h"

namespace tavrin {
namespace {

TOTAExtensionSlot ExtensionSlot;

/// A package with this flag reports no components.
constexpr uint32_t UncountedComponentsFlag = 0x08;

Ref<TDesignPackage> PackageAt(int index) {
    const auto packages = Packages().Items();
    return index >= 0 && index < std::ssize(packages) ? packages[index] : nullptr;
}

/// What the question says of the package at the index, or an empty answer when there is none.
template <class F>
auto AskPackage(int index, F question) {
    using TAnswer = std::remove_cvref_t<std::invoke_result_t<F, TDesignPackage&>>;
    // The Ref keeps the package alive while the question runs. TAnswer drops the reference that
    // getters like Info return, so the caller gets a copy of its own; std::invoke takes member
    // functions, the data member OfIDE and plain functions like ComponentNames alike.
    const auto package = PackageAt(index);
    return package ? TAnswer(std::invoke(question, *package)) : TAnswer{};
}

// The position in this list, module by module and class by class, is the component index that
// GetComponentName takes.
TStrings ComponentNames(const TDesignPackage& package) {
    TStrings names;
    for (const auto& module : package.Modules())
        for (const auto& regClass : module->Classes())
            names.push_back(regClass->ClassName);
    return names;
}

void UnloadWithDependants(TDesignPackage& package, TTextSet& visited) {
    // Two dependants may share one of their own, or packages may name each other in a circle; a
    // name that is already in the set ends the recursion.
    if (!visited.insert(package.Name()).second)
        return;
    // A copy, since unloading a dependant can take its name out of this package's list. If C
    // requires B and B requires A, unloading A goes C, B, A, so that users go before what they
    // use.
    const TStrings dependants = package.RequiredBy();
    for (const std::string& name : std::views::reverse(dependants))
        if (const auto dependant = Packages().FindPackage(name))
            UnloadWithDependants(*dependant, visited);
    package.Unload();
}

class TOTAPackageInfo : public IOTAPackageInfo {
public:
    explicit TOTAPackageInfo(int index) : FIndex(index) {}

    std::string GetDescription() override { return AskPackage(FIndex, &TPackage::GetDescription); }
    std::string GetFileName() override { return AskPackage(FIndex, &TPackage::FileName); }
    std::string GetName() override { return AskPackage(FIndex, &TPackage::Name); }
    std::string GetSymbolFileName() override { return AskPackage(FIndex, &TPackage::GetSymbolFileName); }
    TStrings GetContainsList() override { return Info().Contains; }
    TStrings GetRequiresList() override { return Info().Requires; }
    TStrings GetImplicitList() override { return Info().ImplicitUnits; }
    TStrings GetRequiredByList() override { return AskPackage(FIndex, &TDesignPackage::RequiredBy); }
    bool GetRuntimeOnly() override { return Info().Flags.RuntimeOnly(); }
    bool GetDesigntimeOnly() override { return Info().Flags.DesigntimeOnly(); }
    bool GetNeverBuild() override { return Info().Flags.NeverBuild(); }
    bool GetIDEPackage() override { return AskPackage(FIndex, &TDesignPackage::OfIDE); }
    bool GetLoaded() override { return AskPackage(FIndex, &TPackage::IsLoaded); }

    TOTAPackageProducer GetProducer() override {
        switch (Info().Flags.Producer()) {
            case ppTosk4: return TOTAPackageProducer::Tosk;
            case ppSarvik4: return TOTAPackageProducer::Sarvik;
            default: return TOTAPackageProducer::Unknown;
        }
    }

    TOTAPackageConsumer GetConsumer() override {
        // Without this check a missing package would be reported as Both: its empty flags have no
        // consumer bits and the producer ppV3, which Consumer() turns into pcCompat.
        if (!PackageAt(FIndex))
            return TOTAPackageConsumer::Unknown;
        switch (Info().Flags.Consumer()) {
            case pcSarvik: return TOTAPackageConsumer::Sarvik;
            case pcTosk: return TOTAPackageConsumer::Tosk;
            default: return TOTAPackageConsumer::Both;
        }
    }

    void SetLoaded(bool value) override {
        const auto package = PackageAt(FIndex);
        // An implicit package counts as loaded too, so setting true gives it no load of its own.
        if (!package || package->IsLoaded() == value)
            return;
        TTextSet visited;
        value ? package->Load() : UnloadWithDependants(*package, visited);
    }

private:
    TPackageInfo Info() const { return AskPackage(FIndex, &TPackage::Info); }

    int FIndex;
};

class TOTAPackageServices : public IOTAPackageServices {
public:
    int GetPackageCount() override { return static_cast<int>(Packages().Items().size()); }
    std::string GetPackageName(int index) override { return AskPackage(index, &TPackage::GetDisplayName); }
    Ref<IOTAPackageInfo> GetPackage(int index) override { return New<TOTAPackageInfo>(index); }

    int GetComponentCount(int packageIndex) override {
        // A missing package has no flags, so it passes this test and then counts 0 for its empty
        // list of names.
        if (AskPackage(packageIndex, &TPackage::Info).Flags.Bits & UncountedComponentsFlag)
            return 0;
        return static_cast<int>(AskPackage(packageIndex, ComponentNames).size());
    }

    std::string GetComponentName(int packageIndex, int componentIndex) override {
        const TStrings names = AskPackage(packageIndex, ComponentNames);
        return componentIndex >= 0 && componentIndex < std::ssize(names) ? names[componentIndex] : "";
    }

    bool InstallPackage(std::string_view name) override {
        const auto installer = Service<IDesignPackageInstaller>();
        // False also when there is no installer service.
        return installer && installer->InstallPackage(name);
    }
    bool UninstallPackage(std::string_view name) override {
        const auto installer = Service<IDesignPackageInstaller>();
        return installer && installer->UninstallPackage(name);
    }
};

}  // namespace

void InitOTAPackageServices() {
    ExtensionSlot.Add(New<TOTAPackageServices>());
}

void DoneOTAPackageServices() {
    ExtensionSlot.Remove();
}

}  // namespace tavrin
