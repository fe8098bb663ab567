#include "tavrin/projects/documents/OpenHandlers.h"

#include <algorithm>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

std::vector<TFileOpenHandler*> OpenHandlerList;
TStrings ProjectExtensionList{".proj"};
int FileOpenFilterIndex = 1, ProjectOpenFilterIndex = 1;

TStrings PatternsOf(const TFilterItem& item) {
    return SplitList(ExtractExtList(item.FilterStr, 1));
}

/// The file that the user meant by what they typed.
std::string CompleteTypedName(std::string name, std::string_view masks) {
    if (!FileExists(name) && ExtractFileExt(name).empty())
        name = FileSearchExt(name, masks);
    if (name.ends_with('.'))
        name.pop_back();
    return CorrectFileNameCase(name);
}

bool ClashesWithGroup(std::string_view fileName) {
    const bool addingToGroup = MainProjectGroup().GetProjectCreateMode() == TProjectCreateMode::AddToGroup;
    return addingToGroup && std::ranges::any_of(GetProjectList(), [&](TDocModule* project) {
               return SameText(project->GetModuleName(), ExtractModuleName(fileName));
           });
}

}  // namespace

TFileOpenHandler* DefaultFileHandler = nullptr;

TStrings SourcesToReadAhead(const TStrings& fileNames) {
    TStrings sources;
    const std::string project = ProjectExt();
    for (const auto& name : fileNames) {
        if (project.empty() || !HasExtension(name, project)) {
            sources.push_back(name);
            continue;
        }
        for (const std::string& source : {ProjectSourceExt(), PackageSourceExt()})
            if (!source.empty())
                sources.push_back(ChangeFileExt(name, source));
    }
    return sources;
}

TDocModule* TFileOpenHandler::FileOpenOwned(int filterId, const std::string& fileName, bool show, TDocModule*) {
    if (TDocModule* module = FileOpen(filterId, fileName, show))
        return module;
    if (HasExtension(fileName, ".orvoproj"))
        for (const auto& extension : ProjectExtensionList)
            if (TDocModule* converted = FindDocModule(ChangeFileExt(fileName, extension)))
                return converted;
    return nullptr;
}

void TFilterList::AddFilter(std::string filter, int filterId, TFileOpenHandler* handler, bool addToAllFilters) {
    FFilters.push_back({std::move(filter), filterId, handler, addToAllFilters});
}

std::string TFilterList::GetAllFilesFilter() const {
    TStrings patterns;
    for (const auto& item : FFilters)
        if (item.InAllFilters)
            for (const auto& pattern : PatternsOf(item))
                if (IndexText(pattern, patterns) < 0)
                    patterns.push_back(pattern);
    return patterns.empty() ? "" : Format("Olvanta Lintera File (%s)|%0:s", Join(patterns, ";"));
}

std::vector<TFilterItem> TFilterList::DialogItems() const {
    std::vector<TFilterItem> items{{GetAllFilesFilter()}};
    items.insert(items.end(), FFilters.begin(), FFilters.end());
    items.push_back({AnyFileFilter});
    std::erase_if(items, [](const TFilterItem& item) { return item.FilterStr.empty(); });
    return items;
}

std::string TFilterList::GetFilterString() const {
    TStrings filters;
    for (const auto& item : DialogItems())
        filters.push_back(item.FilterStr);
    return Join(filters, "|");
}

int TFilterList::GetFilterIndex(std::string_view fileName) const {
    std::string pattern = "*" + ExtractFileExt(fileName);
    auto found = std::ranges::find_if(
        FFilters, [&](const TFilterItem& item) { return IndexText(pattern, PatternsOf(item)) >= 0; });
    return found == FFilters.end() ? -1 : static_cast<int>(found - FFilters.begin());
}

TFilterItem TFilterList::ChooseHandler(const std::string& fileName, int dialogFilterIndex) const {
    auto lastToClaim = [&](bool prefilter) -> TFileOpenHandler* {
        for (const auto& item : FFilters | std::views::reverse)
            if (item.Handler->IsPrefilter() == prefilter && item.Handler->CanOpen(NoFilter, fileName))
                return item.Handler;
        return nullptr;
    };
    if (TFileOpenHandler* handler = lastToClaim(true))
        return {.Handler = handler};
    if (auto items = DialogItems(); dialogFilterIndex >= 1 && dialogFilterIndex <= std::ssize(items)) {
        const TFilterItem& chosen = items[dialogFilterIndex - 1];
        if (chosen.Handler && chosen.Handler->CanOpen(chosen.FilterID, fileName))
            return chosen;
    }
    TFileOpenHandler* handler = lastToClaim(false);
    return {.Handler = handler ? handler : DefaultFileHandler};
}

TDocModule* TFilterList::OpenFile(const std::string& fileName, bool show, TDocModule* owner,
                                  int dialogFilterIndex) const {
    TFilterItem choice = ChooseHandler(fileName, dialogFilterIndex);
    if (!choice.Handler)
        return nullptr;
    NotifyFileOpening(fileName);
    // A unit and its form that a killed IDE left half-saved are both put back as they were.
    Guarded([&] { FinishInterruptedSaves(ExtractFileDir(ExpandFileName(fileName))); });
    return choice.Handler->FileOpenOwned(choice.FilterID, fileName, show, owner);
}

