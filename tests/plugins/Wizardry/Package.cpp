/*
 * Adds two commands to the File > New menu, each running a wizard built with a different kit. The
 * widget wizard creates its pages up front and gives the framework a table of routes, while
 * PageChanged keeps the buttons in step with the page shown. The snippet wizard instead answers
 * which frame comes next, and its frames set their own buttons. Both report their course through
 * Trace. The commands are made at once if the IDE is already running, otherwise when the main form
 * is created, and unregistering resets the state so that registering can start over.
 */
#include <string>
#include <thread>

#include <QPointer>

#include "base/Environment.h"
#include "base/Packages.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "plugin-api/WizardFramework.h"
#include "tavrin/repository/wizards/SimpleWizard.h"
#include "tavrin/services/IDEIntf.h"
#include "tests/plugins/Trace.h"
#include "ui/Actions.h"
#include "ui/Layout.h"

namespace {

/// Units to pick from, read slowly: the reading waits until WIZARDRY_UNITS is set, so that a test sees the page
/// while it loads. Set to "many", it offers forty more, more than the page shows at once.
class TUnitList : public ISelectionManagerEx, public ISelectionList, public ISingleSelection {
public:
    // The number of extra rows for "many", on top of the three fixed ones.
    static constexpr int More = 40;

    TColumns Columns() override { return {"Unit", "Folder"}; }
    std::string AddCaption() override { return "&Add..."; }
    std::string RemoveCaption() override { return "&Remove"; }
    bool EnableSearch() override { return true; }
    TSelectionItem OnAdd() override { return {"Extra", "/src/more"}; }
    // The page holds this manager, so the way back is weak; a strong reference would keep both
    // alive for good.
    Ref<ISelectionPage> GetWizardPage() override { return FPage.Lock(); }
    void SetWizardPage(const Ref<ISelectionPage>& page) override { FPage = page; }

    int Count() override {
        // Looks every 10 ms and at most 300 times, so it gives up after about three seconds and
        // goes on with the variable still empty. This bound keeps a test that never sets it from
        // hanging.
        for (int waited = 0; GetEnvironmentVariable("WIZARDRY_UNITS").empty() && waited < 300; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Gives 43 rows for "many" and 3 for any other value.
        return GetEnvironmentVariable("WIZARDRY_UNITS") == "many" ? 3 + More : 3;
    }
    TSelectionItem GetItems(int index) override {
        static const TSelectionItem units[] = {{"Forms", "/src/lib"}, {"Widgets", "/src/lib"}, {"Shapes", "/src/app"}};
        // Rows past the fixed three are made up from their index: 3 becomes "More0" and 42, the
        // last, "More39". The 3 must match the size of the table above and the count in Count().
        if (index >= 3)
            return {"More" + std::to_string(index - 3), "/src/more"};
        return units[index];
    }

    TSelectionItem GetSelection() override { return FSelection; }
    void SetSelection(const TSelectionItem& item) override { FSelection = item; }
    bool OnRemove(const TSelectionItem&) override { return true; }

private:
    TWeak<ISelectionPage> FPage;
    TSelectionItem FSelection;
};

/// Makes a new component: a kind, options, a unit, the component, its package, a service and features. The simple
/// kind skips the unit.
class TWidgetWizard : public IMrWizard, public IMrWizardEvents {
public:
    // Valid only after Start, which creates the page.
    Ref<IWizardPage> FirstPage() override { return FKind; }
    std::string Caption() override { return "New Widget"; }
    // Creates all pages first and then the routes, because next() takes its page by value and
    // would otherwise capture a null reference. SetWizard must have been called before, as the
    // routes are added to that wizard.
    void Start() override {
        const auto& wizards = QuorvelWizards;
        FKind = Supports<IChoicePage>(wizards->CreatePage(pageid::Choice));
        FKind->SetTitle("Kind");
        FKind->SetDescription("What kind of widget to make");
        // The numbers are the ids that Selection() gives back; the route from this page compares
        // against 2.
        FKind->AddChoice(1, "&Plain widget", true);
        FKind->AddChoice(2, "&Container", false);
        FOptions = Supports<IOptionsPage>(wizards->CreatePage(pageid::Options));
        FOptions->SetTitle("Options");
        FOptions->AddGroup("Code");
        FOptions->AddOption(1, "Add &comments", true, {});
        FUnits = Supports<ISelectionPage>(wizards->CreatePage(pageid::Selection));
        FUnits->SetTitle("Unit");
        FUnits->SetSelectionManager(New<TUnitList>());
        FComponent = Supports<INewComponentPage>(wizards->CreatePage(pageid::NewComponent));
        FComponent->SetTitle("Component");
        FComponent->SetComponentName("TWidget1");
        FComponent->AddPalettePage("Samples");
        FComponent->AddPalettePage("Widgets");
        FPackage = Supports<INewPackagePage>(wizards->CreatePage(pageid::NewPackage));
        FPackage->SetTitle("Package");
        FPackage->SetPackageName("WidgetPack");
        FService = Supports<IWSDLImporterWizardLocationPage>(wizards->CreatePage(pageid::WSDLLocation));
        FService->SetTitle("Service");
        FService->SetWSDLFileHistory({"/src/widgets.wsdl"});
        FFeatures = Supports<IFeaturesPage>(wizards->CreatePage(pageid::Features));
        FFeatures->SetTitle("Features");
        FFeatures->AddItem(1, "Streaming", "Saves itself with the form");
        FFeatures->AddItem(2, "Hints", "Shows a hint");

        const Ref<IWizard> wizard = FWizard.Lock();
        // Makes a route that leads to one fixed page, whichever page it is asked from.
        const auto next = [](Ref<IWizardPage> page) { return [page](const Ref<IWizardPage>&) { return page; }; };
        // The first page has no page before it, and its route is decided when Next is chosen: kind
        // 2, the container, goes straight to the component, kind 1 goes by way of the options and
        // the unit.
        wizard->AddPage(pageid::Choice, "", [this](const Ref<IWizardPage>&) -> Ref<IWizardPage> {
            if (FKind->Selection() == 2)
                return FComponent;
            return FOptions;
        });
        // These routes name the page before and the page itself. Plain runs Choice, Options,
        // Selection, NewComponent; container runs Choice, NewComponent.
        wizard->AddPage(pageid::Choice, "", pageid::Options, "", next(FUnits), true);
        wizard->AddPage(pageid::Options, "", pageid::Selection, "", next(FComponent), true);
        // The component page can be reached from two sides, so it needs a route for each, both
        // leading to the package.
        wizard->AddPage(pageid::Choice, "", pageid::NewComponent, "", next(FPackage), true);
        wizard->AddPage(pageid::Selection, "", pageid::NewComponent, "", next(FPackage), true);
        wizard->AddPage(pageid::NewComponent, "", pageid::NewPackage, "", next(FService), true);
        wizard->AddPage(pageid::NewPackage, "", pageid::WSDLLocation, "", next(FFeatures), true);
        // A null page ends the route: nothing follows the features.
        wizard->AddPage(pageid::WSDLLocation, "", pageid::Features, "", next(nullptr), true);
        wizard->SetNext(true);
        Trace("start");
    }
    void Finish() override {
        // With the names left as Start set them and "Streaming" unchecked, the step begins "finish
        // TWidget1 WidgetPack plain".
        Trace(Concat({"finish ", FComponent->GetComponentName(), " ", FPackage->GetPackageName(), " ",
                      FFeatures->GetItemChecked(1) ? "streaming" : "plain", " ", FService->GetWSDLLocation()}));
        // The source folder may be empty, and then no second step is noted.
        if (const std::string folder = FService->GetLastWSDLSourceDir(); !folder.empty())
            Trace("from " + folder);
    }
    void Cancel() override { Trace("cancel"); }
    Ref<IWizard> GetWizard() override { return FWizard.Lock(); }
    // Held weakly through FWizard, since the framework's wizard is given this object and strong
    // references both ways would form a ring.
    void SetWizard(const Ref<IWizard>& wizard) override { FWizard = wizard; }

