/*
 * Loads and saves the desktop: open files, their windows, the lists of closed files and the
 * layout, kept beside a project or group or in a default file. A load reads its files ahead and
 * may end after the call returns, so it is listed in DesktopLoads, and AfterDesktopLoad hangs work
 * on its end. A save gathers everything in memory before WriteDesktopFile gets it. At start, the
 * session settings help choose between the last project, a named layout and the default desktop.
 */
#include "tavrin/workbench/desktop/Desktop.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/PersonalityTraits.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/workbench/desktop/DesktopFile.h"
#include "tavrin/workbench/desktop/DesktopLayout.h"
#include "tavrin/workbench/desktop/DesktopStates.h"
#include "tavrin/workbench/desktop/EditWindowDesktop.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// The service this unit offers; its events go with it.
Ref<IProjectDesktops> Desktops;

/// A desktop file whose load waits for its large files or its forms, with what is to follow its end.
struct TDesktopLoad {
    std::string FileName;
    std::vector<std::function<void()>> Then;
};
/// Oldest first; a file loaded again while its load before is under way is here twice.
std::vector<std::shared_ptr<TDesktopLoad>> DesktopLoads;

/// The load has ended, done or not: it leaves the list, then what waited for it follows.
void DesktopLoadEnded(const std::shared_ptr<TDesktopLoad>& load) {
    const auto found = std::ranges::find(DesktopLoads, load);
    if (found == DesktopLoads.end())
        return;
    DesktopLoads.erase(found);
    // The load is off the list by now, so work that calls AfterDesktopLoad for the same file does
    // not wait for this load again. Each is guarded by itself, so a failure leaves the others
    // their turn.
    for (auto& then : std::exchange(load->Then, {}))
        Guarded(then);
}

constexpr char Session[] = "Session", LastProjectKey[] = "Project";
constexpr std::pair<TClosedList, const char*> ReopenLists[] = {{TClosedList::Files, "Closed Files"},
                                                               {TClosedList::Projects, "Closed Projects"}};

std::string DeskFileOf(std::string_view fileName) {
    return ChangeFileExt(fileName, ".dsk");
}
std::string DefaultDeskFile() {
    return fnAppDataDir() + fnDesktopFile();
}
bool AutoSaves() {
    return EnvironmentOptions().AutoSaveDesktop.Value();
}

bool IsProjectOrGroup(std::string_view fileName) {
    const std::string extension = ExtractFileExt(fileName);
    return IsProjectFileExt(extension) || IsProjectGroupFileExt(extension);
}

// Tries the projects being loaded, then the modules already open, and only then makes a new one. A
// project or group that is not open yields null: a desktop does not open projects by itself.
TDocModule* ReopenModule(const TCustomIniFile& desktop, int index, const TDocModules& initProjects) {
    const std::string name = desktop.ReadString("Modules", Format("Module%d", index));
    if (name.empty())
        return nullptr;
    for (TDocModule* project : initProjects)
        if (SameFileName(project->GetReopenFileName(), name))
            return project;
    if (TDocModule* open = FindDocModule(name); open || IsProjectOrGroup(name))
        return open;

    // The file system may stand in the module's own section or, failing that, in the one of its
    // form. With one named, the file need not exist on the disk; with none, it must.
    const std::string fileSystem =
        desktop.ReadString(name, "FileSystem", desktop.ReadString(Format("Form%d", index), "FileSystem"));
    // Reading a device or a pipe might never end.
    if (const auto file = GetFileInfo(name); file ? !file->IsRegular : fileSystem.empty())
        return nullptr;
    TDesktopFormHandler* handler = FindHandlerByName(desktop.ReadString(name, "ModuleType", "SourceModule"));
    return handler ? handler->CreateModule(nullptr, name, fileSystem) : nullptr;
}

/// The files on the disk that the desktop reopens.
TStrings DesktopFiles(const TCustomIniFile& desktop) {
    TStrings files;
    for (const int index : NumberedKeys(desktop, "Modules", "Module", "Count"))
        if (const std::string name = desktop.ReadString("Modules", Format("Module%d", index));
            !name.empty() && !IsProjectOrGroup(name) && desktop.ReadString(name, "FileSystem").empty())
            files.push_back(name);
    return files;
}

