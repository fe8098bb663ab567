/*
 * Answers the plug-in interface of a project by passing calls on to the project behind it: file
 * entries come from a workspace handler, platforms from the build configurations, editors from the
 * main source and the resource file. Little is stored here, so answers follow the project's
 * present state; the compile information is the exception, a snapshot that UpdateCompileInfo
 * takes. The project can be absent, and methods then answer with something empty, zero or null.
 * The package variant adds a question before compiling and the tests for design-time and installed
 * packages.
 */
#include "pellam/personality/project/SarvikCodeIProject.h"

#include <QPushButton>
#include "plugin-api/Platforms.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "pellam/packages/creators/SarvikGalleryItems.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/source-model/project/UsesList.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/code/CheckinFiles.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectResourceEditor.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace pellam {
namespace {

// Extensions without dots, separated by semicolons, that both check-in lists pass on as those to
// leave out. GetTemplateFiles has a list of its own, with dots.
constexpr char NotCheckedIn[] = "dll;scp;scpil";

/// It keeps its entry, so it goes on describing the file after a parse has made new ones.
class TOTAModuleInfo : public IOTAModuleInfo {
public:
    // FUses is a plain pointer into the entry, valid as long as FEntry holds it. It is null for a
    // file that is no uses entry; the form, the design class and the lists are then empty. The
    // project is held weakly, so this object does not keep it alive.
    TOTAModuleInfo(Ref<TCustomFileEntry> entry, TBaseProject* project)
        : FEntry(entry), FUses(AsUsesEntry(entry.Get())), FProject(project) {}

    TOTAModuleType GetModuleType() override { return KindOf(*FEntry); }
    // A uses entry gives its module name; another file gives its file name with the extension,
    // such as "Logo.bmp".
    std::string GetName() override { return FUses ? FUses->ModuleName() : ExtractFileName(GetFileName()); }
    std::string GetFileName() override { return FEntry->FileName(); }
    std::string GetFormName() override { return FUses ? FUses->FormName : ""; }
    std::string GetDesignClass() override { return FUses ? FUses->DesignClass : ""; }
    TStrings GetCoClasses() override { return FUses ? FUses->CoClasses : TStrings{}; }
    TStrings GetAdditionalFiles() override { return FUses ? FUses->AdditionalFiles : TStrings{}; }
    Ref<IOTAModule> OpenModule() override {
        return FProject ? Supports<IOTAModule>(FProject->OpenModule(GetFileName(), false)) : nullptr;
    }

private:
    const Ref<TCustomFileEntry> FEntry;
    const TUsesEntry* FUses;
    TWeak<TBaseProject> FProject;
};

/// Without configurations it has no platforms, and cannot be given any.
class TProjectPlatforms : public IOTAProjectPlatforms {
public:
    explicit TProjectPlatforms(TBaseProject* project) : FProject(project) {}

    // Without configurations this still names 64-bit Linux, although the lists of platforms are
    // empty then.
    std::string CurrentPlatform() override { return Set() ? Set()->GetActivePlatform() : cLinux64Platform; }
    TStrings GetSupportedPlatforms() override { return Set() ? Set()->GetSupportedPlatforms() : TStrings{}; }
    TStrings GetEnabledPlatforms() override { return Set() ? Set()->GetEnabledPlatforms() : TStrings{}; }
    bool GetSupported(std::string_view platform) override { return Set() && Set()->GetPlatformSupported(platform); }
    bool GetEnabled(std::string_view platform) override { return Set() && Set()->GetPlatformEnabled(platform); }
    bool UsingDefaultProfile(std::string_view platform) override {
        return Set() && Set()->UsingDefaultProfile(platform);
    }
    std::string GetProfile(std::string_view platform) override {
        return Set() ? Set()->GetPlatformProfile(platform) : "";
    }
    void SetSupported(std::string_view platform, bool value) override {
        if (Set())
            Set()->SetPlatformSupported(platform, value);
    }
    void SetEnabled(std::string_view platform, bool value) override {
        if (Set())
            Set()->SetPlatformEnabled(platform, value);
    }
    void SetProfile(std::string_view platform, std::string_view profile) override {
        if (Set())
            Set()->SetPlatformProfile(platform, profile);
    }

private:
    // Looked up on each call instead of being kept, so that this object holds on to neither the
    // configurations nor the project.
    Ref<IProjectBuildConfigurations> Set() const { return ConfigurationsOf(Supports<ICustomProject>(FProject)); }

    TWeak<TBaseProject> FProject;
};

}  // namespace

TSarvikCodeIProject::TSarvikCodeIProject(TBaseSarvikProject* project)
    : TCustomCodeIProject(project), FPlatforms(New<TProjectPlatforms>(project)) {}

