/*
 * Leads the user through making a new component, from ancestor to unit and optionally into a
 * package that is built and installed. The page handlers create their pages when first needed and
 * keep them, so that going back and forth preserves what was entered. Finish copies the answers
 * into an order and releases the pages; from then on Complete, CreateUnit and AddToPackage work
 * from that copy, in posted steps that keep the wizard alive by reference. The Pascal creator and
 * the menu command are set up by InitNewComponentWizard and taken down by DoneNewComponentWizard.
 */
#include "pellam/packages/creators/NewComponentWizard.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <optional>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "form-designer/DesignEnvironment.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/install/NewPackageDlg.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "pellam/source-model/project/PackageProject.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/ProjectOptions.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "plugin-api/WizardFramework.h"
#include "tavrin/project-manager/browsing/DirList.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/startup/FrameworkAPI.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using tavrin::TDocModule;

constexpr int HelpContext = 3175;
constexpr char SettingsSection[] = "New Component";
constexpr char FrameworkName[] = "Tessel";

// The install page uses these values as the ids of its choices, and its selection is cast straight
// back to this type. ipNone is not offered there; it stands for a wizard that has not come to that
// choice.
enum TImportProcess { ipNone, ipNewUnit, ipAddToActiveProject, ipCreateNewPackage, ipInstallIntoExistingPackage };

/// What the pages asked for, read as the wizard finishes: the component, and the package that it goes into.
struct TComponentOrder {
    TImportProcess Process = ipNone;
    std::string UnitFile, ClassName, PalettePage, Ancestor;
    /// The library path as the page shows it, which the unit's folder joins when the unit is installed.
    std::string SearchPath;
    // Settled once in Finish, so that the posted steps use the creator that was chosen on the
    // pages.
    Ref<tavrin::IFrameworkComponentCreator> Creator;
    /// The name of the package to make, and its description; or the project file of the package to open.
    std::string NewPackage, PackageDescription, ExistingPackage;

    // Adding to the active project does not count, even when that project is a package: the unit
    // joins it, but no build, install or change of the library path follows.
    bool Installing() const { return Process == ipCreateNewPackage || Process == ipInstallIntoExistingPackage; }
};

// Reads the section that CreateUnit writes, so the folder and palette page of the last component
// come back as proposals. Without a settings file the fallback is returned.
std::string Setting(std::string_view name, std::string_view fallback = {}) {
    return tavrin::HasAppIniFile() ? tavrin::AppIniFile().ReadString(SettingsSection, name, fallback)
                                   : std::string(fallback);
}

/// The picture of a page: the drawing for the creator's platform when there is one, else that for every platform.
/// Without either the wizard shows its own.
QPixmap PageImage(std::string_view name, std::string_view platform) {
    // "wizard-ancestor" for a platform "Win32" is looked up as "wizard-ancestor-win32" first and
    // then as "wizard-ancestor". An empty platform goes straight to the plain name.
    const std::string own = platform.empty() ? std::string(name) : Concat({name, "-", LowerCase(platform)});
    if (ThemeIconExists(own))
        return ThemeIcon(own).pixmap(128);
    return ThemeIconExists(name) ? ThemeIcon(name).pixmap(128) : QPixmap();
}

/// How long the thread that waits for the registered components goes without looking whether it is to stop.
constexpr TMilliseconds AnswerSlice(50);

// Null when there is no designer service or no class list yet, which callers must test for. The
// result points into the list and is no copy, so use it at once and do not keep it.
const std::vector<TClassDescription>* DesignClasses() {
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    return classes ? &classes->GetClasses() : nullptr;
}

/// The component classes of the design library in use, as "TButton [StdCtrls]"; none without one.
TStrings RegisteredEntries() {
    // The unit in brackets is for the reader; ComponentClassName cuts it off again wherever the
    // bare class name is needed. A class without a unit is listed by its name alone.
    TStrings entries;
    if (const auto* classes = DesignClasses())
        for (const auto& row : ComponentRows(*classes))
            entries.push_back(row[1].empty() ? row[0] : Format("%s [%s]", row[0], row[1]));
    return entries;
}

/// The unit of a new component under the name the user chose, written at once.
class TNamedComponentSource : public TPascalComponentSourceCreator, public virtual IExtendedSourceCreator {
public:
    TNamedComponentSource(std::string fileName, std::string className, std::string ancestor, std::string_view page,
                          bool inProject)
        : TPascalComponentSourceCreator(std::move(fileName), std::move(className), std::move(ancestor), page),
          FInProject(inProject) {}
    // The user has already chosen the file name, so the module does not start out as an unnamed
    // one.
    bool GetUnNamed() override { return false; }
    bool GetIncludeInProject() override { return FInProject; }

private:
    bool FInProject;
};