TDesktopModules LoadModules(const TCustomIniFile& desktop, const TDocModules& initProjects) {
    TDesktopModules modules;
    for (const int index : NumberedKeys(desktop, "Modules", "Module", "Count")) {
        // The entry is added before the reopening is tried, so a module that fails keeps its place
        // and the rest stay in step with the numbers.
        auto& module = modules.emplace_back();
        Guarded([&] { module = ReopenModule(desktop, index, initProjects); });
    }
    return modules;
}

// Numbers go only to modules that are written, so they run from 0 without gaps, and Count is one
// past the last. The details of a module stand in a section named after its file.
void SaveModules(TCustomIniFile& desktop) {
    int count = 0;
    for (TDocModule* module : ModuleList()) {
        if (module->IsClosed || !module->HasEditView())
            continue;
        const std::string name = module->GetReopenFileName();
        TDesktopFormHandler* handler = FindHandlerForModule(*module);
        desktop.WriteString("Modules", Format("Module%d", count++), name);
        desktop.WriteString(name, "ModuleType", handler ? handler->GetHandlerName() : "");
        if (const std::string fileSystem = module->GetFileSystemId(); !fileSystem.empty())
            desktop.WriteString(name, "FileSystem", fileSystem);
    }
    desktop.WriteInteger("Modules", "Count", count);
}

/// A named layout holds over the one in the desktop.
void LoadLayoutOf(const TMemIniFile& desktop) {
    TDesktopState* named = DesktopStates().SessionDesktop();
    if (!named)
        LoadDesktopState(desktop);
    else if (named != DesktopStates().Selected())
        DesktopStates().LoadDesktop(named);
}

void NameLayoutsOnFirstRun() {
    if (!AppIniFile().ReadBool(Session, "FirstIDERun", true))
        return;
    // Cleared before the layouts are made, so a failure there does not bring this back at the next
    // start.
    AppIniFile().WriteBool(Session, "FirstIDERun", false);
    SetDefaultDesktopState(true);
}

/// The group if it was ever saved, else its active project if that was.
TDocModule* DesktopOwner() {
    TDocModule* group = MainProjectGroup().GetProjectGroup();
    for (TDocModule* module : {group, ActiveProjectModule()})
        if (module && !module->IsUnnamed)
            return module;
    return nullptr;
}

/// Nothing, after a message, when there is no such file.
std::optional<std::string> FindStartupFile(std::string_view parameter) {
    // A name without a dot is tried with the project extension, then with those GetGroupFileName
    // knows. That function answers the name itself when nothing matches, so even a file just
    // called demo is found.
    const std::string given = ExpandFileName(parameter);
    const bool bare = !ContainsStr(ExtractFileName(given), ".");
    const std::string name = bare ? given + ProjectExt() : given;
    for (const auto& candidate : {CorrectFileNameCase(name), bare ? GetGroupFileName(given) : name})
        if (FileExists(candidate))
            return candidate;
    if (DirectoryExists(given))
        ShowError(Format("Cannot open %s: it is a folder, not a file", given));
    else
        ShowError(Format("Unable to find %s. %s", name, SysErrorMessage(ENOENT)));
    return std::nullopt;
}

TStrings StartupFiles(const TStrings& fileParams) {
    TStrings files;
    for (const auto& parameter : fileParams)
        if (auto file = FindStartupFile(parameter))
            files.push_back(*file);
    if (const std::string last = AppIniFile().ReadString(Session, LastProjectKey); files.empty() && FileExists(last))
        files.push_back(ExpandFileName(last));
    return files;
}

}  // namespace

