/*
 * Registers small plug-in forms and checks the windows made for them: how many a form gets, which
 * commands they show and what state they keep. TLabelForm stands in for the plug-in and records
 * the calls that reach it. The registry is shared by the tests, so the fixture clears it after
 * each one.
 */
#include "tavrin/services/ui/OTADockableForm.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QToolBar>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Exceptions.h"
#include "tests/support/Gui.h"
#include "ui/Actions.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

using namespace tavrin;
using testing::ElementsAre;

namespace {

/// A plug-in's window: a label, with the commands it is given.
struct TLabelForm : INTACustomDockableForm {
    explicit TLabelForm(std::string ident) : Ident(std::move(ident)) {}

    std::string GetCaption() override { return Ident + " Caption"; }
    std::string GetIdentifier() override { return Ident; }
    QWidget* CreateFrame(QWidget& window) override {
        // Counts the frames, which tells a new window from one that was handed out again.
        ++FramesMade;
        return new QLabel(ToQt(Ident), &window);
    }
    TActionList* GetMenuActionList() override { return MenuActions.get(); }
    TActionList* GetToolbarActionList() override { return ToolbarActions.get(); }
    void SaveWindowState(TCustomIniFile& desktop, std::string_view section, bool) override {
        // Writes to the section it is given, so the test can see which one the window chose.
        desktop.WriteString(section, "Extra", "kept");
    }
    void LoadWindowState(const TCustomIniFile& desktop, std::string_view section) override {
        Loaded = desktop.ReadString(section, "Extra");
    }

    std::string Ident;
    int FramesMade = 0;
    std::string Loaded;
    // Null until a test sets them, which stands for a form without commands.
    std::unique_ptr<TActionList> MenuActions, ToolbarActions;
};

class DockableForms : public testing::Test {
protected:
    DockableForms() { NeedApplication(); }
    // Registered forms would otherwise outlive their test and take up slots and identifiers in the
    // next.
    ~DockableForms() override { dockable_forms::Clear(); }

    static Ref<TLabelForm> Form(std::string ident) { return New<TLabelForm>(std::move(ident)); }