/// The Pascal personality's components, of the forms framework.
class TPascalComponentCreator : public tavrin::IFrameworkComponentCreator {
public:
    std::string GetDescription() override { return "Tessel for Pascal"; }
    std::string GetPersonality() override { return sSarvikPersonality; }
    // Empty for no platform in particular, which makes PageImage use the general pictures.
    std::string GetPlatform() override { return {}; }
    std::string GetUnitFileFilter() override { return "Pascal unit (*.pas)|*.pas|Any file (*)|*"; }
    std::string GetPackageProjectFilter() override { return "Pascal package (*.sproj)|*.sproj"; }
    // TargetPackage and BrowsePackage give this extension to the name of a new package, in place
    // of the one typed.
    std::string GetPackageExt() override { return ".sproj"; }
    // HandlePersonalityPage looks up the list of ancestors by this id, and HandleInstallChoice the
    // list of packages by the next one.
    TGuid GetComponentListCallbackID() override { return callbackid::SarvikWin32TesselComponentsCallbackID; }
    TGuid GetPackageListCallbackID() override { return callbackid::SarvikWin32PackagesCallbackID; }
    /// The design library's component classes, as "TButton [StdCtrls]". Before any form was designed there is no
    /// library yet to say what is registered: it is loaded or built now. The main thread gets what is known at once;
    /// the thread that fills a wizard's list gets the whole list once the library is in use, while the IDE goes on
    /// serving the user, and nothing when it is asked to stop first.
    TStrings GetRegisteredComponents() override {
        // The main thread must not take the waiting path below: the work it would wait for is
        // itself handed to the main thread.
        if (IsMainThread()) {
            if (auto* environment = FormDesignEnvironment())
                environment->Require();
            return RegisteredEntries();
        }
        struct TAnswer {
            TSignal Ready;
            TStrings Entries;
        };
        // Shared between the waiting thread and the callback. A wizard that closes early makes the
        // waiter leave first, and the callback then still has a valid place for its list and
        // signal.
        const auto answer = std::make_shared<TAnswer>();
        Synchronize([answer] {
            auto* environment = FormDesignEnvironment();
            if (!environment)
                return answer->Ready.Set();
            // A library that fails to build leaves the list empty; the build says why when a form next needs it.
            environment->WhenReady(nullptr, [answer](bool) {
                // The list must be complete before the signal is set, because the waiting thread
                // reads it without a lock as soon as the wait succeeds.
                answer->Entries = RegisteredEntries();
                answer->Ready.Set();
            });
        });
        // Null on a thread that is no TWorkerThread; such a caller cannot be asked to stop and
        // waits until the answer is there.
        const TWorkerThread* worker = TWorkerThread::Current();
        // Waits in slices of 50 ms, so that a request to stop which arrives during a slice is
        // noticed when that slice ends. The empty list returned then says nothing about which
        // classes are registered.
        while (!answer->Ready.Wait(AnswerSlice))
            if (worker && worker->Terminated())
                return {};
        return answer->Entries;
    }
    std::string GetUnitOfClass(std::string_view className) override {
        // Gives an empty string when the class is unknown or when there is no class list to
        // search.
        const auto designers = Designers();
        const auto classes = designers ? designers->GetClasses() : nullptr;
        const TClassDescription* found = classes ? classes->FindClass(className) : nullptr;
        return found ? found->UnitName : std::string();
    }
    // Makes the unit's module through a source creator and saves it under the given name before
    // returning. Showing the module is left to the caller.
    TDocModule* CreateComponent(const std::string& unitFileName, const std::string& className,
                                const std::string& palettePage, const std::string& ancestor) override {
        // The wizard's choice holds for its own unit only; any other caller's unit stays out of the project.
        const bool intoProject = std::exchange(FIntoProject, false);
        TDocModule* project = tavrin::ActiveProjectModule();
        const auto creator = New<TNamedComponentSource>(unitFileName, className, ancestor, palettePage, intoProject);
        // The project is passed as owner exactly when the creator also says that the unit is to be
        // included, so the two always agree.
        TDocModule* module = tavrin::NewModule<tavrin::TSourceModule>(creator, intoProject ? project : nullptr);
        module->Save(false, true);
        return module;
    }
    /// Whether the next unit joins the active project.
    bool FIntoProject = false;
};

// Holds the state that the pages share. The page references double as the record of which pages
// exist, and the page callbacks carry a plain pointer to this object, which is why Release clears
// the wizard reference that many of them test first.
class TNewComponentWizard : public IMrWizard, public IMrWizardEvents {
public:
    explicit TNewComponentWizard(std::string_view personality) : FPersonality(personality) {
        const auto services = PersonalityServices();
        FOriginalPersonality = services ? services->GetCurrentPersonality() : "";
        // A caller that names a personality gets the short form of the wizard, which ends at the
        // component page. No install page asks for the process then, so it is preset to adding the
        // unit to the active project.
        FPersonalitySpecified = personality != sNonePersonality;
        FImportProcess = FPersonalitySpecified ? ipAddToActiveProject : ipNone;
    }
    // The personality is restored here rather than in Finish, because HandlePersonalityPage may
    // have switched it and the posted steps still hold the wizard after Finish has returned. The
    // switch runs inside Guarded, as an exception that leaves a destructor ends the program.
    ~TNewComponentWizard() override {
        QObject::disconnect(FFollowing);
        if (const auto services = PersonalityServices(); services && !FOriginalPersonality.empty())
            Guarded([&] { services->SetCurrentPersonality(FOriginalPersonality); });
    }

    // True from the moment CreateUnit has its module; the package may still have to take the unit
    // in and be built.
    bool Finished() const { return FFinished; }

    Ref<IWizardPage> FirstPage() override;
    std::string Caption() override { return "New Component"; }
    void Start() override;
    void Finish() override;
    void Cancel() override { Release(); }
    Ref<IWizard> GetWizard() override { return FWizard; }
    void SetWizard(const Ref<IWizard>& wizard) override { FWizard = wizard; }
    int GetHelpContext() override { return HelpContext; }
    std::string GetPersonality() override { return FPersonality; }