// The platforms object is asked first; an interface that it does not answer goes on to the base
// class.
bool TSarvikCodeIProject::QueryDelegates(TInterfaceQuery& query) {
    return query.Ask(FPlatforms) || TCustomCodeIProject::QueryDelegates(query);
}

// The cast is unchecked and relies on the constructor, which takes no other kind of project. Null
// stays null, so callers test Project() or the result before they use it.
TBaseSarvikProject* TSarvikCodeIProject::SarvikProject() const {
    return static_cast<TBaseSarvikProject*>(Project());
}

// The files that it lists

Ref<IWorkspaceProject> TSarvikCodeIProject::Workspace() {
    // The project's own handler has precedence; without one, this object is asked for the
    // interface itself. The count, the single entries and the whole list all go through here, so
    // an index below GetModuleCount refers to the same handler's entries.
    const TBaseSarvikProject* project = SarvikProject();
    if (IWorkspaceProject* handler = project ? project->Workspace() : nullptr)
        return handler;
    return Supports<IWorkspaceProject>(this);
}

int TSarvikCodeIProject::GetModuleCount() {
    const auto handler = Workspace();
    return handler ? handler->GetUsesEntriesCount() : 0;
}

// The index is passed on as it is. Null means that there is no handler or that the handler gave no
// entry, and the callers below turn it into an empty name or a null module.
TCustomFileEntry* TSarvikCodeIProject::GetFileEntry(int index) {
    const auto handler = Workspace();
    return handler ? handler->GetUsesEntry(index) : nullptr;
}

void TSarvikCodeIProject::AddItems(TGalleryItems& items) {
    // A package's thousands of entries are taken at once, where each was asked for through the project.
    const auto handler = Workspace();
    AddProjectFormTemplates(handler ? handler->GetUsesTList() : TFileEntries{}, items);
}

std::string TSarvikCodeIProject::GetFileName(int index) {
    const TCustomFileEntry* entry = GetFileEntry(index);
    return entry ? entry->FileName() : "";
}

std::string TSarvikCodeIProject::GetModuleName(int index) {
    const TCustomFileEntry* entry = GetFileEntry(index);
    return entry ? entry->ModuleName() : "";
}

Ref<IOTAModuleInfo> TSarvikCodeIProject::GetModule(int index) {
    TCustomFileEntry* entry = GetFileEntry(index);
    // A new object for each call, so two calls with the same index give different objects for one
    // entry.
    return entry ? New<TOTAModuleInfo>(entry, Project()) : nullptr;
}

bool TSarvikCodeIProject::IsFileEntryVisible(const TCustomFileEntry& entry) {
    const auto project = Supports<IProject>(this);
    return project && project->IsUsesEntryVisible(entry);
}

std::string TSarvikCodeIProject::GetCheckinList() {
    if (!Project())
        return {};
    const std::string source = SarvikProject()->GetMainSourceName();
    TStrings files{CreateCheckinList(*this, NotCheckedIn), source};
    // The compiled resources and the type library are looked for beside the main source, under its
    // name: for App.pas these are App.res and App.tlb. They are listed if they exist on disk.
    for (const char* extension : {".res", ".tlb"})
        if (const std::string file = ChangeFileExt(source, extension); FileExists(file))
            files.push_back(file);
    return Join(files, ";");
}

std::string TSarvikCodeIProject::GetAdditionalCheckinFiles(std::string_view fileName) {
    return GetAdditionalCheckinFilesForFile(*this, fileName, NotCheckedIn);
}

// Collects the files that make up a template: the entries, each form right after its unit, then
// the .res file if there is one, and last the main source and the project file. Entries without a
// name, folders and binary or library files are passed over.
TStrings TSarvikCodeIProject::GetTemplateFiles() {
    if (!Project())
        return {};
    TStrings files;
    for (const auto& entry : GetProjectFileEntries()) {
        const std::string& name = entry->FileName();
        if (name.empty() || DirectoryExists(name) || IndexText(ExtractFileExt(name), {".dll", ".scp", ".qpl"}) >= 0)
            continue;
        files.push_back(name);
        if (const std::string form = tavrin::GetFormName(*this, name); !form.empty())
            files.push_back(form);
    }
    const std::string source = SarvikProject()->GetMainSourceName();
    if (const std::string resources = ChangeFileExt(source, ".res"); FileExists(resources))
        files.push_back(resources);
    files.insert(files.end(), {source, GetFileName()});
    return files;
}

// Its own files

bool TSarvikCodeIProject::HasSource() {
    return Project() && Project()->GetMainSource();
}

int TSarvikCodeIProject::GetModuleFileCount() {
    return HasSource() + bool(ResourceFile());
}

