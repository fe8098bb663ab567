/*
 * Checks the project window as its user meets it: the rows it shows for the nodes, the selection,
 * typing, menus, drags and the clipboard, and the state that a desktop file brings back. View
 * shows the window before it hands out the tree, Rows writes the rows as text, and Run executes a
 * command by its component name. A large directory gets its rows over several posted turns, so the
 * tests for it set an empty time slice and run the turns themselves through ProcessPostedCalls.
 * The last test drives the key search alone, without a window.
 */
#include <QDropEvent>
#include <QTest>

#include "base/Format.h"
#include "tavrin/project-manager/model/TreeSearch.h"
#include "tavrin/project-manager/window/DroppedFiles.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tests/tavrin/project-manager/ProjectManagerWindow.h"
#include "tavrin/project-manager/window/ProjectItem.h"
#include "tests/tavrin/project-manager/ProjectRows.h"
#include "tests/tavrin/project-manager/Projects.h"
#include "ui/Clipboard.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

using testing::HasSubstr;

class ProjectWindow : public TProjectManagerTest {
protected:
    // A derived constructor runs after its base's and its destructor before, so the form is set up
    // once the base fixture stands and is taken down while it still does.
    ProjectWindow() { InitProjectFrm(); }
    ~ProjectWindow() override { DoneProjectFrm(); }

    static TProjectTree& View() {
        DesktopProjectManager().show();
        return DesktopProjectManager().Tree();
    }
    // Starts below the first row, so that row's own text and selection are not part of the result.
    static std::string Rows() { return RowsOf(View(), View().First()); }
    static TVirtualNode* Row(std::string_view text) { return FindRow(View(), text); }
    static void Run(std::string_view action) { FindComponent<TAction>(&DesktopProjectManager(), action)->Execute(); }
};

TEST_F(ProjectWindow, RowsKeepTheirStateWhileTheModelChanges) {
    auto& project = Project("P", {"b.x", "c.y", "lib/l", "src/s"});
    EXPECT_EQ(Rows(), "P.tproj(lib+ src+ b.x c.y)");
    EXPECT_EQ(DesktopProjectManager().Caption(), "P.tproj - Project Manager");
    // The file lies in a directory that is still closed; making it the active one opens src and
    // selects it.
    SetActiveContainer(Node(project, "src/s"));
    // With false the lookup only reports a row that exists and makes none, which is how lib/l can
    // be shown to have no row further down.
    const TVirtualNode* kept = View().GetNodeFromLocation(Node(project, "b.x"), false);

    project.Add("a.z");
    project.Add("lib/m");
    As<IContainerSort>(Node(project))->Sort(TSortType::Type);
    EXPECT_EQ(Rows(), "P.tproj(lib+ src([s]) b.x c.y a.z)");
    EXPECT_EQ(View().GetNodeFromLocation(Node(project, "lib/l"), false), nullptr);
    // Compares the pointer, not the text: sorting and adding must keep the row itself.
    EXPECT_EQ(View().GetNodeFromLocation(Node(project, "b.x"), false), kept);

    // The selected file changes its directory. Its row stays selected, lib opens to show it, and
    // src goes because it is empty.
    project.RenameModule(project.Path("src/s"), project.Path("lib/s"), "s");
    EXPECT_EQ(Rows(), "P.tproj(lib(l m [s]) b.x c.y a.z)");
    View().SelectOnly(Row("c.y"));
    // The nodes are replaced by new ones, yet the rows have to stay open and c.y selected.
    project.Nodes().RefreshProjectView();
    EXPECT_EQ(Rows(), "P.tproj(lib(l m s) b.x [c.y] a.z)");
    // In the list the directories vanish, and the files that were in them take their place under
    // the project.
    Run("ViewListCmd");
    EXPECT_EQ(Rows(), "P.tproj(l m s b.x [c.y] a.z)");
}

TEST_F(ProjectWindow, ANeighbourTakesTheSelectionFromWhatIsRemoved) {
    auto& a = Project("A", {"a", "b", "c"});
    Project("B");
    // The next row, c, takes over when b goes. When the whole of A goes with c selected in it, the
    // selection moves on to B.
    View().SelectOnly(Row("b"));
    a.RemoveModule(a.Path("b"));
    EXPECT_EQ(Rows(), "A.tproj(a [c]) B.tproj");
    MainProjectGroup().RemoveTarget(a.GetFileName());
    EXPECT_EQ(Rows(), "[B.tproj]");
    MainProjectGroup().CloseProjectGroup();
    EXPECT_EQ(Rows(), "");
    EXPECT_EQ(DesktopProjectManager().Caption(), "Project Manager");
}