    void PageChanged(const Ref<IWizardPage>&, const Ref<IWizardPage>&, TPageTransition) override {}
    void PageLeft(const Ref<IWizardPage>&, TPageTransition) override {}
    /// Finish stays on the page while the unit's folder is missing, or while the new package's description holds what
    /// the directive of the package's source that carries it cannot (it ends at the first "}"), saying so.
    void PageLeaving(const Ref<IWizardPage>& page, TPageTransition transition, bool& allowed) override {
        // Back and Next are let through unchecked. The page is tested as well because
        // MissingFolder reads the unit name from it.
        if (transition != TPageTransition::Finish || !FNewComponentPage)
            return;
        if (const std::string folder = MissingFolder(); !folder.empty()) {
            ShowError(Format("The folder %s does not exist", folder));
            allowed = false;
        } else if (page && page == FNewPackagePage &&
                   FNewPackagePage->GetPackageDescription().find_first_of("}\r\n") != std::string::npos) {
            ShowError("A package's description cannot hold a \"}\" or a line break");
            allowed = false;
        }
    }

private:
    // Makes a page and names it. The name must be the one used in Start, since the transitions and
    // IsPage go by it. Null when the page made for the id does not have the wanted interface.
    template <class P>
    Ref<P> CreatePage(const TGuid& id, std::string_view name) {
        auto page = Supports<P>(QuorvelWizards->CreatePage(id));
        if (page && !name.empty())
            page->SetName(name);
        return page;
    }
    // The type alone does not tell pages apart: the framework and install pages are both choice
    // pages, and the ancestor and existing-package pages are both selection pages. Hence the name
    // is compared too.
    template <class P>
    static bool IsPage(const Ref<IWizardPage>& page, std::string_view name) {
        return Supports<P>(page) && page->GetName() == name;
    }
    // Cancel is left enabled on each call. It needs FWizard, so it is not to be called once
    // Release has run.
    void Buttons(bool back, bool next, bool finish) {
        FWizard->SetBack(back);
        FWizard->SetNext(next);
        FWizard->SetFinish(finish);
        FWizard->SetCancel(true);
    }
    // Null before a framework was chosen, while the id is still -1, and when there is no framework
    // service.
    Ref<tavrin::IFrameworkComponentCreator> Creator() const {
        const auto frameworks = FCreatorId >= 0 ? Service<tavrin::IFrameworkServices>() : nullptr;
        return frameworks ? frameworks->GetComponentCreatorByIndex(FCreatorId) : nullptr;
    }
    // The first column of the selected row, or an empty string when the page, its selection
    // manager or a selection is absent. HandlePersonalityPage uses that emptiness to keep Next
    // off.
    std::string Ancestor() const {
        const auto selection = FParentPage ? Supports<ISingleSelection>(FParentPage->GetSelectionManager()) : nullptr;
        const TSelectionItem item = selection ? selection->GetSelection() : TSelectionItem{};
        return item.empty() ? std::string() : item.front();
    }
    /// The folder that the unit is to go to, when it is named and is not there.
    std::string MissingFolder() const {
        // "Foo.pas" names no folder and so misses none; CreateUnit finds a place for it later.
        // "units/Foo.pas" gives "units" if that folder is not there, and an empty string if it is.
        const std::string folder = ExtractFileDir(Trim(FNewComponentPage->GetUnitFileName()));
        return folder.empty() || DirectoryExists(folder) ? std::string() : folder;
    }
    // Drops the references between the wizard, its pages and this object, and stops the callbacks
    // that test FWizard. Strings such as FPersonality and FPackageExt stay, as the steps posted
    // after Finish still read them.
    void Release() {
        QObject::disconnect(FFollowing);
        FWizard = nullptr;
        FFrameworkPage = nullptr;
        FParentPage = nullptr;
        FNewComponentPage = nullptr;
        FInstallPage = nullptr;
        FExistingPackagePage = nullptr;
        FNewPackagePage = nullptr;
    }

    Ref<IWizardPage> HandlePersonalityPage(const Ref<IWizardPage>& page);
    Ref<IWizardPage> HandleParentSelection(const Ref<IWizardPage>& page);
    Ref<IWizardPage> HandleNewComponent(const Ref<IWizardPage>& page);
    Ref<IWizardPage> HandleInstallChoice(const Ref<IWizardPage>& page);
    void FillComponentPage();
    /// The unit's name follows the class name as long as it is the one proposed: once the user has named the unit,
    /// it stays.
    void FollowClassName(const std::string& folder);
    void BrowseUnit();
    void BrowsePackage();
    /// The package that the unit goes into, made or opened; null for the other choices.
    Ref<ICustomProject> TargetPackage(const TComponentOrder& order);
    /// Makes the component that Finish read from the pages, in steps that each post the next, so that the window
    /// is served between them: the package it goes into, then the unit, then the package's build and install.
    void Complete(const TComponentOrder& order);
    void CreateUnit(const TComponentOrder& order, const Ref<ICustomProject>& project);
    void AddToPackage(const Ref<ICustomProject>& project, const std::string& unitFile);
    /// Puts the unit's folder on the library path that the page shows, so that programs which use the installed
    /// component find its unit, as they find those of the packages that came with the IDE.
    void PutOnLibraryPath(std::string searchPath, const std::string& unitFile);
    /// Posts a step, which runs under the wizard's personality, as Finish does.
    void Then(std::function<void(TNewComponentWizard&)> step);
    void InstallPackage(const Ref<ICustomProject>& project);

    Ref<IWizard> FWizard;
    Ref<IChoicePage> FFrameworkPage;
    Ref<ISelectionPage> FParentPage;
    Ref<INewComponentPage> FNewComponentPage;
    Ref<IChoicePage> FInstallPage;
    Ref<ISelectionPage> FExistingPackagePage;
    Ref<INewPackagePage> FNewPackagePage;
    // The creator's index in the framework service, taken from the choice on the first page; -1
    // until then.
    int FCreatorId = -1;
    // The unit name that the wizard itself last put into the field. While the field still holds
    // exactly this text, the user has not named the unit.
    std::string FProposedUnit;
    // The link from the class name's field to the proposed unit name. It is cut in Release and in
    // the destructor, as its handler uses this object.
    QMetaObject::Connection FFollowing;
    // Copied from the creator when the framework page is left, for the package pages and
    // TargetPackage.
    std::string FProjectFilter, FPackageExt;
    // FPersonality begins as the caller's and becomes that of the chosen creator;
    // FOriginalPersonality is the one that was current before and is restored at the end.
    std::string FPersonality, FOriginalPersonality, FPlatform;
    TImportProcess FImportProcess;
    bool FPersonalitySpecified;
    bool FFinished = false;
};

// Registers which page may follow which. The handler given with a page runs when that page is left
// and returns the one after it, as its own check of the page's name shows. Without an install page
// in the short form, the component page is the last.
void TNewComponentWizard::Start() {
    FWizard->AddPage(pageid::Choice, "PersonalityChoice",
                     [this](const Ref<IWizardPage>& page) { return HandlePersonalityPage(page); });
    FWizard->AddPage(pageid::Choice, "PersonalityChoice", pageid::Selection, "ParentSelection",
                     [this](const Ref<IWizardPage>& page) { return HandleParentSelection(page); }, true);
    FWizard->AddPage(pageid::Selection, "ParentSelection", pageid::NewComponent, "NewComponent",
                     [this](const Ref<IWizardPage>& page) { return HandleNewComponent(page); }, true);
    if (!FPersonalitySpecified) {
        FWizard->AddPage(pageid::NewComponent, "NewComponent", pageid::Choice, "InstallChoice",
                         [this](const Ref<IWizardPage>& page) { return HandleInstallChoice(page); }, true);
        // Nothing comes after a package page, so its handler has no page to give.
        const auto last = [](const Ref<IWizardPage>&) { return Ref<IWizardPage>(); };
        FWizard->AddPage(pageid::Choice, "InstallChoice", pageid::Selection, "ExistingPackage", last, true);
        FWizard->AddPage(pageid::Choice, "InstallChoice", pageid::NewPackage, "NewPackage", last, true);
    }
}

