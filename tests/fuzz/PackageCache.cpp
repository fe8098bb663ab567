#include "pellam/packages/designpackages/PackageCache.h"
#include "base/Settings.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/fuzz/Application.h"

using namespace pellam;

namespace {

/// The IDE's services as far as a package's cached entry reaches them: the palette.
struct TServices : tavrin::TPaletteManager, IQuorvelIDEServices {
    Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
};

/// A package whose library is not there: its entry is trusted as it stands, so that all of it is read.
constexpr char PackageFile[] = "/nowhere/Fuzzed.qpl";
constexpr char Section[] = "Software\\Lintera\\Package Cache\\Fuzzed.qpl";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    NeedFuzzApplication();
    return 0;
}

/// Any settings text is read as the package cache: the package's cached entry puts its components on the palette
/// and takes them away again, or is refused with the IDE's own error.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    TSettingsStore store;
    store.SetText({data, size});
    store.Write(Section, "Demand Load Package", TSettingValue::Integer(1));
    store.Write(Section, "Cache Version", TSettingValue::Integer(1));
    TRegistryIniFile cache("Software\\Lintera", store);

    auto services = New<TServices>();
    services->EndUpdate();
    QuorvelIDEServices = services;
    tavrin::ComponentPackageCache = &cache;
    InitCompPalMgr();
    try {
        auto package = tavrin::Packages().Create<TIDEDesignPackage>(PackageFile);
        if (auto* profile = dynamic_cast<TIDEDesignPackage&>(*package).Profile()) {
            profile->RegisterComponentCache();
            profile->UnregisterComponentCache();
        }
    } catch (const Exception&) {
    }
    tavrin::Packages().Clear();
    DoneCompPalMgr();
    tavrin::ComponentPackageCache = nullptr;
    QuorvelIDEServices = nullptr;
    return 0;
}
