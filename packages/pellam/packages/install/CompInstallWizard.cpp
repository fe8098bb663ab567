#include "pellam/packages/install/CompInstallWizard.h"

#include <QMenuBar>
#include <QPointer>
#include <optional>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/creators/NewComponentWizard.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/install/CompInstallWizardDlg.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Experts.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/PackageServices.h"
#include "plugin-api/ProjectBuilder.h"
#include "plugin-api/ProjectOptions.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tavrin/services/startup/FrameworkAPI.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"

namespace pellam {

std::string BinDirectory;

namespace {

constexpr char InstallerCaption[] = "Component Installer";
constexpr char UnitSearchPathOption[] = "ORMIC_UnitSearchPath";
/// The package that stands for the compiler's own units, which every build finds.
constexpr char RunTimePackage[] = "rtl";

TCompInstallWizard* CurrentWizard = nullptr;

void Tell(std::string_view text, TMsgDlgType type) {
    TMessageBox{.Text = std::string(text), .Type = type, .Caption = InstallerCaption}.Show();
}

/// The index of the package whose library has this bare file name, or -1.
int FindPackage(IOTAPackageServices& packages, std::string_view bareName) {
    for (int index = 0; index < packages.GetPackageCount(); ++index) {
        if (packages.GetPackageName(index) == bareName)
            return index;
        if (const auto info = packages.GetPackage(index); info && ExtractFileName(info->GetFileName()) == bareName)
            return index;
    }
    return -1;
}

/// Whether the build can find a package that a component package requires: the compiler's own always, any other
/// when the IDE knows it.
bool PackageAvailable(std::string_view fileName) {
    const std::string name = ExtractFileStem(fileName);
    if (SameText(name, RunTimePackage))
        return true;
    const auto packages = Service<IOTAPackageServices>();
    if (!packages)
        return false;
    for (int index = 0; index < packages->GetPackageCount(); ++index)
        if (const auto info = packages->GetPackage(index);
            info && (SameText(ExtractFileStem(info->GetSymbolFileName()), name) ||
                     SameText(ExtractFileStem(info->GetFileName()), name)))
            return true;
    return false;
}

/// What the package of this library put on the palette. A Pascal package's components are the design library's:
/// those of the package's units.
TStrings ComponentsOf(IOTAPackageServices& packages, std::string_view bareName) {
    TStrings names;
    const auto package = tavrin::Packages().FindPackage(bareName);
    const auto* own = dynamic_cast<const TIDEDesignPackage*>(package.Get());
    if (own && own->IsPascal()) {
        if (const auto* palette = ComponentPaletteManager()) {
            const auto units = PascalPackageUnits(package->FileName());
            for (const auto& item : palette->GetRegisteredPaletteItems())
                if (std::ranges::any_of(units, [&](const auto& unit) { return SameText(unit.Name, item->GetUnitName()); }))
                    names.push_back(item->GetName());
        }
        return names;
    }
    if (const int index = FindPackage(packages, bareName); index >= 0)
        for (int component = 0; component < packages.GetComponentCount(index); ++component)
            names.push_back(packages.GetComponentName(index, component));
    return names;
}

TStrings ProjectFiles(IOTAProject& project) {
    TStrings files;
    for (int index = 0; index < project.GetModuleCount(); ++index)
        if (const auto module = project.GetModule(index))
            files.push_back(module->GetFileName());
    return files;
}

Ref<IOTABuildConfiguration> BaseConfiguration(IOTAProject& project) {
    const auto configurations = Supports<IOTAProjectOptionsConfigurations>(project.GetProjectOptions());
    return configurations ? configurations->GetBaseConfiguration() : nullptr;
}

Ref<IOTAProject> FindOpenProject(std::string_view name) {
    const auto modules = Service<IOTAModuleServices>();
    if (!modules)
        return nullptr;
    for (std::string_view extension : ProjectFileExtensions)
        if (auto project = Supports<IOTAProject>(modules->FindModule(ChangeFileExt(name, extension))))
            return project;
    return nullptr;
}

/// The first of the package's project files that exists, else its source.
std::string ProjectFileToOpen(std::string_view name) {
    for (std::string_view extension : {".orvoproj", ".sproj", ".vmproj", ".qpk"})
        if (std::string file = ChangeFileExt(name, extension); FileExists(file))
            return file;
    return ChangeFileExt(name, ".spk");
}

}  // namespace

namespace {

/// Installs the package just built; tells the user what became of it. True only when it is installed.
bool InstallBuilt(const std::string& target, size_t oldCount) {
    const std::string bareName = ExtractFileName(target);
    const auto packages = Service<IOTAPackageServices>();
    bool installed = false;
    try {
        installed = packages && packages->InstallPackage(target);
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& error) {
        Tell(error.what(), TMsgDlgType::Error);
        return false;
    }
    if (!installed || FindPackage(*packages, bareName) < 0) {
        Tell(Format("Unable to install package %s.", target), TMsgDlgType::Error);
        return false;
    }
    if (oldCount == 0)
        Tell(InstalledMessage(target, ComponentsOf(*packages, bareName)), TMsgDlgType::Information);
    return true;
}

}  // namespace

TCompInstallWizard::TCompInstallWizard() {
    CurrentWizard = this;
    if (const auto services = QuorvelIDEServices ? Service<IOTAServices>() : nullptr)
        BinDirectory = IncludeTrailingPathDelimiter(services->GetBinDirectory());
}

TCompInstallWizard::~TCompInstallWizard() {
    if (CurrentWizard == this)
        CurrentWizard = nullptr;
}

bool TCompInstallWizard::Run() {
    TInstallWizardDialog dialog;
    if (!dialog.Execute())
        return false;
    Ref<IOTAProject> project;
    if (dialog.ExistingPackage()) {
        project = OpenPackageProject(dialog.InstallPage()->GetPackageName());
    } else {
        FPersonality = dialog.Personality();
        project = CreatePackageProject(dialog.InstallPage()->GetPackageName());
    }
    if (!project)
        return false;
    for (const std::string& unit : dialog.Units())
        AddUnitFile(*project, unit);
    AddRequiredPackages(*project);
    SetPackageOptions(*project, dialog.InstallPage()->GetDescription());
    BuildAndInstall(*project);
    return true;
}

Ref<IOTAProject> TCompInstallWizard::OpenPackageProject(std::string_view name) {
    auto project = FindOpenProject(name);
    if (!project)
        if (const auto actions = Service<IOTAActionServices>()) {
            actions->OpenProject(ProjectFileToOpen(name), true);
            project = FindOpenProject(name);
        }
    if (!project)
        throw EComponentInstallationError(Format("Unable to find project '%s'", name));
    const std::string personality = project->GetPersonality();
    if (personality == sCppPersonality)
        FPersonality = TPackagePersonality::ppVelmore;
    else if (personality == sSarvikPersonality)
        FPersonality = TPackagePersonality::ppSarvik;
    else
        throw EComponentInstallationError("Invalid project type");
    return project;
}

Ref<IOTAProject> TCompInstallWizard::CreatePackageProject(std::string_view name) {
    const std::string personality(PersonalityId(FPersonality));
    const auto frameworks = Service<tavrin::IFrameworkServices>();
    const TStrings names = frameworks ? frameworks->GetFrameworks(personality) : TStrings{};
    const auto creator = names.empty() ? nullptr : frameworks->GetComponentCreator(names.front(), personality);
    if (!creator)
        return nullptr;
    return Supports<IOTAProject>(CreateNewPackage(personality, ChangeFileExt(name, creator->GetPackageExt()), ""));
}

void TCompInstallWizard::AddUnitFile(IOTAProject& project, const std::string& fileName) {
    if (ListsFileName(ProjectFiles(project), fileName) || !FileExists(fileName))
        return;
    if (const std::string resource = ChangeFileExt(fileName, ".scr"); FileExists(resource))
        project.AddFile(resource, false);
    const std::string extension = ExtractFileExt(fileName);
    project.AddFile(fileName, extension == ".pas" || extension == ".cpp");
    if (const auto configuration = BaseConfiguration(project))
        if (const auto path = WithSearchFolder(configuration->GetValue(UnitSearchPathOption, false),
                                               ExtractFileDir(fileName)))
            configuration->SetValue(UnitSearchPathOption, *path);
}

void TCompInstallWizard::AddRequiredPackages(IOTAProject& project) {
    for (std::string_view package : RequiredPackages(FPersonality)) {
        const TStrings files = ProjectFiles(project);
        if (std::ranges::find(files, package) == files.end() && PackageAvailable(package))
            project.AddFile(package, false);
    }
}

void TCompInstallWizard::SetPackageOptions(IOTAProject& project, std::string_view description) {
    const auto options = project.GetProjectOptions();
    if (!options)
        return;
    // The description belongs to the package as a whole: the base configuration, from which its source takes it.
    if (!description.empty()) {
        if (const auto configuration = BaseConfiguration(project))
            configuration->SetValue(FPersonality == TPackagePersonality::ppVelmore ? "QLINK_Description"
                                                                                   : "ORMIC_Description",
                                    description);
        else
            options->SetOptionValue("ExeDescription", std::string(description));
        if (const auto application = Supports<tavrin::IApplicationProject>(&project))
            application->ReflectCompilerOptions();
    }
    options->SetOptionValue("AppFileExt", std::string("qpl"));
}

void TCompInstallWizard::BuildAndInstall(IOTAProject& project, std::function<void(bool installed)> done) {
    if (!done)
        done = [](bool) {};
    const auto options = project.GetProjectOptions();
    const std::string target = options ? options->GetTargetName() : std::string();
    const auto packages = Service<IOTAPackageServices>();
    const size_t oldCount = packages ? ComponentsOf(*packages, ExtractFileName(target)).size() : 0;

    // Only a package that was built can be installed: the install goes on from the build's end.
    auto install = [target, oldCount, done](bool built) {
        if (!built) {
            Tell(Format("Error building package %s", target), TMsgDlgType::Error);
            return done(false);
        }
        done(InstallBuilt(target, oldCount));
    };
    if (const auto starter = Supports<tavrin::IProjectBuildStarter>(&project))
        return starter->StartBuild({.Mode = tavrin::TCompileMode::Make, .Wait = true}, std::move(install));
    // A project of another personality has only the plug-ins' synchronous build.
    const auto builder = project.GetProjectBuilder();
    install(builder && builder->BuildProject(TOTACompileMode::Make, true, true));
}

namespace {

QPointer<TAction> Command;
std::optional<TObject> Listener;
int WizardIndex = -1;

void AddCommand() {
    Command = QuorvelIDE->GetActionList()->Add({.Name = "ComponentAddtoPackageCommand",
                                                .Caption = "&Install Component...",
                                                .Category = "Component",
                                                .Hint = "Install Component",
                                                .Execute =
                                                    [] {
                                                        if (CurrentWizard)
                                                            CurrentWizard->Run();
                                                    },
                                                .Enabled = [] { return CurrentWizard != nullptr; }});
    SetMenuItemName(Command, "ComponentAddToPackage");
    SetFormerNames(Command, {"ComponentInstallComponentCommand", "ComponentInstallComponentItem"});
    QWidget* menu = QuorvelIDE->GetMainMenu();
    if (!InsertMenuItem(menu, TMenuPlace::Before, "ComponentN1", Command))
        InsertMenuItem(menu, TMenuPlace::LastChild, "ComponentMenu", Command);
}

void RemoveCommands() {
    delete Command.data();
}

}  // namespace

void InitCompInstallWizard() {
    if (const auto wizards = QuorvelIDEServices ? Service<IOTAWizardServices>() : nullptr)
        WizardIndex = wizards->AddWizard(New<TCompInstallWizard>());
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddCommand);
    MainFormDestroyed().Add(&*Listener, RemoveCommands);
}

void DoneCompInstallWizard() {
    RemoveCommands();
    Listener.reset();
    if (const auto wizards = QuorvelIDEServices ? Service<IOTAWizardServices>() : nullptr; wizards && WizardIndex >= 0)
        Guarded([&] { wizards->RemoveWizard(WizardIndex); });
    WizardIndex = -1;
}

}  // namespace pellam
