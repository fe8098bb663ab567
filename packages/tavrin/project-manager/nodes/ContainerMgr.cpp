/*
 * Keeps the creators that handle kinds of files, chooses one for a file, and has it make the node
 * or the file entry. Registration fills a list, in which later creators take precedence, and after
 * initialization also a table of defaults by personality and then by extension or name mask.
 * Lookups go by container id through the list or by file name through the table. Changes to the
 * table raise a counter, by which the service at the end of the file knows when to forget the
 * container ids it has remembered.
 */
#include "tavrin/project-manager/nodes/ContainerMgr.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <ranges>

#include "base/Paths.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/project-manager/nodes/ContainerSelector.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

Ref<IContainerCreator> FindDefault(const TTextMap<Ref<IContainerCreator>>& defaults, std::string_view fileName) {
    // The extension is tried first and beats a mask. Keys that begin with a dot are extensions, so
    // the loop skips them. Masks are tried on the full path and on the bare name: "src/Makefile"
    // meets the mask "Makefile" through the latter.
    if (auto found = defaults.find(ExtractFileExt(fileName)); found != defaults.end())
        return found->second;
    for (const auto& [mask, creator] : defaults)
        if (!mask.starts_with('.') && (MatchesMask(fileName, mask) || MatchesMask(ExtractFileName(fileName), mask)))
            return creator;
    return nullptr;
}

/// Counts the changes of the defaults, so that what was found of them is kept until the next.
std::atomic<uint64_t> DefaultsChanges = 0;

// Rewrites the tool's list in the form ".ext;.ext" without the given extension. From "*.c;*.cpp",
// dropping ".c" leaves ".cpp". Parts made of nothing but stars and dots are lost as well.
void DropExtension(IInternalTool& tool, std::string_view extension) {
    TStrings kept;
    for (const auto& mask : SplitList(tool.GetDefaultExt()))
        if (size_t start = mask.find_first_not_of("*."); start != mask.npos)
            if (std::string own = "." + mask.substr(start); !SameText(own, extension))
                kept.push_back(std::move(own));
    tool.SetDefaultExt(Join(kept, ";"));
}

}  // namespace

// Registering

void TContainerManager::RegisterItemContainerCreator(const Ref<IContainerCreator>& creator) {
    // Registering twice does not list the creator twice, but it does initialize it again and enter
    // its defaults anew, which then replace those set since.
    if (std::ranges::count(FCreators, creator) == 0)
        FCreators.push_back(creator);
    InitializeContainerCreator(creator);
}

void TContainerManager::UnregisterItemContainerCreator(const Ref<IContainerCreator>& creator) {
    // A copy, because the caller's reference may be to an element of the very containers that are
    // erased from below.
    const Ref<IContainerCreator> leaving = creator;
    // The creators that this one had displaced are not put back: the id is then free, or falls to
    // the default for all personalities.
    for (auto& defaults : FDefaults | std::views::values)
        std::erase_if(defaults, [&](const auto& entry) { return entry.second == leaving; });
    std::erase(FCreators, leaving);
    ++DefaultsChanges;
}

void TContainerManager::InitializeContainerCreators() {
    // Set before the loop, so that a creator registered by another's initialization is initialized
    // at once by its own registration.
    FInitialized = true;
    // Goes over a copy, since such a registration appends to FCreators and would invalidate the
    // iteration.
    for (const auto& creator : TContainerCreators(FCreators))
        InitializeContainerCreator(creator);
}

void TContainerManager::InitializeContainerCreator(const Ref<IContainerCreator>& creator) {
    // Creators registered early wait here until InitializeContainerCreators reaches them.
    if (!FInitialized)
        return;
    if (auto initialize = Supports<IContainerInitialize>(creator))
        initialize->InitializeContainer();
    auto limited = Supports<IPerPersonalityContainer>(creator);
    for (const auto& id : creator->DefaultFor())
        for (const auto& personality : limited ? limited->GetPersonalities() : TStrings{""})
            AddDefaultContainer(id, creator, personality);
}

// Defaults

