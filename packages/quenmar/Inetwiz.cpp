#include "quenmar/Inetwiz.h"

#include <QVBoxLayout>

#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "quenmar/SiteWiz.h"
#include "ui/Forms.h"
#include "ui/Layout.h"

namespace quenmar {
namespace {

class TWebWizardForm : public TDialog, public IWebWizardForm {
public:
    TWebWizardForm(const Ref<IWebWizardExt>& extension)
        : TDialog(extension->GetCaption(), extension->GetHelpContext()), FExtension(extension) {
        setObjectName("WebWizardForm");
        auto* note = Note("ProjectTypeNote",
                          "The application serves its pages itself over HTTP on this computer, on the port that its "
                          "--port switch names.");
        FFrames = new QVBoxLayout();
        SetBody(Column{note, FFrames, Stretch(), Buttons(Ok | Cancel | Help)});
    }
    void AddFrame(QWidget* frame) override { FFrames->addWidget(frame); }

protected:
    bool CloseQuery(TModalResult result) override {
        if (result == TModalResult::Ok)
            FExtension->ValidateForm();
        return true;
    }

private:
    Ref<IWebWizardExt> FExtension;
    QVBoxLayout* FFrames;
};

/// Makes the project from the answers given and hands it to the extension, which adds its modules to that project
/// only: a make that was stopped, to run again once the open group has closed, has thrown an abort.
void MakeWebProject(const Ref<IWebWizardExt>& extension, const std::string& personality) {
    const auto modules = Service<IOTAModuleServices>();
    if (!modules)
        throw Exception("The IDE's module services are not available");
    auto creator = New<TWebAppProjectCreator>();
    creator->SetPersonality(personality);
    const auto projectExt = Supports<IWebProjectCreatorExt>(extension);
    if (projectExt)
        projectExt->BeforeCreateModule();
    if (!modules->CreateModule(creator))
        return;
    if (projectExt)
        projectExt->AfterCreateModule(TWebProjectType::ptStandAlone, {});
}

}  // namespace

bool ExecuteWebWizardExt(const Ref<IWebWizardExt>& extension, const std::string& personality) {
    {
        // The extension takes the answers as OK is accepted; the form and its frames go before the project comes.
        TWebWizardForm form(extension);
        extension->CustomizeForm(form);
        if (!form.Execute())
            return false;
    }
    // The project comes as the IDE's own commands make theirs, the window going on meanwhile.
    auto make = [extension, personality] { MakeWebProject(extension, personality); };
    if (const auto commands = Service<IOTAProjectCommands>())
        commands->MakeProjectOnceClosed(std::move(make));
    else
        make();
    return true;
}

}  // namespace quenmar
