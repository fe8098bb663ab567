/*
 * Runs the environment options dialog with two contributors registered, a plug-in page and a
 * module of options, and checks what paging, OK, Cancel and closing do to pages, values and stored
 * settings. Edit queues the test's steps first and opens the dialog second, so the steps run while
 * the dialog is open. The contributors keep what the tests look at afterwards: the page records
 * how it was closed and holds one option value, and the module owns a boolean option. The last two
 * tests open no dialog and go through the plug-in services and the backup check.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include "controls/PropControls.h"
#include "controls/VirtualTree.h"
#include "plugin-api/GeneralServices.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/workbench/options/OTAEnvironmentOptions.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

using testing::Contains;
using testing::ElementsAre;

// One object plays both parts, the page in the dialog and the source of named option values, so a
// single registration makes both available to the tests.
struct TPlugInPage : INTAAddInOptions, IOTAOptionValues {
    // With an empty area the page turns up under "Third Party", which is why the tests ask for
    // "Third Party.Mine".
    std::string GetArea() override { return {}; }
    std::string GetCaption() override { return "Mine"; }
    QWidget* CreateFrame() override { return new QLabel("Contents"); }
    void DialogClosed(bool accepted) override { Closings.push_back(accepted); }
    bool ValidateContents() override { return Valid; }

    std::vector<TOTAOptionName> GetOptionNames() override { return {{"Speed", TOTAOptionKind::Integer}}; }
    // Getter and setter ignore the name they are given, so a call under a wrong name that got this
    // far would show up as a changed Speed.
    TVariant GetOptionValue(std::string_view) override { return Speed; }
    void SetOptionValue(std::string_view, const TVariant& value) override { Speed = value; }

    std::vector<bool> Closings;
    bool Valid = true;
    TVariant Speed;
};

struct TModule : TAddInOptionsEx {
    TModule() { Loud.OnChange.Add(this, &TModule::OptionChanged); }

    void CustomizeDialog(TPropertySheetControl& pages, TBaseOptionsForm&) override {
        // A page asked for by class name instead of as an object; the tests expect the other pages
        // to show all the same.
        pages.Add("TNotRegistered");
        pages.Add(new TPropertySheet("First", "Tools"));
        // Area and caption in one dotted string; the title test expects it to behave like the two
        // separate arguments, giving area "Tools.Third" and title "Third".
        pages.Add(new TPropertySheet("Tools.Third"));
        pages.Add(new TPropertySheet("Second", "Tools"))
            ->SetBody(Column{new TPropCheckBox("Loud", "Loud", Loud),
                             new TPropComboBox("Verbosity", &EnvironmentOptions().Verbosity)});
    }

    // Must stay above Loud: members are built in the order of declaration, and Loud takes Set in
    // its initializer.
    TRegistryPropSet Set{*this, "Set", "Module"};
    TBooleanPropField Loud{Set, "Loud", "Loud"};
};

class OptionsDialog : public testing::Test {
protected:
    // The members below are already built when this body runs, so the module is registered before
    // the services start, and PlugIn exists by the time it is handed over.
    OptionsDialog() {
        NeedApplication();
        InitAppIniFile();
        InitPersonalityServices();
        InitOTAEnvironmentOptions();
        Service<INTAEnvironmentOptionsServices>()->RegisterAddInOptions(PlugIn);
        Options.SendModified();
    }
    ~OptionsDialog() override {
        DoneOTAEnvironmentOptions();
        DoneEnvironmentOptions();
        DonePersonalityServices();
    }

    // The steps have to be queued before Options.Edit is called. The cast to a reference throws
    // std::bad_cast if some other dialog opens first.
    void Edit(std::string_view area, const std::function<void(TBaseOptionsForm&)>& steps) {
        OnNextDialog([&](QWidget& dialog) { steps(dynamic_cast<TBaseOptionsForm&>(dialog)); });
        Options.Edit(area);
    }

    /// What a test stores of the options, the next, or the same test run again, does not find.
    TScopedUserSettings Settings;
    // Declared after Settings, so the options are first reached with the scoped settings in place,
    // and Settings is destroyed last, after the destructor body has shut the services down.
    TEnvironmentOptions& Options = EnvironmentOptions();
    TModule& Module = Options.RegisterAddInOptions<TModule>();
    Ref<TPlugInPage> PlugIn = New<TPlugInPage>();
};

TEST_F(OptionsDialog, ARefusingPageHoldsThePageAndTheDialogButNotTheCloseBox) {
    Edit("Third Party.Mine", [&](TBaseOptionsForm& dialog) {
        PlugIn->Valid = false;
        dialog.SetCurrentArea("Tools.Second");
        EXPECT_EQ(dialog.Pages().ActivePage()->Caption, "Mine");
        // The active page is checked at once, but the reported area is waited for, since it
        // returns to the refusing page only after events have run.
        EXPECT_TRUE(WaitUntil([&] { return dialog.GetCurrentArea() == "Third Party.Mine"; }));
        ClickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
    });
    // One entry means that the refused OK did not tell the page of a closing; only the close box
    // did, as not accepted.
    EXPECT_THAT(PlugIn->Closings, ElementsAre(false));
}

/// Counts the layouts asked of a window and the widgets inside it.
struct TLayoutRequests : QObject {
    explicit TLayoutRequests(QWidget& window) : Window(window) {
        // A filter on the application sees the events of every object in this thread, so widgets
        // made later are covered too. Qt drops the filter when this object is destroyed.
        QCoreApplication::instance()->installEventFilter(this);
    }

    // The cast gives null for receivers that are not widgets, and these are not counted. Returning
    // false lets each event go on to its receiver, so counting does not alter the layout.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest &&
            (receiver == &Window || Window.isAncestorOf(qobject_cast<QWidget*>(receiver))))
            ++Count;
        return false;
    }

    QWidget& Window;
    int Count = 0;
};

TEST_F(OptionsDialog, AnOpenDialogAtRestLaysItselfOutNoMore) {
    // Each round delivers what the one before it posted: a layout that asked for another kept a processor busy.
    const auto settled = [](TBaseOptionsForm& dialog) {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::sendPostedEvents();
        // Created only after the first five rounds, so that the layouts caused by opening the
        // dialog are not counted.
        TLayoutRequests requests(dialog);
        for (int round = 0; round < 5; ++round)
            QCoreApplication::sendPostedEvents();
        return requests.Count;
    };
    for (const char* area : {"Tools.Second", "Third Party.Mine"})
        Edit(area, [&](TBaseOptionsForm& dialog) { EXPECT_EQ(settled(dialog), 0) << area; });
}

TEST_F(OptionsDialog, CancelRevertsEvenSilentOptionsAndOnlyItsOwn) {
    // This option and the history entry are changed outside the dialog. Cancel has to leave them
    // alone while it takes back Verbosity, which is changed inside it.
    Options.SearchWholeWords.Set(true);
    Options.HistoryLists.UpdateHistoryList("hlSearchText", "earlier");
    // The steps end without a click on OK, so the typed "Quiet" must not survive and Verbosity
    // reads "Normal" again.
    Edit({}, [&](TBaseOptionsForm& dialog) { SetText(FindComponent<QWidget>(&dialog, "Verbosity"), "Quiet"); });
    EXPECT_EQ(Options.Verbosity.GetEditText(), "Normal");
    EXPECT_TRUE(Options.SearchWholeWords.Value());
    EXPECT_THAT(Options.HistoryLists.GetHistoryList("hlSearchText"), ElementsAre("earlier"));
    EXPECT_FALSE(Options.Editing);
}

TEST_F(OptionsDialog, OkAnnouncesSavesAndRemembersPageAndSize) {
    int announced = 0;
    Module.EvModified.Add([&] { ++announced; });
    Edit("Tools.Second", [&](TBaseOptionsForm& dialog) {
        // The size is set before OK because the cases below expect each later dialog to open at
        // 700 by 500.
        dialog.resize(700, 500);
        ClickButton(dialog, "Loud");
        ClickButton(dialog, "OKButton");
    });
    // Changing Loud and pressing OK together make a single announcement, not one for each.
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(AppIniFile().ReadBool("Module", "Loud"));

    // An empty area reopens the page that was open at OK, and the bare "Tools" leads there too. A
    // page that does not exist, "Tools.Gone", or a partial area, "Too", ends on "Tools" itself.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Tools.Second"}, {"Tools", "Tools.Second"}, {"Tools.Gone", "Tools"}, {"Too", "Tools"}};
    for (const auto& [asked, shown] : cases) {
        Edit(asked, [&](TBaseOptionsForm& dialog) {
            EXPECT_EQ(dialog.GetCurrentArea(), shown);
            EXPECT_EQ(dialog.size(), QSize(700, 500));
        });
    }
}

TEST_F(OptionsDialog, TheTitleNamesThePageWithoutItsArea) {
    const std::pair<const char*, const char*> cases[] = {{"Tools.Second", "Second"}, {"Tools.Third", "Third"}};
    for (const auto& [area, title] : cases) {
        Edit(area, [&](TBaseOptionsForm& dialog) {
            EXPECT_EQ(dialog.GetCurrentArea(), area);
            EXPECT_EQ(FindComponent<QLabel>(&dialog, "PageTitle")->text(), title);
        });
    }
}

TEST_F(OptionsDialog, PlugInsReachOptionsByName) {
    const auto options = Service<IOTAServices>()->GetEnvironmentOptions();
    options->SetOptionValue("RightMargin", 120);
    options->SetOptionValue("Speed", 7);
    // Names are matched by case: "speed" must not reach the page, or its setter would replace the
    // 7 with 8.
    options->SetOptionValue("speed", 8);
    // The name plug-ins use, "RightMargin", differs from the stored key, and the value is in the
    // settings without any dialog or OK.
    EXPECT_EQ(AppIniFile().ReadInteger("Editor\\Options", "Right Margin"), 120);
    EXPECT_EQ(options->GetOptionValue("Speed"), TVariant(7));
    // A boolean field is presented to plug-ins as an enumeration.
    EXPECT_THAT(options->GetOptionNames(), Contains(TOTAOptionName{"Loud", TOTAOptionKind::Enumeration}));

    Service<INTAEnvironmentOptionsServices>()->UnregisterAddInOptions(PlugIn);
    Options.UnregisterAddInOptions<TModule>();
    // Once their owners are gone, the names give an empty value through the same options object
    // instead of an error.
    EXPECT_TRUE(options->GetOptionValue("Speed").IsEmpty());
    EXPECT_TRUE(options->GetOptionValue("Loud").IsEmpty());
}

TEST_F(OptionsDialog, TheFilesAskTheEditorOptionWhetherToKeepBackups) {
    // Both values are set explicitly, so the test does not depend on the option's default.
    Options.CreateBackup.Set(false);
    EXPECT_FALSE(BackupsWanted());
    Options.CreateBackup.Set(true);
    EXPECT_TRUE(BackupsWanted());
}

}  // namespace
}  // namespace tavrin
