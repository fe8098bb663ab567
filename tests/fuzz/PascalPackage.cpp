#include "pellam/source-model/project/ProjectUpdater.h"
#include "tests/support/TextModule.h"

using namespace pellam;

/// Past a package's header, where random text seldom gets: no body of a package may crash or hang its updater, or
/// make it throw anything but the errors it reports.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    const auto module = New<TTextModule>("package P;\r\n" + std::string(data, size), "/nowhere/P.spk");
    const auto updater = New<TPascalPackageCodeUpdater>(New<TPascalPackageCodeManager>(module, TModuleTarget::Package));
    try {
        updater->AddModule({.FileName = "/nowhere/Added.pas", .ModuleName = "Added"});
        updater->SetRequiresPackages({"rtl"});
        if (updater->GetUsesCount() > 0)
            updater->RemoveModule(std::string(updater->GetUsesEntries(0).FileName()));
        updater->ReflectCompilerOptions();
    } catch (const Exception&) {
    }
    return 0;
}
