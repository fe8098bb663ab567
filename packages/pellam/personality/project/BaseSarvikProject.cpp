/// The life of a Pascal project, and its own files.
#include "pellam/personality/project/BaseSarvikProject.h"

#include <filesystem>
#include <optional>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/xml/XmlIniFile.h"
#include "pellam/personality/nodes/BaseProjectContainer.h"
#include "pellam/personality/nodes/PkgEditors.h"
#include "pellam/personality/options/OptionsHandlers.h"
#include "pellam/source-model/project/ProjectSourceIntf.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/project-manager/opening/ProjectWelcomeIntf.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectTraits.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/modules/Creators.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr char SourceSection[] = "Source";

// Prepares the origin for a project that is being created: the file system is the creator's, if it
// is a tool that has one, and there is no document yet to read from.
TProjectOrigin WithFileSystemOf(TProjectOrigin origin, const Ref<IProjectCreator>& creator) {
    const auto tool = Supports<IToolProjectCreator>(creator);
    origin.FileSystem = tool ? tool->GetFileSystem() : "";
    origin.Document = nullptr;
    return origin;
}

}  // namespace

bool IsPackageSource(std::string_view fileName) {
    return HasExtension(fileName, ".spk") || HasExtension(fileName, ".spkw");
}

// The pattern holds a %d for the number. The extensions are those of files that may stand beside a
// project, so that a new name does not fall in with an older project's leftovers.
std::string UniqueProjectFileName(std::string_view pattern) {
    return MakeUniqueFileName(Concat({StartupDir, pattern}),
                              {".orvoproj", SarvikProjectExt, ".spr", ".spk", ".res", ".vmproj"});
}

// Reads the name from the MSBuild property or, for the older format, from the personality's node
// in the document. An empty result means that none is stored, and OpenExisting then chooses one.
std::string StoredMainSourceName(const TProjectOrigin& origin, std::string_view personality) {
    std::string name;
    if (origin.SupportMSBuild)
        name = origin.MSProjectFile->GetGlobalProperty(MainSourceProperty).Value;
    else if (const auto node = GetPersonalityNode(origin.Document, personality, false))
        name = TXmlIniFile(node).ReadString(SourceSection, MainSourceProperty);
    // An empty name is handed back untouched, since qualifying it could yield a path and hide that
    // nothing was stored. Otherwise a relative name is resolved against the project file.
    return name.empty() ? name : FindPathIgnoringCase(QualifyPath(origin.FileName, name));
}

// Birth and death

TBaseSarvikProject::TBaseSarvikProject(TProjectOrigin origin, std::string personality)
    : TCustomProject(origin), FPersonality(std::move(personality)), FMainSourceFileSystem(origin.FileSystem) {}

TBaseSarvikProject::TBaseSarvikProject(TProjectOrigin origin, std::string personality, Ref<IProjectCreator> creator)
    : TBaseSarvikProject(WithFileSystemOf(std::move(origin), creator), std::move(personality)) {
    // Moved only here, after the delegated constructor has read the creator's file system.
    // FProjectCreator marks the project as being created and is dropped at the end of
    // AfterConstruction, while FCreator stays.
    FCreator = FProjectCreator = std::move(creator);
}

TBaseSarvikProject::~TBaseSarvikProject() = default;

// Takes one of two ways. Without a creator the project exists on disk, and the base class is
// initialized before OpenExisting reads the document. With one, the names are settled first and
// CreateNew fills the source.
void TBaseSarvikProject::Initialize() {
    if (!FProjectCreator) {
        TCustomProject::Initialize();
        return OpenExisting();
    }
    const Ref<IFile> source = FProjectCreator->GetSource();
    if (!source)
        throw EModuleError("Creator must supply a source file");
    std::string name = source->GetName().empty() ? UniqueProjectFileName("Project%d.spr") : source->GetName();
    // The project file takes its name from the source. Without MSBuild, "App.spr" gives
    // "App.orvoproj". If the creator named the source "App.orvoproj" itself, the two would be one
    // file, so the source becomes "App.spr".
    FProjectFileName = ChangeFileExt(name, FSupportMSBuild ? SarvikProjectExt : ".orvoproj");
    if (name == FProjectFileName)
        name = ChangeFileExt(name, ".spr");
    TCustomProject::Initialize();
    FMainSource = NewOwned<TEditBuffer>(GetModuleIntf(), name, FMainSourceFileSystem, false);
    CreateNew(*source);
}

