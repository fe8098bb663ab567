#pragma once

#include <string_view>

#include "tavrin/projects/files/ProjectXmlFile.h"

/// How the sections that plug-ins keep in a project file or in its ".local" file reach them, as the project loads
/// and saves.
namespace tavrin {

struct ICustomProject;

enum class TNotifyType { Saving, Loading };

/// Never fails: a damaged file is set aside. The name includes ".local".
Ref<IXMLDocument> LoadLocalProjectFile(std::string_view fileName, ICustomProject* project);
void NotifyProjectStorageLoading(ICustomProject* project, const Ref<IXMLDocument>& doc);
void NotifyProjectStorageSaving(ICustomProject* project, const Ref<IXMLDocument>& doc);
/// Without a project it is the active one.
void NotifyStorageNotifiers(std::string_view nodeName, const Ref<IXMLNode>& node, TNotifyType notifyType,
                            ICustomProject* project);

}  // namespace tavrin
