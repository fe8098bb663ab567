/*
 * Keeps the build events of a project in memory, mirrors them into whichever of two file forms the
 * project has, and runs them. FEvents is the shared state: setters and the rename and removal
 * listeners change it and then call Changed, which stores it and marks the project modified. File
 * names pass through KeyOf on the way in and through StoredName on the way out, so that a file is
 * found again under one key. ExecuteEvent collects the commands on the main thread and hands them
 * to RunUserCommands on the thread that called it.
 */
#include "tavrin/build/events/BuildEvents.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/xml/XmlDocument.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/configurations/ConditionParser.h"
#include "tavrin/build/events/UserCommands.h"
#include "tavrin/build/macros/IDEMacros.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/projects/xml/ProjectReadWrite.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

// Tag is the element of an event in the older form; the other three are the MSBuild properties
// that together make up one event.
struct TStoredNames {
    const char *Tag, *Commands, *Mode, *IgnoreExitCode;
};

/// Indexed by TBuildEventType.
constexpr TStoredNames StoredNames[] = {
    {"precompile", "PreBuildEvent", "RunPreBuildEvent", "PreBuildEventIgnoreExitCode"},
    {"postcompile", "PostBuildEvent", "RunPostBuildEvent", "PostBuildEventIgnoreExitCode"},
    {"prelink", "PreLinkEvent", "RunPreLinkEvent", "PreLinkEventIgnoreExitCode"},
};
constexpr TBuildEventType AllTypes[] = {TBuildEventType::PreCompile, TBuildEventType::PostCompile,
                                        TBuildEventType::PreLink};
constexpr char OutOfDate[] = "OutOfDate";
constexpr char CppPersonality[] = "Mardolin.Personality";

// The type is used as an index, so StoredNames has to keep the order of the enum.
const TStoredNames& NamesOf(TBuildEventType type) {
    return StoredNames[static_cast<size_t>(type)];
}

/// A value that was written since the file was read is still in its sections.
std::string WithoutCData(std::string_view value) {
    constexpr std::string_view Open = "<![CDATA[", Close = "]]>";
    if (!value.starts_with(Open) || !value.ends_with(Close))
        return std::string(value);
    // A section cannot hold its own end mark, so such a text is split over two sections, and
    // dropping each seam joins it again: "<![CDATA[a]]]]><![CDATA[>b]]>" becomes "a]]>b".
    return ReplaceStr(value.substr(Open.size(), value.size() - Open.size() - Close.size()), Concat({Close, Open}), "");
}

// Null when the project has no document, which callers take as nothing to read or write.
Ref<IXMLNode> SettingsNode(TBaseProject& project, bool create) {
    const auto& document = project.GetProjectDocument();
    return document ? GetPersonalityNode(document, project.GetProjectPersonality(), create) : nullptr;
}

TCustomBuildEvent ReadEvent(const IXMLNode& node) {
    TCustomBuildEvent event;
    event.SetCommandText(node.Text());
    // Any mode but "1", a missing one included, means Always.
    event.BuildMode = node.Attribute("mode") == "1" ? TBuildEventMode::Make : TBuildEventMode::Always;
    event.Cancel = TryStrToBool(node.Attribute("cancancel")).value_or(event.Cancel);
    event.ShowConsole = TryStrToBool(node.Attribute("showconsole")).value_or(event.ShowConsole);
    // Has to follow the reading of ShowConsole, which switches Capture off. SetBuildEvent keeps
    // the same rule, so the two are not both set.
    event.Capture = TryStrToBool(node.Attribute("capture")).value_or(event.Capture) && !event.ShowConsole;
    return event;
}

// The mode is written as "1" or "0" because ReadEvent compares it with "1", while the flags use
// "-1" for true and are read through TryStrToBool.
void WriteEvent(IXMLNode& node, const TCustomBuildEvent& event) {
    auto flag = [](bool on) { return on ? "-1" : "0"; };
    node.SetAttribute("mode", event.BuildMode == TBuildEventMode::Make ? "1" : "0");
    node.SetAttribute("cancancel", flag(event.Cancel));
    node.SetAttribute("capture", flag(event.Capture));
    node.SetAttribute("showconsole", flag(event.ShowConsole));
    node.SetText(event.GetCommandText());
}

}  // namespace

