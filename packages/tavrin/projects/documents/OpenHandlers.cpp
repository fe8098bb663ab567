#include "tavrin/projects/documents/OpenHandlers.h"

#include <algorithm>
#include <map>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/ReadAhead.h"
#include "ui/FileTypes.h"

namespace tavrin {
namespace {

std::vector<TFileOpenHandler*> OpenHandlerList;
TStrings ProjectExtensionList{".proj"};
/// From this size on a project file is read and parsed behind progress: its parse on the main thread would hold the
/// window some 50 ms.
constexpr int64_t LargeProjectFileSize = int64_t{2} << 20;
/// From this size on a project file and the program's or package's sources beside it are read behind progress too,
/// however small the project file alone: such a project lists thousands of files (a package of 5,000 units has half a
/// megabyte of them), and reading their items and looking their files up on the disk held the window 25 ms.
constexpr int64_t LargeProjectSize = int64_t{256} << 10;

TReadySourceAhead ReadySourceAhead;
TReadyProjectFileAhead ReadyProjectFileAhead;

TStrings PatternsOf(const TFilterItem& item) {
    return SplitList(ExtractExtList(item.FilterStr, 1));
}

/// The types of files that each open handler's filters name when it is registered: "Sarvik program" of "Sarvik
/// program (*.spr;*.lpr)|*.spr;*.lpr" for "spr" and "lpr". In the order of registering.
std::vector<std::pair<TFileOpenHandler*, std::map<std::string, std::string>>> HandlersTypes;

std::map<std::string, std::string> TypesNamedBy(TFileOpenHandler& handler) {
    std::map<std::string, std::string> types;
    TFilterList list;
    handler.GetFilters(list, false);
    for (const TFilterItem& item : list.Items()) {
        std::string_view name(item.FilterStr);
        name = name.substr(0, std::min(name.find('|'), name.find('(')));
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        for (const std::string& pattern : PatternsOf(item))
            if (!name.empty() && pattern.starts_with("*.") && pattern.find_first_of("*?", 2) == std::string::npos)
                types.emplace(LowerCase(pattern.substr(2)), name);
    }
    return types;
}

/// Hands the file dialogs the types that the handlers name, and the form files', for the suffixes that the desktop
/// does not know. Of two handlers that name a suffix, the later's name holds: it is the later that opens the file.
void NameOwnFileTypes() {
    std::map<std::string, std::string> types{{FormExt + 1, "Form file"}};
    for (const auto& [handler, named] : HandlersTypes)
        for (const auto& [suffix, type] : named)
            types[suffix] = type;
    FileTypes().NameOwnTypes(types);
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

void ReadAheadThenOpenFiles(const TStrings& fileNames, std::function<void()> open) {
    TStrings large;
    const std::string project = ProjectExt();
    // One that is too large to be read at all is refused by its opening before a byte is read.
    const auto isLarge = [&](const std::string& name) {
        const auto info = project.empty() || !HasExtension(name, project) ? std::nullopt : GetFileInfo(name);
        if (!info || !info->IsRegular || info->Size > LargestDocumentFile ||
            std::ranges::find(large, name) != large.end())
            return false;
        int64_t size = info->Size;
        for (const std::string& source : SourcesToReadAhead({name}))
            if (const auto sourceInfo = size < LargeProjectSize ? GetFileInfo(source) : std::nullopt;
                sourceInfo && sourceInfo->IsRegular)
                size += sourceInfo->Size;
        return info->Size >= LargeProjectFileSize || size >= LargeProjectSize;
    };
    // A program's or a package's source opens with the project file beside it.
    const auto projectFileOf = [&](const std::string& name) {
        for (const std::string& source : {ProjectSourceExt(), PackageSourceExt()})
            if (!project.empty() && !source.empty() && HasExtension(name, source))
                return ChangeFileExt(name, project);
        return name;
    };
    for (const auto& name : fileNames)
        if (std::string file = projectFileOf(name); isLarge(file))
            large.push_back(std::move(file));
    auto openFiles = [fileNames](std::function<void()> then) {
        ReadAheadThenOpen(SourcesToReadAhead(fileNames), std::move(then));
    };
    if (large.empty())
        return openFiles(std::move(open));
    auto read = std::make_shared<std::vector<std::shared_ptr<TProjectFileReadAhead>>>();
    // What the sources' parses take while the projects open; the worker has its own copy of the function.
    auto readied = std::make_shared<std::vector<std::shared_ptr<const void>>>();
    WorkThenGoOn(
        Format("Opening %s", ExtractFileName(large.front())),
        [large, read, readied, ready = ReadySourceAhead,
         readyProject = ReadyProjectFileAhead](const TWorkProgress& progress) {
            // Each project file, then what is readied of its sources, takes an equal share of the progress.
            const size_t perFile = ready ? 2 : 1;
            const auto steps = static_cast<double>(large.size() * perFile);
            const auto share = [&](size_t step) {
                return [&progress, step, steps](double done) {
                    return progress((static_cast<double>(step) + done) / steps);
                };
            };
            for (size_t index = 0; index < large.size(); ++index) {
                if (auto file = ReadProjectFileAhead(large[index], share(index * perFile), readyProject))
                    read->push_back(std::move(file));
                const TStrings sources = ready ? SourcesToReadAhead({large[index]}) : TStrings{};
                for (const std::string& source : sources)
                    if (auto done = FileExists(source) ? ready(source, share(index * perFile + 1)) : nullptr)
                        readied->push_back(std::move(done));
                if (!progress(static_cast<double>((index + 1) * perFile) / steps))
                    return;
            }
        },
        [read, readied, open = std::move(open), openFiles] {
            openFiles([read, readied, open] {
                OpenWithProjectFilesReadAhead(std::move(*read), open);
                readied->clear();
            });
        });
}

void SetSourcesReadiedAhead(TReadySourceAhead ready) {
    ReadySourceAhead = std::move(ready);
}

void SetProjectFilesReadiedAhead(TReadyProjectFileAhead ready) {
    ReadyProjectFileAhead = std::move(ready);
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

TFileOpenHandler* TFilterList::HandlerFor(const std::string& fileName, int dialogFilterIndex) const {
    return ChooseHandler(fileName, dialogFilterIndex).Handler;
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

void RegisterOpenHandler(TFileOpenHandler* handler) {
    if (handler && std::ranges::find(OpenHandlerList, handler) == OpenHandlerList.end()) {
        OpenHandlerList.push_back(handler);
        HandlersTypes.emplace_back(handler, TypesNamedBy(*handler));
        NameOwnFileTypes();
    }
}

void UnregisterOpenHandler(TFileOpenHandler* handler) {
    std::erase(OpenHandlerList, handler);
    if (std::erase_if(HandlersTypes, [handler](const auto& named) { return named.first == handler; }))
        NameOwnFileTypes();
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

int ProjectExtensions(std::string_view extension) {
    ProjectExtensionList.emplace_back(extension);
    return static_cast<int>(ProjectExtensionList.size()) - 1;
}

}  // namespace tavrin