// Builds the page once and offers one choice for each framework of the personalities in question.
// An active project narrows these to its own personality, ahead of the one the caller named; with
// neither, the registered personalities are offered.
Ref<IWizardPage> TNewComponentWizard::FirstPage() {
    if (FFrameworkPage)
        return FFrameworkPage;
    FFrameworkPage = CreatePage<IChoicePage>(pageid::Choice, "PersonalityChoice");
    FFrameworkPage->SetImage(PageImage("wizard-personality", {}));
    FFrameworkPage->SetTitle("Personality, Framework and Platform");
    FFrameworkPage->SetDescription(
        "Select a personality, framework and platform for the component you would like to create.");
    TStrings personalities;
    if (const auto project = tavrin::MainProjectGroup().GetActiveProject())
        personalities = {project->GetPersonality()};
    else if (FPersonalitySpecified)
        personalities = {FPersonality};
    else if (const auto services = PersonalityServices())
        personalities = services->GetPersonalities();
    const auto frameworks = Service<tavrin::IFrameworkServices>();
    bool first = true;
    for (const std::string& personality : personalities)
        for (const std::string& framework : frameworks ? frameworks->GetFrameworks(personality) : TStrings{}) {
            // The creator's index serves as the id of the choice, so the page's selection can be
            // used as FCreatorId directly. The first choice added is the one preselected.
            const int id = frameworks->IndexOfComponentCreator(framework, personality);
            FFrameworkPage->AddChoice(id, frameworks->GetComponentCreatorByIndex(id)->GetDescription(), first);
            first = false;
        }
    // `first` is still true when no creator was found. Next stays off then, as there is nothing to
    // go on with.
    Buttons(false, !first, false);
    return FFrameworkPage;
}

Ref<IWizardPage> TNewComponentWizard::HandlePersonalityPage(const Ref<IWizardPage>& page) {
    if (!IsPage<IChoicePage>(page, "PersonalityChoice"))
        return nullptr;
    // An unchanged choice returns the existing page as the user left it, without setting it up
    // again.
    if (!page->GetModified() && FParentPage)
        return FParentPage;
    if (!FParentPage) {
        FParentPage = CreatePage<ISelectionPage>(pageid::Selection, "ParentSelection");
        FParentPage->SetTitle("Ancestor Component");
        FParentPage->SetDescription("Select the ancestor component for this component.");
        // The test of FWizard covers a callback that arrives after Release. The other page
        // callbacks that test it do so for the same reason.
        FParentPage->SetDoubleClick([this](const TSelectionItem&) {
            if (FWizard)
                FWizard->GoNext();
        });
        FParentPage->SetOnChange([this](const TSelectionItem& item) {
            if (FWizard)
                FWizard->SetNext(!item.empty());
        });
    }
    FCreatorId = FFrameworkPage->Selection();
    const auto creator = Creator();
    if (!creator)
        return nullptr;
    FParentPage->SetImage(PageImage("wizard-ancestor", creator->GetPlatform()));
    FPersonality = creator->GetPersonality();
    // Makes the creator's personality the current one for the rest of the wizard. The destructor
    // undoes this, also when the user cancels.
    if (const auto services = PersonalityServices(); services && services->IsRegistered(FPersonality))
        services->SetCurrentPersonality(FPersonality);
    FPlatform = creator->GetPlatform();
    FProjectFilter = creator->GetPackageProjectFilter();
    FPackageExt = creator->GetPackageExt();
    if (!FParentPage->GetSelectionManager())
        if (const auto callback =
                Supports<ISelectionManagerWizardCallback>(QuorvelWizards->FindWizardCallback(
                    creator->GetComponentListCallbackID())))
            FParentPage->SetSelectionManager(callback->CreateSelectionManager());
    // Follows the same rule as the change callback above: Next needs a selected ancestor, and one
    // may be selected already when the page is shown.
    Buttons(true, !Ancestor().empty(), false);
    return FParentPage;
}

Ref<IWizardPage> TNewComponentWizard::HandleParentSelection(const Ref<IWizardPage>& page) {
    if (!IsPage<ISelectionPage>(page, "ParentSelection"))
        return nullptr;
    // If the ancestor was not changed, the names typed on the next page are kept. Otherwise
    // FillComponentPage below replaces them with proposals for the new ancestor.
    if (!page->GetModified() && FNewComponentPage)
        return FNewComponentPage;
    // The callback and the palette pages are added on creation alone; doing so on each visit would
    // list the palette pages again.
    if (!FNewComponentPage) {
        FNewComponentPage = CreatePage<INewComponentPage>(pageid::NewComponent, "NewComponent");
        FNewComponentPage->SetImage(PageImage("wizard-component-properties", FPlatform));
        FNewComponentPage->SetTitle("Component");
        FNewComponentPage->SetDescription("Choose the new component's name and unit name.");
        FNewComponentPage->SetBrowseCallback([this](const Ref<IWizardPage>&) { BrowseUnit(); });
        if (const auto* palette = ComponentPaletteManager())
            for (const std::string& name : palette->GetPageNames())
                FNewComponentPage->AddPalettePage(name);
    }
    FillComponentPage();
    // In the short form Finish is offered here and Next is not, because Start registered no page
    // beyond this one. In the long form it is the other way round.
    Buttons(true, !FPersonalitySpecified, FPersonalitySpecified);
    return FNewComponentPage;
}

