#pragma once

#include "tavrin/services/modules/Creators.h"
#include "ui/Images.h"

/// The core's side of the documents that say how a project is deployed. A package of its own makes and edits them;
/// the gallery's item for a kind of them is in `repository/gallery/DeployDocTemplates.h`.
namespace tavrin {

class TDocModule;

inline constexpr char sDeploymentCategory[] = "Deployment";

/// Offered by that package as `Service<IDeployDocModuleCreator>()`; while none is, no such document is made.
struct IDeployDocModuleCreator : virtual IInterface {
    /// The project may be null.
    virtual TDocModule* CreateNewDeployDocModule(const Ref<ISourceCreator>& creator, TDocModule* project) = 0;
};

enum class TDeploymentImages { ClosedFolder, File, OpenFolder, NotExistOverlay };

struct TDeploymentResources {
    static int GetImageIndex(TDeploymentImages image) { return static_cast<int>(image); }

    TImageList ImageListProjectManIcons{"node-folder", "node-file-blank", "node-folder-open", "overlay-missing"};
    /// Where they start among the project manager's images.
    int ImageOffset = 0;
};

/// Made on first use.
const TDeploymentResources& DeploymentResources();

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