std::string TCustomBuildEvent::GetCommandText() const {
    return Trim(Join(Commands, CRLF));
}

void TCustomBuildEvent::SetCommandText(std::string_view text) {
    Commands = SplitLines(TrimView(text));
}

// Without the events service the manager still works, but does not follow files that are renamed
// or removed.
TBuildEventManager::TBuildEventManager(TBaseProject& project) : FProject(&project) {
    const auto events = Service<IProjectEvents>();
    if (!events)
        return;
    events->EvProjectModuleRemoved.Add(this, [this](TBaseProject* sender, const std::string& fileName) {
        // An empty key stands for the project itself, whose events must not go when a module is
        // removed.
        if (FProject == sender && !KeyOf(fileName).empty())
            ClearEvents(fileName);
    });
    events->EvProjectModuleRenamed.Add(this, [this](TBaseProject* sender, const TModuleRename& rename) {
        if (FProject != sender || KeyOf(rename.FileName).empty())
            return;
        // Moves the events to the new key without copying them. Events already held under the new
        // name are replaced, and a file without events changes nothing.
        if (auto moved = FEvents.extract(KeyOf(rename.FileName))) {
            FEvents[KeyOf(rename.NewSourceName)] = std::move(moved.mapped());
            Changed();
        }
    });
}

// An MSBuild file takes precedence over the settings node. With neither, the events in memory stay
// as they are.
void TBuildEventManager::Load() {
    if (const auto& file = FProject->GetMSProjectFile())
        ReadMSB(*file);
    else if (auto node = SettingsNode(*FProject, false))
        Read(*node);
}

void TBuildEventManager::Store() {
    // The settings node is created only if there are events to put in it. An existing node is
    // written even when there are none, so that Write can remove the old list.
    if (const auto& file = FProject->GetMSProjectFile())
        WriteMSB(*file);
    else if (auto node = SettingsNode(*FProject, !FEvents.empty()))
        Write(*node);
}

TCustomBuildEvent TBuildEventManager::GetBuildEvent(std::string_view fileName, TBuildEventType type) {
    auto file = FEvents.find(KeyOf(fileName));
    // Looks up with find and contains because operator[] would insert an empty entry, and
    // HasBuildEvents would then answer true for a file that was merely asked about.
    return file != FEvents.end() && file->second.contains(type) ? file->second[type] : TCustomBuildEvent();
}

void TBuildEventManager::SetBuildEvent(std::string_view fileName, TBuildEventType type, TCustomBuildEvent event) {
    // The round trip through the text trims the commands as loading does, so {"", "make", ""}
    // becomes {"make"} and compares equal to what the file yields.
    event.SetCommandText(event.GetCommandText());
    event.Capture = event.Capture && !event.ShowConsole;
    // The copy lets a call that changes nothing, such as storing an unedited options page, leave
    // the project unmodified. The comparison comes after DropEmpty, so setting an event without
    // commands where there was none is no change either.
    const TEvents before = FEvents;
    FEvents[KeyOf(fileName)][type] = std::move(event);
    DropEmpty(FEvents);
    if (FEvents != before)
        Changed();
}

void TBuildEventManager::ClearEvents(std::string_view fileName) {
    if (FEvents.erase(KeyOf(fileName)))
        Changed();
}

