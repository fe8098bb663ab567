#pragma once

#include <memory>

#include "base/NotifierList.h"
#include "plugin-api/Notifier.h"
#include "plugin-api/ProjectResource.h"

namespace tavrin {

class TResFile;
struct IProject;

/// A project's resource file as plug-ins see it, one of the project's module files. It holds the file only as long as
/// the project does: once the file is gone it answers as one without a file, and its notifiers have been told.
class TOTAProjectResource : public virtual IOTAProjectResource {
public:
    /// Either may be empty.
    TOTAProjectResource(const std::shared_ptr<TResFile>& file, Ref<IProject> project);

    int AddNotifier(Ref<IOTANotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    /// Beside the main source, named after it.
    std::string GetFileName() override;
    /// Without a file there is nothing saved to lose, yet nothing either: it counts as modified.
    bool GetModified() override;
    Ref<IOTAModule> GetModule() override;
    bool MarkModified() override { return false; }
    void Show() override {}

    int GetEntryCount() override;
    Ref<IOTAResourceEntry> GetEntry(int index) override;
    Ref<IOTAResourceEntry> GetEntryFromHandle(TOTAResourceHandle handle) override;
    Ref<IOTAResourceEntry> FindEntry(const TOTAResourceId& type, const TOTAResourceId& name) override;
    bool DeleteEntry(TOTAResourceHandle handle) override;
    Ref<IOTAResourceEntry> CreateEntry(const TOTAResourceId& type, const TOTAResourceId& name, uint16_t flags,
                                       uint16_t languageId, uint32_t dataVersion, uint32_t version,
                                       uint32_t characteristics) override;

protected:
    void BeforeDestruction() override;

private:
    void ResFileDestroyed();

    std::weak_ptr<TResFile> FResFile;
    Ref<IProject> FProject;
    TNotifierList<IOTANotifier> FNotifiers;
};

}  // namespace tavrin
