/*
 * Keeps a project's files as entries and moves them to and from the items of the project file.
 * Reading expects the item's children in Metadata: the base reader and then the derived one take
 * out what they know, and writing puts out their own fields followed by what is left, so unknown
 * children survive. Names are absolute in memory and are made relative to the project file on the
 * way out. An entry is made with its project, or made aside and joined later, which is when a
 * missing container id is filled in. A mutex guards the two lists shared by threads: the running
 * bulk writes and the folders already made relative.
 */
#include "tavrin/projects/files/FileEntries.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/xml/XmlDocument.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/files/FileNameChanges.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {

namespace {

constexpr char NoAction[] = "None";
constexpr char UserToolAction[] = "UserTool";

/// Those that live, with their threads, the innermost of a thread last. One list for every thread rather than a
/// `thread_local`: a thread's first touch of its own copy in a loaded library waits for the loader, which a library
/// that another thread maps holds, and the main thread makes one as a file is added to a project.
std::mutex WritingsMutex;
std::vector<std::pair<std::thread::id, const TWritingItems*>> Writings;

// Searches from the back, so with nested writings on one thread the innermost is found. The lock
// covers the search alone; the pointer is used after it is released, which relies on a writing
// being destroyed on the thread that made it.
const TWritingItems* CurrentWriting() {
    const std::lock_guard lock(WritingsMutex);
    const auto self = std::this_thread::get_id();
    const auto found =
        std::find_if(Writings.rbegin(), Writings.rend(), [&](const auto& writing) { return writing.first == self; });
    return found == Writings.rend() ? nullptr : found->second;
}

// Gives the form of a name that goes into the project file. Without a project file name, or for a
// name without a folder, it comes back unchanged; an empty parent therefore stays empty and is not
// written.
std::string StoredName(std::string_view projectFileName, std::string_view fileName) {
    const std::string folder = ExtractFilePath(fileName);
    if (projectFileName.empty() || folder.empty())
        return std::string(fileName);
    const auto stored = [&](std::string_view name) {
        return StoredPath(MakeRelativeDir(projectFileName, name, {.UseSystemRoot = true}));
    };
    // The folder keeps its trailing separator, so the rest is the bare name: "/p/src/Main.x"
    // splits into "/p/src/" and "Main.x".
    const std::string_view name = std::string_view(fileName).substr(folder.size());
    // The files of a project lie in few folders: each folder is made relative once. A name that a macro or a
    // backslash may change is made relative whole.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("$%\\") != name.npos ||
        folder.find_first_of("$%") != folder.npos)
        return stored(fileName);
    // One for every thread that asks: a thread's first touch of a cache of its own, in a loaded library, waits for
    // the loader, which a library that another thread maps holds.
    using TByFolder = std::map<std::string, std::string, std::less<>>;
    static struct {
        std::mutex Mutex;
        std::map<std::string, TByFolder, std::less<>> ByProject;
        size_t Count = 0;
    } known;
    {
        // Held for the lookup and again for the insertion, but not while the path is worked out.
        // Two threads may thus work out the same folder; both get the same prefix and the second
        // insertion changes nothing.
        const std::lock_guard lock(known.Mutex);
        if (const auto project = known.ByProject.find(projectFileName); project != known.ByProject.end())
            if (const auto at = project->second.find(folder); at != project->second.end())
                return at->second + std::string(name);
    }
    // What any file of the folder gets before its name.
    std::string probe = stored(folder + "a");
    // The probe letter must come back as the last character, or what precedes it cannot serve as a
    // prefix. With "/p/src/a" stored as "src/a", dropping the letter leaves "src/", and "Main.x"
    // gives "src/Main.x".
    if (!probe.ends_with('a'))
        return stored(fileName);
    probe.pop_back();
    std::string storedName = probe + std::string(name);
    const std::lock_guard lock(known.Mutex);
    // Bounds the memory by dropping everything at once. The count is of folders over all projects,
    // so it must go back to 0 together with the map.
    if (known.Count > 10'000) {
        known.ByProject.clear();
        known.Count = 0;
    }
    TByFolder& byFolder = known.ByProject.try_emplace(std::string(projectFileName)).first->second;
    // The insertion's bool adds 1 for a new folder and 0 for one that another thread put in
    // meanwhile, which keeps the count equal to the folders held. The result was built before this
    // line because the prefix is moved away here.
    known.Count += byFolder.emplace(folder, std::move(probe)).second;
    return storedName;
}

