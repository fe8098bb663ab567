#pragma once

#include <functional>

#include "tavrin/repository/gallery/NewItems.h"
#include "tavrin/services/modules/Creators.h"
#include "ui/Images.h"

/// The core's side of the documents that say how a project is deployed. A package of its own makes and edits them.
namespace tavrin {

class TDocModule;

inline constexpr char sDeploymentCategory[] = "Deployment";

/// Set by that package. The project may be null.
extern std::function<TDocModule*(const Ref<ISourceCreator>& creator, TDocModule* project)> CreateNewDeployDocModule;

enum class TDeploymentImages { ClosedFolder, File, OpenFolder, NotExistOverlay };

struct TDeploymentResources {
    static int GetImageIndex(TDeploymentImages image) { return static_cast<int>(image); }

    TImageList ImageListProjectManIcons{"node-folder", "node-file-blank", "node-folder-open", "overlay-missing"};
    /// Where they start among the project manager's images.
    int ImageOffset = 0;
};

/// Made on first use.
const TDeploymentResources& DeploymentResources();

/// The gallery item for a kind of such documents. It is hidden while no package can make them.
class TDeployDocTemplateItem : public TNewTemplate {
public:
    std::string GetPersonality() const override { return {}; }
    bool IsItemVisible() const override { return CreateNewDeployDocModule != nullptr; }

protected:
    /// With "%d" for a number.
    virtual std::string GetFileNamePattern() const = 0;
    virtual Ref<ISourceCreator> GetSourceCreator() = 0;

    /// The next free one beside the active project, else in the start-up directory.
    std::string NewFileName() const;
    void Selected(TBrowseOption option) override;

    /// The project that the new document is for.
    TWeak<TDocModule> FDocModule;
};

/// Makes the document from a file in the template directory.
class TDeploySourceCreator : public virtual ISourceCreator, public virtual IExtendedSourceCreator {
public:
    TDeploySourceCreator(std::string fileName, Ref<IOTAProject> project, bool mainSource, std::string templateFileName);

    Ref<IFile> GetSource() override;
    std::string GetBaseName() const;

protected:
    std::string FFileName;
    Ref<IOTAProject> FProject;
    bool FMainSource;
    std::string FTemplateFileName;
};

void DoneDeploymentTypes();

}  // namespace tavrin