// The events and macros are read inside CallMainThread, since they belong to that thread, while
// the commands may take long and run on the caller's.
bool TBuildEventManager::ExecuteEvent(std::string_view fileName, TBuildEventType type, bool targetOutOfDate) {
    TUserCommands commands{
        .Title = Format("%s %s", sBuildEventTypes[static_cast<size_t>(type)], ExtractFileName(fileName)),
        .Directory = ExtractFileDir(fileName)};
    try {
        CallMainThread([&] {
            const TCustomBuildEvent event = GetBuildEvent(fileName, type);
            // Leaves Lines empty, for which RunUserCommands answers true, so the build goes on.
            if (event.BuildMode == TBuildEventMode::Make && !targetOutOfDate)
                return;
            // Set before the macros are looked up, so that an error there is already reported as
            // this event wants it. An error before this point counts as fatal, the default.
            commands.FailureIsError = event.Cancel;
            // An event with ShowConsole has Capture off, so its output is asked for here and goes
            // to the message view.
            commands.Capture = event.Capture || event.ShowConsole;
            ICustomProject* project = FProject->GetProjectIntf().Get();
            const auto macros = Service<TIDEMacros>();
            const auto valueOf = [&](std::string_view name) {
                return macros ? macros->MacroValue(name, fileName, project) : std::nullopt;
            };
            // Each line is filled in by itself because each runs in a shell of its own; an open
            // quote does not carry over to the next.
            for (const std::string& line : event.Commands)
                commands.Lines.push_back(FillInShellWords(line, valueOf));
        });
    } catch (const EAbort&) {
        // Comes before the general handler, so that an abort reaches the caller and is not
        // reported as a failed event.
        throw;
    } catch (const Exception& error) {
        BMSG({.Kind = commands.FailureIsError ? TMsgKind::Fatal : TMsgKind::Warn, .Message = error.Message()});
        return !commands.FailureIsError;
    }
    return RunUserCommands(commands);
}

// The older form

void TBuildEventManager::Read(const IXMLNode& node) {
    // Cleared first, so that a node without a list leaves no events from before.
    FEvents.clear();
    if (auto list = node.FindChild("buildevents"))
        for (const auto& file : list->ChildNodes())
            for (TBuildEventType type : AllTypes)
                if (auto event = file->FindChild(NamesOf(type).Tag))
                    FEvents[KeyOf(file->Attribute("file"))][type] = ReadEvent(*event);
    // A stored event may have no text, and HasBuildEvents relies on such entries being gone.
    DropEmpty(FEvents);
}

// Rebuilds the list from FEvents, so events dropped in memory disappear from the node too.
void TBuildEventManager::Write(IXMLNode& node) {
    if (FEvents.empty())
        return node.RemoveChild(node.FindChild("buildevents"));
    auto list = node.FindOrAddChild("buildevents");
    list->Clear();
    for (const auto& [key, events] : FEvents) {
        auto file = list->AddChild("buildevent");
        // This form names the project's own events by the project file, so the empty key is
        // replaced by that name; KeyOf turns it back into the empty key on reading.
        file->SetAttribute("file", StoredName(key.empty() ? FProject->GetFileName() : key));
        for (const auto& [type, event] : events)
            WriteEvent(*file->AddChild(NamesOf(type).Tag), event);
    }
}

// The MSBuild form

TBuildEventManager::TEvents TBuildEventManager::StoredEvents(const IMSProjectFile& projectFile) const {
    // Gathers events from separate properties, starting from the defaults, so an absent mode means
    // Always and an absent exit code setting means that a failure stops the build. A mode without
    // commands makes an event as well, which DropEmpty removes at the end. If a property occurs
    // twice for one key, the value read last wins.
    TEvents events;
    for (TBuildEventType type : AllTypes) {
        auto read = [&](const char* name, void (*apply)(TCustomBuildEvent&, const std::string&)) {
            for (const TMSProperty& property : projectFile.ReadPropertyInAllGroups(name))
                if (auto key = KeyOfCondition(property.Condition))
                    apply(events[*key][type], property.Value);
        };
        read(NamesOf(type).Commands, [](auto& event, auto& value) { event.SetCommandText(WithoutCData(value)); });
        read(NamesOf(type).Mode, [](auto& event, auto& value) {
            event.BuildMode = SameText(value, OutOfDate) ? TBuildEventMode::Make : TBuildEventMode::Always;
        });
        // The property is the reverse of Cancel: "true" gives Cancel false, and "false" or nothing
        // gives true.
        read(NamesOf(type).IgnoreExitCode,
             [](auto& event, auto& value) { event.Cancel = value.empty() || value == "false"; });
    }
    DropEmpty(events);
    return events;
}