// Index 0 is the main source and index 1 the resource file; another index, or a file that the
// project does not have, gives null. The resource editor is made anew on each call.
Ref<IOTAEditor> TSarvikCodeIProject::GetModuleFileEditor(int index) {
    if (index == 0 && HasSource())
        return SourceEditorOf(*Project()->GetMainSource());
    if (const auto file = ResourceFile(); index == 1 && file)
        return New<TOTAProjectResource>(file, Supports<IProject>(Project()));
    return nullptr;
}

std::shared_ptr<TResFile> TSarvikCodeIProject::ResourceFile() {
    const auto resources = Supports<IProjectResource>(Project());
    return resources ? resources->GetResourceFile() : nullptr;
}

// Building

void TSarvikCodeIProject::SetCompState(int state) {
    if (Project())
        SarvikProject()->SetCompState(state);
}

void TSarvikCodeIProject::AddProjectOptionsHandler(Ref<IInterface> handler) {
    // A handler registered twice is kept once, in its first place.
    if (std::ranges::find(FProjectOptionsHandlers, handler) == FProjectOptionsHandlers.end())
        FProjectOptionsHandlers.push_back(std::move(handler));
}

void TSarvikCodeIProject::UpdateCompileInfo() {
    // The emplace discards the information of the build before, so no old figure survives when the
    // compiler is gone or is not a Pascal one.
    TCompilationInformation& info = FCompileInformation.emplace(
        TCompilationInformation{.ProjectName = GetFileName(), .ExecName = GetTargetName(), .BuildTime = Now()});
    const auto compiler = Project() ? SarvikProject()->Compiler() : nullptr;
    // The position in ErrorCounts is the numeric value of the message kind, so the array and
    // TMsgKind have to stay in step.
    for (size_t kind = 0; compiler && kind < info.ErrorCounts.size(); ++kind)
        info.ErrorCounts[kind] = compiler->GetErrorCount(static_cast<TMsgKind>(kind));
    // Sizes, lines and used packages are filled in for a Pascal compiler alone; with another one
    // they keep their initial values.
    if (const auto pascal = Supports<IPascalCompiler>(compiler)) {
        const auto result = pascal->GetCompResult();
        info.CodeSize = result.CodeSize;
        info.DataSize = result.DataSize;
        info.StackSize = result.StackSize;
        info.MaxStackSize = result.MaxStackSize;
        info.TotalLines = result.TotalLines;
        info.UsedPackages = compiler->GetPackagesUsed(info.ExecName);
    }
}

// Packages

std::string TSarvikCodeIPackageProject::OptionText(std::string_view name) {
    const auto options = GetOptions();
    return options ? options->GetOption(name).AsString() : "";
}

// Asks only for a package whose source is generated; anything else goes on at once. Skip passes
// over this package, Yes goes on if the save succeeds, and Cancel or a save that fails gives Stop.
TCompileVerdict TSarvikCodeIPackageProject::CheckBeforeCompile() {
    const auto* package = dynamic_cast<TBaseSarvikPackageProject*>(Project());
    if (!package || !package->SourceIsGenerated)
        return TCompileVerdict::GoOn;
    const TModalResult answer = TMessageBox{
        .Text = "This package must be saved to a new name to be compiled.  Do you want to save it now?",
        .Type = TMsgDlgType::Confirmation,
        .Buttons = Yes | No | Cancel,
        .Prepare = [](QWidget& box) {
            // Only the caption changes: the button still answers No, which is tested below. The
            // cast to a reference throws if the box is not a TDialog.
            dynamic_cast<TDialog&>(box).StandardButton(No)->setText("&Skip");
        }}.Show();
    if (answer == No)
        return TCompileVerdict::Skip;
    // Stays false on Cancel, and also when Save throws, since the assignment is then not reached.
    bool saved = false;
    if (answer == Yes)
        Guarded([&] { saved = Save(true, true); });
    return saved ? TCompileVerdict::GoOn : TCompileVerdict::Stop;
}

// Reads the base configuration, so a value set in a configuration derived from it does not count.
// Without configurations the answer is false.
bool TSarvikCodeIPackageProject::IsDesignPackage() {
    const auto configurations = ConfigurationsOf(this);
    return configurations && !configurations->GetBaseConfiguration()->GetBoolean("RuntimeOnlyPackage");
}

// The package is looked up by the bare file name of its target, so the output folder plays no
// part. A package that is known but not installed gives false.
bool TSarvikCodeIPackageProject::IsInstalled() {
    const auto package = Packages().FindPackage(ExtractFileName(GetTargetName()));
    return package && package->GetInstalled();
}

}  // namespace pellam