// Proposes a class name, a unit name, a search path and a palette page for the selected ancestor,
// writing over whatever the fields held. Without a design library the list of taken names is
// empty, and the class name is proposed without comparing it to others.
void TNewComponentWizard::FillComponentPage() {
    TStrings taken;
    if (const auto* classes = DesignClasses())
        for (const TClassDescription& description : *classes)
            taken.push_back(description.Name);
    const std::string name = ProposeComponentName(Ancestor(), taken);
    FNewComponentPage->SetComponentName(name);
    // The remembered folder may contain a root macro, which is expanded before it becomes part of
    // a file name.
    std::string folder = tavrin::ExpandRootMacro(Setting("UnitDirName"));
    if (!folder.empty())
        folder = IncludeTrailingPathDelimiter(folder);
    // For the class "TButton1" and the extension ".pas" this gives the folder followed by
    // "Button1.pas". The same text goes into the field and into FProposedUnit, since
    // FollowClassName compares the two.
    FProposedUnit = folder + ProposeUnitName(name, tavrin::UnitSourceExt());
    FNewComponentPage->SetUnitFileName(FProposedUnit);
    // Called after the fields are set. On a second filling the earlier connection is still in
    // place while the class name changes, but the unit name it may propose has been overwritten by
    // now.
    FollowClassName(folder);
    const auto options = tavrin::GetCompilerEnvOptions(FPersonality);
    FNewComponentPage->SetSearchPath(options ? options->GetValue(tavrin::TCompilerEnvOption::LibraryPath, {}) : "");
    FNewComponentPage->SetPalettePage(Setting("PalettePage", "Samples"));
}

void TNewComponentWizard::FollowClassName(const std::string& folder) {
    // Its controls are made inside the wizard's window, as they are once the wizard shows the page.
    if (FWizard)
        FNewComponentPage->SetWizard(FWizard);
    // The field is found by its object name. If the page has no such field, the unit name keeps
    // its first proposal.
    auto* className = FindComponent<QLineEdit>(FNewComponentPage->Page(), "NewClassName");
    if (!className)
        return;
    // Cuts the connection of an earlier filling, which would otherwise go on proposing names with
    // the folder it captured then.
    QObject::disconnect(FFollowing);
    FFollowing = Connect(className, &QLineEdit::textChanged, className, [this, folder](const QString& text) {
        // With "Button1.pas" proposed, changing the class to "TGauge" turns the unit into
        // "Gauge.pas". If the user writes "Mine.pas" instead, the texts differ and the unit name
        // is left alone, until the field matches the last proposal again.
        if (!FNewComponentPage || FNewComponentPage->GetUnitFileName() != FProposedUnit)
            return;
        FProposedUnit = folder + ProposeUnitName(FromQt(text), tavrin::UnitSourceExt());
        FNewComponentPage->SetUnitFileName(FProposedUnit);
    });
}

// The file need not exist, as the wizard is about to create it. A name picked here that differs
// from the proposal also ends the following of the class name.
void TNewComponentWizard::BrowseUnit() {
    const auto creator = Creator();
    TFileDialog dialog{.Filter = creator ? creator->GetUnitFileFilter() : "",
                       .InitialDir = Setting("UnitDirName"),
                       .FileName = FNewComponentPage->GetUnitFileName(),
                       .FileMustExist = false};
    if (const auto fileName = dialog.Open())
        FNewComponentPage->SetUnitFileName(*fileName);
}

// Builds the install page on the first visit. Each choice carries a callback that sets the buttons
// to suit it: creating the unit or adding it to the active project can finish here, while the two
// package choices need Next for a page of their own.
Ref<IWizardPage> TNewComponentWizard::HandleNewComponent(const Ref<IWizardPage>& page) {
    if (!IsPage<INewComponentPage>(page, "NewComponent"))
        return nullptr;
    if (!FInstallPage) {
        FInstallPage = CreatePage<IChoicePage>(pageid::Choice, "InstallChoice");
        FInstallPage->SetImage(PageImage("wizard-install", FPlatform));
        FInstallPage->SetTitle("Create Unit");
        FInstallPage->SetDescription(
            "Choose to create a unit or add the created unit to an active package. After the unit is added to a "
            "package it can be installed through the Install Packages dialog.");
        FInstallPage->AddChoice(ipNewUnit, "Create &Unit", [this](const Ref<IWizardPage>&) {
            Buttons(true, false, true);
        });
        FInstallPage->AddChoice(ipInstallIntoExistingPackage, "Install to &Existing Package",
                                [this](const Ref<IWizardPage>&) { Buttons(true, true, false); });
        FInstallPage->AddChoice(ipCreateNewPackage, "Install to New &Package",
                                [this](const Ref<IWizardPage>&) { Buttons(true, true, false); });
        // The active project is offered if it is a package of the component's personality; for
        // other projects the choice is left out.
        const auto project = tavrin::MainProjectGroup().GetActiveProject();
        if (project && Supports<IPackageProjectIntf>(project) && SameText(project->GetPersonality(), FPersonality))
            FInstallPage->AddChoice(ipAddToActiveProject,
                                    Format("Add unit &to %s project",
                                           ExtractFileName(project->GetProjectSourceName())),
                                    [this](const Ref<IWizardPage>&) { Buttons(true, false, true); });
    }
    Buttons(true, false, true);
    return FInstallPage;
}

// Leads to the page for an existing or a new package, each made on first use. The cast below is
// sound because the ids of the choices are values of TImportProcess.
Ref<IWizardPage> TNewComponentWizard::HandleInstallChoice(const Ref<IWizardPage>& page) {
    if (!IsPage<IChoicePage>(page, "InstallChoice"))
        return nullptr;
    FImportProcess = static_cast<TImportProcess>(FInstallPage->Selection());
    Buttons(true, false, false);
    if (FImportProcess == ipInstallIntoExistingPackage) {
        if (!FExistingPackagePage) {
            FExistingPackagePage = CreatePage<ISelectionPage>(pageid::Selection, "ExistingPackage");
            FExistingPackagePage->SetImage(PageImage("wizard-existing-package", FPlatform));
            FExistingPackagePage->SetTitle("Existing Package");
            FExistingPackagePage->SetDescription("Install the component into an existing package.");
            FExistingPackagePage->SetDoubleClick([this](const TSelectionItem&) {
                if (FWizard)
                    FWizard->GoNext();
            });
            // Without a selected package there is nothing to install into, so Finish goes on and
            // off with the selection.
            FExistingPackagePage->SetOnChange([this](const TSelectionItem& item) {
                if (FWizard)
                    FWizard->SetFinish(!item.empty());
            });
            if (const auto creator = Creator())
                if (const auto callback = Supports<ISelectionManagerWizardCallback>(
                        QuorvelWizards->FindWizardCallback(creator->GetPackageListCallbackID())))
                    FExistingPackagePage->SetSelectionManager(callback->CreateSelectionManager());
        }
        return FExistingPackagePage;
    }
    if (FImportProcess == ipCreateNewPackage) {
        if (!FNewPackagePage) {
            FNewPackagePage = CreatePage<INewPackagePage>(pageid::NewPackage, "NewPackage");
            FNewPackagePage->SetImage(PageImage("wizard-new-package", FPlatform));
            FNewPackagePage->SetTitle("New Package");
            FNewPackagePage->SetDescription("Install the component into a new package.");
            FNewPackagePage->SetBrowseCallback([this](const Ref<IWizardPage>&) { BrowsePackage(); });
            FNewPackagePage->SetOnChangeCallback([this](const Ref<IWizardPage>&) {
                if (FWizard)
                    FWizard->SetFinish(!Trim(FNewPackagePage->GetPackageName()).empty());
            });
        }
        // Worked out again on each visit, because the call above has just switched Finish off and
        // the name may have been entered on an earlier visit.
        FWizard->SetFinish(!Trim(FNewPackagePage->GetPackageName()).empty());
        return FNewPackagePage;
    }
    // The remaining choices need no further page, so the wizard can finish where it is.
    Buttons(true, false, true);
    return nullptr;
}