// The macro is expanded first, as the path is qualified against the project from the expanded
// text. An empty name stays empty, so "no parent" does not turn into a path.
std::string LoadedName(std::string_view projectFileName, std::string_view stored) {
    return stored.empty() ? "" : QualifyPath(projectFileName, ExpandRootMacro(stored));
}

void WriteIfSet(IMSProjectFile& projectFile, std::string_view name, std::string_view value) {
    if (!value.empty())
        projectFile.WriteMetadata(name, value);
}

/// A package's thousands of entries read theirs as it opens, most of them none: what is not set is not copied.
void TakeIfSet(TMetadata& metadata, std::string_view name, std::string& value) {
    if (std::optional<std::string> taken = metadata.GetMetadata(name))
        value = std::move(*taken);
}

}  // namespace

TWritingItems::TWritingItems(ICustomProject* project)
    : FProject(project),
      FDefaults(Service<IDefaultFileContainers>()),
      FPersonality(project ? project->GetPersonality() : "") {
    // Registered last, when the service and the personality are in place for lookups to use.
    const std::lock_guard lock(WritingsMutex);
    Writings.emplace_back(std::this_thread::get_id(), this);
}

TWritingItems::~TWritingItems() {
    const std::lock_guard lock(WritingsMutex);
    // Found by address rather than by thread, from the back, where the newest stand.
    const auto found = std::find_if(Writings.rbegin(), Writings.rend(),
                                    [this](const auto& writing) { return writing.second == this; });
    if (found != Writings.rend())
        Writings.erase(std::next(found).base());
}

// The innermost writing of this thread answers only for its own project; for another project the
// service is looked up afresh. Without the service the id is empty.
std::string TWritingItems::DefaultContainerId(std::string_view fileName, ICustomProject* project) {
    if (const TWritingItems* writing = CurrentWriting(); writing && writing->FProject == project)
        return writing->FDefaults ? writing->FDefaults->DefaultFileContainerId(fileName, writing->FPersonality) : "";
    const auto defaults = Service<IDefaultFileContainers>();
    return defaults ? defaults->DefaultFileContainerId(fileName, project ? project->GetPersonality() : "") : "";
}

// Three answers must be kept apart: an id that holds for the whole extension, an empty id when
// there is no service, and no value when each file has to be asked about by name.
std::optional<std::string> TWritingItems::DefaultOfExtensionContainerId(std::string_view fileName,
                                                                        ICustomProject* project) {
    if (const TWritingItems* writing = CurrentWriting(); writing && writing->FProject == project)
        return writing->FDefaults ? writing->FDefaults->DefaultOfExtensionContainerId(fileName, writing->FPersonality)
                                  : "";
    const auto defaults = Service<IDefaultFileContainers>();
    return defaults ? defaults->DefaultOfExtensionContainerId(fileName, project ? project->GetPersonality() : "") : "";
}

std::optional<std::string> TMetadata::GetMetadata(std::string_view name) {
    // Equal names keep the order in which they were added, so the last of the range is the latest.
    // For a name added with "A" and then "B" the result is "B", and both are removed.
    auto [first, last] = FValues.equal_range(name);
    if (first == last)
        return std::nullopt;
    // As in a build, the last of several counts.
    std::string value = std::prev(last)->second;
    FValues.erase(first, last);
    return value;
}

TCustomFileEntry::TCustomFileEntry(std::string_view fileName, std::string_view containerId, ICustomProject* project)
    : ContainerId(containerId.empty() ? TWritingItems::DefaultContainerId(fileName, project) : containerId),
      FModuleName(ExtractModuleName(fileName)),
      FFileName(fileName),
      FProject(project) {}

TCustomFileEntry::TCustomFileEntry(std::string_view fileName, std::string_view containerId, TMadeAside)
    : ContainerId(containerId), FModuleName(ExtractModuleName(fileName)), FFileName(fileName) {}

// Fills in the id only where there is none, so an id given at creation holds. The default is asked
// for after the project is set, since it depends on the project's personality.
void TCustomFileEntry::JoinProject(ICustomProject* project) {
    FProject = project;
    if (ContainerId.empty())
        ContainerId = TWritingItems::DefaultContainerId(FFileName, project);
}

