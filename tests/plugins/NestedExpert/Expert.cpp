#include <dlfcn.h>

#include <filesystem>

#include "plugin-api/Experts.h"
#include "tavrin/services/packages/ExptMain.h"

// An expert library whose entry point loads another expert library, the one beside it, before it registers its own
// old-style expert.

namespace {

class TNestedExpert : public TIExpert {
public:
    std::string GetName() override { return "Nested Expert"; }
    TExpertStyle GetStyle() override { return TExpertStyle::Standard; }
    std::string GetIDString() override { return "Lintera.NestedExpert"; }
    std::string GetMenuText() override { return "Nested Expert"; }
    void Execute() override {}
};

}  // namespace

extern "C" [[gnu::visibility("default")]] bool INITWIZARD0001(IQuorvelIDEServices*, TWizardRegisterProc,
                                                              TWizardTerminateProc*) {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&INITWIZARD0001), &self) || !self.dli_fname)
        return false;
    tavrin::ExpertServices->LoadExpertLib(
        (std::filesystem::path(self.dli_fname).parent_path() / "SampleExpert.qpl").string());
    if (auto* expert = new TNestedExpert; !LibraryExpertProc || !LibraryExpertProc(expert))
        delete expert;
    return true;
}
