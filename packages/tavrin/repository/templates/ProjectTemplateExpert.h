#pragma once

#include "base/ClassRegistry.h"
#include "tavrin/repository/templates/ProjectTemplate.h"
#include "ui/Forms.h"

inline namespace dravel {
struct IExpertFilter;
}

/// Projects that are described by template files. Choosing one fills them in, and gives a new, unsaved project.
namespace tavrin {

/// A dialog that a template shows first. Its controls reach the files as "${ControlName.property}".
class TTemplateWizardForm : public TDialog {
public:
    using TDialog::TDialog;

    /// These two are called after OK. The second may change which loose files the project gets.
    virtual void GetFilterProperties(IExpertFilter&) {}
    virtual void GetProjectFiles(std::set<std::string>&) {}
};

/// The dialogs that a template can name as its "FormClass", which the project templates offer as
/// `Service<ITemplateWizardForms>()` from InitTemplateWizardForms to DoneTemplateWizardForms.
struct ITemplateWizardForms : virtual IInterface {
    TClassRegistry<std::unique_ptr<TTemplateWizardForm>()> Forms;
};
void InitTemplateWizardForms();
void DoneTemplateWizardForms();

struct TProjectTemplateExpertInfo {
    /// What the names of all its files are relative to.
    std::string BaseDirectory;
    /// The files that take the project's name, besides the project file.
    TStrings ProjectModuleFiles;
    /// The files of each module, the main one first.
    std::vector<TStrings> Modules;
    std::string FormClassName;
};

/// Each file of its FileList becomes a module by itself.
class TProjectTemplateExpert : public TProjectTemplate, public TProjectTemplateExpertInfo {
public:
    void Assign(const TGalleryItem& source) override;
    TTimeStamp GetFileDate() const override;

protected:
    void Selected(TBrowseOption option) override;

private:
    /// False when the user cancels.
    bool ShowUI(IExpertFilter& filter, std::set<std::string>& looseFiles) const;
};

class TProjectTemplateRepositoryItem : public TProjectRepositoryItem {
public:
    static constexpr char CreatorID[] = "ProjectTemplateCreator";

    explicit TProjectTemplateRepositoryItem(std::string_view id) : TProjectRepositoryItem(id) {}

    std::string GetCreatorIDString() override { return CreatorID; }

protected:
    std::unique_ptr<TProjectTemplate> CreateProjectTemplate() const override;
    void LoadProjectTemplate(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override;
    void SaveProjectTemplate(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override;

private:
    TProjectTemplateExpert& Expert() const { return static_cast<TProjectTemplateExpert&>(*FLoadedItem); }
};

}  // namespace tavrin