void TCustomFileEntry::JoinProject(ICustomProject* project, TJoining& joining) {
    FProject = project;
    if (!ContainerId.empty() || FFileName.empty())
        return;
    // Remembers the latest extension alone: a run of files with one extension asks once, while
    // alternating extensions ask at each change. Asked tells the untouched state from a remembered
    // empty extension. The project is not part of the memory, so one TJoining must serve one
    // project.
    if (std::string extension = ExtractFileExt(FFileName); !joining.Asked || extension != joining.Extension) {
        joining.ContainerId = TWritingItems::DefaultOfExtensionContainerId(FFileName, project);
        joining.Extension = std::move(extension);
        joining.Asked = true;
    }
    // No value means that the extension does not decide, and that answer is remembered too: each
    // such file then asks by its full name.
    ContainerId = joining.ContainerId ? *joining.ContainerId : TWritingItems::DefaultContainerId(FFileName, project);
}

// Carries over what Assign copies. The enabled state, build tool, virtual folder and metadata
// begin at their defaults in the clone, and the module name comes from the file name.
Ref<TCustomFileEntry> TCustomFileEntry::Clone() const {
    auto clone = New<TCustomFileEntry>(FFileName, ContainerId, Project());
    clone->Assign(*this);
    return clone;
}

namespace {
std::atomic<uint64_t> GFileNamesChanged;
}  // namespace

// Grows with each changed name in Assign and SetFileName; making an entry does not count. Relaxed
// order suffices to see that the number differs, but it does not make other data written by
// another thread visible.
uint64_t FileNamesChanged() noexcept {
    return GFileNamesChanged.load(std::memory_order_relaxed);
}

// Sets the file name directly instead of through SetFileName, so no event goes out and a derived
// entry does not remake its module name.
void TCustomFileEntry::Assign(const TCustomFileEntry& source) {
    if (FFileName != source.FFileName) {
        FFileName = source.FFileName;
        GFileNamesChanged.fetch_add(1, std::memory_order_relaxed);
    }
    ContainerId = source.ContainerId;
    LocalCommand = source.LocalCommand;
    Parent = source.Parent;
    BuildAction = source.BuildAction;
}

void TCustomFileEntry::AssignTo(TCustomFileEntry& dest) const {
    // Must come before Assign: afterwards the names would be equal and SetFileName would return
    // without sending the event. Handlers therefore run while the other fields still hold the old
    // values.
    dest.SetFileName(FFileName);
    dest.Assign(*this);
}

void TCustomFileEntry::SetFileName(std::string_view fileName) {
    if (fileName == FFileName)
        return;
    FFileName = fileName;
    // Counted before the notification, so a handler that compares counts already sees the change.
    GFileNamesChanged.fetch_add(1, std::memory_order_relaxed);
    FileNameChanged();
}

void TCustomFileEntry::SetModuleName(std::string_view name) {
    // A name that SameText takes as equal leaves the present spelling and sends nothing.
    if (SameText(name, FModuleName))
        return;
    FModuleName = name;
    ModuleNameChanged();
}

void TCustomFileEntry::SetEnabled(bool enabled) {
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    // The tool name outlives disabling: an entry with a tool goes to "None" when disabled and back
    // to "UserTool" when enabled again.
    BuildChanged(enabled && !FBuildToolName.empty());
}

void TCustomFileEntry::SetBuildToolName(std::string_view name) {
    if (name == FBuildToolName)
        return;
    FBuildToolName = name;
    BuildChanged(!name.empty());
}

// Both setters store their value before calling this, as the choice reads FEnabled. Without a tool
// an enabled entry gets the action of its kind through the virtual InitializeBuildAction. The
// project may be gone or not yet joined, hence the check.
void TCustomFileEntry::BuildChanged(bool useTool) {
    if (useTool)
        BuildAction = UserToolAction;
    else if (FEnabled)
        InitializeBuildAction();
    else
        BuildAction = NoAction;
    if (FProject)
        FProject->Modified();
}

std::string TCustomFileEntry::GetWriteFileName(std::string_view projectFileName) const {
    // Asked for each item at each write of the list, which holds up a large project's builds.
    if (FStored.ProjectFileName != projectFileName || FStored.FileName != FFileName)
        FStored = {std::string(projectFileName), FFileName, StoredName(projectFileName, FFileName)};
    return FStored.Name;
}

