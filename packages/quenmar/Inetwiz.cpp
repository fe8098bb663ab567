#include "quenmar/Inetwiz.h"

#include <QVBoxLayout>

#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "quenmar/SiteWiz.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/services/IDEIntf.h"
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

/// Makes the project from the answers given and hands it to the extension. Should it start a new group while a save
/// of the open one is on its way, it stops having made nothing, and runs again once that group has closed: the
/// extension adds its modules to the new project only, never to one of the group before.
void MakeWebProject(const Ref<IWebWizardExt>& extension, const std::string& personality) {
    const tavrin::TOpenOnceClosed command([extension, personality] { MakeWebProject(extension, personality); });
    const auto modules = Service<IOTAModuleServices>();
    if (!modules)
        throw Exception("The IDE's module services are not available");
    auto creator = New<TWebAppProjectCreator>();
    creator->SetPersonality(personality);
    const auto projectExt = Supports<IWebProjectCreatorExt>(extension);
    if (projectExt)
        projectExt->BeforeCreateModule();
    const auto project = modules->CreateModule(creator);
    if (command.Stopped() || !project)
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
    // A build is stopped and the programs being debugged are ended first, if the user agrees to either; the project
    // comes once they have, the window going on meanwhile.
    static const bool waiter = false;
    tavrin::ChangeProjectsThen([extension, personality] { MakeWebProject(extension, personality); }, &waiter);
    return true;
}

}  // namespace quenmar
