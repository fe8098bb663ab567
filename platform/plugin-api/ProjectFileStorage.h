#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/xml/XmlDocument.h"

inline namespace dravel {

struct IOTAModule;

/// A plug-in that keeps a section of its own in project files. The module is a project or the project group.
struct IOTAProjectFileStorageNotifier : virtual IInterface {
    /// The name of its section.
    virtual std::string GetName() = 0;
    virtual void ProjectLoaded(const Ref<IOTAModule>& project, const Ref<IXMLNode>& node) = 0;
    virtual void CreatingProject(const Ref<IOTAModule>& project) = 0;
    /// Only for a project that has the section.
    virtual void ProjectSaving(const Ref<IOTAModule>& project, const Ref<IXMLNode>& node) = 0;
    virtual void ProjectClosing(const Ref<IOTAModule>& project) = 0;
};

/// The sections of a project file, or with `local` of its ".local" companion.
struct IOTAProjectFileStorage : virtual IInterface {
    /// Answers the existing one if there is one.
    virtual Ref<IXMLNode> AddNewSection(const Ref<IOTAModule>& project, std::string_view name, bool local) = 0;
    virtual Ref<IXMLNode> GetProjectStorageNode(const Ref<IOTAModule>& project, std::string_view name, bool local) = 0;

    virtual int AddNotifier(Ref<IOTAProjectFileStorageNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    /// In the order of adding.
    virtual std::vector<Ref<IOTAProjectFileStorageNotifier>> GetNotifiers() = 0;
};

}  // namespace dravel