void TCustomFileEntry::WriteToProject(ICustomProject* project) {
    if (project)
        WriteItem(*project->GetMSProjectFile(), project->GetFileName());
}

void TCustomFileEntry::WriteItem(IMSProjectFile& projectFile, std::string_view projectFileName) {
    // An entry without a file has no Include to write and leaves no item at all.
    if (FFileName.empty())
        return;
    projectFile.BeginWriteItem(BuildAction, GetWriteFileName(projectFileName));
    WriteMSB(projectFile, projectFileName);
    projectFile.EndWriteItem();
}

void TCustomFileEntry::WriteMSB(IMSProjectFile& projectFile, std::string_view projectFileName) {
    // Values that reading would derive anyway are left out, to keep items small: a module name
    // that matches the file, an enabled state, a default container id. Without a project there is
    // no default to compare with, and the id is not written.
    if (!SameText(FModuleName, ExtractModuleName(FFileName)))
        WriteIfSet(projectFile, "ModuleName", FModuleName);
    WriteIfSet(projectFile, "DependentUpon", StoredName(projectFileName, Parent));
    WriteIfSet(projectFile, "Exclude", FEnabled ? "" : "True");
    WriteIfSet(projectFile, "VirtualFolder", VirtualFolderId);
    if (FProject && !SameText(ContainerId, TWritingItems::DefaultContainerId(FFileName, Project())))
        WriteIfSet(projectFile, "ContainerId", ContainerId);
    WriteIfSet(projectFile, "ToolName", FBuildToolName);
    WriteIfSet(projectFile, "LocalCommand", LocalCommand);
    // Holds just what the readers did not take out, so a child known to them is not written a
    // second time here.
    for (const auto& [name, value] : Metadata)
        projectFile.WriteMetadata(name, value);
}

void TCustomFileEntry::ReadMSB(std::string_view projectFileName) {
    TakeIfSet(Metadata, "ModuleName", FModuleName);
    if (!FFileName.empty())
        FModuleName = ExtractModuleName(FFileName);
    ReadMSBSettings(projectFileName);
}

void TCustomFileEntry::ReadMSBSettings(std::string_view projectFileName) {
    // As most of a package's thousands of items have.
    if (Metadata.Empty()) {
        // No children means no Exclude either, which stands for enabled.
        FEnabled = true;
        return;
    }
    TakeIfSet(Metadata, "LocalCommand", LocalCommand);
    if (auto parent = Metadata.GetMetadata("DependentUpon"))
        Parent = LoadedName(projectFileName, *parent);
    TakeIfSet(Metadata, "VirtualFolder", VirtualFolderId);
    TakeIfSet(Metadata, "ContainerId", ContainerId);
    TakeIfSet(Metadata, "ToolName", FBuildToolName);
    const std::optional<std::string> exclude = Metadata.GetMetadata("Exclude");
    // Only a value that reads as true disables: "True" gives false here, while a missing, false or
    // unreadable one leaves the entry enabled. The field is set directly, so reading neither
    // changes the build action nor marks the project as modified.
    FEnabled = !exclude || TryStrToBool(*exclude) != true;
}

void TCustomFileEntry::Write(std::string_view projectFileName, IXMLNode& node) const {
    node.SetAttribute("FileName", StoredName(projectFileName, FFileName));
    node.SetAttribute("ContainerId", ContainerId);
    if (!LocalCommand.empty())
        node.SetAttribute("LocalCommand", LocalCommand);
    if (!FModuleName.empty())
        node.SetAttribute("ModuleName", FModuleName);
    if (!Parent.empty())
        node.SetAttribute("Parent", StoredName(projectFileName, Parent));
}

// A missing attribute keeps the present value. The file name and container id are not read here,
// so the entry must have been made with them. A different module name sends ChangedEvent.
void TCustomFileEntry::Read(std::string_view projectFileName, const IXMLNode& node) {
    LocalCommand = node.FindAttribute("LocalCommand").value_or(LocalCommand);
    SetModuleName(node.FindAttribute("ModuleName").value_or(FModuleName));
    if (auto parent = node.FindAttribute("Parent"))
        Parent = LoadedName(projectFileName, *parent);
}