// May return before the desktop is back; what must follow it goes through AfterDesktopLoad. A
// desktop file that cannot be read ends the call before anything is listed as waiting.
void LoadDeskFile(std::string_view fileName, bool isGroup, const TDocModules& initProjects) {
    std::shared_ptr<TMemIniFile> desktop;
    if (!Guarded([&] { desktop = ReadDesktopFile(fileName); }))
        return;
    // Listed before the reading starts, as the desktop may come back within that very call and
    // must find itself here when it ends.
    auto load = DesktopLoads.emplace_back(std::make_shared<TDesktopLoad>(std::string(fileName)));
    // Large files are read first, behind progress, as File > Open reads them; the desktop comes back once they are
    // in memory, at once when there are none.
    ReadAheadThenOpen(
        DesktopFiles(*desktop),
        [desktop, fileName = std::string(fileName), isGroup, initProjects, load] {
            // Made first, so it runs last: what waits for the load follows once the palette update
            // is over, and also after an exception.
            TFinally ended([&load] { DesktopLoadEnded(load); });
            // The projects may have closed while the files were read.
            TDocModules projects = initProjects;
            // Compares pointers only and does not look into a project, as a closed one may be
            // gone.
            std::erase_if(projects, [](TDocModule* project) { return std::ranges::count(ModuleList(), project) == 0; });
            const TPaletteUpdate paletteUpdate;
            for (const auto& [list, section] : ReopenLists)
                if (desktop->SectionExists(section))
                    LoadClosedHistory(*desktop, list, true);
            DoLoadModuleForms(LoadModules(*desktop, projects), *desktop);
            DoDesktopLoadProcs(*desktop);
            LoadLayoutOf(*desktop);
            if (Desktops)
                Desktops->EvDesktopLoaded.Send(*desktop, isGroup);
            using enum TOTAFileNotification;
            // Asks initProjects, not projects: a project desktop stays one even if its projects
            // have closed meanwhile.
            FileNotification(initProjects.empty() ? DefaultDesktopLoad : ProjectDesktopLoad, fileName);
        },
        [load] { DesktopLoadEnded(load); });
}

void AfterDesktopLoad(std::string_view fileName, std::function<void()> then) {
    // Searches from the newest back: with the same file loading twice, the work waits for the
    // later load. With no such load under way it runs at once.
    const auto last = std::ranges::find_if(DesktopLoads.rbegin(), DesktopLoads.rend(),
                                           [&](const auto& load) { return SameFileName(load->FileName, fileName); });
    if (last == DesktopLoads.rend())
        return then();
    (*last)->Then.push_back(std::move(then));
}

// Gathers everything in a fresh file in memory, so nothing is carried over from the old desktop.
// The saving event comes last, when listeners find the rest already in place.
void SaveDeskFile(std::string_view fileName, bool isProject, bool isGroup) {
    Guarded([&] {
        TMemIniFile desktop;
        for (const auto& [list, section] : ReopenLists)
            StoreClosedHistory(desktop, list, true);
        SaveModules(desktop);
        DoSaveModuleForms(ModuleSnapshot(), desktop, isProject);
        DoDesktopSaveProcs(desktop, isProject);
        SaveDesktopState(desktop, isProject);
        if (Desktops)
            Desktops->EvDesktopSaving.Send(desktop, isGroup);
        // The notifiers are shown the temporary file, and only for them are its bytes written on this thread.
        using enum TOTAFileNotification;
        const TOTAFileNotification saving = isProject ? ProjectDesktopSave : DefaultDesktopSave;
        std::function<void(const std::string&)> shown;
        if (HasFileNotifiers(saving))
            shown = [saving](const std::string& tempName) { FileNotification(saving, tempName); };
        // The captured reference keeps the old object alive, so a later one cannot have its
        // address and pass the comparison below by chance.
        WriteDesktopFile(fileName, desktop, shown, [desktops = Desktops, fileName = std::string(fileName), isGroup] {
            // Only to those who still listen: the desktops may have ended meanwhile.
            if (desktops && desktops == Desktops)
                desktops->EvDesktopWritten.Send(fileName, isGroup);
        });
    });
}

bool HasDesktop(TDocModule& module) {
    return DesktopFileExists(DeskFileOf(module.GetFileName()));
}

void LoadProjectDesktop(TDocModule* project) {
    if (!project)
        return;
    // The name is taken beforehand, so nothing after the load depends on the project still being
    // there.
    const std::string fileName = project->GetFileName();
    LoadDeskFile(DeskFileOf(fileName), false, {project});
    if (AutoSaves())
        AppIniFile().WriteString(Session, LastProjectKey, fileName);
}

