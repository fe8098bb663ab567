#pragma once

#include "pellam/Pellam.h"
#include "plugin-api/Notifier.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/source/SourceModule.h"

namespace tavrin {
class TSourceModule;
struct IModuleUpdater;
}  // namespace tavrin

namespace pellam {

inline constexpr char SarvikUnitFilter[] = "Sarvik unit (*.pas)|*.pas";

/// What makes an open source file a Pascal unit: its name follows its file, and it answers for its updater.
// TODO(designer): the unit's form: choosing the designer, loading, the ancestor, swapping views, saving, dormancy; and
// TFormCodeMgrModHandler for a form file that is opened by itself.
class TPascalCodeMgrModHandler : public virtual IInternalModule,
                                 public virtual IInternalModuleInfo,
                                 public virtual IOTANotifier,
                                 public virtual IUnitSectionNames {
public:
    explicit TPascalCodeMgrModHandler(TSourceModule& module);

    bool QueryDelegates(TInterfaceQuery& query) override;
    void Modified() override;
    void Destroyed() override;

    // IInternalModule
    void AddToProject(const Ref<ICustomProject>& project) override;
    void CompleteClass(int line) override;
    void ReloadFile() override { Modified(); }
    std::string GetModuleTab(TEditBuffer* buffer) override;
    std::string GetModuleTitle(TEditBuffer* buffer) override;

    // IInternalModuleInfo
    bool ModuleIs(std::string_view name) override;
    void PreRename(std::string_view newFileName) override;
    void PostRename(std::string_view) override { FNameBeforeRename.clear(); }
    void CancelRename(std::string_view) override;
    std::string GetSaveFilter() override { return SarvikUnitFilter; }

    // IUnitSectionNames
    std::string GetInterfaceSectionCaption() override { return "&Interface"; }
    std::string GetImplementationSectionCaption() override { return "I&mplementation"; }
    bool SupportsSections() override { return true; }

protected:
    void AfterConstruction() override;

private:
    TWeak<TSourceModule> FModule;
    Ref<IModuleUpdater> FUpdater;
    std::string FNameBeforeRename;
};

void InitSarvikModule();
void DoneSarvikModule();

}  // namespace pellam