// Made aside and joined at once: joining gives the entry what the base's constructor for a project would.
TUsesEntry::TUsesEntry(TUsesInfo info, ICustomProject* project) : TUsesEntry(std::move(info), TMadeAside{}) {
    JoinProject(project);
}

TUsesEntry::TUsesEntry(TUsesInfo info, TMadeAside aside)
    : TCustomFileEntry(info.FileName, info.ContainerId, aside),
      FormName(std::move(info.FormName)),
      DesignClass(std::move(info.DesignClass)),
      UsesFormType(info.UsesFormType),
      CoClasses(std::move(info.CoClasses)),
      AdditionalFiles(std::move(info.AdditionalFiles)),
      FoundOnSearchPath(info.FoundOnSearchPath) {
    // Replaces the name that the base made from the file, even with an empty one; ReadMSB takes an
    // empty name as the sign that the source gave none.
    FModuleName = std::move(info.UnitName);
    LocalCommand = std::move(info.LocalCommand);
    TUsesEntry::InitializeBuildAction();
}

Ref<TCustomFileEntry> TUsesEntry::Clone() const {
    // The values are matched by position and must follow the order of TUsesInfo's fields; swapped
    // neighbouring strings would still compile. Parent has no field there and is copied
    // afterwards, and the constructor chooses the build action anew.
    auto clone = New<TUsesEntry>(TUsesInfo{FileName(), ModuleName(), FormName, DesignClass, UsesFormType, CoClasses,
                                           AdditionalFiles, ContainerId, LocalCommand, FoundOnSearchPath},
                                 Project());
    clone->Parent = Parent;
    return clone;
}

void TUsesEntry::InitializeBuildAction() {
    switch (UsesFormType) {
        case TUsesFormType::ProjUnit: BuildAction = "SarvikCompile"; break;
        case TUsesFormType::Rc: BuildAction = "RcCompile"; break;
        // Leaves the action as it stands, which is "None" for a new entry.
        case TUsesFormType::Custom: break;
        default: BuildAction = "OrmicReference";
    }
}

void TUsesEntry::FileNameChanged() {
    // Renewed before the base sends the event, so handlers see a module name that fits the new
    // file. A unit name given by the source is replaced as well.
    FModuleName = ExtractModuleName(FileName());
    TCustomFileEntry::FileNameChanged();
}

std::string TUsesEntry::GetWriteFileName(std::string_view projectFileName) const {
    // An imported package is stored by its bare name, without any folder.
    return UsesFormType == TUsesFormType::PackageImport ? ExtractFileName(FileName())
                                                        : TCustomFileEntry::GetWriteFileName(projectFileName);
}

void TUsesEntry::WriteMSB(IMSProjectFile& projectFile, std::string_view projectFileName) {
    TCustomFileEntry::WriteMSB(projectFile, projectFileName);
    WriteIfSet(projectFile, "Form", FormName);
    WriteIfSet(projectFile, "DesignClass", DesignClass);
    WriteIfSet(projectFile, "CoClasses", Join(CoClasses, ";"));
}

void TUsesEntry::ReadMSB(std::string_view projectFileName) {
    // The name that the source gave holds over the stored one, which is taken all the same. A package's thousands of
    // entries read theirs as it opens: their names are neither copied nor made again from their files.
    if (FModuleName.empty()) {
        TCustomFileEntry::ReadMSB(projectFileName);
    } else {
        // The value is dropped, but taking it out matters: left in Metadata, it would be written
        // again beside the one made from FModuleName.
        Metadata.GetMetadata("ModuleName");
        ReadMSBSettings(projectFileName);
    }
    if (Metadata.Empty())
        return;
    // Taken out even when the source has already named a form, which then wins. DesignClass goes
    // the other way: a stored one replaces what the entry had.
    if (auto form = Metadata.GetMetadata("Form"); form && FormName.empty())
        FormName = *form;
    TakeIfSet(Metadata, "DesignClass", DesignClass);
    // Undoes the join with ";" in WriteMSB: "A;B" gives two names. A list that splits into nothing
    // leaves the present classes alone.
    if (const auto stored = Metadata.GetMetadata("CoClasses"))
        if (TStrings names = SplitList(*stored); !names.empty())
            CoClasses = std::move(names);
}

}  // namespace tavrin
