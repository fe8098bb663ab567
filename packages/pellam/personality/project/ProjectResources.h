#pragma once

#include "pellam/Pellam.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

class TBaseSarvikProject;

/// The ".res" file beside a project's main source, held in memory while the source says "{$R *.res}".
class TProjectResources : public virtual IProjectResource, public virtual IManifest {
public:
    explicit TProjectResources(TBaseSarvikProject& project);

    bool GetHasResourceRef() override;
    std::string GetResourceFileName() override;
    std::shared_ptr<TResFile> GetResourceFile() override { return FResFile; }
    void SetResourceFile(std::shared_ptr<TResFile> file) override;
    void UpdateResourceFile(bool create) override;

    bool FindManifestInfo(TResFile& file) override;
    void AddManifest(TResFile& file) override;
    void RemoveManifest(TResFile& file) override;

    void Save();
    /// Lets go of it, so that the next parse reads the file again.
    void Forget();

private:
    void Load();

    TWeak<TBaseSarvikProject> FProject;
    std::shared_ptr<TResFile> FResFile;
    /// The name under which it was last read or written.
    std::string FStoredName;
    /// Also set by a failure, which is then not reported anew by every parse.
    bool FLoadTried = false;
};

}  // namespace pellam