// Whatever extension the picked file has is replaced: with the Pascal creator "Tools.txt" becomes
// "Tools.sproj".
void TNewComponentWizard::BrowsePackage() {
    TFileDialog dialog{.Filter = FProjectFilter,
                       .InitialDir = Setting("UnitDirName"),
                       .FileName = FNewPackagePage->GetPackageName(),
                       .FileMustExist = false};
    if (const auto fileName = dialog.Open())
        FNewPackagePage->SetPackageName(ChangeFileExt(*fileName, FPackageExt));
}

// Null for an order without an install, without a package name or without a selected package, and
// also when the package cannot be made or opened. CreateUnit then makes the unit on its own and
// skips the install.
Ref<ICustomProject> TNewComponentWizard::TargetPackage(const TComponentOrder& order) {
    if (order.Process == ipCreateNewPackage && !order.NewPackage.empty()) {
        // Made as File > New makes a package, it joins the project group at once.
        return CreateNewPackage(FPersonality, ChangeFileExt(order.NewPackage, FPackageExt), order.PackageDescription);
    }
    if (order.Process == ipInstallIntoExistingPackage && !order.ExistingPackage.empty())
        return OpenPackageProject(order.ExistingPackage);
    return nullptr;
}

void TNewComponentWizard::InstallPackage(const Ref<ICustomProject>& project) {
    const auto installer = Supports<IProjectInstaller>(project);
    if (!installer)
        return;
    // Background compiling is held off while the install is started. TFinally switches it on again
    // when the function is left, also by an exception.
    tavrin::DisableBackgroundCompiling();
    TFinally enable(tavrin::EnableBackgroundCompiling);
    // The package is saved as the build and the install left it.
    installer->InstallPackage([module = TWeak<IOTAModule>(Supports<IOTAModule>(project))] {
        // The callback may run long after this function has returned, and the package may have
        // been closed by then. It therefore holds a weak reference, and skips the save when the
        // package is gone.
        if (const auto package = module.Lock())
            package->Save(false, true);
    });
}

// Reads everything from the pages first and acts afterwards, because Release, run on each way out
// of this function, takes the pages away. The order carries the answers on to the posted steps.
void TNewComponentWizard::Finish() {
    TFinally release([this] { Release(); });
    if (!FNewComponentPage)
        return;
    // Finish can be pressed on the install page itself, before HandleInstallChoice has stored the
    // selection, so it is read here again.
    if (FInstallPage)
        FImportProcess = static_cast<TImportProcess>(FInstallPage->Selection());
    TComponentOrder order{.Process = FImportProcess,
                          .UnitFile = Trim(FNewComponentPage->GetUnitFileName()),
                          .ClassName = Trim(FNewComponentPage->GetComponentName()),
                          .PalettePage = Trim(FNewComponentPage->GetPalettePage()),
                          .Ancestor = Ancestor(),
                          .SearchPath = Trim(FNewComponentPage->GetSearchPath()),
                          .Creator = Creator()};
    // PageLeaving has stopped this case on the page already. The check is repeated because a
    // folder can disappear in between, and the exception ends the wizard before a package is made.
    if (const std::string folder = MissingFolder(); !folder.empty())
        throw Exception(Format("The folder %s does not exist", folder));
    // With ".pas" as the extension, "Foo" and "Foo.txt" both become "Foo.pas". An empty extension
    // leaves the name as typed.
    if (const std::string ext = tavrin::UnitSourceExt(); !ext.empty() && ExtractFileExt(order.UnitFile) != ext)
        order.UnitFile = ChangeFileExt(order.UnitFile, ext);
    if (!order.Creator)
        return;
    if (order.Process == ipCreateNewPackage && FNewPackagePage) {
        order.NewPackage = Trim(FNewPackagePage->GetPackageName());
        order.PackageDescription = FNewPackagePage->GetPackageDescription();
    } else if (order.Process == ipInstallIntoExistingPackage && FExistingPackagePage) {
        const auto selection = Supports<ISingleSelection>(FExistingPackagePage->GetSelectionManager());
        const TSelectionItem item = selection ? selection->GetSelection() : TSelectionItem{};
        // The package's project file is the third column of the selected row. A row with fewer
        // columns leaves the name empty, which TargetPackage answers with null.
        if (item.size() > 2)
            order.ExistingPackage = item[2];
    }
    // A package is not opened beside a build: the build is stopped, and the component made once it has ended, while
    // the window goes on.
    if (order.Installing() && tavrin::CompileThreadActive())
        return tavrin::CancelBackgroundCompileThen(
            [wizard = Ref<TNewComponentWizard>(this), order] { wizard->Complete(order); }, this);
    // Reached when no package is involved or no compile is running; otherwise the same call is
    // made from the callback above, whose reference keeps the wizard alive until then.
    Complete(order);
}

