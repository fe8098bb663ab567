#include "base/Errors.h"
#include "compiler/insight/CodeSymbols.h"
#include "plugin-api/Experts.h"
#include "plugin-api/Messages.h"
#include "tavrin/insight/browser/ComBrows.h"

// An expert library that walks a component class with the compiler of the active project, as a class browser from
// outside the IDE would: each symbol becomes a line of its own message tab.

namespace {

class TWalkWizard : public IOTAMenuWizard {
public:
    std::string GetIDString() override { return "Lintera.ComponentWalker"; }
    std::string GetName() override { return "Component Walker"; }
    std::string GetMenuText() override { return "&Walk TShape"; }
    void Execute() override {
        const auto messages = Service<IOTAMessageServices>();
        if (!messages)
            return;
        const auto group = messages->AddMessageGroup("Component Walker");
        tavrin::TComponentBrowser browser("TShape", "Shapes");
        const bool walked = browser.PrepareAndExecute([&](tavrin::TComponentBrowser& walking) {
            const std::string name = walking.ClassSymbol()->Name;
            messages->AddTitleMessage(name, group);
            if (name == "Stop")
                throw Exception("The walker stops at Stop");
            return true;
        });
        messages->AddTitleMessage(walked ? "walked" : "not walked", group);
    }
};

void Terminate() {}

}  // namespace

extern "C" [[gnu::visibility("default")]] bool INITWIZARD0001(IQuorvelIDEServices*, TWizardRegisterProc registerProc,
                                                              TWizardTerminateProc* terminate) {
    *terminate = Terminate;
    return registerProc(New<TWalkWizard>());
}