// Finds the main source in three steps: the stored name, then a source that a hiding project makes
// for itself, then the project's own name with ".spr". After that it installs the handlers,
// between the two halves of an upgrade if the stored version calls for one.
void TBaseSarvikProject::OpenExisting() {
    std::string name = StoredMainSourceName({.FileName = FProjectFileName,
                                             .Document = FProjectDocument,
                                             .SupportMSBuild = FSupportMSBuild,
                                             .MSProjectFile = FMSProjectFile},
                                            FPersonality);
    if (name.empty() && HidesMainSource())
        FMainSource =
            As<IHideMainSource>(this)->CreateMainSource(FProjectFileName, FPersonality, FMainSourceFileSystem);
    // Also reached when a hiding project had no stored name and made no source, so the name may
    // still be empty here.
    if (!FMainSource) {
        if (name.empty())
            name = ChangeFileExt(FProjectFileName, ".spr");
        if (!GetFileSystem()->FileExists(name))
            throw Exception(Format("Cannot find project MainSource file, %s", name));
        FMainSource = NewOwned<TEditBuffer>(GetModuleIntf(), name, FMainSourceFileSystem, true);
    }

    const std::string version = GetPersonalityVersion(FProjectDocument, FMSProjectFile);
    // The flag holds for the rest of this call, through DoEndUpgrade, and is put back even if an
    // exception leaves the function.
    TScopedValue upgrading(FUpgradingProject, IsUpgradeNeeded(version));
    if (FUpgradingProject)
        DoBeginUpgrade(version, FProjectDocument);
    // Must come before the options are asked for: a personality without registered options shows
    // itself only now, as a project that cannot be loaded.
    InstallModuleHandlers();
    if (!GetOptions())
        throw Exception(Format("Unable to load project %s: no project options are registered for its personality %s",
                               FProjectFileName, FPersonality));
    if (FUpgradingProject)
        DoEndUpgrade(version, FProjectDocument);
}

// The source text is in the buffer before the handlers are installed, because the options may
// depend on what the source says. The creator's own options come after the standard configurations
// and so have the last word.
void TBaseSarvikProject::CreateNew(IFile& source) {
    const bool existing = FProjectCreator->GetExisting();
    FillBuffer(*FMainSource, &source, existing);
    if (FSupportMSBuild)
        Versions().WriteProjectVersion(CurrentProjectVersion);
    InstallModuleHandlers();
    // Standard configurations are set only for a project that is really new, uses MSBuild and did
    // not get its options from a stored default, which they would overwrite.
    const auto helper = Supports<IInternalUpgradeHelper>(GetOptions());
    if (!existing && FSupportMSBuild && helper && !helper->LoadedFromDefault())
        SetStandardConfigurations();
    if (const auto extended = Supports<IExtendedSourceCreator>(FProjectCreator))
        IsUnnamed = extended->GetUnNamed();
    FProjectCreator->SetInitialOptions(GetProjectIntf());
    SetIsModified(true);
    // A project made around an existing file must never be thrown away with that file.
    // PerformModuleCleanup relies on this mark.
    IsDiscardable = !existing;
}

void TBaseSarvikProject::SetStandardConfigurations() {
    // The options depend on what the source says that it is.
    GetIsValid();
    if (const auto helper = Supports<IInternalUpgradeHelper>(GetOptions())) {
        helper->SetReleaseOptions();
        helper->SetDebugOptions();
    }
}

