#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/debugger/DebuggerMgr.h"

namespace pellam {
namespace {

using K = TControlKind;
constexpr TDescribedControl DescriptionOwnControls[] = {
    {K::Group, "gbDescription", "De&scription"},
    {K::Group, "gbUsageOptions", "Usage options"},
    {K::RadioButton, "rbDesigntime", "&Designtime only", "gbUsageOptions"},
    {K::RadioButton, "rbRuntime", "&Runtime only", "gbUsageOptions"},
    {K::RadioButton, "rbBoth", "Designtime &and runtime", "gbUsageOptions"},
    {K::Group, "gbBuildControl", "Build control"},
    {K::RadioButton, "rbImplicitBuild", "Rebuild as &needed", "gbBuildControl"},
    {K::RadioButton, "rbExplicitBuild", "&Explicit rebuild", "gbBuildControl"},
    {K::Label, "", "LIB s&uffix:", "gbSharedObject", "ecSOSuffix"},
};
constexpr auto DescriptionControls = JoinControls(DescriptionOwnControls, LibraryNameControls);
constexpr TPageDescription DescriptionPage{"TCustomPackageDescription", "Description", {}, 1796, DescriptionControls};

constexpr TDescribedControl PackagesControls[] = {
    {K::Group, "gbRuntimePackages", "R&untime packages"},
    {K::CheckBox, "RuntimePackages", "&Build with runtime packages", "gbRuntimePackages"},
};
constexpr TPageDescription PackagesPage{"TPackageInstall", "Packages", {}, 1775, PackagesControls};

class TCustomPackageDescription : public TProjectPage {
public:
    TCustomPackageDescription() : TProjectPage(DescriptionPage) {
        const TPageDescription& d = DescriptionPage;
        SetBody(Column{Group(d, "gbDescription", Column{FDescription}),
                       Row{Group(d, "gbUsageOptions", Column{FDesigntime, FRuntime, FBoth}),
                           Group(d, "gbBuildControl", Column{FImplicitBuild, FExplicitBuild, Stretch()})},
                       FLibraryName, Stretch()});
    }

private:
    void Load(TProjOptsManager&, const TProjectOptionsMessage& message) override {
        const auto library = Supports<IDynamicLibraryProjectOptions>(message.Options);
        FLibraryName->Load(library);
        if (library)
            SetText(FDescription, library->GetDllDescription());
        if (const auto package = Supports<IPackageProjectOptions>(message.Options)) {
            (package->GetRuntimeOnly() ? FRuntime : package->GetDesignOnly() ? FDesigntime : FBoth)->setChecked(true);
            (package->GetNeverBuild() ? FExplicitBuild : FImplicitBuild)->setChecked(true);
        }
    }

    void Store(TProjOptsManager&, const TProjectOptionsMessage& message) override {
        const auto library = Supports<IDynamicLibraryProjectOptions>(message.Options);
        FLibraryName->Store(library);
        if (library)
            library->SetDllDescription(Text(FDescription));
        if (const auto package = Supports<IPackageProjectOptions>(message.Options)) {
            package->SetDesignOnly(FDesigntime->isChecked());
            package->SetRuntimeOnly(FRuntime->isChecked());
            package->SetNeverBuild(FExplicitBuild->isChecked());
        }
    }

    bool Validate() override { return FLibraryName->Validate(); }

    QLineEdit* FDescription = Edit("EditDescription");
    QRadioButton* FDesigntime = RadioButton(DescriptionPage, "rbDesigntime");
    QRadioButton* FRuntime = RadioButton(DescriptionPage, "rbRuntime");
    QRadioButton* FBoth = RadioButton(DescriptionPage, "rbBoth");
    QRadioButton* FImplicitBuild = RadioButton(DescriptionPage, "rbImplicitBuild");
    QRadioButton* FExplicitBuild = RadioButton(DescriptionPage, "rbExplicitBuild");
    TLibraryNameGroup* FLibraryName = new TLibraryNameGroup(DescriptionPage);
};

// TODO(designer): the group "Design &packages" over a TPackageList, which also fills the excluded packages, adds the
// run-time packages that design packages require, and browses for one.
class TPackageInstall : public TProjectPage {
public:
    TPackageInstall() : TProjectPage(PackagesPage) {
        auto* modify = Button("ModifyRuntimeButton", "...", [this] {
            SetText(FPackages,
                    DirListDialog(Text(FPackages), {"Runtime Packages", "Ordered list of Runtime Packages:"}));
        });
        SetBody(Column{Group(PackagesPage, "gbRuntimePackages", Column{FUsePackages, Row{Stretch(FPackages), modify}}),
                       Stretch()});
        EnableWith(FUsePackages, {FPackages, modify});
    }

private:
    void Load(TProjOptsManager&, const TProjectOptionsMessage& message) override {
        const auto options = As<IPackageOptions>(message.Options);
        FUsePackages->setChecked(options->GetUsePackages());
        SetText(FPackages, options->GetPackages());
        setEnabled(!options->IsAPackage() && !(DebugMgr && DebugMgr->GetProcessCount() > 0));
    }

    void Store(TProjOptsManager&, const TProjectOptionsMessage& message) override {
        if (!WasShown() || !isEnabled())
            return;
        const auto options = As<IPackageOptions>(message.Options);
        const std::string packages = Join(SplitList(Text(FPackages)), ";");
        const bool use = FUsePackages->isChecked() && !packages.empty();
        if (use == options->GetUsePackages() && packages == options->GetPackages())
            return;
        options->SetUsePackages(use);
        options->SetPackages(packages);
        options->SetClearPackageCache(true);
    }

    QCheckBox* FUsePackages = CheckBox(PackagesPage, "RuntimePackages");
    QLineEdit* FPackages = Edit("EditPackages");
};

}  // namespace

TPropertySheet* NewPackageDescriptionPage() {
    return new TCustomPackageDescription;
}

const TPageDescription& PackageDescriptionDescription() {
    return DescriptionPage;
}

TPropertySheet* NewPackageInstallPage() {
    return new TPackageInstall;
}

const TPageDescription& PackageInstallDescription() {
    return PackagesPage;
}

}  // namespace pellam
