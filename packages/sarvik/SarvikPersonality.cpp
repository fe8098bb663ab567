/*
 * Registers the Pascal personality with the IDE: its file extensions, project creation, debugger,
 * options and importer, under the one key sSarvikPersonality. InitSarvikPersonality adds the
 * personality first and then attaches trait objects, which answer through the interfaces they were
 * registered for. DoneSarvikPersonality takes back the registrations made after the traits,
 * largely in reverse order. It relies on two values kept here between the calls, the index of the
 * About entry and the identifier of the main form handler.
 */
#include "sarvik/SarvikPersonality.h"

#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/personality/compiler/PasCppDebuggerLanguageExceptions.h"
#include "pellam/personality/options/LibraryOptions.h"
#include "pellam/personality/options/ProjectOptions.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/registration/CommonPasReg.h"
#include "pellam/personality/registration/PackageDirectories.h"
#include "pellam/personality/registration/PasUpdaters.h"
#include "pellam/personality/registration/PascalOpenHandlers.h"
#include "plugin-api/Debugger.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/ProductInfo.h"
#include "plugin-api/Services.h"
#include "sarvik/NativeDebugger.h"
#include "sarvik/SarvikProjects.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/PersonalityTraits.h"
#include "ui/Application.h"
#include "ui/Images.h"

namespace sarvik {
namespace {

constexpr char DisplayName[] = "Sarvik";

// One object can answer for all four interfaces because it holds no state; each answer is a
// constant or is worked out on the call.
class TSarvikTraits : public IExtensionsTrait,
                      public ILegacyExtensionsTrait,
                      public IActivePersonalityIconTrait,
                      public IDefaultOptionsTrait {
public:
    std::string UnitSourceExt() override { return ".pas"; }
    // Empty, since a Pascal unit keeps its interface and its implementation in one source file.
    std::string UnitIntfExt() override { return {}; }
    std::string ProjectExt() override { return SarvikProjectExt; }
    std::string ProjectSourceExt() override { return ".spr"; }
    std::string PackageExt() override { return ".spk"; }
    std::string PackageExtPlatform() override { return ".spkw"; }
    std::string PackageSourceExt() override { return ".spk"; }
    // Extensions of built files differ between platforms, so this and the two below look them up
    // for the platform asked about.
    std::string UnitBinaryExt(std::string_view platform) override {
        return FileExtension(TOTAFileType::CompiledUnit, platform);
    }
    std::string PackageLibraryExt(std::string_view platform) override {
        return FileExtension(TOTAFileType::Package, platform);
    }
    std::string PackageImportExt(std::string_view platform) override {
        return FileExtension(TOTAFileType::PackageImport, platform);
    }
    std::string ContainsFilter(std::string_view) override { return SarvikUnitFilter; }

    // The extension .spr is also the one for current project sources, so it does not by itself
    // mark a file as old.
    TStrings LegacyProjectExts() override { return {".orvoproj", ".spr"}; }
    TStrings LegacyPackageExts() override { return {".spk", ".spkw"}; }

    std::string GetIconName() override { return "node-project"; }
    std::string GetDisplayName() override { return DisplayName; }

    Ref<ICustomProjectOptions> GetDefaultProjectOptions() override {
        return CreateDefaultProjectOptions(sSarvikPersonality);
    }
    /// They are read anew each time.
    void DefaultProjectNotify() override {}
};

/// Names the debugger that runs the personality's projects.
class TSarvikDebuggerTrait : public IOTADebuggerTrait {
public:
    std::string GetDebuggerName() override { return std::string(NativeDebuggerName); }
    std::span<const TDefaultLanguageException> GetDefaultLanguageExceptions() override {
        return pellam::PasCppDefLangExceptions;
    }
    // The patterns stand twice, in the caption the user reads and after the bar as the filter
    // itself; a new extension has to go into both.
    std::string GetSourceFileFilter() override {
        return "Sarvik source "
               "(*.pas;*.pp;*.p;*.lpr;*.dpr;*.spr;*.spk;*.inc)|*.pas;*.pp;*.p;*.lpr;*.dpr;*.spr;*.spk;*.inc";
    }
};

// Registers one object under several interfaces. The fold makes one AddPersonalityTrait call for
// each interface named, in that order, and T is deduced, so a call with four interfaces and one
// object makes four registrations.
template <class... ITraits, class T>
void AddTraits(const Ref<T>& traits) {
    (PersonalityServices()->AddPersonalityTrait<ITraits>(sSarvikPersonality, traits), ...);
}

// The value -1 stands for no entry.
int AboutEntry = -1;
// The value 0 stands for no handler.
TEventBase::THandlerId DirectoriesCheck = 0;

void AddAboutEntry() {
    constexpr int ImageSize = 48;
    // A pixmap can be made only while a graphical application exists; without one no entry is
    // added and AboutEntry stays at -1.
    if (const auto about = Service<IOTAAboutBoxServices>(); about && HasApplication())
        AboutEntry = about->AddPluginInfo("Lintera Sarvik", "Pascal programs, libraries and packages for this machine.",
                                          ThemeIcon("new-project").pixmap(ImageSize));
}

void RemoveAboutEntry() {
    // The index is reset as it is handed over, so that it is not used a second time.
    if (const auto about = Service<IOTAAboutBoxServices>())
        about->RemovePluginInfo(std::exchange(AboutEntry, -1));
}

}  // namespace

// The personality has to be added before the traits, options and importer that refer to it by its
// key.
void InitSarvikPersonality() {
    PersonalityServices()->AddPersonality(sSarvikPersonality);
    AddTraits<IExtensionsTrait, ILegacyExtensionsTrait, IActivePersonalityIconTrait, IDefaultOptionsTrait>(
        New<TSarvikTraits>());
    AddTraits<IProjectCreationTrait, IMSBProjectCreationTrait, IModuleCreatorTrait>(New<TSarvikProjectTraits>());
    AddTraits<ICompilerEnvOptionsTrait>(CreateCompilerEnvOptionsTrait());
    CommonRegister(sSarvikPersonality);
    AddTraits<IOTADebuggerTrait>(New<TSarvikDebuggerTrait>());
    // The question, if any, wants the main window.
    DirectoriesCheck = MainFormCreated().Add([] { CommonCreateDirectories(sSarvikPersonality); });
    RegisterProjectOptionsClass(sSarvikPersonality, ProjOptsManagerClass<TProjOptsManager>());
    RegisterPackageOptionsClass(sSarvikPersonality, ProjOptsManagerClass<TPackageProjOptsManager>());
    // The function chooses the project type for an imported source. Only packages are told apart,
    // so a library or a console program is imported as an "Application" too.
    ProjectImportRegister(sSarvikPersonality, DisplayName, {},
                          [](std::string_view source) { return IsPackageSource(source) ? "Package" : "Application"; });
    AddAboutEntry();
}

void DoneSarvikPersonality() {
    RemoveAboutEntry();
    // Otherwise the handler could still ask about directories for a personality whose
    // registrations are gone.
    MainFormCreated().Remove(std::exchange(DirectoriesCheck, 0));
    ProjectImportUnRegister(sSarvikPersonality);
    UnregisterPackageOptionsClass(sSarvikPersonality);
    UnregisterProjectOptionsClass(sSarvikPersonality);
    // Comes last, as CommonRegister ran before the options classes and the importer were
    // registered.
    CommonUnregister(sSarvikPersonality);
}

}  // namespace sarvik
