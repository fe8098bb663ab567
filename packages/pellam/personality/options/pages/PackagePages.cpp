#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/debugger/DebuggerMgr.h"

namespace pellam {
namespace {

class TCustomPackageDescription : public TProjectPage {
public:
    TCustomPackageDescription() : TProjectPage("Description", 1796) {
        SetBody(Column{Group("De&scription", Column{FDescription}),
                       Row{Group("Usage options", Column{FDesigntime, FRuntime, FBoth}),
                           Group("Build control", Column{FImplicitBuild, FExplicitBuild, Stretch()})},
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
    QRadioButton* FDesigntime = RadioButton("rbDesigntime", "&Designtime only");
    QRadioButton* FRuntime = RadioButton("rbRuntime", "&Runtime only");
    QRadioButton* FBoth = RadioButton("rbBoth", "Designtime &and runtime");
    QRadioButton* FImplicitBuild = RadioButton("rbImplicitBuild", "Rebuild as &needed");
    QRadioButton* FExplicitBuild = RadioButton("rbExplicitBuild", "&Explicit rebuild");
    TLibraryNameGroup* FLibraryName = new TLibraryNameGroup("LIB s&uffix:");
};

// TODO(designer): the group "Design &packages" over a TPackageList, which also fills the excluded packages, adds the
// run-time packages that design packages require, and browses for one.
class TPackageInstall : public TProjectPage {
public:
    TPackageInstall() : TProjectPage("Packages", 1775) {
        auto* modify = Button("ModifyRuntimeButton", "...", [this] {
            SetText(FPackages,
                    DirListDialog(Text(FPackages), {"Runtime Packages", "Ordered list of Runtime Packages:"}));
        });
        SetBody(Column{Group("R&untime packages", Column{FUsePackages, Row{Stretch(FPackages), modify}}), Stretch()});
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

    QCheckBox* FUsePackages = CheckBox("RuntimePackages", "&Build with runtime packages");
    QLineEdit* FPackages = Edit("EditPackages");
};

}  // namespace

TPropertySheet* NewPackageDescriptionPage() {
    return new TCustomPackageDescription;
}

TPropertySheet* NewPackageInstallPage() {
    return new TPackageInstall;
}

}  // namespace pellam