    // Finish only on the last page; Next on all others.
    void PageChanged(const Ref<IWizardPage>&, const Ref<IWizardPage>& page, TPageTransition) override {
        // Does nothing when the wizard is gone or there is no page to show.
        const Ref<IWizard> wizard = FWizard.Lock();
        if (!wizard || !page)
            return;
        // The pages are held under different interfaces, so both sides are brought to IWizardPage
        // before the pointers are compared.
        const bool last = page.Get() == static_cast<IWizardPage*>(FFeatures.Get());
        wizard->SetFinish(last);
        // On the units page, choosing a unit enables Next.
        wizard->SetNext(!last && (page.Get() != static_cast<IWizardPage*>(FUnits.Get()) || FUnits->Close()));
        // The units page allows Back itself once its rows are read; a chosen unit means they are.
        if (page.Get() == static_cast<IWizardPage*>(FUnits.Get()))
            wizard->SetBack(FUnits->Close());
        else
            wizard->SetBack(page.Get() != static_cast<IWizardPage*>(FKind.Get()));
    }
    void PageLeft(const Ref<IWizardPage>&, TPageTransition) override {}
    void PageLeaving(const Ref<IWizardPage>&, TPageTransition, bool&) override {}

private:
    // The page references below are empty until Start fills them, and PageChanged and Finish rely
    // on them.
    TWeak<IWizard> FWizard;
    Ref<IChoicePage> FKind;
    Ref<IOptionsPage> FOptions;
    Ref<ISelectionPage> FUnits;
    Ref<INewComponentPage> FComponent;
    Ref<INewPackagePage> FPackage;
    Ref<IWSDLImporterWizardLocationPage> FService;
    Ref<IFeaturesPage> FFeatures;
};

namespace simple = tavrin::simplewizard;

/// The snippet's name; it may not be left forward while empty.
class TNameFrame : public simple::TWizardFrame {
public:
    // The edit is kept in Name because Hide and the wizard read its text later.
    explicit TNameFrame(const Ref<simple::IWizard>& wizard) : TWizardFrame(wizard) {
        Name = Edit("SnippetName");
        SetBody(Column{Label("NameLabel", "&Name:"), Name, Stretch()});
    }
    std::string GetTitle() override { return "Name"; }
    std::string GetDescription() override { return "What the new snippet is called"; }
    // Sets the buttons at each showing, since the summary page turns Next off and Finish on and
    // coming back must undo that.
    void Show(bool back) override {
        Trace(back ? "name-back" : "name");
        const Ref<simple::IWizard> wizard = Wizard();
        wizard->SetNextButton(true);
        wizard->SetFinishButton(false);
        wizard->SetCancelButton(true);
    }
    // Going back is allowed even with an empty name; going forward needs at least one character. A
    // name of blanks alone counts as filled.
    bool Hide(bool back) override { return back || !Name->text().isEmpty(); }