void SaveProjectDesktop(TDocModule* project) {
    if (project && FileExists(project->GetFileName()))
        SaveDeskFile(DeskFileOf(project->GetFileName()), true, false);
}

void LoadProjectGroupDesktop(TDocModule* group) {
    if (!group)
        return;
    // The group goes first, then the projects, so that ReopenModule finds them by name before it
    // looks any further.
    TDocModules projects = GetProjectList();
    projects.insert(projects.begin(), group);
    LoadDeskFile(DeskFileOf(group->GetFileName()), true, projects);
}

void SaveProjectGroupDesktop(TDocModule* group) {
    if (group)
        SaveDeskFile(DeskFileOf(group->GetFileName()), true, true);
}

/// Breakpoints and watches belong to the project rather than to its layout, so they are kept with it also when the
/// desktop is not. All else in the project's desktop file stays as it was.
void SaveProjectDebugState(TDocModule& owner) {
    const std::string fileName = DeskFileOf(owner.GetFileName());
    TMemIniFile fresh;
    // Only the registered save procedures run here, without modules, forms or layout, so fresh
    // holds just the sections to be replaced.
    DoDesktopSaveProcs(fresh, true);
    // Lists that are empty say so with counts of 0: for them alone no file is made.
    const auto holdsSomething = [&fresh] {
        for (const std::string& section : fresh.ReadSections())
            for (const std::string& name : fresh.ReadSection(section))
                if (const std::string value = fresh.ReadString(section, name, ""); !value.empty() && value != "0")
                    return true;
        return false;
    };
    // An existing file is rewritten even with nothing to keep, or breakpoints removed since would
    // come back.
    if (!DesktopFileExists(fileName) && !holdsSomething())
        return;
    const auto kept = ReadDesktopFile(fileName);
    for (const std::string& section : fresh.ReadSections()) {
        // Erased whole first, or entries beyond a shorter new list would stay: with 3 watches
        // before and 1 now, two old ones would be left.
        kept->EraseSection(section);
        for (const std::string& name : fresh.ReadSection(section))
            kept->WriteString(section, name, fresh.ReadString(section, name, ""));
    }
    std::function<void(const std::string&)> shown;
    if (HasFileNotifiers(TOTAFileNotification::ProjectDesktopSave))
        shown = [](const std::string& tempName) {
            FileNotification(TOTAFileNotification::ProjectDesktopSave, tempName);
        };
    WriteDesktopFile(fileName, *kept, shown);
}

void AutoSaveProjectDesktop() {
    TDocModule* owner = DesktopOwner();
    if (!owner)
        return;
    if (AutoSaves())
        (owner->GetIsProjectGroup() ? SaveProjectGroupDesktop : SaveProjectDesktop)(owner);
    else if (FileExists(owner->GetFileName()))
        Guarded([owner] { SaveProjectDebugState(*owner); });
}

void LoadDefaultDesktopState() {
    // The options are taken once, so both calls reach the same ones even if DefaultProject changes
    // in between.
    const auto setLoading = [options = DefaultProject ? DefaultProject->GetProjectOptions() : nullptr](bool loading) {
        if (options)
            options->SetLoadingDesktop(loading);
    };
    setLoading(true);
    TFinally loaded([&] { setLoading(false); });
    NameLayoutsOnFirstRun();
    if (TDesktopState* named = DesktopStates().SessionDesktop())
        DesktopStates().LoadDesktop(named);
    else if (DesktopFileExists(DefaultDeskFile()))
        LoadDeskFile(DefaultDeskFile(), false);
    else
        RestoreDefaultLayout();
}