TEST_F(ProjectWindow, ExpandsAndCollapses) {
    Project("A", {"x/y/a"});
    Project("B", {"b"});
    // A project's row opens by itself at first, as the test above shows. After this command both
    // start closed, so A has to be opened by hand, and its directory x stays closed as well.
    Run("AutoExpandCmd");
    View().SetExpanded(Row("A.tproj"), true);
    EXPECT_EQ(Rows(), "A.tproj(x+) B.tproj+");

    View().SelectOnly(View().First());
    Run("ExpandAllCmd");
    EXPECT_EQ(Rows(), "A.tproj(x(y(a))) B.tproj(b)");
    Run("CollapseAllCmd");
    // The first row refuses to close; otherwise nothing at all would be left to see.
    View().SetExpanded(View().First(), false);
    EXPECT_TRUE(View().First()->Expanded());
    EXPECT_EQ(Rows(), "A.tproj+ B.tproj+");
}

// A directory of many files shows its first rows at once and the rest in later turns. Whatever happens meanwhile, it
// ends with one row for each of its files, in their order; a file that is asked for has its row at once.
TEST_F(ProjectWindow, ADirectoryOfManyFilesGetsItsRowsInTurns) {
    constexpr int Files = 700;
    auto& project = Project("P", {"a"});
    // The numbers run from 1000 to 1699, all of four digits, so the order by name is also the
    // order by number.
    for (int file = 0; file < Files; ++file)
        project.Add(Format("big/f%d", 1'000 + file));
    // Every turn makes as few rows as it may.
    View().RowsSlice = {};
    // Reads the rows directly below the directory, which also works while it is closed, when Rows
    // would give only "big+".
    const auto shown = [] {
        TStrings texts;
        for (TVirtualNode* row = View().Child(Row("big"), 0); row; row = row->NextSibling())
            texts.push_back(View().OnGetText(*row, 0));
        return Join(texts, " ");
    };
    // A fixed number of rounds, so the helper ends even if the rows never become complete.
    const auto allTurns = [] {
        for (int turn = 0; turn < 100; ++turn)
            ProcessPostedCalls();
    };
    // Closing the directory and rebuilding the nodes discards its rows. Right after opening there
    // must be only the first batch, or the later turns would have nothing to do.
    const auto openAnew = [&] {
        View().SetExpanded(Row("big"), false);
        project.Nodes().RefreshProjectView();
        View().SetExpanded(Row("big"), true);
        EXPECT_EQ(Row("big")->ChildCount(), TProjectTree::RowsAtOnce);
    };

    openAnew();
    allTurns();
    EXPECT_EQ(shown(), Tree(Node(project, "big")));

    openAnew();
    // The changes fall between the first batch and the later turns: e goes to the front, f1001 is
    // near the start and f1600 is far down. One added and two removed leave 700 + 1 - 2 = 699
    // rows, and closing the directory meanwhile does not stop the turns.
    project.Add("big/e");
    project.RemoveModule(project.Path("big/f1001"));
    project.RemoveModule(project.Path("big/f1600"));
    View().SetExpanded(Row("big"), false);
    allTurns();
    EXPECT_EQ(Row("big")->ChildCount(), Files - 1);
    EXPECT_EQ(shown(), Tree(Node(project, "big")));

    openAnew();
    // f1650 is far beyond the first batch. Selecting it has to bring all the rows before any turn
    // has run, and the turns that still follow must neither double them nor move the selection.
    EXPECT_TRUE(View().SetSelectedGraphLocation(Node(project, "big/f1650")));
    EXPECT_EQ(Row("big")->ChildCount(), Files - 1);
    EXPECT_EQ(View().OnGetText(*View().FirstSelected(), 0), "f1650");
    allTurns();
    EXPECT_EQ(shown(), Tree(Node(project, "big")));
    EXPECT_EQ(View().OnGetText(*View().FirstSelected(), 0), "f1650");

    // Expand All makes them all at once. A selected row would be made anew with its neighbours, to be selected again.
    View().SelectOnly(nullptr);
    openAnew();
    View().SelectOnly(Row("big"));
    Run("ExpandAllCmd");
    EXPECT_EQ(shown(), Tree(Node(project, "big")));
}

// The project builds its nodes anew: a row made in a later turn opens as the one it stands in for was.
TEST_F(ProjectWindow, ARowMadeInALaterTurnOpensAsItWas) {
    auto& project = Project("P");
    for (int directory = 0; directory < 300; ++directory)
        project.Add(Format("many/d%d/x", 100 + directory));
    View().RowsSlice = {};
    View().SetExpanded(Row("many"), true);
    for (int turn = 0; turn < 10; ++turn)
        ProcessPostedCalls();
    // d390 is the 291st of 300 directories, so after the rebuild it is not in the first batch and
    // its open state has to be kept until its row is made. d389 beside it shows that the state
    // goes to the right row.
    View().SetExpanded(Row("d390"), true);
    project.Nodes().RefreshProjectView();
    EXPECT_EQ(Row("many")->ChildCount(), TProjectTree::RowsAtOnce);
    for (int turn = 0; turn < 10; ++turn)
        ProcessPostedCalls();
    EXPECT_TRUE(Row("d390")->Expanded());
    EXPECT_FALSE(Row("d389")->Expanded());
}

TEST_F(ProjectWindow, TypingFindsAFileThatHasNoRowYet) {
    auto& project = Project("P", {"a", "src/ABC"});
    // The search ignores case and looks inside src although it is closed. "a" alone would match
    // the file a, but the second letter leaves only ABC.
    QTest::keyClicks(&View(), "ab");
    EXPECT_EQ(Rows(), "P.tproj(src([ABC]) a)");
    const auto* status = FindComponent<QLabel>(&DesktopProjectManager(), "StatusBar1");
    EXPECT_EQ(Text(status), "Searching for: ab");
    // Escape ends the search, and the status bar goes back to the path of the selected file.
    QTest::keyClick(&View(), Qt::Key_Escape);
    EXPECT_EQ(Text(status), project.Path("src/ABC"));
}

TEST_F(ProjectWindow, TheMenuIsTheNodesOrElseTheWindows) {
    Project("P", {"a"});
    TMenu& menu = *DesktopProjectManager().LocalMenu();
    // The last round returns to no selection, which shows that the window's own commands come back
    // after a node's menu has replaced them.
    for (const bool selected : {false, true, false}) {
        View().SelectOnly(selected ? Row("a") : nullptr);
        menu.Update();
        // The lookup gives null exactly when a row is selected, hence the comparison with
        // selected.
        for (const char* name : {"ShowPathCmd", "ViewFlatCmd", "DockableCmd"})
            EXPECT_EQ(FindMenuItem(&menu, name) == nullptr, selected) << name;
        EXPECT_EQ(FindMenuItem(&menu, "Open") != nullptr, selected);
    }
}

TEST_F(ProjectWindow, DraggedRowsLandAtTheMarkInTheirOrder) {
    Project("P", {"a", "b", "c", "d", "src/x"});
    View().SelectOnly(Row("c"));
    View().SetSelected(Row("d"), true);
    // The data stands for the rows selected in the view, here c and d. A directory does not take
    // files from elsewhere in the same project.
    EXPECT_FALSE(DropOnRow(View(), TControlDataObject(View()), Row("src")));
    // The drop lands in the middle of the row, that is on b, and the files are placed before it.
    EXPECT_TRUE(DropOnRow(View(), TControlDataObject(View()), Row("b")));
    EXPECT_EQ(Rows(), "P.tproj(src+ a [c] [d] b)");
}

TEST_F(ProjectWindow, DroppedFilesJoinAfterAQuestion) {
    auto& project = Project("P", {"a"});
    ForceDirectories(project.Path("in/deeper"));
    for (const char* name : {"in/one", "in/deeper/two", "three"})
        WriteFile(project.Path(name), "");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQt(project.Path("in"))), QUrl::fromLocalFile(ToQt(project.Path("three")))});
    data.setText("file managers offer this too");

    AnswerNextMessage("NoButton");
    // The tree accepts the drop even though the user then says no; only the project stays
    // unchanged.
    EXPECT_TRUE(DropOnRow(View(), data, Row("a")));
    EXPECT_EQ(Tree(project), "a");
    std::string question;
    AnswerNextMessage("YesButton", &question);
    DropOnRow(View(), data, Row("a"));
    EXPECT_THAT(question, HasSubstr("file(s) to project \"P\"?"));
    // A dropped folder brings the files directly in it. The file in/deeper/two, one level further
    // down, is left out.
    EXPECT_EQ(Tree(project), "in(one) a three");
}