    QLineEdit* Name;
};

class TSummaryFrame : public simple::TWizardFrame {
public:
    explicit TSummaryFrame(const Ref<simple::IWizard>& wizard) : TWizardFrame(wizard) {
        Summary = Label("Summary");
        SetBody(Column{Summary, Stretch()});
    }
    std::string GetTitle() override { return "Summary"; }
    // The last page: Next gives way to Finish, and the user can still go back to change the name.
    void Show(bool) override {
        const Ref<simple::IWizard> wizard = Wizard();
        wizard->SetPreviousButton(true);
        wizard->SetNextButton(false);
        wizard->SetFinishButton(true);
    }

    // Filled in by TSnippetWizard::GetNextPage, not by the frame itself.
    QLabel* Summary;
};

/// A New Snippet wizard written with the lighter kit: it orders its own two pages.
class TSnippetWizard : public simple::TWizard {
public:
    std::string GetTitle() override { return "New Snippet"; }
    simple::TWizardFrame* GetFirstPage() override {
        FName = new TNameFrame(this);
        return FName;
    }
    // After the name comes the summary, after anything else nothing. The summary frame is made
    // once and used again, but its text is set each time, so a name changed after going back shows
    // up.
    simple::TWizardFrame* GetNextPage(simple::TWizardFrame* current) override {
        if (current != FName)
            return nullptr;
        if (!FSummary)
            FSummary = new TSummaryFrame(this);
        FSummary->Summary->setText("A snippet named " + FName->Name->text());
        return FSummary;
    }
    bool Finish() override {
        Trace("snippet " + FromQt(FName->Name->text()));
        return true;
    }

private:
    TNameFrame* FName = nullptr;
    TSummaryFrame* FSummary = nullptr;
};

TEventBase::THandlerId Registering;
// A QPointer turns null when its action is deleted, wherever that happens. Unregister can
// therefore delete without a check, and RegisterWithMainForm can tell whether the commands exist.
QPointer<TAction> WidgetCommand;
QPointer<TAction> SnippetCommand;

void AddCommand() {
    // The action gets no parent, so no Qt parent deletes it; Unregister does.
    auto* action = new TAction(nullptr, {.Name = "WizardryNewWidget", .Caption = "New &Widget..."});
    action->OnExecute.Add(nullptr, [] {
        const Ref<IWizard> wizard = QuorvelWizards->CreateWizard(New<TWidgetWizard>());
        wizard->Show();
    });
    Service<INTAServices>()->AddActionMenu("FileNewOtherItem", action, action);
    auto* snippet = new TAction(nullptr, {.Name = "WizardryNewSnippet", .Caption = "New &Snippet..."});
    snippet->OnExecute.Add(nullptr, [] {
        // The temporary reference lasts until the condition is evaluated, so the wizard stays
        // alive for the whole of Run.
        if (!New<TSnippetWizard>()->Run())
            Trace("no snippet");
    });
    Service<INTAServices>()->AddActionMenu("FileNewOtherItem", snippet, snippet);
    WidgetCommand = action;
    SnippetCommand = snippet;
}

/// As an IDE package or as a design package, whichever way it is loaded. Installed while the IDE runs, it finds the
/// main window there already, which no longer tells of its creation.
void RegisterWithMainForm() {
    // The unit lists this function twice, so a second call must not add the commands again. Either
    // sign is enough: an existing command, or a handler already hooked.
    if (WidgetCommand || Registering)
        return;
    if (tavrin::QuorvelIDE)
        AddCommand();
    else
        Registering = tavrin::MainFormCreated().Add(AddCommand);
}

/// The library stays mapped after an uninstall, so that it starts afresh when it is installed again.
void Unregister() {
    // Setting Registering to 0 matters as much as the removal: left as it was, the check in
    // RegisterWithMainForm would turn down the next installation.
    tavrin::MainFormCreated().Remove(std::exchange(Registering, 0));
    delete WidgetCommand;
    delete SnippetCommand;
}

}  // namespace

// The same function fills both registering places, one for each way of loading the package.
constexpr TUnit Units[] = {{"Wizardry", nullptr, Unregister, RegisterWithMainForm, RegisterWithMainForm}};

LINTERA_PACKAGE(Units, "Description=A New Widget wizard built of every kind of ready-made wizard page, and a New Snippet wizard of frames\n")
