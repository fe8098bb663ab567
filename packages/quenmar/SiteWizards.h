#pragma once

#include <memory>
#include <string>

#include "base/Errors.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Wizards.h"
#include "quenmar/Inetwiz.h"
#include "quenmar/NwSiteSrv.h"
#include "quenmar/SiteWiz.h"

/// The gallery's three Pagewell wizards: a new web application, a new page module and a new data module. Each is
/// registered once for each language personality.
namespace quenmar {

class TNewSiteOptionsFrame;
class TNewPageFrame;
}  // namespace quenmar
class QComboBox;
namespace quenmar {

struct EWebWizardException : Exception {
    using Exception::Exception;
};

/// The settings key of the wizards' defaults, below the IDE's base key.
inline constexpr char WizardSettingsKey[] = "Pagewell";

/// A wizard that keeps the personality it was made for.
class TPersonalityNotifierObject : public virtual IOTARepositoryWizard80 {
public:
    explicit TPersonalityNotifierObject(std::string personality) : FPersonality(std::move(personality)) {}
    std::string GetPersonality() override { return FPersonality; }
    std::string GetAuthor() override { return "Olvanta"; }
    std::string GetPage() override { return "Pagewell"; }
    TWizardState GetState() override { return TWizardStateFlag::Enabled; }
    Ref<IOTAGalleryCategory> GetGalleryCategory() override { return {}; }

protected:
    std::string FPersonality;
};

class TWebAppWizard : public TPersonalityNotifierObject, public IOTAProjectWizard {
public:
    using TPersonalityNotifierObject::TPersonalityNotifierObject;
    std::string GetIDString() override { return "Quorvel.NewPagewellApplication." + FPersonality; }
    std::string GetName() override { return "Pagewell Application"; }
    std::string GetComment() override { return "Creates a Pagewell Application"; }
    std::string GetDesigner() override { return "Any"; }
    void Execute() override;
};

class TWebModuleWizard : public TPersonalityNotifierObject, public IOTAFormWizard {
public:
    std::string GetIDString() override { return FIDString + "." + FPersonality; }
    std::string GetName() override { return FName; }
    std::string GetComment() override { return FComment; }
    std::string GetDesigner() override;
    void Execute() override;

protected:
    TWebModuleWizard(std::string personality, std::string idString, std::string name, std::string comment,
                     std::string icon)
        : TPersonalityNotifierObject(std::move(personality)),
          FIDString(std::move(idString)),
          FName(std::move(name)),
          FComment(std::move(comment)),
          FIcon(std::move(icon)) {}
    virtual void ImplExecute() = 0;

    std::string FIDString, FName, FComment, FIcon;
};

class TWebPageModuleWizard : public TWebModuleWizard {
public:
    explicit TWebPageModuleWizard(std::string personality)
        : TWebModuleWizard(std::move(personality), "Quorvel.NewPagewellPageModule", "Pagewell Page Module",
                           "Creates a Pagewell Page Module", "SITEPAGEMODULE") {}

protected:
    void ImplExecute() override;
};

class TWebDataModuleWizard : public TWebModuleWizard {
public:
    explicit TWebDataModuleWizard(std::string personality)
        : TWebModuleWizard(std::move(personality), "Quorvel.NewPagewellDataModule", "Pagewell Data Module",
                           "Creates a Pagewell Data Module", "SITEDATAMODULE") {}

protected:
    void ImplExecute() override;
};

/// What the user answered in the application wizard, taken from its form when OK is accepted: the project and its
/// module are made from it once the form has gone.
struct TWebAppAnswers {
    TWebAppModuleType ModuleType = TWebAppModuleType::mtPageModule;
    TWebModuleCacheMode CacheMode = TWebModuleCacheMode::caCache;
    int Access = DefaultPageAccess;
    /// The classes of the service components chosen; the others empty.
    TWebAppServiceClasses Services;
    /// The page of a page module.
    TWebPageOptions Page;
    /// The page keeps the name that the wizard proposed, which is reckoned again in the new project: the modules of
    /// the project open while the form was shown take no name from it.
    bool ProposedPageName = false;
};

/// What the application wizard adds to the web server application wizard.
class TWebWizardExt : public IWebWizardExt, public IWebProjectCreatorExt {
public:
    explicit TWebWizardExt(std::string personality);
    ~TWebWizardExt() override;

    std::string GetCaption() override { return "New Pagewell Application"; }
    int GetHelpContext() override { return 4301; }
    unsigned GetOptions() override { return FOptions; }
    void SetOptions(unsigned options) override { FOptions = options; }
    void CustomizeForm(IWebWizardForm& form) override;
    void ValidateForm() override;
    void AfterCreateModule(TWebProjectType projectType, const std::string& coClassName) override;

    std::string PageNameOfClassName(std::string_view className) const;
    /// While the form is shown.
    TNewSiteOptionsFrame* Frame() const { return FFrame; }
    const TWebAppAnswers& Answers() const { return FAnswers; }

private:
    void ReadDefaults();
    void TakeAnswers();

    std::string FPersonality;
    unsigned FOptions = 0;
    TNewSiteOptionsFrame* FFrame = nullptr;
    TWebAppAnswers FAnswers;
};

/// The page module wizard's defaults, as the dialog's Default box writes them.
void ReadPageModuleDefaults(TNewPageFrame& frame, QComboBox& creation, QComboBox& caching);
void WritePageModuleDefaults(TNewPageFrame& frame, QComboBox& creation, QComboBox& caching);

/// The active project of the project group; throws "There is currently no active project." without one.
Ref<IOTAProject> ActiveWebProject();

/// Throws "The project already has a module named %s" when one of the names (any case) is the page's name: the page
/// becomes a form of that name, of class "T" and the name, and one program cannot name two modules alike.
void ValidateNewPageName(std::string_view pageName, const TStrings& moduleNames);
/// The names that the project's source gives its modules: its own, its units' and their forms', whether the forms are
/// open or not.
TStrings ProjectModuleNames(IOTAProject& project);

}  // namespace quenmar
