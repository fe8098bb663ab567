#pragma once

#include "tavrin/projects/documents/DocModule.h"

namespace tavrin {

class TSourceModule;

/// The interface object of a source module. Its files are the module's buffers, then its handlers' extra editors.
class TCodeISourceModule : public TCodeIDocModule, public virtual IModule, public virtual IOTAExtraEditors {
public:
    explicit TCodeISourceModule(TSourceModule* module);

    int GetModuleFileCount() override;
    Ref<IOTAEditor> GetModuleFileEditor(int index) override;
    Ref<IOTAEditor> GetCurrentEditor() override;
    int GetExtraEditorCount() override;
    Ref<IOTAEditor> GetExtraEditor(int index) override;

    Ref<ISource> GetSource() override;
    Ref<ISource> GetInterfaceSource() override;
    void AddToProject(Ref<ICustomProject> project) override;

    bool GetIsMainBuffer(TEditBuffer* buffer) override;
    int GetViewCount() override;
    int GetBufferViewCount(TEditBuffer* buffer) override;
    bool GetViewsShareWindow() override;

private:
    TSourceModule* SourceModule() const;
    std::vector<TEditBuffer*> Buffers() const;
};

}  // namespace tavrin