void TContainerManager::AddDefaultContainer(std::string_view id, const Ref<IContainerCreator>& creator,
                                            std::string_view personality) {
    // The newest creator wins the id. If the one before it is a tool of another kind, the
    // extension is also struck from that tool's own list, so that two tools do not both claim it.
    // The same container id means the same kind, and the list is left alone.
    auto previous = std::exchange(FDefaults[std::string(personality)][std::string(id)], creator);
    if (auto tool = Supports<IInternalTool>(previous);
        tool && !SameText(previous->GetContainerId(), creator->GetContainerId()))
        DropExtension(*tool, id);
    ++DefaultsChanges;
}

void TContainerManager::RemoveDefaultContainer(std::string_view id, std::string_view personality) {
    if (auto defaults = FDefaults.find(personality); defaults != FDefaults.end())
        defaults->second.erase(std::string(id));
    ++DefaultsChanges;
}

Ref<IContainerCreator> TContainerManager::GetDefaultContainer(std::string_view fileName,
                                                              std::string_view personality) const {
    auto defaults = FDefaults.find(personality);
    auto creator = defaults == FDefaults.end() ? nullptr : FindDefault(defaults->second, fileName);
    // Falls back at most once, as the second call has an empty personality.
    return creator || personality.empty() ? creator : GetDefaultContainer(fileName, {});
}

Ref<IContainerCreator> TContainerManager::GetDefaultContainer(std::string_view fileName, const Ref<IInterface>& context,
                                                              std::string_view personality) const {
    auto creator = GetDefaultContainer(fileName, personality);
    auto judge = Supports<IValidateDefaultContext>(creator);
    // A creator that judges contexts is the default only where a context is given and approved.
    // Without one it is rejected outright, and no other creator is tried in its place.
    return !judge || (context && judge->IsValidContext(fileName, context)) ? creator : nullptr;
}

bool TContainerManager::DefaultByExtensionAlone(std::string_view extension, std::string_view personality) const {
    // Follows the order of the lookup, the personality first and then the defaults for all. A
    // known extension settles the matter, as it beats the masks. If it is unknown and there are
    // name masks, two files with the same extension may get different creators, so the answer is
    // false.
    for (const std::string_view each : {personality, std::string_view()}) {
        const auto defaults = FDefaults.find(each);
        if (defaults != FDefaults.end()) {
            if (defaults->second.contains(extension))
                return true;
            if (std::ranges::any_of(defaults->second | std::views::keys,
                                    [](const std::string& mask) { return !mask.starts_with('.'); }))
                return false;
        }
        if (each.empty())
            break;
    }
    // Neither table has the extension or a mask, so the files with this extension have no default
    // whatever their names.
    return true;
}

std::string TContainerManager::GetContainerId(std::string_view fileName, std::string_view personality) const {
    // With no context, creators that judge contexts do not count here, which makes the result
    // depend on the file name and personality alone.
    return GetContainerId(fileName, nullptr, personality);
}

std::string TContainerManager::GetContainerId(std::string_view fileName, const Ref<IInterface>& context,
                                              std::string_view personality) const {
    if (fileName.empty())
        return {};
    auto creator = GetDefaultContainer(fileName, context, personality);
    const std::string id = creator ? creator->GetContainerId() : "";
    auto overrider = Supports<IContainerIdOverride>(context);
    // The context has the last word, even when no creator was found and the id is empty.
    return overrider ? overrider->OverrideContainerId(fileName, id) : id;
}

// Creators by their id

Ref<IContainerCreator> TContainerManager::GetContainer(std::string_view containerId) const {
    if (!containerId.empty())
        for (const auto& creator : FCreators | std::views::reverse)
            if (creator->GetContainerId() == containerId)
                return creator;
    return nullptr;
}

std::string TContainerManager::ValidateContainer(std::string_view containerId, std::string_view fileName,
                                                 std::string_view personality) const {
    // Keeps an id that a registered creator answers to; another, such as that of a tool no longer
    // registered, is replaced by the default for the file.
    return GetContainer(containerId) ? std::string(containerId) : GetContainerId(fileName, personality);
}