// Runs the steps that need a fully built object: conversion and upgrade, the first project file,
// the creator's modules, one check of the source, and last the saved point and the subscription to
// module changes.
void TBaseSarvikProject::AfterConstruction() {
    const bool converted = UpgradeProjectToMSBuild();
    // The upgrade is told whether the conversion has already taken place, and a converted project
    // is saved at once.
    Versions().UpgradeProject(!converted);
    if (converted)
        Save(false, true);
    // The imports that come next must follow the properties.
    if (Opening().NewlyCreated())
        UpdateProjectFile();
    TCustomProject::AfterConstruction();
    // The creator's modules are added only if the source parses. FProjectCreator is still needed
    // here and is released below.
    if (FProjectCreator && GetIsValid())
        FinishCreated();
    AddCleanupExtensions({".exe", ".dll", ".qpl"});
    // A source with an error is still opened, or it could never be mended. A parse that the steps above made and
    // that nothing has changed since is good: a large source is not read once more only to find the same.
    // The opening's one full parse of the main source runs on the main thread (a 20 MB source of short comments
    // holds the window some 60 ms): the parse's own updates still run inside it, so it cannot yet move to the
    // parser thread.
    if (const auto source = Supports<IInternalValidate>(this))
        Guarded([&] { source->CheckValid(); });
    FProjectCreator = nullptr;
    // A project that is already modified or has no name yet has no saved state to return to, so it
    // gets no saved point and undoing edits cannot mark it unmodified.
    if (!GetModified() && !IsUnnamed)
        NoteSavedPoint();
    Members().AttachToModules();
    if (const auto events = Service<IModuleEvents>())
        events->EvModuleModified.Add(this, [this](TDocModule* module, const std::string&) {
            // Every project listens to all modules and marks only itself. A unit owned by two
            // compiled projects marks both as modified since the compile, and a project that was
            // not compiled ignores it.
            if (GetProjectState().Has(TProjectState::Compiled) && (module == this || module->Owners().Has(this)))
                SetProjectState(GetProjectState() | TProjectState::ModSinceCompile);
        });
}

void TBaseSarvikProject::FinishCreated() {
    FProjectCreator->CreateDefaultModule(this);
    if (const auto tool = Supports<IToolProjectCreator>(FProjectCreator))
        tool->NewDefaultProjectModule(GetProjectIntf());
    // Set again after the creator has added its modules, whatever those steps did to the mark.
    IsDiscardable = !FProjectCreator->GetExisting();
}

void TBaseSarvikProject::Finalize() {
    // Runs when the function is left, also by an exception, so the buffer is still there while the
    // base class finalizes.
    TFinally freeSource([this] { FMainSource.reset(); });
    // -1 means that no compiler state was ever taken. The field is reset to -1 before the compiler
    // is called, so a failure there leaves no number behind, and the guard lets the rest of
    // Finalize go on.
    if (FCompState != -1)
        Guarded([this] {
            if (const auto compiler = Compiler())
                compiler->ClearCompState(std::exchange(FCompState, -1));
        });
    TCustomProject::Finalize();
}

// Clears away what a new project left on disk when it is closed without ever getting a name. Any
// other project is left alone.
void TBaseSarvikProject::PerformModuleCleanup() {
    if (!IsDiscardable || !IsUnnamed)
        return;
    TCustomProject::PerformModuleCleanup();
    if (GetOptions())
        DeleteFile(QualifyPath(GetFileName(), GetTargetName()));
    const std::string directory = ExtractFileDir(GetFileName());
    // The shared folders are kept even if they are empty. Without DirectoryServices the default
    // folder is not known, and no directory is removed.
    if (DirectoryServices && !SamePath(directory, DirectoryServices->GetDefaultProjectsDirectory()) &&
        !SamePath(directory, StartupDir)) {
        std::error_code notEmpty;
        // std::filesystem::remove takes only an empty directory, and with an error code it reports
        // a full one without throwing. A symbolic link is left out because remove would delete the
        // link itself, however full its target is.
        if (!std::filesystem::is_symlink(directory, notEmpty))
            std::filesystem::remove(directory, notEmpty);
    }
}

// What it is

void TBaseSarvikProject::AddProjectModuleHandler(Ref<IInterface> handler) {
    As<IProjectOptionsModule>(this)->AddProjectOptionsHandler(std::move(handler));
}

// Empty before the source buffer is made and again after Finalize has freed it.
std::string TBaseSarvikProject::GetMainSourceName() {
    return FMainSource ? FMainSource->FileName() : "";
}

