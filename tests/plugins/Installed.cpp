#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Experts.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/IDENotifier.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"

// An expert library as its author builds it outside the tree, against the installed headers and libraries alone: a
// menu wizard that writes the current file's name at the caret, and a notifier on the files that open.

namespace {

class TOpenedFiles : public IOTAIDENotifier {
public:
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool&) override {
        if (code == TOTAFileNotification::FileOpened)
            ++Opened;
    }
    int Opened = 0;
};

class TNameWizard : public IOTAMenuWizard {
public:
    std::string GetIDString() override { return "Outside.NameWizard"; }
    std::string GetName() override { return "Name Wizard"; }
    std::string GetMenuText() override { return "Write the File's &Name"; }
    void Execute() override {
        const auto modules = Service<IOTAModuleServices>();
        const auto editors = Service<IOTAEditorServices>();
        const auto module = modules ? modules->CurrentModule() : nullptr;
        if (const auto view = editors ? editors->GetTopView() : nullptr; module && view)
            view->GetPosition()->InsertText("{ " + module->GetFileName() + " }");
    }
};

int NotifierIndex = -1;

void Terminate() {
    if (const auto services = Service<IOTAServices>(); services && NotifierIndex >= 0)
        services->RemoveNotifier(NotifierIndex);
}

}  // namespace

extern "C" [[gnu::visibility("default")]] bool INITWIZARD0001(IQuorvelIDEServices*, TWizardRegisterProc registerProc,
                                                              TWizardTerminateProc* terminate) {
    *terminate = Terminate;
    if (const auto services = Service<IOTAServices>())
        NotifierIndex = services->AddNotifier(New<TOpenedFiles>());
    return registerProc(New<TNameWizard>());
}
