/*
 * Tests docking by driving real windows: forms are dragged, closed, auto-hidden, saved and loaded,
 * and the tests then check where they ended up. The fixture has one main window with a dock area
 * around an editor, and tool forms that are made on first request. Drag sends mouse events
 * straight to a caption or tab bar, while Save and Load pass the whole desktop through ini text.
 * Some effects arrive only through the event loop, so those checks wait for them.
 */
#include "plugin-api/DockForm.h"

#include <gmock/gmock.h>

#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include "base/Scope.h"
#include "plugin-api/DeskUtil.h"
#include "tests/support/Gui.h"
#include "ui/docking/DockArea.h"
#include "ui/docking/DockChrome.h"
#include "ui/docking/DockDesktop.h"
#include "ui/docking/DockModel.h"

namespace {

using enum TDockEdge;

class Docking : public testing::Test {
protected:
    Docking() {
        Area = new TDockArea(Editor = Edit("Editor"));
        // Qt then disregards the editor's size hint, so the hint doesn't compete with the panels
        // for room.
        Editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        Main.SetBody(Area, TMargins::None);
        Main.setGeometry(0, 0, 700, 500);
        App.SetMainForm(&Main);
        Main.Show();
        // The desktop asks for a form by class name, such as "FilesForm", and the callback goes
        // through Tool. A form erased from Tools is therefore made anew when a loaded desktop
        // needs it.
        for (std::string name : {"Files", "Messages", "Watches"})
            RegisterDesktopFormClass(name, name + "Form", [this, name] { return &Tool(name); });
    }

    // Returns the same form until its entry is erased from Tools; the next call then makes a fresh
    // one under the same name.
    TDockableToolbarForm& Tool(const std::string& name) {
        auto& form = Tools[name];
        if (!form) {
            form = std::make_unique<TDockableToolbarForm>(name, name);
            form->SetBody(ListBox(name + "List", {"one", "two"}));
        }
        return *form;
    }

    TDockableToolbarForm& Docked(const std::string& name, TDockEdge edge) {
        // The edge must be set before the form is focused, because that is what shows the form and
        // docks it there.
        Tool(name).DefaultEdge = edge;
        FocusWindow(Tool(name));
        return Tool(name);
    }

    // The caption is a sibling of the form and may serve several tabbed forms, so it counts only
    // while this form is its current one. For a form hidden behind another tab this throws.
    static TDockCaption* CaptionOf(TDockClient& form) {
        for (QObject* sibling : form.parent()->children())
            if (auto* caption = dynamic_cast<TDockCaption*>(sibling); caption && caption->isVisible())
                if (caption->Current() == &form)
                    return caption;
        throw Exception("No caption shows for " + form.Caption());
    }

    static void Drag(QWidget* handle, QPoint to, Qt::KeyboardModifiers modifiers = {}, bool escape = false) {
        // Takes hold at (12, 10) on a wide handle and at (2, 2) on one of at most 10 pixels. On a
        // tab bar the first point falls on the first tab.
        const QPoint from = handle->mapToGlobal(QPoint(2, 2) + (handle->width() > 10 ? QPoint(10, 8) : QPoint()));
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons down) {
            // The local position is worked out anew for each event, since the handle may have
            // moved during the drag.
            QMouseEvent event(type, handle->mapFromGlobal(at), at, Qt::LeftButton, down, modifiers);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        if (escape)
            QTest::keyClick(handle, Qt::Key_Escape);
        send(QEvent::MouseButtonRelease, to, {});
        QApplication::processEvents();
    }

