/*
 * Puts the same bytes through a project updater and then a package updater, each on a fresh
 * module. An Exception ends only its own pass, since the try covers the whole function body.
 */
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tests/support/TextModule.h"

using namespace pellam;

namespace {

template <class TUpdater, class TManager>
void ParseAndEdit(std::string text) try {
    const auto module = New<TTextModule>(std::move(text), "/nowhere/P.spr");
    const auto updater = New<TUpdater>(New<TManager>(module, TModuleTarget::Unknown));
    updater->AddModule({.FileName = "/nowhere/Added.pas", .ModuleName = "Added", .FormName = "F", .CreateForm = true});
    // Entry 0 exists only when the count is above zero; its name is copied before the removal.
    if (updater->GetUsesCount() > 0)
        updater->RemoveModule(std::string(updater->GetUsesEntries(0).FileName()));
    updater->SetAppInfo({.Title = "T", .TargetExtension = "x"});
} catch (const Exception&) {
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    ParseAndEdit<TPascalProjectUpdater, TPascalProjectCodeManager>({data, size});
    ParseAndEdit<TPascalPackageCodeUpdater, TPascalPackageCodeManager>({data, size});
    return 0;
}
