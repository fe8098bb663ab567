/*
 * Opens Pascal units, main sources and project files, and makes a project for a main source that
 * has none. Three static handlers are registered in one fixed order: project files, main sources,
 * then plain units. A main source is first looked for among the open projects, then as a project
 * file beside it, and only then is it imported. Importing draws on one shared list that the import
 * registration functions fill and empty, so without an entry there such a source gets no project.
 */
#include "pellam/personality/registration/PascalOpenHandlers.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/xml/XmlIniFile.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/UpgradeProjectForm.h"
#include "pellam/source-model/managers/PascalCodeManager.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/PagePlace.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/BackgroundCompile.h"

namespace pellam {
namespace {

// One way to turn a bare source into a project. Both routines may be empty, so each is tested
// before it is called.
struct TImportItem {
    std::string Personality, DisplayName;
    TAfterProjectImport AfterProjectImport;
    TProjectImportType ProjectImportType;
};
std::vector<TImportItem> ImporterList;

// The user is asked only when there is a choice: no importer gives an empty answer, a single one
// is taken at once, and two or more bring up the dialog. The answer is a copy, so it stays valid
// if the list changes while the import runs.
std::optional<TImportItem> ChooseImporter(std::string_view fileName) {
    if (ImporterList.size() < 2)
        return ImporterList.empty() ? std::nullopt : std::optional(ImporterList.front());
    // The names are added in the order of ImporterList, because the dialog's index is used
    // directly as an index into that list.
    TStrings names;
    for (const auto& importer : ImporterList)
        names.push_back(importer.DisplayName);
    TProjectUpdate dialog(fileName, names);
    return dialog.Execute() ? std::optional(ImporterList.at(dialog.Index())) : std::nullopt;
}

// Builds the project document in memory and loads it under a name made from the source. For
// "/work/App.dpr" the main source is recorded as "App.dpr" and the project is named
// "/work/App.orvoproj". If loading fails the result is null and the importer's final routine does
// not run.
TDocModule* Import(const TImportItem& importer, const std::string& sourceName, bool show) {
    const std::string type = importer.ProjectImportType ? importer.ProjectImportType(sourceName) : "";
    // The personality is switched before the document is made and loaded, so that both steps run
    // with the importer's personality as the current one.
    PersonalityServices()->SetCurrentPersonality(importer.Personality);
    const auto document = CreateXmlProjectFile(importer.Personality, type);
    TXmlIniFile(GetPersonalityNode(document, importer.Personality, true))
        .WriteString("Source", MainSourceProperty, ExtractFileName(sourceName));
    TDocModule* project = LoadProjectFile(ChangeFileExt(sourceName, ".orvoproj"), {}, document, show);
    if (!project)
        return nullptr;
    // One that was converted has been saved already.
    if (!FileExists(project->GetFileName()))
        project->Modified();
    // This comes last, so the routine sees a loaded project whose modified state is already
    // settled.
    if (importer.AfterProjectImport)
        importer.AfterProjectImport(As<ICustomProject>(project));
    return project;
}

class TPascalFileOpenHandler : public TFileOpenHandler {
public:
    void GetFilters(TFilterList& list, bool projectOnly) override {
        if (!projectOnly)
            list.AddFilter("Sarvik File (*.pas;*.pp;*.p;*.inc)|*.pas;*.pp;*.p;*.inc", 0, this, true);
    }
    bool CanOpen(int, const std::string& fileName) override {
        return IsPascalUnitFile(fileName) || HasExtension(fileName, ".inc");
    }
    TDocModule* FileOpen(int, const std::string& fileName, bool show) override {
        // A module that is open already is used again, so the file does not get a second one here.
        // A name with no file on disk still gives a module, and NewModule is told whether the file
        // exists.
        TDocModule* module = FindDocModule(fileName);
        if (!module)
            module = NewModule<TSourceModule>(fileName, "", FileExists(fileName));
        if (show) {
            module->ShowEditor(true);
            module->Show();
        }
        return module;
    }
};

/// For the main source of a project.
class TLegacyModuleHandler : public TFileOpenHandler {
public:
    void GetFilters(TFilterList& list, bool) override {
        // The pattern is wider than what opens here: a ".pas" file can be picked with this filter,
        // but CanOpen still asks IsProgramSourceFile about it.
        list.AddFilter("Sarvik program (*.spr;*.lpr;*.dpr;*.pas;*.pp)|*.spr;*.lpr;*.dpr;*.pas;*.pp", ProgramFilter,
                       this, true);
        list.AddFilter("Sarvik package (*.spk;*.spkw)|*.spk;*.spkw", PackageFilter, this, true);
    }
    /// A unit is no project; opened as a file, a program's source is the file that the unit handler opens.
    bool CanOpen(int, const std::string& fileName) override {
        return IsProgramSourceFile(fileName) || IsPackageSource(fileName);
    }
    // Must agree with FileOpen, which returns a source that is open as a project before it reaches
    // the cancelling of the build.
    bool StopsBackgroundCompile(const std::string& fileName) override { return !OpenAsProject(fileName); }
    TDocModule* FileOpen(int, const std::string& fileName, bool show) override {
        if (TDocModule* open = OpenAsProject(fileName))
            return open;
        // A plug-in's call waits here for the build's end; the IDE's own commands have stopped it before.
        if (!FileExists(fileName) || !CancelBackgroundCompile(true))
            return nullptr;
        // This lookup has to come before the project opens, since afterwards the same name may
        // lead to the project's own module. The weak reference turns empty if the file's module
        // goes away meanwhile, and the test below then skips the takeover.
        const TWeak<TDocModule> asFile = FindDocModule(fileName);
        TDocModule* project = OpenProjectOf(fileName, show);
        if (project && asFile && asFile.Get() != project)
            TakeOverEditor(*asFile, *project, fileName);
        return project;
    }

private:
    static constexpr int ProgramFilter = 1, PackageFilter = 2;