    static QPoint Middle(QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

    std::string Save() {
        TMemIniFile desktop;
        Area->SaveState(desktop, "Main");
        SaveDesktopFormClasses(desktop, false);
        SaveDockHosts(desktop);
        return desktop.Text();
    }

    void Load(std::string_view text) {
        TMemIniFile desktop;
        desktop.SetText(text);
        BeginDesktopUpdate();
        // Ends the desktop update on every way out, also when loading throws.
        TFinally done(EndDesktopUpdate);
        LoadDockHosts(desktop);
        Area->LoadState(desktop, "Main");
        LoadDesktopFormClasses(desktop);
    }

    // Must stay the first member: the application has to exist before Main, a widget, is
    // constructed. Tools is last, so the forms are destroyed before the main window.
    TApplication& App = NeedApplication();
    TForm Main;
    TDockArea* Area;
    QWidget* Editor;
    std::map<std::string, std::unique_ptr<TDockableToolbarForm>> Tools;
};

TEST_F(Docking, DraggingTabsSplitsFloatsAndDocksAgain) {
    auto &files = Docked("Files", Left), &watches = Docked("Watches", Right);
    Drag(CaptionOf(watches), Middle(files), {}, true);
    EXPECT_EQ(watches.Site(), &Area->Panel(Right)) << "Escape cancels";

    Drag(CaptionOf(watches), Middle(files));
    // The asterisk marks the current tab: Watches shows, while Files is hidden behind it but still
    // open.
    EXPECT_EQ(Area->Panel(Left).Layout().Text(), "Tabs('Files',*'Watches')");
    EXPECT_TRUE(watches.isVisible() && !files.isVisible() && files.IsOpen());
    EXPECT_EQ(Editor->geometry().right(), Area->width() - 1) << "the empty panel takes no room";

    // The drag starts on the first tab, Files, and ends 9 pixels above the lower edge of Watches,
    // which splits the panel instead of reordering its tabs.
    Drag(FindComponent<QWidget>(&Area->Panel(Left), "DockTabs"),
         watches.mapToGlobal(QPoint(130, watches.height() - 9)));
    EXPECT_GT(files.y(), watches.geometry().bottom()) << "one tab is dragged below the other";

    // Without Control a drop on the middle made tabs above; with it the form floats.
    Drag(CaptionOf(files), Middle(watches), Qt::ControlModifier);
    EXPECT_FALSE(files.IsDocked());
    EXPECT_TRUE(files.isVisible() && files.window() != &Main);

    Drag(CaptionOf(files), Editor->mapToGlobal(QPoint(200, Editor->height() - 30)));
    EXPECT_EQ(files.Site(), &Area->Panel(BottomCenter));
    EXPECT_TRUE(WaitUntil([&] { return DockManager().Sites().size() == 5 && ContainsFocus(&files); }));
}

TEST_F(Docking, AClosedFormComesBackWhereItWas) {
    auto &files = Docked("Files", Left), &watches = Docked("Watches", Left);
    const QRect place = watches.geometry();
    ClickButton(*CaptionOf(watches), "DockCloseButton");
    EXPECT_FALSE(watches.IsOpen() || watches.isVisible());
    EXPECT_GT(files.height(), Area->height() * 3 / 4);
    // Destroys the form itself, so the new one can only get its place back from what the docking
    // kept under its name.
    Tools.erase("Watches");
    FocusWindow(Tool("Watches"));
    EXPECT_EQ(Tool("Watches").geometry(), place);
}

TEST_F(Docking, AnAutoHiddenFormSlidesOutUntilTheFocusLeaves) {
    auto& files = Docked("Files", Left);
    ClickButton(*CaptionOf(files), "DockPinButton");
    auto* strip = FindComponent<QTabBar>(Area, "LeftDockTabSet");
    EXPECT_TRUE(strip->isVisible() && !files.isVisible());
    EXPECT_EQ(Editor->x(), strip->width());

    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(0).center());
    ASSERT_TRUE(WaitUntil([&] { return files.isVisible() && ContainsFocus(&files); }));
    // Moves the pointer off the form on the left as well, so that neither pointer nor focus is on
    // it when it should slide back.
    QCursor::setPos(Main.geometry().bottomRight() - QPoint(9, 9));
    Editor->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return !files.isVisible(); }));

    FocusWindow(files);
    ClickButton(*CaptionOf(files), "DockPinButton");
    EXPECT_TRUE(!strip->isVisible() && files.isVisible());
    EXPECT_GT(Editor->x(), files.width());
}

TEST_F(Docking, ALayoutComesBackAfterChangesAndARestart) {
    // Sets up a mix of states: Messages auto-hidden, Watches beside Files in one window, Files
    // without its toolbar, and a panel size of 123.
    Docked("Messages", Bottom).SetAutoHidden(true);
    FocusWindow(Tool("Files"));
    Docked("Watches", Left).Dock(*Tool("Files").Site(), TDockSide::Right);
    Tool("Files").ToolbarCmd->Execute();
    Area->SetPanelSize(Bottom, 123);
    const std::string saved = Save();
    const QRect floating = Tool("Files").window()->geometry();

    // Disturbs each form in a different way, so that loading has something to undo.
    Tool("Messages").Undock();
    Area->Dock({"Files"}, Top);
    Tool("Watches").close();
    Load(saved);
    EXPECT_EQ(Save(), saved);

    // Stands for a restart: no form is left, the empty desktop clears the layout, and the saved
    // text must then bring the forms back through their registered callbacks.
    Tools.clear();
    Load("");
    Load(saved);
    EXPECT_EQ(Save(), saved);
    EXPECT_TRUE(Tool("Messages").IsAutoHidden() && Tool("Watches").isVisible() && !Tool("Files").Toolbar->isVisible());
    // Watches shares the window of Files, whose geometry was noted before the changes.
    EXPECT_EQ(Tool("Watches").window()->geometry(), floating);
}