void TBuildEventManager::WriteMSB(IMSProjectFile& projectFile) {
    // Leaves the properties alone if the file already yields these events.
    if (StoredEvents(projectFile) == FEvents)
        return;
    // Removes the old properties before the new are set, as an event may have been dropped or gone
    // back to a default that is not written. Those under a condition that KeyOfCondition does not
    // recognize stay.
    for (const TStoredNames& names : StoredNames)
        for (const char* name : {names.Commands, names.Mode, names.IgnoreExitCode})
            for (const TMSProperty& property : projectFile.ReadPropertyInAllGroups(name))
                if (KeyOfCondition(property.Condition))
                    projectFile.RemoveProperty(property.Condition, name);

    // For this personality the project's own events carry a condition too, '$(FileToCompile)'=='',
    // while in others they have none.
    const bool perFile = SameText(FProject->GetProjectPersonality(), CppPersonality);
    for (const auto& [key, events] : FEvents) {
        const std::string condition =
            perFile || !key.empty() ? Format("'$(FileToCompile)'=='%s'", StoredName(key)) : "";
        for (const auto& [type, event] : events) {
            const TStoredNames& names = NamesOf(type);
            projectFile.SetPropertyAfterImports(names.Commands, xml::CDataSection(event.GetCommandText()), condition);
            // Mode and exit code are written only where they differ from the defaults that
            // StoredEvents assumes for absent properties.
            if (event.BuildMode == TBuildEventMode::Make)
                projectFile.SetPropertyAfterImports(names.Mode, OutOfDate, condition);
            if (!event.Cancel)
                projectFile.SetPropertyAfterImports(names.IgnoreExitCode, "true", condition);
        }
    }
}

/// Nothing for a condition that the IDE does not write.
std::optional<std::string> TBuildEventManager::KeyOfCondition(std::string_view condition) const {
    using enum TConditionParser::TTokenKind;
    // The empty key means the project's own events and is a valid answer, unlike nullopt, which
    // tells callers to leave the property alone.
    if (condition.empty())
        return "";
    try {
        TConditionParser parser(condition);
        if (parser.NextToken() != Variable || !SameText(parser.TokenString(), "FileToCompile") ||
            parser.NextToken() != Equals || parser.NextToken() != Literal)
            return std::nullopt;
        // The literal is taken before the next token is read, since the parser's TokenString goes
        // with the current token. Anything after the literal makes the condition a foreign one.
        std::string key = KeyOf(parser.TokenString());
        return parser.NextToken() == End ? std::optional(std::move(key)) : std::nullopt;
    } catch (const EInvalidCondition&) {
        return std::nullopt;
    }
}

// Resolves against the project's folder, so in /p "src/a.cpp" and "/p/src/a.cpp" give the same
// key.
std::string TBuildEventManager::KeyOf(std::string_view fileName) const {
    const std::string project = FProject->GetFileName();
    std::string name = ExpandFileName(fileName, ExtractFileDir(project));
    return SameFileName(name, project) ? "" : name;
}

std::string TBuildEventManager::StoredName(const std::string& key) const {
    return key.empty() ? "" : StoredPath(ExtractRelativePath(ExtractFileDir(FProject->GetFileName()), key));
}

// Events go first, because a file can be dropped only once its last event is gone.
void TBuildEventManager::DropEmpty(TEvents& events) {
    for (auto& [key, ofFile] : events)
        std::erase_if(ofFile, [](const auto& event) { return event.second.Commands.empty(); });
    std::erase_if(events, [](const auto& file) { return file.second.empty(); });
}

// Call it after FEvents has its new value, as Store writes what it finds there.
void TBuildEventManager::Changed() {
    Store();
    FProject->Modified();
}

namespace {

// Makes a manager for each project that asks for a part, and tells which interfaces lead to it.
class TBuildEventKeeper : public IProjectParts {
public:
    Ref<IProjectPart> NewPart(TBaseProject& project) override { return New<TBuildEventManager>(project); }
    bool Answers(const TInterfaceQuery& query) override {
        return query.Wants<IBuildEventProvider, IBuildEventPersistance>();
    }
};

TOTAExtensionSlot Keeper;

}  // namespace

void InitBuildEvents() {
    Keeper.Add(New<TBuildEventKeeper>());
}

void DoneBuildEvents() {
    Keeper.Remove();
}

}  // namespace tavrin