void LoadDesktop(const TStrings& fileParams, const std::function<void(const std::string&)>& open) {
    NameLayoutsOnFirstRun();
    const TStrings files = StartupFiles(fileParams);
    // Only the first file is asked: a project or group with a desktop file is expected to bring
    // the desktop with it, so the default one is held back.
    const bool bringsDesktop =
        !files.empty() && IsProjectOrGroup(files.front()) && DesktopFileExists(DeskFileOf(files.front()));
    // The desktop comes first, so that what was asked for ends up in front.
    if (!bringsDesktop)
        Guarded(LoadDefaultDesktopState);
    for (const auto& file : files)
        Guarded([&] { open(file); });
    // Makes up for a project that failed to open or left no group open.
    if (bringsDesktop && !MainProjectGroup().HasProjectGroup())
        Guarded(LoadDefaultDesktopState);
}

// With an owner, only its name is written here, for the next start to reopen. Without one, or with
// automatic saving off, the name is cleared and the default desktop is saved instead.
void SaveDesktop() {
    TDocModule* owner = AutoSaves() ? DesktopOwner() : nullptr;
    AppIniFile().WriteString(Session, LastProjectKey, owner ? owner->GetFileName() : "");
    if (!owner)
        SaveDeskFile(DefaultDeskFile(), false, false);
}

// Tries the current extensions of all personalities before any legacy one, so with both
// demo.groupproj and demo.orvogroup the first wins. Without a match the name comes back unchanged,
// so a caller must test for the file itself.
std::string GetGroupFileName(std::string_view name) {
    TStrings extensions{".groupproj"}, legacy{".orvogroup", WorkspaceExt};
    const auto personalities = PersonalityServices();
    for (const auto& personality : personalities->GetPersonalities()) {
        if (const auto trait = personalities->FindTrait<IExtensionsTrait>(personality))
            extensions.insert(extensions.end(),
                              {trait->ProjectExt(), trait->PackageExt(), trait->PackageExtPlatform()});
        if (const auto trait = personalities->FindTrait<ILegacyExtensionsTrait>(personality))
            for (const TStrings& older : {trait->LegacyProjectExts(), trait->LegacyPackageExts()})
                legacy.insert(legacy.end(), older.begin(), older.end());
    }
    extensions.insert(extensions.end(), legacy.begin(), legacy.end());
    for (const auto& extension : extensions)
        if (std::string file = ChangeFileExt(name, extension); !extension.empty() && FileExists(file))
            return file;
    return std::string(name);
}

namespace {

class TProjectDesktops : public IProjectDesktops {
public:
    // The method hides the free function of the same name, so without tavrin:: it would call
    // itself. AfterDesktopLoad below needs it for the same reason.
    bool HasDesktop(TDocModule& module) override { return tavrin::HasDesktop(module); }
    void LoadDesktop(TDocModule& module) override {
        if (module.GetIsProjectGroup())
            LoadProjectGroupDesktop(&module);
        else
            LoadProjectDesktop(&module);
    }
    void AutoSave() override { AutoSaveProjectDesktop(); }
    void AfterDesktopLoad(std::string_view fileName, std::function<void()> then) override {
        tavrin::AfterDesktopLoad(fileName, std::move(then));
    }
};

TOTAExtensionSlot ProjectDesktopsSlot;

}  // namespace

void InitDesktop() {
    SetEditWindowsDesktop({.Load = LoadEditViews, .Save = SaveEditViews});
    // Must exist before the calls below: the event is tied to its pointer, and the slot is given
    // the object.
    Desktops = New<TProjectDesktops>();
    // Heard for as long as the desktops live.
    EnvironmentOptions().EvEmbeddedDesignerSwitched.Add(Desktops.Get(), SetDefaultDesktopState);
    ProjectDesktopsSlot.Add(Desktops);
}

void DoneDesktop() {
    SetEditWindowsDesktop({});
    ProjectDesktopsSlot.Remove();
    if (Desktops) {
        // The events are cleared explicitly, as a write still under way may hold the object beyond
        // this function.
        Desktops->EvDesktopLoaded.Clear();
        Desktops->EvDesktopSaving.Clear();
        Desktops->EvDesktopWritten.Clear();
    }
    // From here on, late loads and writes find no desktops to send events to.
    Desktops = nullptr;
    // What waits for a load that can no longer end is let go with it.
    DesktopLoads.clear();
    ClearDesktopWindowLoaders();
    DoneDesktopStates();
}

}  // namespace tavrin