TEST_F(ProjectWindow, FilesDroppedWithAGroupSkipTheProjectThatItClosed) {
    Project("Other");
    const std::string group = SaveGroup();
    MainProjectGroup().CloseProjectGroup();
    auto& project = Project("P");
    SaveGroup("Second.groupproj");
    AnswerNextMessage("YesButton");
    // The list holds a file meant for P and a group whose opening closes P. Only Other may be
    // there afterwards, so nothing can be added to P once it is gone.
    DropFilesOn(Node(project), {project.Path("plain"), group});
    EXPECT_EQ(Rows(), "Other.tproj");
}

TEST_F(ProjectWindow, CopiesAPathAndPastesItIntoAnotherProject) {
    // Made before A, so that A is the active project and B becomes active only through the paste.
    auto& b = Project("B");
    auto& a = Project("A", {"a"});
    View().SelectOnly(Row("a"));
    DesktopProjectManager().EditAction(TEditAction::Copy);
    EXPECT_EQ(ClipboardText(), a.Path("a"));

    View().SelectOnly(Row("B.tproj"));
    // A path in the clipboard counts only if the file exists. The first paste therefore changes
    // nothing, and the second, once the file is written, activates B and adds the file.
    DesktopProjectManager().EditAction(TEditAction::Paste);
    EXPECT_EQ(Active(), "A") << "there is no such file";
    WriteFile(a.Path("a"), "");
    DesktopProjectManager().EditAction(TEditAction::Paste);
    EXPECT_EQ(Active(), "B");
    EXPECT_TRUE(b.FileInProject(a.Path("a")));
}

