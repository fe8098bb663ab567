#include "base/Packages.h"
#include "plugin-api/Experts.h"
#include "plugin-api/Messages.h"

// An IDE package, listed under "Known IDE Packages", that registers a menu wizard and an old-style expert as the IDE
// loads it; both go when it is unloaded.

namespace {

void Report(std::string_view text) {
    if (const auto messages = Service<IOTAMessageServices>()) {
        const auto group = messages->AddMessageGroup("Sample Package");
        messages->AddTitleMessage(text, group);
        messages->ShowMessageView(group);
    }
}

class TPackageWizard : public IOTAMenuWizard {
public:
    std::string GetIDString() override { return "Lintera.SamplePackageWizard"; }
    std::string GetName() override { return "Sample Package Wizard"; }
    std::string GetMenuText() override { return "Sample Package Wizard"; }
    void Execute() override { Report("The package's wizard ran"); }
};

class TPackageExpert : public TIExpert {
public:
    std::string GetName() override { return "Sample Package Expert"; }
    TExpertStyle GetStyle() override { return TExpertStyle::Standard; }
    std::string GetIDString() override { return "Lintera.SamplePackageExpert"; }
    std::string GetMenuText() override { return "Sample Package Expert"; }
    void Execute() override { Report("The package's expert ran"); }
};

void Register() {
    RegisterPackageWizard(New<TPackageWizard>());
    if (LibraryExpertProc)
        LibraryExpertProc(new TPackageExpert);
}

constexpr TUnit Units[] = {{"SamplePackage", nullptr, nullptr, Register}};

}  // namespace

LINTERA_PACKAGE(Units, "Description=A menu wizard and an old-style expert\n")
