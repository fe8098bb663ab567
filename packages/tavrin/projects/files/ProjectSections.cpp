/*
 * Passes the sections of a project document to the storage notifiers registered under the same
 * names, on loading and on saving. The walk follows the sections present under the root, so a
 * notifier whose section is absent is not called. A local file is first read or replaced by a new
 * document, then given its root, and only then announced as loading.
 */
#include "tavrin/projects/files/ProjectSections.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "plugin-api/Modules.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {
namespace {

void NotifySections(ICustomProject* project, const Ref<IXMLDocument>& doc, TNotifyType notifyType) {
    // A null document or one without the project root notifies nobody. The personality section is
    // passed over.
    if (auto root = doc ? doc->FindRoot(ProjectRootName) : nullptr)
        for (const auto& section : root->ChildNodes())
            if (section->NodeName() != PersonalityInfoName)
                NotifyStorageNotifiers(section->NodeName(), section, notifyType, project);
}

/// For a file that could not be read, and that the next save would replace.
void SetAside(std::string_view fileName) {
    Guarded([&] { SetFileAside(fileName); });
}

Ref<IXMLDocument> LoadLocalDocument(std::string_view fileName) {
    if (!FileExists(fileName))
        return NewXMLDocument();
    try {
        // A file that parses but lacks the project root falls through to be set aside, just like
        // one that throws.
        if (auto doc = LoadXMLDocument(fileName); doc->FindRoot(ProjectRootName))
            return doc;
    } catch (const Exception&) {
        // It holds nothing that the project could not do without.
    }
    SetAside(fileName);
    return NewXMLDocument();
}

}  // namespace

Ref<IXMLDocument> LoadLocalProjectFile(std::string_view fileName, ICustomProject* project) {
    auto doc = LoadLocalDocument(fileName);
    // A new document gets an empty root here, so the loading call below finds no sections to
    // announce.
    doc->FindOrAddRoot(ProjectRootName);
    NotifyProjectStorageLoading(project, doc);
    return doc;
}

void NotifyProjectStorageLoading(ICustomProject* project, const Ref<IXMLDocument>& doc) {
    NotifySections(project, doc, TNotifyType::Loading);
}

void NotifyProjectStorageSaving(ICustomProject* project, const Ref<IXMLDocument>& doc) {
    NotifySections(project, doc, TNotifyType::Saving);
}

void NotifyStorageNotifiers(std::string_view nodeName, const Ref<IXMLNode>& node, TNotifyType notifyType,
                            ICustomProject* project) {
    auto storage = Service<IOTAProjectFileStorage>();
    if (!storage)
        return;
    // The active project stands in only for a null project, not for one that lacks IOTAModule.
    auto module = project ? Supports<IOTAModule>(project) : Supports<IOTAModule>(ActiveProjectModule());
    // The loop goes on after a match: with notifiers named B, B and C, section B makes two calls
    // and section A none.
    for (const auto& notifier : storage->GetNotifiers()) {
        if (notifier->GetName() != nodeName)
            continue;
        if (notifyType == TNotifyType::Loading)
            notifier->ProjectLoaded(module, node);
        else
            notifier->ProjectSaving(module, node);
    }
}

}  // namespace tavrin
