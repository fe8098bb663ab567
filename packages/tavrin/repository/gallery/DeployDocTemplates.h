#pragma once

#include "tavrin/project-manager/deployment/DeploymentTypes.h"
#include "tavrin/repository/gallery/NewItems.h"

/// The gallery's items for the documents that say how a project is deployed.
namespace tavrin {

/// The gallery item for a kind of such documents. It is hidden while no package can make them.
class TDeployDocTemplateItem : public TNewTemplate {
public:
    std::string GetPersonality() const override { return {}; }
    bool IsItemVisible() const override;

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

}  // namespace tavrin