// The posted function owns a reference to the wizard, so the step can use it although Finish has
// released the window and its pages.
void TNewComponentWizard::Then(std::function<void(TNewComponentWizard&)> step) {
    Post(this, [wizard = Ref<TNewComponentWizard>(this), step = std::move(step)] {
        const auto personalities = PersonalityServices();
        const std::string personality = wizard->GetPersonality();
        std::string previous;
        if (personalities && !personality.empty()) {
            // The previous personality is noted before the switch and put back after the step,
            // even if the step throws. Other code that runs between two steps thus finds its own
            // personality current.
            previous = personalities->GetCurrentPersonality();
            personalities->SetCurrentPersonality(personality);
        }
        const TFinally restore([&] {
            if (!previous.empty())
                personalities->SetCurrentPersonality(previous);
        });
        step(*wizard);
    });
}

// Settles the project that the unit is for: the active one, the package made or opened here, or
// none for a plain unit. Making the unit is posted, with the order copied into the step, as the
// caller's order may be gone when it runs.
void TNewComponentWizard::Complete(const TComponentOrder& order) {
    Ref<ICustomProject> project;
    if (order.Process == ipAddToActiveProject)
        project = tavrin::MainProjectGroup().GetActiveProject();
    else if (order.Installing())
        project = TargetPackage(order);
    Then([order, project](TNewComponentWizard& wizard) { wizard.CreateUnit(order, project); });
}

void TNewComponentWizard::CreateUnit(const TComponentOrder& order, const Ref<ICustomProject>& project) {
    const bool installing = order.Installing();
    std::string unitFile = order.UnitFile;
    // A name without a folder goes beside the project file if there is a project, else into the
    // default projects folder. "Gauge.pas" for a package in "packs" becomes "packs/Gauge.pas".
    if (ExtractFilePath(unitFile).empty()) {
        const std::string folder = project ? ExtractFilePath(project->GetFileName())
                                   : tavrin::DirectoryServices
                                       ? tavrin::DirectoryServices->GetDefaultProjectsDirectory()
                                       : std::string();
        unitFile = JoinPath(folder, unitFile);
    }
    // A package is given the unit below, through its own list of files.
    if (auto* pascal = dynamic_cast<TPascalComponentCreator*>(order.Creator.Get()))
        pascal->FIntoProject = bool(project) && !installing;
    TDocModule* module = order.Creator->CreateComponent(unitFile, order.ClassName, order.PalettePage, order.Ancestor);
    // Without a module the settings stay as they were, and neither the library path nor the
    // package is touched.
    if (!module)
        return;
    module->Show();
    FFinished = true;
    // Remembered after the unit has been made, so that a failed attempt does not change the next
    // proposal. The folder stored is the resolved one, even if the user typed a bare file name.
    if (tavrin::HasAppIniFile()) {
        tavrin::AppIniFile().WriteString(SettingsSection, "PalettePage", order.PalettePage);
        tavrin::AppIniFile().WriteString(SettingsSection, "UnitDirName", ExtractFileDir(unitFile));
    }
    if (installing && project) {
        // Done before the package step is posted, so that the unit's folder is already on the path
        // when the package is built. The module's own file name is used from here on.
        PutOnLibraryPath(order.SearchPath, module->GetFileName());
        // The step captures the file name instead of the module, which might be closed before the
        // step runs.
        Then([project, unit = module->GetFileName()](TNewComponentWizard& wizard) {
            wizard.AddToPackage(project, unit);
        });
    }
}

// Starts from the path shown on the page, not from the stored one, so that changes the user made
// there are saved together with the new folder.
void TNewComponentWizard::PutOnLibraryPath(std::string searchPath, const std::string& unitFile) {
    const auto options = tavrin::GetCompilerEnvOptions(FPersonality);
    if (!options)
        return;
    tavrin::TDirList list({}, std::move(searchPath));
    // The folder is stored with a root macro where one applies, the reverse of the expansion in
    // FillComponentPage.
    list.IncludePath(tavrin::CollapseRootMacro(ExtractFileDir(unitFile)));
    // The option is written when the list really differs, which spares a needless change when the
    // folder was on the path before.
    if (list.DirList() != options->GetValue(tavrin::TCompilerEnvOption::LibraryPath, {}))
        options->SetValue(tavrin::TCompilerEnvOption::LibraryPath, {}, list.DirList());
}

// The unit has to be in the package's list of files before InstallPackage starts, or the build
// would go ahead without the new component.
void TNewComponentWizard::AddToPackage(const Ref<ICustomProject>& project, const std::string& unitFile) {
    if (const auto package = Supports<IOTAProject>(project))
        package->AddFile(unitFile, true);
    InstallPackage(project);
}

// A QPointer becomes null by itself when the action is destroyed. The action may thus be deleted
// with the main form and again in DoneNewComponentWizard, where deleting null does nothing.
QPointer<TAction> Command;
// Stands for this code in the two main form events; it must exist before they are subscribed to,
// as they are given its address.
std::optional<TObject> Listener;
Ref<TPascalComponentCreator> PascalCreator;

// Needs the main form's action list and menu, so it runs once the form has been created. The
// command is disabled while there is no wizard service, matching the test in CreateNewComponent.
void AddCommand() {
    Command = QuorvelIDE->GetActionList()->Add({.Name = "ComponentNewCommand",
                                                .Caption = "&New Component...",
                                                .Category = "Component",
                                                .Hint = "New Component",
                                                .Execute = [] { CreateNewComponent(); },
                                                .Enabled = [] { return bool(QuorvelWizards); }});
    SetMenuItemName(Command, "ComponentNewItem");
    SetFormerNames(Command, {"ComponentNewComponentCommand"});
    QWidget* menu = QuorvelIDE->GetMainMenu();
    // Tries the places in order and stops at the first that works: before the entry that adds to a
    // package, before the menu's separator, and finally at the end of the Component menu.
    if (!InsertMenuItem(menu, TMenuPlace::Before, "ComponentAddToPackage", Command) &&
        !InsertMenuItem(menu, TMenuPlace::Before, "ComponentN1", Command))
        InsertMenuItem(menu, TMenuPlace::LastChild, "ComponentMenu", Command);
}

}  // namespace

// "TButton [StdCtrls]" has its bracket at index 8, so "TButton " is taken and trimmed to
// "TButton". Without a bracket, `find` gives npos and the whole entry is used.
std::string ComponentClassName(std::string_view entry) {
    return Trim(entry.substr(0, entry.find('[')));
}