TEST_F(ProjectWindow, ADesktopKeepsTheActiveProject) {
    auto& a = Project("A");
    Project("B");
    TMemIniFile desktop;
    SaveProjectManagerStates(desktop, true);
    // B is the second project and is stored as 2.
    EXPECT_EQ(desktop.ReadInteger("ActiveProject", "ActiveProject"), 2);
    // A number that fits no project leaves the active one alone. A is activated before each load,
    // so "B" can only come from the file. INT_MIN is the case in which taking one away would
    // overflow.
    for (const auto& [code, active] : {std::pair{2, "B"}, {3, "A"}, {-1, "A"}, {-2, "A"}, {INT_MIN, "A"}}) {
        MainProjectGroup().ActivateProject(&a);
        desktop.WriteInteger("ActiveProject", "ActiveProject", code);
        LoadProjectManagerStates(desktop, true);
        EXPECT_EQ(Active(), active) << code;
    }
}

TEST_F(ProjectWindow, ADesktopKeepsTheOpenRowsAndTheSelectedOne) {
    auto& project = Project("P", {"b.x", "lib/l", "src/s", "src/deep/d"});
    View().SetExpanded(Row("src"), true);
    View().SetExpanded(Row("deep"), true);
    View().SelectOnly(Row("d"));
    const std::string shown = Rows();
    EXPECT_EQ(shown, "P.tproj(lib+ src(deep([d]) s) b.x)");
    TMemIniFile desktop;
    SaveProjectManagerStates(desktop, false);

    // All three parts of the state are changed after saving. lib was closed when the desktop was
    // saved, so loading has to close rows as well as open them.
    View().SetExpanded(Row("src"), false);
    View().SetExpanded(Row("lib"), true);
    View().SelectOnly(Row("b.x"));
    LoadProjectManagerStates(desktop, false);
    EXPECT_EQ(Rows(), shown);

    // A desktop from before, or one that names what is no longer there, or says more than it holds.
    View().SelectOnly(Row("b.x"));
    LoadProjectManagerStates(TMemIniFile(), false);
    EXPECT_EQ(Rows(), "P.tproj(lib+ src(deep(d) s) [b.x])");
    project.RemoveModule(project.Path("src/deep/d"));
    // The directory deep has gone with its only file, and the count promises a billion entries.
    // Loading has to get by with the entries that exist, and as the saved selection is not found,
    // b.x stays selected.
    desktop.WriteInteger("ProjectManager", "ExpandedCount", 1'000'000'000);
    LoadProjectManagerStates(desktop, false);
    EXPECT_EQ(Rows(), "P.tproj(lib+ src(s) [b.x])");

    // The desktop of a project that is not open now.
    TMemIniFile other;
    // Saved with P closed and then loaded with P open, so a desktop wrongly applied to this
    // project would show by closing the row.
    View().SetExpanded(Row("P.tproj"), false);
    SaveProjectManagerStates(other, false);
    View().SetExpanded(Row("P.tproj"), true);
    project.Nodes().RefreshProjectView();
    const std::string before = Rows();
    // Every stored name of P becomes one of Q, which no open project has.
    for (const std::string& name : other.ReadSection("ProjectManager"))
        other.WriteString("ProjectManager", name,
                          ReplaceStr(other.ReadString("ProjectManager", name), "P.tproj", "Q.tproj"));
    LoadProjectManagerStates(other, false);
    EXPECT_EQ(Rows(), before);
}

// A group's desktop names the group, and the files in the group's folder, whatever the group is called and wherever the
// folder is; one from before, which names them by their paths, brings its rows back as well.
TEST_F(ProjectWindow, AGroupsDesktopNamesItsNodesApartFromTheGroupsNameAndFolder) {
    Project("P", {"src/s", "b.x"});
    const std::string group = SaveGroup("ProjectGroup2.groupproj");
    View().SetExpanded(Row("src"), true);
    View().SelectOnly(Row("s"));
    const std::string shown = Rows();
    EXPECT_EQ(shown, "P.tproj(src([s]) b.x)");
    TMemIniFile desktop;
    SaveProjectManagerStates(desktop, true);
    for (const std::string& name : desktop.ReadSection("ProjectManager"))
        EXPECT_THAT(desktop.ReadString("ProjectManager", name), Not(HasSubstr(ExtractFileDir(group)))) << name;
    // Written by hand in the form that names nodes by their paths: a count, the numbered open rows
    // and the focused one.
    TMemIniFile older;
    const TStrings expanded = View().ExpandedTrails();
    older.WriteInteger("ProjectManager", "ExpandedCount", std::ssize(expanded));
    for (int index = 0; index < std::ssize(expanded); ++index)
        older.WriteString("ProjectManager", Format("Expanded%d", index), expanded[index]);
    older.WriteString("ProjectManager", "Focused", TProjectTree::TrailOf(View().GetSelectedGraphLocation()));

    // The rows are changed before each load, so the second file cannot pass on what the first has
    // restored.
    for (const TMemIniFile* kept : {&desktop, &older}) {
        View().SetExpanded(Row("src"), false);
        View().SelectOnly(Row("b.x"));
        LoadProjectManagerStates(*kept, true);
        EXPECT_EQ(Rows(), shown) << (kept == &older ? "older" : "new");
    }
}

// A name may hold the character that stands between the steps of a desktop's trail to a node.
TEST_F(ProjectWindow, ADesktopFindsTheSelectedNodeWhoseFolderHasTheTrailsSeparatorInItsName) {
    // Folder a exists beside a|b. A trail cut at each separator would lead into a, which holds no
    // b, and the search for c would end there.
    Project("P", {"a/x", "a|b/c", "b.x"});
    View().SetExpanded(Row("a|b"), true);
    View().SelectOnly(Row("c"));
    const std::string shown = Rows();
    EXPECT_EQ(shown, "P.tproj(a+ a|b([c]) b.x)");
    TMemIniFile desktop;
    SaveProjectManagerStates(desktop, false);

    View().SelectOnly(Row("b.x"));
    LoadProjectManagerStates(desktop, false);
    EXPECT_EQ(Rows(), shown);
}

// A row that a desktop opens in a great folder opens as the folder's rows are made in their turns, as do the rows below
// it, where the desktop made all of the folder's rows in one turn to open it; and also when the user's typing makes
// them at once, where they were made closed.
TEST_F(ProjectWindow, ADesktopOpensTheRowsOfAGreatFolderInTheirTurns) {
    auto& project = Project("P");
    for (int directory = 0; directory < 300; ++directory)
        project.Add(Format("many/d%d/e%d/f", 100 + directory, 100 + directory));
    View().RowsSlice = {};
    const auto allTurns = [] {
        for (int turn = 0; turn < 10; ++turn)
            ProcessPostedCalls();
    };
    View().SetExpanded(Row("many"), true);
    allTurns();
    View().SetExpanded(Row("d390"), true);
    View().SetExpanded(Row("e390"), true);
    const std::string shown = Rows();
    TMemIniFile desktop;
    SaveProjectManagerStates(desktop, false);

    // Closing the folder and rebuilding the nodes discards its rows, so the desktop has to open
    // d390 and e390 before they have any.
    View().SetExpanded(Row("many"), false);
    project.Nodes().RefreshProjectView();
    LoadProjectManagerStates(desktop, false);
    // Loading must not make all 300 rows just to reach d390; the first batch is all there is until
    // the turns run.
    EXPECT_EQ(Row("many")->ChildCount(), TProjectTree::RowsAtOnce);
    allTurns();
    EXPECT_EQ(Rows(), shown);

    View().SetExpanded(Row("many"), false);
    project.Nodes().RefreshProjectView();
    LoadProjectManagerStates(desktop, false);
    ASSERT_EQ(Row("many")->ChildCount(), TProjectTree::RowsAtOnce);
    // d399 is the last directory and has no row yet, so the search makes the others too, d390
    // among them. That one and e390 below it have to open as the desktop says, while d391 stays
    // closed.
    QTest::keyClicks(&View(), "d399");
    ASSERT_NE(Row("e390"), nullptr);
    EXPECT_TRUE(Row("d390")->Expanded());
    EXPECT_TRUE(Row("e390")->Expanded());
    EXPECT_FALSE(Row("d391")->Expanded());
}

TEST_F(ProjectWindow, AnItemThatIsNotOpenIsFaded) {
    struct TItem : IIndexObject, IProjectItemStatus {
        int GetImageIndex() override { return 0; }
        void SetActive(bool) override {}
        bool IsActive() override { return false; }
        bool IsOpen() override { return Open; }
        bool Open = true;
    } item;
    QPixmap black(16, 16);
    black.fill(Qt::black);
    TImageList images;
    images.Add(QIcon(black));
    // The source is solid black, so the alpha of a pixel in the middle is the opacity of the whole
    // icon: 255 when open and about half, 128, when not. The tolerance of 2 leaves room for
    // rounding.
    auto opacity = [&] { return ProjectItemIcon(&item, images).pixmap(16).toImage().pixelColor(8, 8).alpha(); };
    item.Open = false;
    EXPECT_NEAR(opacity(), 128, 2);
    item.Open = true;
    EXPECT_EQ(opacity(), 255);
}

TEST(TreeSearch, FollowsTheKeys) {
    struct TWord : IGraphLocation, ISearchable, ISubSearchCheck {
        TWord(std::string text, TGraphLocations below = {}) : Text(text), Below(below) {}
        Ref<IGraphLocation> GetParent() override { return nullptr; }
        bool HasChildren() override { return !Below.empty(); }
        TGraphLocations GetChildren() override { return Below; }
        std::string GetString() override { return Text; }
        // "closed" keeps the search out of its children. Without that, "UN" would find "under"
        // before Unit1.
        bool SearchSubNodes() override { return Text != "closed"; }
        std::string Text;
        TGraphLocations Below;
    };
    struct TWords : ISearchedTree {
        Ref<IGraphLocation> GetRootLocation() override { return Root; }
        Ref<IGraphLocation> GetSubFocus() override { return Focus; }
        void SetSubFocus(const Ref<IGraphLocation>& location) override { Focus = location; }
        Ref<IGraphLocation> Focus,
            Root = New<TWord>(
                "root", TGraphLocations{New<TWord>("closed", TGraphLocations{New<TWord>("under")}), New<TWord>("main"),
                                        New<TWord>("up"), New<TWord>("Unit1"), New<TWord>("unit2")});
    };
    // "_" is a pause.
    for (const auto& [keys, found] : {std::pair{"UN", "Unit1"},
                                      {"UXN", "Unit1"},
                                      {"UN ", "unit2"},
                                      {"UN  ", "Unit1"},
                                      {"UN_ ", "unit2"},
                                      {"UN_M", "main"},
                                      {"UN\b\bP", "up"}}) {
        // Each case starts with fresh words and no focus. In "UXN" the X matches nothing and is
        // dropped, so the N still leads to Unit1. A space goes on to the next match: unit2 after
        // Unit1, and round to Unit1 again. After a pause a letter starts a new word, so M finds
        // main, but a space still continues the old one.
        TWords words;
        TTreeControlSearch search(words);
        // The search is told the time with each key, so a pause is a second added here and the
        // test does not have to wait.
        auto now = TTreeControlSearch::TClock::now();
        for (const char key : std::string_view(keys))
            key == '_' ? void(now += std::chrono::seconds(1)) : search.HandleKeyPress(key, now);
        EXPECT_EQ(As<ISearchable>(words.Focus)->GetString(), found) << keys;
    }
}

}  // namespace
}  // namespace tavrin