bool TBaseSarvikProject::HidesMainSource() {
    const auto hider = Supports<IHideMainSource>(this);
    return hider && hider->HidesMainSource();
}

std::string TBaseSarvikProject::GetModuleTab(TEditBuffer*) {
    const auto updater = Supports<IModuleUpdater>(this);
    const std::string tab = updater ? updater->GetModuleTab() : "";
    return tab.empty() ? GetModuleName() : tab;
}

std::string TBaseSarvikProject::GetModuleTitle(TEditBuffer*) {
    return ExtractFileName(GetFileName());
}

// The main source is the only buffer that the project itself owns. Any other name gives null.
TEditBuffer* TBaseSarvikProject::GetEditorBuffer(std::string_view fileName) {
    return FMainSource && SameFileName(FMainSource->FileName(), fileName) ? FMainSource.get() : nullptr;
}

TStrings TBaseSarvikProject::GetAssociatedFiles() {
    TStrings files = TCustomProject::GetAssociatedFiles();
    if (FMainSource && !Supports<IHideMainSource>(this))
        files.push_back(FMainSource->FileName());
    if (const auto resource = Supports<IProjectResource>(this); resource && resource->GetHasResourceRef())
        files.push_back(resource->GetResourceFileName());
    return files;
}

// Tries the welcome page, then the personality's main form, and shows the project in the ordinary
// way only if neither took over.
void TBaseSarvikProject::DisplayProject() {
    if (OpenProjectWelcomePage(*this))
        return;
    if (const auto handler = Internal(); !handler || !handler->ShowMainForm())
        TCustomProject::DisplayProject();
}

Ref<ICustomProjectContainer> TBaseSarvikProject::GetProjectContainer(const Ref<IModelContainer>& model) {
    return New<TStdSarvikProjectContainer>(model, GetFileName());
}

// Compiling

Ref<ICompiler> TBaseSarvikProject::Compiler() {
    return tavrin::Compiler(FPersonality, GetProjectIntf()->GetCurrentPlatform(), TNoCompilerWarning::None);
}

// The state is requested from the compiler on first use and then kept. During a background compile
// none is requested: the caller gets -1, and a later call tries again.
int TBaseSarvikProject::GetCompState() {
    if (FCompState == -1 && !GetBackgroundCompileActive())
        if (const auto compiler = Compiler())
            FCompState = compiler->NewCompState();
    return FCompState;
}

void TBaseSarvikProject::SetActive(bool active) {
    TCustomProject::SetActive(active);
    try {
        // The compiler is looked up only when the project becomes active and no background compile
        // is running.
        if (const auto compiler = active && !GetBackgroundCompileActive() ? Compiler() : nullptr)
            compiler->SetCompState(GetCompState());
    } catch (const EModuleNotFound&) {
        // The first compile reports it.
    }
}

// Saving and reloading

void TBaseSarvikProject::Modified() {
    TCustomProject::Modified();
    // Listeners hear of the main source only when its text is unsaved, not when just an option or
    // the list of files has changed.
    if (!FMainSource || !FMainSource->GetIsModified())
        return;
    SendServiceEvent(&IModuleEvents::EvModuleModified, this, FMainSource->FileName());
}

// Tells changes that came from the source text from all others, so that undoing the text can make
// the project unmodified again. Say it was saved at count 10 and an edit takes the count to 11:
// BySource becomes 1 and matches. If an option then raises the count to 12, the difference is 2
// against 1, and the project stays modified even after an undo.
void TBaseSarvikProject::SourceModified() {
    // Read before the base class is called, because that call is what raises the count.
    const unsigned before = Saves().Changes();
    TCustomProject::SourceModified();
    if (!FSavedPoint || !FMainSource)
        return;
    // A mark that comes with no change of the text, as for a file that only the project file lists, is not taken
    // back with the text.
    if (const uint64_t revision = FMainSource->TextRevision(); revision != FSavedPoint->SourceRevision) {
        FSavedPoint->BySource += Saves().Changes() - before;
        FSavedPoint->SourceRevision = revision;
    }
    if (GetModified() && IsAsSaved()) {
        SetIsModified(false);
        TCustomProject::UnModifySource();
    }
}

