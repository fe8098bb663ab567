/*
 * Saves, picks, spoils and reloads window layouts, and checks where the windows end up. There are
 * two sources for them: a named layout in a ".dst" file, and the desktop file that is used while
 * "<None>" is picked. Many tests call Run more than once, so that a later session has to rebuild
 * its windows from what an earlier one left on disk. The tests with damaged files expect the
 * default layout in place of a crash, a hang or a half-applied desktop.
 */
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QActionGroup>
#include <QComboBox>
#include <QScreen>

#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/workbench/desktop/Desktop.h"
#include "tavrin/workbench/desktop/DesktopStates.h"
#include "tests/journeys/desktop/DesktopJourney.h"

namespace {

using namespace tavrin;
using enum TDockEdge;
using testing::ElementsAre;

TEST_F(DesktopJourney, ANamedLayoutComesBack) {
    // Checked three times: after saving, after picking the layout again, and in a new session.
    auto expectTabbedAtTheTop = [] {
        // An ampersand marks a shortcut letter in Qt's menu texts, so this name also shows that
        // the menu and the picker keep it.
        EXPECT_EQ(PickedLayout(), "R&D");
        ASSERT_EQ(PanelAt(Top)->Groups().size(), 1u);
        EXPECT_THAT(PanelAt(Top)->Groups()[0].Names, ElementsAre("Notes", "Tasks"));
        EXPECT_TRUE(Tool("Tasks").isVisible());
        EXPECT_EQ(MainWorkForm->PanelSize(Top), 133);
    };
    Run({"-NS"}, [&] {
        EXPECT_EQ(PickedLayout(), "Default Layout");
        Screenshot("desktop-first-start");
        QWidget& middle = MainWorkForm->WorkArea();
        Tool("Notes").Show();
        // A drop two pixels below the upper edge of the work area docks the window at the top.
        Drag(Tool("Notes"), middle, {middle.width() / 2, 2});
        Tool("Tasks").Show();
        // A drop on another window's caption makes the two share a group, with the newcomer as the
        // second tab.
        Drag(Tool("Tasks"), CaptionOf(Tool("Notes")), {40, 8});
        MainWorkForm->SetPanelSize(Top, 133);
        SaveLayoutAs("R&D");
        expectTabbedAtTheTop();

        // Each thing the layout holds is upset, the panel's size going from 133 to 60, so that
        // picking it again has to restore them all.
        Tool("Notes").Undock();
        Tool("Tasks").close();
        MainWorkForm->SetPanelSize(Top, 60);
        Menu("View|Desktops|R&D");
        expectTabbedAtTheTop();
        Menu("View|Desktops|Default Layout");
        EXPECT_FALSE(Tool("Notes").IsOpen());
        // Leaves this layout picked at the end of the session, for the next one to start with.
        Menu("View|Desktops|R&D");
    });
    Run({"-NS"}, expectTabbedAtTheTop);
}

TEST_F(DesktopJourney, WithoutALayoutTheWindowsStayAsTheyWereLeft) {
    // Within the screen at any scale.
    const auto bounds = [] {
        const QRect screen = MainWindow().screen()->availableGeometry();
        // A screen area of 1600 by 1000 gives a window of 1200 by 750 that ends at 1230 and 790
        // from its corner, well inside.
        return QRect(screen.topLeft() + QPoint(30, 40), screen.size() * 3 / 4);
    };
    Run({"-NS"}, [&] {
        Menu("View|Desktops|<None>");
        // The layouts exclude each other, and the menu shows them so.
        for (const char* layout : {"View|Desktops|<None>", "View|Desktops|Default Layout"}) {
            const QActionGroup* choices = FindItem(layout)->actionGroup();
            ASSERT_NE(choices, nullptr) << layout;
            EXPECT_TRUE(choices->isExclusive());
        }
        MainWindow().setGeometry(bounds());
        Tool("Notes").Dock(*PanelAt(Right));
        Tool("Notes").Show();
    });
    Run({"-NS"}, [&] {
        EXPECT_EQ(PickedLayout(), "<None>");
        EXPECT_EQ(MainWindow().geometry(), bounds());
        EXPECT_TRUE(Tool("Notes").IsOpen());
        EXPECT_EQ(Tool("Notes").Site(), PanelAt(Right));
    });
}

TEST_F(DesktopJourney, TheLastGroupComesBackWithItsFiles) {
    const std::string notes = Write("notes.txt", "text");
    Run({"-NS"}, [&] {
        // Without this the open file would not have to come back in the next session.
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        Menu("File|New|Project Group");
        ExpectFileDialog({Path("All.groupproj")});
        Menu("FileSaveProjectGroupAsItem");
        QuorvelIDE->OpenFile(notes);
    });
    auto expectBack = [&] {
        EXPECT_TRUE(FindDocModule(Path("All.groupproj")));
        EXPECT_TRUE(FindDocModule(notes) && FindDocModule(notes)->HasEditView());
        EXPECT_EQ(PickedLayout(), "Default Layout");
    };
    Run({"-NS"}, expectBack);
    // A missing file on the command line is reported, and the last group opens all the same.
    ExpectMessage("Unable to find " + Path("missing.pas"));
    Run({"-NS", Path("missing.pas")}, expectBack);
    // With the remembered project gone, the group can come only from the command line, where it is
    // named without its extension.
    WithSettings([](TRegistryIniFile& settings) { settings.DeleteKey("Session", "Project"); });
    Run({"-NS", Path("All")}, expectBack);
}

TEST_F(DesktopJourney, SavingALayoutRefusesBadNamesAndShowsFailures) {
    Run({"-NS"}, [&] {
        // A folder now stands where the layout's file would go, so writing that file fails.
        ForceDirectories(fnAppDataDir() + "Blocked.dst/x");
        ExpectDialog("Save Desktop", [&](QWidget& dialog) {
            // One dialog serves all four cases, because it stays open after each refusal. The
            // third name matches a layout in spite of its case, and the question shows the name as
            // it is stored.
            const struct {
                const char *Name, *Message, *Answer;
            } cases[] = {{"<none>", "\"<none>\" is not a valid desktop name", "OKButton"},
                         {"../x", "\"../x\" is not a valid desktop name", "OKButton"},
                         {"debug layout", "\"Debug Layout\" already exists. Replace it?", "NoButton"},
                         {"Blocked", "Blocked.dst", "OKButton"}};
            for (const auto& [name, message, answer] : cases) {
                Fill("cbDesktopName", name);
                ExpectMessage(message, answer);
                Click("OKButton");
                EXPECT_TRUE(dialog.isVisible()) << name;
            }
            Click("CancelButton");
        });
        Menu("ViewSaveDesktopItem");
        // None of the four tries has left a layout behind or changed the pick.
        EXPECT_THAT(DesktopStates().Names(), ElementsAre("Debug Layout", "Default Layout"));
        EXPECT_EQ(PickedLayout(), "Default Layout");
    });
}

TEST_F(DesktopJourney, TheDebugLayoutHoldsWhileTheFirstProcessRuns) {
    Run({"-NS"}, [&] {
        Tool("Tasks").Show();
        SaveLayoutAs("Hunting");
        ExpectDialog("Select debug desktop", [](QWidget&) {
            EXPECT_EQ(Text(&Get("cbDesktopName")), "Debug Layout");
            Fill("cbDesktopName", "Hunting");
            Click("OKButton");
        });
        Menu("ViewSetDebugDesktopItem");
        Menu("View|Desktops|Default Layout");
        Tool("Notes").Show();  // No layout has this.

        // A process created with true leaves the layout alone; the same process with false, below,
        // brings the debug layout.
        DesktopStates().ProcessCreated(1, true);
        EXPECT_EQ(PickedLayout(), "Default Layout");
        DesktopStates().ProcessCreated(1, false);
        DesktopStates().ProcessCreated(2, false);
        // Process 1 still runs, so the end of the second one must not bring the old layout back.
        DesktopStates().ProcessTerminated(2);
        EXPECT_EQ(PickedLayout(), "Hunting");
        EXPECT_TRUE(Tool("Tasks").IsOpen() && !Tool("Notes").IsOpen());
        // The settings keep the user's own layout while the debug one shows, so a session that
        // ended now would not start with the debug layout.
        EXPECT_EQ(AppIniFile().ReadString("Session", "DesktopName"), "Default Layout");
        DesktopStates().ProcessTerminated(1);
        EXPECT_EQ(PickedLayout(), "Default Layout");
        // Notes was opened after the layout was picked. Its return shows that the windows come
        // back as they were before the process ran, not as the layout's file has them.
        EXPECT_TRUE(!Tool("Tasks").IsOpen() && Tool("Notes").IsOpen());

        // The layout's file is written aside: it is on the disk before No is seen to keep it there.
        WaitFor([] { return FileExists(fnAppDataDir() + "Hunting.dst"); });
        ExpectDialog("Delete Saved Desktop", [&](QWidget& dialog) {
            // Nothing is selected yet, so there is nothing to delete.
            EXPECT_FALSE(Get("btnDelete").isEnabled());
            auto& list = Get<QListWidget>("ListBox1");
            list.findItems("Hunting", Qt::MatchExactly).front()->setSelected(true);
            ExpectMessage("Delete saved desktop \"Hunting\"?", "NoButton");
            Click("btnDelete");
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(FileExists(fnAppDataDir() + "Hunting.dst"));
            // Several selected layouts get one question for all of them, in other words than a
            // single one.
            list.selectAll();
            Screenshot("desktop-delete");
            ExpectMessage("Delete selected desktops?", "YesButton");
            Click("btnDelete");
        });
        Menu("ViewDeleteDesktopItem");
        // The picked layout and the debug layout are both deleted, so neither may stay named in
        // the picker or the settings.
        EXPECT_EQ(PickedLayout(), "<None>");
        WaitFor([] { return !FileExists(fnAppDataDir() + "Hunting.dst"); });
        EXPECT_EQ(AppIniFile().ReadString("Session", "RuntimeDesktopName"), "");
    });
}

TEST_F(DesktopJourney, ABadDesktopGivesTheDefaultLayout) {
    const std::string pipe = Path("pipe.txt");
    // A plain open of a pipe for reading waits for a writer, and none comes here. A load that
    // opened it so would hang, whether as a module or as the desktop itself.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The counts claim two billion entries where a few exist, so a loader that loops or allocates
    // by them would not finish. The last module has the highest index the count allows, and
    // reading "/dev/zero" to its end never ends.
    const std::string hostile =
        "[Modules]\nCount=2000000000\nEditWindowCount=2000000000\nModule0=" + pipe +
        "\nModule1999999999=/dev/zero\n[/dev/zero]\nModuleType=TSourceModule\n[" + pipe +
        "]\nModuleType=TSourceModule\n[EditWindow0]\nViewCount=2000000000\nView0=7\n"
        "[DockHosts]\nDockHostCount=2000000000\n[DockSite0]\nDockSiteType=9\nWidth=9\nHeight=9\n";
    Run({"-NS"}, [&] {
        Menu("View|Desktops|<None>");
        // Opens a window that the default layout keeps closed, so that each load below has
        // something to undo.
        auto disturb = [] {
            Tool("Notes").Dock(*PanelAt(Top));
            Tool("Notes").Show();
        };
        disturb();
        SaveDeskFile(Path("Whole.dsk"), true, false);
        const std::string whole = Read("Whole.dsk");

        // The cut file ends before its dock hosts. The noise is given its length of seven, since
        // it starts with a null byte that would otherwise end the string at once.
        for (const auto& file : {Write("Cut.dsk", whole.substr(0, whole.find("[DockHosts]"))),
                                 Write("Bad.dsk", hostile), Write("Noise.dsk", std::string("\0\xFF[[=\n]", 7)), pipe}) {
            disturb();
            LoadDeskFile(file, false);
            EXPECT_FALSE(Tool("Notes").IsOpen()) << file;
            EXPECT_TRUE(PanelAt(Right)->Layout().Contains("ProjectManager")) << file;
            EXPECT_TRUE(MainWorkForm->WorkArea().Layout().Contains("EditWindow0")) << file;
            EXPECT_TRUE(ModuleList().empty()) << file;
        }
        // The undamaged file still loads after the bad ones, and Notes was open when it was saved.
        LoadDeskFile(Path("Whole.dsk"), false);
        EXPECT_TRUE(Tool("Notes").IsOpen());
    });
}

TEST_F(DesktopJourney, ABadLayoutOrDesktopAtStartGivesTheDefaultLayout) {
    const auto expectTheDefault = [](const std::string& what) {
        EXPECT_TRUE(PanelAt(Right)->Layout().Contains("ProjectManager")) << what;
        EXPECT_TRUE(Tool("ProjectManager").isVisible()) << what;
        EXPECT_TRUE(Tool("MessageView").isVisible()) << what;
        EXPECT_FALSE(Tool("Notes").IsOpen()) << what;
        EXPECT_TRUE(MainWindow().screen()->availableGeometry().contains(MainWindow().frameGeometry())) << what;
    };

    // The user's copy of the layout that is picked, then the desktop that stands in while none is picked.
    Run({"-NS"}, [&] { Write("layout", fnAppDataDir() + "Default Layout.dst"); });
    const std::string layout = Read("layout");
    const std::string whole = ReadFile(layout);
    std::string deep;
    // Opens 100,000 rows and closes none. A parser that called itself for each level without a
    // limit could run out of stack.
    for (int level = 0; level < 100'000; ++level)
        deep += "Row(1 ";
    TMemIniFile hostile;
    // Starts from a valid layout, so the loader meets the bad values among sections it can read.
    hostile.SetText(whole);
    // The lowest int has no positive counterpart, so careless sums with these edges would
    // overflow.
    for (const char* key : {"Left", "Top", "Width"})
        hostile.WriteInteger("Main Window", key, INT32_MIN);
    hostile.WriteInteger("Main Window", "State", 2);
    hostile.WriteInteger("Main Window Panels", "RightPanelSize", INT32_MAX);
    hostile.WriteString("Main Window Panels", "LeftPanelData", deep);
    // The same window stands in the tabs three times, and the closing bracket is missing.
    hostile.WriteString("Main Window Panels", "TopPanelData", "Tabs('Notes','Notes',*'Notes'");
    // Would open Notes if this part were applied, while the check wants it closed.
    hostile.WriteBool("Notes", "Visible", true);
    hostile.WriteInteger("DockHosts", "DockHostCount", INT32_MAX);
    hostile.WriteInteger("DockSite0", "DockSiteType", -1);

    for (const std::string& bad : {hostile.Text(), whole.substr(0, whole.size() / 2), std::string("\0\xFF[[=\n]", 7)}) {
        WriteFile(layout, bad);
        Run({"-NS"}, [&] {
            expectTheDefault("layout");
            // From here the desktop file decides how the next session starts, not the layout's
            // file.
            Menu("View|Desktops|<None>");
            Write("desktop", fnAppDataDir() + fnDesktopFile());
        });
        // Spoilt after the session has ended, so that nothing it saves on its way out replaces the
        // damage.
        WriteFile(Read("desktop"), bad);
        Run({"-NS"}, [&] {
            EXPECT_EQ(PickedLayout(), "<None>");
            expectTheDefault("desktop");
            // Puts the layout back in charge for the next round, whose first session reads its
            // file.
            Menu("View|Desktops|Default Layout");
        });
    }
}

// The picker has room for twelve letters and an icon, as Qt's policy of that name measures a combo box, and makes the
// list that drops down when it first drops down: the window's first frame shows no list.
TEST_F(DesktopJourney, ThePickerMakesItsListWhenItFirstDropsDown) {
    Run({"-NS"}, [&] {
        auto& picker = Get<QComboBox>("cbDesktop");
        // Looks among the children, because asking a combo box for its view would make the list.
        EXPECT_EQ(picker.findChild<QAbstractItemView*>(), nullptr);
        // An empty box will do for comparison: under this policy the width comes from the minimum
        // length and the font, not from the items. Measuring it avoids fixed pixel sizes, which
        // would change with the style.
        QComboBox measured;
        measured.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        measured.setMinimumContentsLength(12);
        measured.setFont(picker.font());
        EXPECT_EQ(picker.sizeHint(), measured.sizeHint());
        EXPECT_EQ(picker.minimumSizeHint(), measured.minimumSizeHint());
        EXPECT_EQ(picker.size(), measured.sizeHint());

        picker.showPopup();
        WaitFor([&] { return picker.view()->isVisible(); });
        TStrings names;
        for (int row = 0; row < picker.view()->model()->rowCount(); ++row)
            names.push_back(FromQt(picker.view()->model()->index(row, 0).data().toString()));
        EXPECT_THAT(names, testing::Contains("Default Layout"));
        picker.hidePopup();
        // Dropping the list down and hiding it again picks nothing.
        EXPECT_EQ(PickedLayout(), "Default Layout");
    });
}

}  // namespace
