/*
 * Registers a menu wizard, a dockable form, an options page and an old-style expert through the
 * one exported function at the end. That function first makes the form and the page and keeps them
 * in two globals, because the wizard shows that same form and Terminate must name the same objects
 * to take them back. Services are asked for at each use, and a step whose service is absent is
 * skipped.
 */
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "plugin-api/Experts.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Messages.h"
#include "plugin-api/Options.h"

// An expert library, as someone else would write one, on the plug-in interfaces alone: a menu wizard that reports to
// its own message tab and opens a tool window, an old-style expert, and a page of Tools > Options.

namespace {

class TSampleForm : public INTACustomDockableForm {
public:
    std::string GetCaption() override { return "Sample Expert"; }
    std::string GetIdentifier() override { return "SampleExpertForm"; }
    QWidget* CreateFrame(QWidget& window) override {
        // The window becomes the label's parent, and a Qt parent deletes its children, so nothing
        // here has to keep or free the frame.
        auto* frame = new QLabel("Hello from the sample expert", &window);
        frame->setObjectName("SampleExpertFrame");
        return frame;
    }
};

class TSampleOptions : public INTAAddInOptions {
public:
    std::string GetArea() override { return {}; }
    std::string GetCaption() override { return "Sample Expert"; }
    QWidget* CreateFrame() override {
        // Made without a parent, so it is the caller's to place or delete. The layout and the
        // check box become the frame's children and go with it.
        auto* frame = new QWidget;
        frame->setObjectName("SampleExpertOptions");
        auto* option = new QCheckBox("&Greet on start", frame);
        option->setObjectName("SampleExpertGreet");
        (new QVBoxLayout(frame))->addWidget(option);
        return frame;
    }
    void DialogClosed(bool) override {}
};

Ref<INTACustomDockableForm> Form;
Ref<INTAAddInOptions> Options;

class TSampleWizard : public IOTAMenuWizard {
public:
    std::string GetIDString() override { return "Lintera.SampleExpert"; }
    std::string GetName() override { return "Sample Expert"; }
    std::string GetMenuText() override { return "Sample E&xpert"; }
    void Execute() override {
        if (const auto messages = Service<IOTAMessageServices>()) {
            // The group comes first, since both the message and the view refer to it.
            const auto group = messages->AddMessageGroup("Sample Expert");
            messages->AddTitleMessage("The sample expert ran", group);
            messages->ShowMessageView(group);
        }
        if (const auto services = Service<INTAServices>())
            services->CreateDockableForm(Form);
    }
};

// Shows its number of runs in its own menu text: "Sample Counter (0)" at first, "Sample Counter
// (2)" after two runs. The text is built at each call, so a kept copy goes stale.
class TCounterExpert : public TIExpert {
public:
    std::string GetName() override { return "Sample Counter"; }
    TExpertStyle GetStyle() override { return TExpertStyle::Standard; }
    std::string GetIDString() override { return "Lintera.SampleCounter"; }
    std::string GetMenuText() override { return "Sample Counter (" + std::to_string(FRuns) + ")"; }
    void Execute() override { ++FRuns; }

private:
    int FRuns = 0;
};

// Unregisters while the globals still hold the objects, then lets go of them, so that their
// release isn't left to the globals' destructors.
void Terminate() {
    if (const auto services = Service<INTAServices>())
        services->UnregisterDockableForm(Form);
    if (const auto options = Service<INTAEnvironmentOptionsServices>())
        options->UnregisterAddInOptions(Options);
    Form = nullptr;
    Options = nullptr;
}

}  // namespace

// C linkage keeps the name unmangled and the attribute exports it, so that it can be looked up by
// name in the loaded library.
extern "C" [[gnu::visibility("default")]] bool INITWIZARD0001(IQuorvelIDEServices*, TWizardRegisterProc registerProc,
                                                              TWizardTerminateProc* terminate) {
    *terminate = Terminate;
    Form = New<TSampleForm>();
    Options = New<TSampleOptions>();
    if (const auto services = Service<INTAServices>())
        services->RegisterDockableForm(Form);
    if (const auto options = Service<INTAEnvironmentOptionsServices>())
        options->RegisterAddInOptions(Options);
    // The expert is a plain pointer with no reference count. Without a LibraryExpertProc, or when
    // that returns false, it is deleted here; once accepted, it must not be touched again.
    if (auto* counter = new TCounterExpert; !LibraryExpertProc || !LibraryExpertProc(counter))
        delete counter;
    // This result alone decides what the function returns; the registrations above don't change
    // it.
    return registerProc(New<TSampleWizard>());
}