void TBaseSarvikProject::UnModifySource() {
    if (GetModified() && IsAsSaved())
        SetIsModified(false);
    TCustomProject::UnModifySource();
}

// To be called only when memory and disk agree. It fixes the count and the text revision that
// SourceModified and IsAsSaved compare against.
void TBaseSarvikProject::NoteSavedPoint() {
    FSavedPoint =
        TSavedPoint{.Changes = Saves().Changes(), .SourceRevision = FMainSource ? FMainSource->TextRevision() : 0};
}

// Answers whether everything is back at the last saved point: no changes but those of the source,
// no changed options, a source text equal to the saved one and an untouched resource. It also has
// an effect, as it clears the source's modified mark when the text matches.
bool TBaseSarvikProject::IsAsSaved() {
    if (!FSavedPoint || Saves().Changes() - FSavedPoint->Changes != FSavedPoint->BySource ||
        Target().GetOptionsModified())
        return false;
    if (FMainSource && !HidesMainSource()) {
        // The designer's steps change the source by edits of their own, which its undo cannot tell taken back.
        if (FMainSource->GetIsModified() && FMainSource->TextIsAsSaved())
            FMainSource->SetModified(false);
        if (FMainSource->GetIsModified())
            return false;
    }
    const auto resource = Supports<IProjectResource>(this);
    const auto file = resource ? resource->GetResourceFile() : nullptr;
    return !file || !file->Modified();
}

std::string TBaseSarvikProject::GetSaveFilter() {
    return FSupportMSBuild ? Concat({SarvikProjectFilter, "|", AnyFileFilter}) : TCustomProject::GetSaveFilter();
}

TStrings TBaseSarvikProject::GetOverwriteFiles(std::string_view fileName) {
    TStrings files = TCustomProject::GetOverwriteFiles(fileName);
    // Lists the files that would be written beside the new name. Saving App as Shop turns App.spr
    // into Shop.spr and App.res into Shop.res, while an associated file with another name and no
    // ".res" extension is not listed.
    for (const auto& own : GetAssociatedFiles())
        if (own != GetFileName() && (HasExtension(own, ".res") || ExtractModuleName(own) == GetModuleName()))
            files.push_back(ChangeFileExt(fileName, ExtractFileExt(own)));
    return files;
}

void TBaseSarvikProject::WriteProjectList() {
    // Without a parse the list is not whole, and what the project file has is the best that is known.
    if (const auto list = Supports<IProjectListUpdater>(this); list && GetIsValid())
        list->WriteProjectList();
}

void TBaseSarvikProject::UpdateProjectFile() {
    if (!FSupportMSBuild)
        return;
    WriteProjectList();
    // The options will pass for saved.
    if (Target().GetOptionsModified())
        SetIsModified(true);
    if (const auto options = GetOptions())
        options->Save();
}