    static std::vector<std::string> TopItems(QMenu& menu) {
        std::vector<std::string> names;
        for (QAction* item : menu.actions())
            if (!item->isSeparator())
                names.push_back(FromQt(item->text()));
        return names;
    }
};

TEST_F(DockableForms, AnIdentifierIsRegisteredOnceAndAFreedSlotIsTakenAgain) {
    std::vector<Ref<TLabelForm>> forms;
    // Eleven forms are one more than the first ten slots hold, so the table has to grow to 20.
    for (int index = 0; index < 11; ++index) {
        forms.push_back(Form("Form" + std::to_string(index)));
        dockable_forms::RegisterDockableForm(forms.back());
    }
    EXPECT_EQ(dockable_forms::SlotCount(), 20);
    // The desktop still makes the windows of the first ten after the table grew.
    EXPECT_NE(GetDesktopForm("Form0"), nullptr);
    EXPECT_EQ(forms[0]->FramesMade, 1);

    dockable_forms::UnregisterDockableForm(forms[2]);
    EXPECT_EQ(FindDesktopForm("Form2"), nullptr);
    // Form5 is still registered, so a second form of that name is refused, even though a slot is
    // free.
    EXPECT_THROW(dockable_forms::RegisterDockableForm(Form("Form5")), ENonAIRException);
    dockable_forms::RegisterDockableForm(Form("Again"));
    EXPECT_EQ(dockable_forms::SlotCount(), 20);
    // The old identifier must no longer lead to a form, while the new one must.
    EXPECT_EQ(dockable_forms::CustomDockableFormFromDeskSection("Form2"), nullptr);
    EXPECT_NE(dockable_forms::CustomDockableFormFromDeskSection("Again"), nullptr);
    // Identifiers are compared exactly.
    EXPECT_NO_THROW(dockable_forms::RegisterDockableForm(Form("form5")));
}

TEST_F(DockableForms, ARegisteredFormHasOneWindowAndAnUnregisteredOneEndsWhenClosed) {
    const auto registered = Form("Registered");
    dockable_forms::RegisterDockableForm(registered);
    TOTADockForm* first = dockable_forms::CreateDockableForm(registered);
    // Asking again for a registered form returns the window it has, so its frame is made only
    // once.
    EXPECT_EQ(dockable_forms::CreateDockableForm(registered), first);
    EXPECT_EQ(first->windowTitle(), "Registered Caption");
    EXPECT_EQ(registered->FramesMade, 1);

    const auto loose = Form("Loose");
    // A QPointer becomes null when Qt deletes its object, so the end of the window can be seen
    // without touching freed memory.
    QPointer<TOTADockForm> one = dockable_forms::CreateDockableForm(loose);
    QPointer<TOTADockForm> two = dockable_forms::CreateDockableForm(loose);
    EXPECT_NE(one, two);
    one->close();
    // The window may be deleted only once events are handled, after close has returned, so this
    // waits for it.
    EXPECT_TRUE(WaitUntil([&] { return one.isNull(); }));
    EXPECT_FALSE(two.isNull());
}

TEST_F(DockableForms, TheFormsCommandsFillToolbarAndMenuInOrder) {
    const auto form = Form("Commands");
    form->ToolbarActions = std::make_unique<TActionList>();
    for (const char* caption : {"Run", "-", "Stop"})
        form->ToolbarActions->Add({.Caption = caption});
    form->MenuActions = std::make_unique<TActionList>();
    form->MenuActions->Add({.Caption = "A"});
    form->MenuActions->Add({.Caption = "B", .Category = "View"});
    form->MenuActions->Add({.Caption = "C", .Category = "View"});
    form->MenuActions->Add({.Caption = "D"});
    // The commands are set before the window is made, since it is then checked without any further
    // update.
    TOTADockForm* window = dockable_forms::CreateDockableForm(form);

    const QList<QAction*> buttons = window->Toolbar->actions();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), "Run");
    // The "-" is an action too and counts among the three; its widget is a gap 8 wide.
    EXPECT_EQ(window->Toolbar->widgetForAction(buttons[1])->width(), 8);
    EXPECT_EQ(buttons[2]->text(), "Stop");

    TMenu& menu = *window->LocalMenu();
    const std::vector<std::string> items = TopItems(menu);
    // Stops the test here if items are missing, as begin() + 4 would otherwise run past the end.
    ASSERT_GE(items.size(), 4u);
    // B and C share a category and become one submenu at the place of B, so D follows it. The
    // window's own toolbar command comes after the form's.
    EXPECT_THAT(std::vector(items.begin(), items.begin() + 4), ElementsAre("A", "View", "D", "Tool&bar"));
    TMenu* view = FindMenu(&menu, "Category__View__Item");
    ASSERT_NE(view, nullptr);
    EXPECT_THAT(TopItems(*view), ElementsAre("B", "C"));
}

TEST_F(DockableForms, AWindowWithoutToolbarCommandsHidesItsToolbar) {
    TOTADockForm* window = dockable_forms::CreateDockableForm(Form("Plain"));
    // isVisible would be false for any child of a window that is not shown; isVisibleTo tells
    // whether the toolbar itself is hidden.
    EXPECT_FALSE(window->Toolbar->isVisibleTo(window));
    EXPECT_FALSE(window->ToolbarCmd->isVisible());
}

TEST_F(DockableForms, TheFormKeepsItsOwnStateInTheWindowsSection) {
    const auto form = Form("Stateful");
    dockable_forms::RegisterDockableForm(form);
    TMemIniFile desktop;
    dockable_forms::CreateDockableForm(form)->SaveWindowState(desktop, true);
    EXPECT_EQ(desktop.ReadString("Stateful", "Extra"), "kept");
    // Ends the windows but not the registration, so the next line gets a newly made window, hence
    // two frames at the end.
    dockable_forms::EndWindows();
    GetDesktopForm("Stateful")->LoadWindowState(desktop);
    EXPECT_EQ(form->Loaded, "kept");
    EXPECT_EQ(form->FramesMade, 2);
}

}  // namespace