std::string TContainerManager::PromptUserForContainerId(std::string_view fileName) const {
    return SelectContainer(fileName, FCreators);
}

// What they make

TItemContainer TContainerManager::GetItemProjectItemContainer(TNodeRequest& request) const {
    auto askThose = [&](auto suits) -> TItemContainer {
        // A creator may decline by returning null, and the next that suits is asked.
        for (const auto& creator : FCreators | std::views::reverse)
            if (auto node = suits(*creator) ? creator->CreateContainer(request) : nullptr)
                return node;
        return nullptr;
    };
    auto hasId = [&](IContainerCreator& creator) {
        return !request.ContainerId.empty() && creator.GetContainerId() == request.ContainerId;
    };
    auto canHandle = [&](IContainerCreator& creator) { return creator.CanHandle(request.FileName); };

    // The creator named by the request comes first, then those that say they can handle the file,
    // then the default for its name. The request is passed by reference, so what a creator changes
    // in it is seen by those asked later and by the caller.
    if (auto node = askThose(hasId))
        return node;
    if (auto node = askThose(canHandle))
        return node;
    auto project = request.ItemCreator ? request.ItemCreator->GetProject() : nullptr;
    auto byDefault = GetDefaultContainer(request.FileName, project ? project->GetPersonality() : "");
    if (auto node = byDefault ? byDefault->CreateContainer(request) : nullptr)
        return node;
    // Last resort for a named part of a file: the name is cleared and the creators are asked
    // again, now for the file itself. Without a name that would repeat the earlier question, so
    // the result is null. The caller's request stays without its name.
    return std::exchange(request.Name, {}).empty() ? nullptr : askThose(canHandle);
}

Ref<TCustomFileEntry> TContainerManager::CreateFileEntry(std::string_view fileName, std::string_view containerId,
                                                         ICustomProject* project) const {
    // An empty id lets the file name decide who makes the entry, but the entry is still given the
    // empty id and not that of the creator found.
    auto creator = containerId.empty() ? GetDefaultContainer(fileName, project ? project->GetPersonality() : "")
                                       : GetContainer(containerId);
    auto maker = Supports<ICustomFileEntryCreator>(creator);
    auto entry = maker ? maker->CreateFileEntry(fileName, containerId, project) : nullptr;
    // The plain entry is used when there is no creator, when it makes no entries of its own, or
    // when it returns null, so the result is not null.
    return entry ? entry : New<TCustomFileEntry>(fileName, containerId, project);
}

std::string TContainerManager::GetAdditionalFilters() const {
    std::string all;
    for (const auto& creator : FCreators | std::views::reverse) {
        auto source = Supports<IAddFilters>(creator);
        const std::string filters = source ? source->GetFilters() : "";
        // The bars on both sides make whole parts match: "files|*.cpp" is not taken to be present
        // in "C files|*.cpp", although the text occurs there.
        if (!filters.empty() && !ContainsStr("|" + all + "|", "|" + filters + "|"))
            all += (all.empty() ? "" : "|") + filters;
    }
    return all;
}

void TContainerManager::UpdateStatus(std::string_view fileName, TCompileMode mode) const {
    static const std::map<TCompileMode, const char*> actions = {{TCompileMode::Make, sProgressCompiling},
                                                                {TCompileMode::Build, "Building: "},
                                                                {TCompileMode::Clean, sProgressCleaning},
                                                                {TCompileMode::Link, sProgressLinking}};
    // A mode outside the table leaves the monitor as it was, and `at` below cannot throw.
    if (!actions.contains(mode))
        return;
    ProgressMonitor().SetAction(actions.at(mode));
    ProgressMonitor().SetFileName(ExtractFileName(fileName));
    ProgressMonitor().DoUpdate();
}

void TContainerManager::StartCompiling() const {
    for (const auto& creator : FCreators)
        if (auto tool = Supports<IStartCompileorBuild>(creator))
            tool->StartCompileOrBuild();
}