void TBaseSarvikProject::SaveFile() {
    // The main source, the resources and the project files are saved as one, and reach the disk together.
    std::optional<TSaveTogether> together;
    // Only files on the ordinary file system are grouped. Elsewhere each file is written directly,
    // and sourceWritten stays empty.
    if (GetFileSystemId().empty()) {
        together.emplace(ExtractFilePath(GetFileName()));
        together->Expect(FilesToSave());
    }
    // Remembered now because saving clears the mark, and the undo below has to know what it was.
    const bool sourceModified = FMainSource && FMainSource->GetIsModified();
    std::optional<uint64_t> sourceWritten;
    // The group puts the old files back, so the source is unsaved again, and where it was written, its text is no
    // longer what its file holds; nor is it known where the project was saved.
    const auto undo = [this, sourceModified](const std::optional<uint64_t>& written) {
        // If the source was written, the buffer must learn that its file holds older text again.
        // If it was not, it is enough to restore the modified mark that it had.
        FSavedPoint.reset();
        if (FMainSource && written)
            FMainSource->SaveUndone();
        else if (FMainSource && sourceModified)
            FMainSource->SetModified(true);
    };
    // From here until all files are written there is no state that counts as saved. An early
    // return or an exception leaves it so.
    FSavedPoint.reset();
    try {
        // With a group, the source is only written, and its save is completed in the callback
        // below. A refused write ends the whole save before the project file is touched.
        if (!HidesMainSource() && !SaveMainSource(together ? &sourceWritten : nullptr))
            return;
        WriteProjectList();
        if (const auto handler = Internal())
            handler->SaveFile();
        TCustomProject::SaveFile();
        NoteSavedPoint();
        if (!together)
            return;
        // Both callbacks copy sourceWritten, since a local variable must not be referred to once
        // this function has returned. They check FMainSource for the same reason.
        const auto finished = [this, sourceWritten] {
            if (sourceWritten && FMainSource) {
                FMainSource->FinishSave(*sourceWritten);
                FMainSource->UpdateViews(false);
            }
        };
        Saves().Finish(*together, finished, [undo, sourceWritten] { undo(sourceWritten); });
    } catch (...) {
        // Without a group there are no old files to put back, and the error is simply passed on.
        if (together) {
            // The old files are back once the group has ended, and only then does the source find its date again.
            together.reset();
            undo(sourceWritten);
        }
        throw;
    }
}

TStrings TBaseSarvikProject::FilesToSave() {
    // Those that a save writes, as far as can be told before: a group of one file waits for the disk only once.
    TStrings files{FProjectFileName, LocalFile().ToSave()};
    const std::string mainSource = GetMainSourceName();
    if (!HidesMainSource() && FMainSource &&
        (FMainSource->GetIsModified() || !FMainSource->FileSystem().FileExists(mainSource)))
        files.push_back(mainSource);
    // A resource belongs to the save if it has changed or if its file is missing on disk.
    if (const auto resource = Supports<IProjectResource>(this))
        if (const auto file = resource->GetResourceFile())
            if (const std::string name = resource->GetResourceFileName(); file->Modified() || !FileExists(name))
                files.push_back(name);
    return files;
}

// Records the path even when the text need not be written. It is stored relative to the project: a
// project in /work/app with a source in /work/src stores ../src/App.spr. The caller passes written
// if it will complete the save itself.
bool TBaseSarvikProject::SaveMainSource(std::optional<uint64_t>* written) {
    const std::string stored = StoredPath(ExtractRelativePath(ExtractFilePath(GetFileName()), GetMainSourceName()));
    if (const auto node = GetProjectIntf()->GetProjectNode())
        TXmlIniFile(node).WriteString(SourceSection, MainSourceProperty, stored);
    // An untouched source keeps its time, so that changing an option does not look like an edit.
    if (!FMainSource->GetIsModified() && FMainSource->FileSystem().FileExists(FMainSource->FileName()))
        return true;
    return ProjectFile().GuardWrite([this, written] {
        // Without a group the buffer completes its own save. Otherwise the value from WriteSave
        // goes back to SaveFile, which hands it to FinishSave once the group is done.
        if (!written)
            return FMainSource->Save();
        *written = FMainSource->WriteSave();
        FMainSource->UpdateViews(false);
    });
}

bool TBaseSarvikProject::CheckFileDate() {
    // The first two tests keep the date from being checked for a project that does not want it or
    // whose source has no file yet.
    const bool sourceChanged = MainSourceCheckDate() && !IsUnnamed && FMainSource->CheckFileDate();
    // A statement of its own, so the project file is checked even if the source has changed. Both
    // results are needed to tell which file GetChangedFileName should name.
    const bool projectChanged = TCustomProject::CheckFileDate();
    FOnlySourceChanged = sourceChanged && !projectChanged;
    return projectChanged || sourceChanged;
}

std::string TBaseSarvikProject::GetChangedFileName() {
    return FOnlySourceChanged ? FMainSource->FileName() : TCustomProject::GetChangedFileName();
}