    // For "App.dpr" the order is the upgraded project, then "App.orvoproj", then an importer. An
    // "App.orvoproj" that exists but fails to load gives null and is not replaced by an import.
    static TDocModule* OpenProjectOf(const std::string& fileName, bool show) {
        if (TDocModule* upgraded = CheckAndOpenUpgradedProject(fileName, show))
            return upgraded;
        if (const std::string oldProject = ChangeFileExt(fileName, ".orvoproj"); FileExists(oldProject))
            return LoadProjectFile(oldProject, {}, {}, show);
        const auto importer = ChooseImporter(fileName);
        return importer ? Import(*importer, fileName, show) : nullptr;
    }

    /// The project's source takes the edits of the file's own editor, which closes, and its page stands where the
    /// file's page stood.
    static void TakeOverEditor(TDocModule& asFile, TDocModule& project, const std::string& fileName) {
        // Both buffers are fetched while the file's module is still open. Text is copied only if
        // it was modified, so an untouched file leaves the project's source as it is.
        TEditBuffer *edited = asFile.GetEditorBuffer(fileName), *source = project.GetEditorBuffer(fileName);
        if (edited && source && edited->GetIsModified())
            source->EditTextTo(edited->GetText());
        // The place has to be read before the file closes, because its view goes with it.
        const std::optional<TPagePlace> place =
            edited && !edited->Views().empty() ? std::optional(PlaceOf(edited->Views().front()->EkView)) : std::nullopt;
        asFile.Close(false);
        project.ShowName(fileName);
        // The buffer is looked up again because the project may have had none for this file until
        // ShowName showed it. Without a remembered place or a view the page stays where it opened.
        if (source = project.GetEditorBuffer(fileName); place && source && !source->Views().empty())
            MovePage(*source->Views().front(), *place);
    }

    /// The source open already as a project or a project's member. One open as a file by itself opens as its
    /// project, which takes over its editor and its edits.
    static TDocModule* OpenAsProject(const std::string& fileName) {
        TDocModule* open = FindDocModule(fileName);
        return open && (Supports<ICustomProject>(open) || open->Owners().Count() > 0) ? open : nullptr;
    }
};

class TSarvikProjectFileModuleHandler : public TFileOpenHandler {
public:
    void GetFilters(TFilterList& list, bool) override { list.AddFilter(SarvikProjectFilter, 0, this, true); }
    bool CanOpen(int, const std::string& fileName) override { return HasExtension(fileName, SarvikProjectExt); }
    // Matches FileOpen: a project that is open is simply returned, and a build is cancelled only
    // when something has to be loaded.
    bool StopsBackgroundCompile(const std::string& fileName) override { return !FindDocModule(fileName); }
    TDocModule* FileOpen(int, const std::string& fileName, bool show) override {
        if (TDocModule* open = FindDocModule(fileName))
            return open;
        // As for a program's source: only a plug-in's call waits here.
        return CancelBackgroundCompile(true) ? MSBuildLoadProjectFile(fileName, sSarvikPersonality, show) : nullptr;
    }
};

// These objects have to outlive their registration, since the registry receives their addresses
// and the filters carry them too.
TSarvikProjectFileModuleHandler ProjectHandler;
TLegacyModuleHandler LegacyHandler;
TPascalFileOpenHandler UnitHandler;
TFileOpenHandler* const Handlers[] = {&ProjectHandler, &LegacyHandler, &UnitHandler};

}  // namespace

// Entries are added without looking for the personality, so registering it twice offers it twice.
void ProjectImportRegister(std::string_view personality, std::string_view displayName,
                           TAfterProjectImport afterProjectImport, TProjectImportType getProjectType) {
    ImporterList.push_back(
        {std::string(personality), std::string(displayName), std::move(afterProjectImport), std::move(getProjectType)});
}

void ProjectImportUnRegister(std::string_view personality) {
    // Takes out the first entry of the personality only, and an unknown personality changes
    // nothing.
    if (const auto found = std::ranges::find(ImporterList, personality, &TImportItem::Personality);
        found != ImporterList.end())
        ImporterList.erase(found);
}

TDocModule* CheckAndOpenUpgradedProject(std::string_view fileName, bool show) {
    const std::string upgraded = ChangeFileExt(fileName, SarvikProjectExt);
    if (!UseMSBuildSarvik() || !FileExists(upgraded))
        return nullptr;
    // A project that is open already is returned as it stands, and `show` has no effect on it.
    TDocModule* open = FindDocModule(upgraded);
    return open ? open : MSBuildLoadProjectFile(upgraded, sSarvikPersonality, show);
}

std::string GetCommonDebugFileFilter() {
    return "Sarvik file (*.pas;*.pp;*.inc;*.lpr;*.spr;*.spk;*.spkw)|*.pas;*.pp;*.inc;*.lpr;*.spr;*.spk;*.spkw";
}

void RegisterPascalOpenHandlers() {
    std::ranges::for_each(Handlers, RegisterOpenHandler);
    ProjectExtensions(SarvikProjectExt);
}

void UnregisterPascalOpenHandlers() {
    std::ranges::for_each(Handlers, UnregisterOpenHandler);
}

}  // namespace pellam