TContainerManager& ContainerManager() {
    static TContainerManager manager;
    return manager;
}

Ref<IContainerCreator> GetEntryContainer(const TCustomFileEntry& entry) {
    auto* unit = dynamic_cast<const TUsesEntry*>(&entry);
    // A unit whose form type is other than Custom has no creator, even if its entry carries a
    // container id. Other entries go by the id alone.
    return unit && unit->UsesFormType != TUsesFormType::Custom ? nullptr
                                                               : ContainerManager().GetContainer(entry.ContainerId);
}

namespace {

std::string InternalToolSection(IInternalTool& tool) {
    // The section is named by the container id, so the tool must be a container creator as well.
    return JoinKey("InternalTools", As<IContainerCreator>(&tool)->GetContainerId());
}

}  // namespace

void ReadInternalTool(IInternalTool& tool) {
    tool.SetDefaultExt(AppIniFile().ReadString(InternalToolSection(tool), "DefaultExt"));
}

void WriteInternalTool(IInternalTool& tool) {
    AppIniFile().WriteString(InternalToolSection(tool), "DefaultExt", tool.GetDefaultExt());
}

namespace {

class TDefaultFileContainers : public IDefaultFileContainers {
public:
    /// A package's thousands of files are of a few kinds: where the kind alone decides, it is asked once.
    std::string DefaultFileContainerId(std::string_view fileName, std::string_view personality) override {
        if (fileName.empty())
            return {};
        const std::string extension = ExtractFileExt(fileName);
        // Read before the lookup. If the defaults change while the id is being worked out, the
        // counter has moved on, and the id is not kept past the next call.
        const uint64_t changes = DefaultsChanges;
        {
            const std::lock_guard lock(FMutex);
            if (FChanges != changes) {
                FChanges = changes;
                FKnown.clear();
            } else if (const auto known = FKnown.find(personality); known != FKnown.end()) {
                if (const auto found = known->second.find(extension); found != known->second.end())
                    return found->second;
            }
        }
        // The lock is not held during the lookup, so creators are never called under it; two
        // threads may then work out the same id, and emplace keeps the first.
        const TContainerManager& manager = ContainerManager();
        std::string id = manager.GetContainerId(fileName, personality);
        if (manager.DefaultByExtensionAlone(extension, personality)) {
            const std::lock_guard lock(FMutex);
            // Another thread may meanwhile have cleared the map for a newer count; an id found
            // under the older one must not enter it.
            if (FChanges == changes)
                FKnown[std::string(personality)].emplace(extension, id);
        }
        return id;
    }

    std::optional<std::string> DefaultOfExtensionContainerId(std::string_view fileName,
                                                             std::string_view personality) override {
        // No value means that the extension does not decide, or that there is no file name. An
        // empty id is a real answer: files of this kind have no default creator.
        if (fileName.empty() || !ContainerManager().DefaultByExtensionAlone(ExtractFileExt(fileName), personality))
            return std::nullopt;
        return DefaultFileContainerId(fileName, personality);
    }

private:
    /// Shared by the threads that ask, rather than one for each: a thread's first touch of its own copy in a loaded
    /// library waits for the loader, which a library that another thread maps holds.
    std::mutex FMutex;
    // The highest value, which the counter, starting at 0, does not have at the first call, so
    // that call takes the branch that sets it.
    uint64_t FChanges = ~uint64_t{0};
    /// By personality, then by extension.
    std::map<std::string, TTextMap<std::string>, std::less<>> FKnown;
};

TOTAExtensionSlot DefaultFileContainersSlot;

}  // namespace

void InitContainerMgr() {
    DefaultFileContainersSlot.Add(New<TDefaultFileContainers>());
}

void DoneContainerMgr() {
    // The service is withdrawn before the manager is emptied, so that it is no longer on offer
    // when the creators go. The counter is raised last, which makes ids remembered until now out
    // of date for whoever still holds the service.
    DefaultFileContainersSlot.Remove();
    ContainerManager() = {};
    ++DefaultsChanges;
}

}  // namespace tavrin