void TBaseSarvikProject::ReloadFile() {
    // The list is put away first, lest it be written over the items that are about to be read: the source counts as
    // changed from here, whatever text it reloads.
    ReadSourceAgainAtNextChange();
    GetModuleIntf()->NotifyModified();
    FMainSource->ReloadFile();
    TCustomProject::ReloadFile();
    FMainSource->SourceReloaded();
    // Clears the mark that the reload itself may have left. The validation that follows can change
    // the project again, and for that reason the saved point is noted only if it is still
    // unmodified.
    SetIsModified(false);
    if (const auto source = Supports<IInternalValidate>(this))
        source->Validate();
    if (!GetModified())
        NoteSavedPoint();
    Nodes().RefreshProjectView();
}

// Renaming

void TBaseSarvikProject::BeforeRename(const std::string& newFileName) {
    // The name is checked before the trait hears of it, so an exception from the check stops the
    // renaming while nothing has changed yet.
    if (const auto handler = Internal())
        handler->CheckProjectName(ExtractModuleName(newFileName));
    if (const auto trait = PersonalityServices()->FindTrait<IProjectNamingTrait>(FPersonality))
        trait->ProjectRenaming(*GetProjectIntf(), newFileName);
    TCustomProject::BeforeRename(newFileName);
}

void TBaseSarvikProject::Rename(const std::string& newFileName) {
    // A copy, because the handler needs the old name after the base class has set the new one.
    const std::string oldFileName = GetFileName();
    // The stored items are relative to the old name.
    GetIsValid();
    TCustomProject::Rename(newFileName);
    if (const auto handler = Internal())
        handler->ProjectRenamed(oldFileName);
    Modified();
}

void TBaseSarvikProject::RenameFiles(const std::string& oldFileName, const std::string& newFileName) {
    std::vector<std::pair<std::string, std::string>> moves{{oldFileName, newFileName},
                                                           {oldFileName + ".local", newFileName + ".local"}};
    // The source moves along only if it bore the project's name before and bears the new one now.
    // With App renamed to Shop, App.spr becomes Shop.spr, but a source called Main.spr stays where
    // it is. The buffer must already have its new name here, as OldFileName supplies the other
    // side of the move.
    if (ExtractModuleName(GetMainSourceName()) == GetModuleName() &&
        ExtractModuleName(FMainSource->OldFileName()) == ExtractModuleName(oldFileName)) {
        moves.emplace_back(FMainSource->OldFileName(), FMainSource->FileName());
        if (const auto resource = Supports<IProjectResource>(this); resource && resource->GetResourceFile())
            moves.emplace_back(ChangeFileExt(FMainSource->OldFileName(), ".res"), resource->GetResourceFileName());
    }
    // All moves are handed over in one call, so that project, local file, source and resource are
    // treated as one set.
    tavrin::MoveFilesTogether(moves);
    TDocModule::RenameFiles(oldFileName, newFileName);
}

// Packages

Ref<ICustomProjectContainer> TBaseSarvikPackageProject::GetProjectContainer(const Ref<IModelContainer>& model) {
    return StdPackageProjectContainerClass(model, GetFileName());
}

void TBaseSarvikPackageProject::AddToViewers() {
    // A package opened only to read its description is shown nowhere.
    if (PackageCreateMode != TPackageCreateMode::GetInfo)
        TBaseSarvikProject::AddToViewers();
}

bool TBaseSarvikPackageProject::CheckOverwrite(std::string_view fileName, std::string_view dialogTitle) {
    // The names are compared without their directories, so a generated source cannot be saved
    // under the same name in another folder either.
    if (SourceIsGenerated && SameFileName(ExtractFileName(fileName), ExtractFileName(GetFileName()))) {
        MessageDlg(
            "The source for this package could not be found, and has been automatically generated.  You must select a "
            "new name for this file.",
            TMsgDlgType::Information);
        return false;
    }
    return TBaseSarvikProject::CheckOverwrite(fileName, dialogTitle);
}

void TBaseSarvikPackageProject::Rename(const std::string& newFileName) {
    TBaseSarvikProject::Rename(newFileName);
    // Cleared only after the renaming has succeeded. If it throws, the package still counts as
    // generated and CheckOverwrite goes on asking for a new name.
    SourceIsGenerated = false;
}

}  // namespace pellam