TEST_F(Docking, AFormThatTheDesktopHidesIsNotMadeButKeepsItsState) {
    Load("[Files]\nVisible=0\nDocked=0\nLeft=20\nTop=30\nWidth=200\nHeight=150\nToolbarVisible=0");
    // FindDesktopForm only looks for an existing form, while GetDesktopForm below makes it. In
    // between, Save still writes the state that was loaded for it.
    EXPECT_FALSE(FindDesktopForm("FilesForm"));
    EXPECT_THAT(Save(), testing::HasSubstr("ToolbarVisible=0"));
    FocusWindow(*GetDesktopForm("FilesForm"));
    EXPECT_TRUE(Tool("Files").isVisible() && !Tool("Files").Toolbar->isVisible());
    EXPECT_EQ(Tool("Files").window()->geometry(), QRect(20, 30, 200, 150));
}

TEST_F(Docking, AHostileDesktopLeavesEveryWindowWithinReach) {
    TDesktopForm document("Document");
    document.SetDeskSection("Document");
    document.show();
    // Mixes huge and negative sizes, a layout text that breaks off, a form listed twice, unknown
    // names and an enormous host count.
    Load(
        "[Main]\nLeftPanelSize=2000000000\nLeftPanelData=Row(Row(\nLeftPanelClients=Files,Files,Document\n"
        "RightPanelSize=-5\nRightPanelData=Tabs('Messages')\nTabDockLeftClients=Nobody\n"
        "[DockHosts]\nDockHostCount=2147483647\n[DockSite0]\nDockSiteType=7\nWidth=9\nHeight=9\nClients=Files\n"
        "[Files]\nVisible=1\nDocked=1\n[Messages]\nVisible=1\nDocked=1\n"
        "[Watches]\nVisible=1\nLeft=2147483647\nTop=-2147483648\nWidth=2147483647\nHeight=1\nPercentageSizes=1");
    EXPECT_EQ(Tool("Files").Site(), &Area->Panel(Left));
    EXPECT_TRUE(Tool("Messages").isVisible());
    EXPECT_GE(Editor->width(), 100);
    EXPECT_TRUE(document.isWindow() && document.isVisible());
    // A geometry that FitToScreen leaves unchanged already lies within the screen.
    EXPECT_EQ(Tool("Watches").window()->geometry(), FitToScreen(Tool("Watches").window()->geometry()));
}

TEST_F(Docking, AWindowTakesItsOwnFormsWithItAndReleasesTheOthers) {
    auto editor = std::make_unique<TDesktopForm>("Editor");
    auto* inner = new TDockArea(new QWidget);
    editor->SetBody(inner);
    editor->Show();
    TWeak own(new TDockableForm("EditWindow1@Own", "Own", editor.get()));
    own->Dock(inner->Panel(Left));
    own->show();
    // Files is docked on the right of the main window first, which gives it a place to return to
    // when the editor goes.
    Docked("Files", Right).Dock(inner->Panel(Left));
    EXPECT_EQ(Tool("Files").window(), editor.get());

    // Own belongs to the editor and is destroyed with it, as the weak pointer shows; Files is only
    // a guest and survives.
    editor.reset();
    EXPECT_FALSE(own);
    EXPECT_TRUE(WaitUntil([&] { return Tool("Files").isVisible(); }));
    EXPECT_EQ(Tool("Files").Site(), &Area->Panel(Right));
}

TEST_F(Docking, ADocumentWindowFillsAWorkAreaOrStandsAlone) {
    // Declared before the editor so that it outlives the form docked in it.
    TDockSite workArea("WorkArea");
    workArea.resize(300, 200);
    workArea.show();
    TDesktopForm editor("Editor");
    editor.Dock(workArea);
    editor.show();
    EXPECT_TRUE(editor.IsDocked() && editor.isVisible());
    EXPECT_EQ(editor.geometry(), workArea.rect());
    editor.Undock();
    EXPECT_TRUE(editor.isWindow() && editor.isVisible());
    editor.close();
    EXPECT_FALSE(editor.IsOpen() || editor.isVisible());
}

}  // namespace
