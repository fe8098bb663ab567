#pragma once

#include <string>

#include "base/Interfaces.h"

class QWidget;

/// The web server application wizard that a web design package extends: it asks for the kind of server, lets the
/// extension add its options to the form, creates the project and then hands over to the extension.
namespace quenmar {

/// The kinds of web server application that can be made here: a program that serves its pages itself over HTTP.
enum class TWebProjectType { ptStandAlone };

/// What the wizard's form offers an extension.
struct IWebWizardForm {
    virtual ~IWebWizardForm() = default;
    /// Places the frame below the wizard's own choices; the form owns it from then on.
    virtual void AddFrame(QWidget* frame) = 0;
};

/// The option members of TWizardOptions, as bits.
enum TWizardOption : unsigned { woUknown = 1, woNoCrossplatformCB = 2, woDBXTerminateThreads = 4 };

struct IWebWizardExt : virtual IInterface {
    virtual std::string GetCaption() = 0;
    virtual int GetHelpContext() = 0;
    virtual unsigned GetOptions() = 0;
    virtual void SetOptions(unsigned options) = 0;
    virtual void CustomizeForm(IWebWizardForm& form) = 0;
    /// Throws to keep the form open.
    virtual void ValidateForm() = 0;
};

struct IWebProjectCreatorExt : virtual IInterface {
    virtual std::string CreateModuleText() { return {}; }
    virtual std::string GetProjectFileName() { return {}; }
    virtual bool HasModuleText() { return false; }
    virtual bool HasWebModuleFactory() { return true; }
    virtual void BeforeCreateModule() {}
    /// The project exists now: add the application's modules to it.
    virtual void AfterCreateModule(TWebProjectType projectType, const std::string& coClassName) = 0;
    virtual std::string GetAncestorName() { return {}; }
};

/// Shows the wizard's form; on OK the project is made and the extension adds its modules, once a build has stopped
/// and the open group has closed, the window going on meanwhile; the form is shown once. Answers false when the user
/// cancelled.
bool ExecuteWebWizardExt(const Ref<IWebWizardExt>& extension, const std::string& personality);

}  // namespace quenmar