void TFilterList::OpenOnceTheBuildHasStopped(const std::string& fileName, int dialogFilterIndex) const {
    const TFilterItem choice = ChooseHandler(fileName, dialogFilterIndex);
    if (!GetBackgroundCompileActive() || !choice.Handler || !choice.Handler->StopsBackgroundCompile(fileName)) {
        OpenFile(fileName, true, nullptr, dialogFilterIndex);
        return;
    }
    static const bool waiter = false;
    // The handlers may have changed by then: the list is asked again.
    CancelBackgroundCompileThen(
        [fileName, dialogFilterIndex, projectOnly = FProjectOnly] {
            if (!ShowIfOpen(fileName))
                GetOpenFilterList(projectOnly).OpenFile(fileName, true, nullptr, dialogFilterIndex);
        },
        &waiter, true);
}

void RegisterOpenHandler(TFileOpenHandler* handler) {
    if (handler && std::ranges::find(OpenHandlerList, handler) == OpenHandlerList.end())
        OpenHandlerList.push_back(handler);
}

void UnregisterOpenHandler(TFileOpenHandler* handler) {
    std::erase(OpenHandlerList, handler);
}

TFilterList GetOpenFilterList(bool projectOnly) {
    TFilterList list;
    list.FProjectOnly = projectOnly;
    for (TFileOpenHandler* handler : OpenHandlerList)
        handler->GetFilters(list, projectOnly);
    return list;
}

TDocModule* CallDefaultOpenProc(std::string_view fileName, bool show, TDocModule* owner) {
    return GetOpenFilterList(false).OpenFile(CorrectFileNameCase(fileName), show, owner);
}

TDocModule* FindOrOpenModule(std::string_view fileName, TDocModule* owner) {
    std::string name = CorrectFileNameCase(fileName);
    if (TDocModule* module = FindDocModule(name))
        return module;
    try {
        return CallDefaultOpenProc(name, false, owner);
    } catch (const EModuleAbort&) {
        return FindDocModule(name);
    }
}

void ShowOrOpenOnceTheBuildHasStopped(std::string_view fileName) {
    if (const std::string name = CorrectFileNameCase(fileName); !ShowIfOpen(name))
        GetOpenFilterList(false).OpenOnceTheBuildHasStopped(name);
}

bool ShowIfOpen(std::string_view fileName) {
    TDocModule* module = FindDocModule(fileName);
    if (!module)
        return false;
    if (auto project = Supports<ICustomProject>(module); project && SameFileName(module->GetFileName(), fileName)) {
        MainProjectGroup().ActivateCustomProject(project);
        project->DisplayProject();
    } else {
        module->OpenName(fileName);
        module->ShowName(fileName);
    }
    return true;
}

int ProjectExtensions(std::string_view extension) {
    ProjectExtensionList.emplace_back(extension);
    return static_cast<int>(ProjectExtensionList.size()) - 1;
}

void FileOpenDialog() {
    const TFilterList filters = GetOpenFilterList(false);
    TFileDialog dialog{.Title = "Open",
                       .Filter = filters.GetFilterString(),
                       .FilterIndex = FileOpenFilterIndex,
                       .InitialDir = DirectoryServices->GetOpenFileDirectory()};
    const TStrings chosen = dialog.OpenMany();
    if (chosen.empty())
        return;
    FileOpenFilterIndex = dialog.FilterIndex;
    DirectoryServices->SetOpenFileDirectory(ExtractFilePath(chosen.front()));
    // The group may be told otherwise before a large file is read.
    const TProjectCreateMode mode = MainProjectGroup().GetProjectCreateMode();
    ReadAheadThenOpen(SourcesToReadAhead(chosen), [chosen, mode, filterIndex = dialog.FilterIndex] {
        MainProjectGroup().SetProjectCreateMode(mode);
        const TFilterList filters = GetOpenFilterList(false);
        for (const auto& name : chosen)
            Guarded([&] {
                if (!ShowIfOpen(name))
                    filters.OpenOnceTheBuildHasStopped(name, filterIndex);
            });
    });
}

void ProjectOpenDialog() {
    const TFilterList filters = GetOpenFilterList(true);
    TFileDialog dialog{.Title = "Open Project",
                       .Filter = filters.GetFilterString(),
                       .FilterIndex = ProjectOpenFilterIndex,
                       .InitialDir = DirectoryServices->GetOpenProjectDirectory(),
                       .FileMustExist = false};
    const TStrings chosen = dialog.OpenMany();
    if (chosen.empty())
        return;
    ProjectOpenFilterIndex = dialog.FilterIndex;
    DirectoryServices->SetOpenProjectDirectory(ExtractFilePath(chosen.front()));

    TStrings names;
    for (const auto& typed : chosen)
        names.push_back(CompleteTypedName(typed, ExtractExtList(dialog.Filter, dialog.FilterIndex)));
    const TProjectCreateMode mode = MainProjectGroup().GetProjectCreateMode();
    auto open = [names, mode, filterIndex = dialog.FilterIndex] {
        MainProjectGroup().SetProjectCreateMode(mode);
        const TFilterList filters = GetOpenFilterList(true);
        for (const auto& name : names) {
            if (ClashesWithGroup(name))
                ShowError(
                    Format("Cannot add project \"%s\" to the project group.\nA project with the same base name "
                           "already exists.",
                           name));
            else if (!ShowIfOpen(name))
                Guarded([&] { filters.OpenFile(name, true, nullptr, filterIndex); });
        }
    };
    // A build in the background is stopped first, if the user agrees, and so are the programs being debugged, and the
    // projects open once they have ended: the window goes on meanwhile, and projects chosen again meanwhile take the
    // place of these.
    static const bool waiter = false;
    ChangeProjectsThen([names, open = std::move(open)] { ReadAheadThenOpen(SourcesToReadAhead(names), open); },
                       &waiter);
}

}  // namespace tavrin
