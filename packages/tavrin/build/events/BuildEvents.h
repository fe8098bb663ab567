#pragma once

#include <map>

#include "tavrin/build/events/BuildEventIntf.h"
#include "tavrin/projects/project/ProjectParts.h"

namespace tavrin {

class TBaseProject;

/// The events of one project and its files. It holds none without commands, and a change goes into the project's file
/// in memory at once, where the next build finds it.
///
/// Events that a project file sets under a condition of its own are left to the file.
class TBuildEventManager : public IBuildEventProvider, public IBuildEventPersistance, public IProjectPart {
public:
    explicit TBuildEventManager(TBaseProject& project);

    /// From and to whichever form the project has.
    void Load() override;
    void Store() override;

    TCustomBuildEvent GetBuildEvent(std::string_view fileName, TBuildEventType type) override;
    void SetBuildEvent(std::string_view fileName, TBuildEventType type, TCustomBuildEvent event) override;
    bool HasBuildEvents(std::string_view fileName) override { return FEvents.contains(KeyOf(fileName)); }
    void ClearEvents(std::string_view fileName) override;
    bool ExecuteEvent(std::string_view fileName, TBuildEventType type, bool targetOutOfDate) override;

    void Read(const IXMLNode& node) override;
    void Write(IXMLNode& node) override;
    void ReadMSB(const IMSProjectFile& projectFile) override { FEvents = StoredEvents(projectFile); }
    void WriteMSB(IMSProjectFile& projectFile) override;

private:
    /// By the full name of the file. The project's own have the empty name, and so survive its renaming.
    using TEvents = std::map<std::string, std::map<TBuildEventType, TCustomBuildEvent>>;

    std::string KeyOf(std::string_view fileName) const;
    std::string StoredName(const std::string& key) const;
    std::optional<std::string> KeyOfCondition(std::string_view condition) const;
    TEvents StoredEvents(const IMSProjectFile& projectFile) const;
    static void DropEmpty(TEvents& events);
    void Changed();

    TWeak<TBaseProject> FProject;
    TEvents FEvents;
};

/// Lets every project keep its build events.
void InitBuildEvents();
void DoneBuildEvents();

}  // namespace tavrin