// Finds the first free numbered name after the ancestor's. "TButton [StdCtrls]" gives "TButton1",
// or "TButton2" if the first is taken; "TButton2" itself is split into "TButton" and 2, and the
// search starts at "TButton3".
std::string ProposeComponentName(std::string_view ancestor, const TStrings& taken) {
    std::string base = ComponentClassName(ancestor);
    size_t digits = base.size();
    while (digits > 0 && IsDigit(base[digits - 1]))
        --digits;
    long long number = 1;
    if (digits < base.size()) {
        number = std::stoll(base.substr(digits)) + 1;
        base.resize(digits);
    }
    // Entries may carry a unit in brackets, which is removed before comparing. Case is ignored,
    // because Pascal does not tell "tbutton1" from "TButton1".
    const auto used = [&](const std::string& name) {
        return std::ranges::any_of(taken, [&](const std::string& entry) {
            return SameText(ComponentClassName(entry), name);
        });
    };
    std::string candidate;
    // The loop ends because `taken` is finite: sooner or later a number is reached that no entry
    // uses.
    for (;; ++number)
        if (candidate = base + std::to_string(number); !used(candidate))
            return candidate;
}

// Drops the leading T of a class name: "TGauge" with ".pas" gives "Gauge.pas". A name that is just
// "T" is kept whole, so that the unit does not end up without a name, and an empty class name
// gives an empty string rather than a bare extension.
std::string ProposeUnitName(std::string_view className, std::string_view extension) {
    if (className.empty())
        return {};
    const bool prefixed = className.size() > 1 && (className[0] == 'T' || className[0] == 't');
    return std::string(prefixed ? className.substr(1) : className) + std::string(extension);
}

// Keeps TComponent and its descendants, as rows of class name and unit name; RegisteredEntries
// relies on that order of columns. The rows are sorted by class name without regard to case, and
// classes of the same name come in no fixed order.
std::vector<std::vector<std::string>> ComponentRows(const std::vector<TClassDescription>& classes) {
    std::vector<std::vector<std::string>> rows;
    for (const TClassDescription& description : classes)
        if (description.Name == "TComponent" || description.InheritsFrom("TComponent"))
            rows.push_back({description.Name, description.UnitName});
    std::ranges::sort(rows, [](const auto& a, const auto& b) { return CompareText(a[0], b[0]) < 0; });
    return rows;
}

// Opens the file and then searches the open modules for it. The extension is left out of the
// comparison, since a package may be listed under another of its files: for "Tools.sproj" a module
// "Tools.spk" matches, as the wanted name is given that module's extension first. Null when no
// open package has the name.
Ref<ICustomProject> OpenPackageProject(std::string_view fileName) {
    if (const auto actions = Service<IOTAActionServices>())
        actions->OpenProject(fileName, false);
    const auto modules = Service<IOTAModuleServices>();
    for (int index = 0; modules && index < modules->GetModuleCount(); ++index) {
        const auto module = modules->GetModule(index);
        if (!Supports<IPackageProject>(module))
            continue;
        const std::string name = module->GetFileName();
        if (SameText(name, ChangeFileExt(fileName, ExtractFileExt(name))))
            return Supports<ICustomProject>(module);
    }
    return nullptr;
}

// Checks the characters alone, not whether the file or its folder exists. Separators and colons
// pass, because whole paths are checked here as well.
bool IsValidPackagePath(std::string_view fileName) {
    return !fileName.empty() && fileName.find_first_of("\"*<>?|") == fileName.npos;
}

// Makes a package project under a usable name, whatever was typed. Null when the personality has
// no trait for creating packages, which callers must expect.
Ref<tavrin::ICustomProject> CreateNewPackage(std::string_view personality, std::string_view fileName,
                                     std::string_view description) {
    const auto services = PersonalityServices();
    const auto trait = services ? services->FindTrait<ICreatePackageTrait>(personality) : nullptr;
    if (!trait)
        return nullptr;
    // An absolute path with valid characters is kept. Otherwise the bare file name is placed in
    // the startup folder, so "sub/Tools.sproj" loses its "sub". If even the file name is unusable,
    // a free name of the form "Package%d.spk" is made, checked against the related extensions as
    // well.
    std::string name;
    if (IsValidPackagePath(fileName) && IsAbsolutePath(fileName))
        name = std::string(fileName);
    else if (!ExtractFileName(fileName).empty() && IsValidPackagePath(ExtractFileName(fileName)))
        name = JoinPath(tavrin::StartupDir, ExtractFileName(fileName));
    else
        name = tavrin::MakeUniqueFileName(JoinPath(tavrin::StartupDir, "Package%d.spk"),
                                          {".orvoproj", ".sproj", ".spr", ".res", ".vmproj"});
    // A missing folder is created for a package, unlike the unit's folder, whose absence makes
    // Finish stop.
    if (const std::string folder = ExtractFileDir(name); !folder.empty() && !DirectoryExists(folder))
        ForceDirectories(folder);
    return CreatePackageProject(*trait, name, description);
}

bool CreateNewComponent(std::string_view personality) {
    if (!QuorvelWizards)
        return false;
    // This reference keeps the wizard object valid after Show returns, even if the window has let
    // go of it by then.
    const auto wizard = New<TNewComponentWizard>(personality);
    QuorvelWizards->CreateWizard(wizard)->Show();
    return wizard->Finished();
}

// The framework service has to be there already: without it the Pascal creator is not registered,
// and FirstPage has no Pascal choice to offer. The menu command waits for the main form, whose
// menu it goes into.
void InitNewComponentWizard() {
    PascalCreator = New<TPascalComponentCreator>();
    if (const auto frameworks = Service<tavrin::IFrameworkServices>())
        frameworks->RegisterComponentCreator(FrameworkName, sSarvikPersonality, PascalCreator);
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddCommand);
    MainFormDestroyed().Add(&*Listener, [] { delete Command.data(); });
}

// Undoes the setup and can run whether or not the main form still exists, since Command is null
// once the action has gone with the form.
void DoneNewComponentWizard() {
    delete Command.data();
    Listener.reset();
    PascalCreator = nullptr;
}

}  // namespace pellam
