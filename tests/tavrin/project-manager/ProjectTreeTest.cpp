/*
 * Checks the tree of nodes beneath the project window: which nodes stand for a group and its
 * projects, how they follow changes, and what renaming, dropping and sorting do to them. A typical
 * test makes projects through the fixture, changes them and compares Tree, which writes the nodes
 * as text with the children in parentheses. A listener on the hidden graph model records what is
 * announced, and an update scope holds announcements back until the outermost scope ends. The last
 * tests cover the order of a build list and the images of the nodes.
 */
#include "plugin-api/Services.h"
#include "tavrin/build/builders/ProjectBuildList.h"
#include "tavrin/project-manager/nodes/ContainerCategory.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"
#include "tests/support/OfferedService.h"
#include "tests/tavrin/project-manager/Projects.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

using enum TProjectManagerViewStyle;
using enum TDropMode;
using testing::ElementsAre;
using testing::HasSubstr;

/// The services stand before everything else and end after it, as in the IDE.
struct TWithServices {
    TWithServices() { InitPersonalityServices(); }
    ~TWithServices() { DonePersonalityServices(); }
};

// Bases are constructed in the order they are listed and destroyed in reverse, so swapping these
// two would start the services after the fixture and end them before it.
struct ProjectTree : TWithServices, TProjectManagerTest {};

// Both kinds of event go into one list, so a test sees their order across the two methods as well
// as their number.
struct TListener : IGraphModelListener {
    void ModelStructureChanged(const TGraphModelEvent& event) override { Kinds.push_back(event.Kind); }
    void ModelContentChanged(const TGraphModelEvent& event) override { Kinds.push_back(event.Kind); }
    std::vector<TGraphChange> Kinds;
};

TEST_F(ProjectTree, AnUpdateAnnouncesItsChangesAsOne) {
    using enum TGraphChange;
    TListener listener;
    HiddenGraphModel()->AddListener(listener);
    {
        // The inner scope ends first and must not announce anything by itself; the events come
        // when the outer one ends.
        TProjectManagerUpdate outer, inner;
        ProjectManager->StructureChanged();
        ProjectManager->RootChanged();
        ProjectManager->StructureChanged();
        EXPECT_TRUE(ProjectManager->PendingUpdate());
    }
    // Three calls become two events: the two structure changes count as one, and the changed root
    // comes first although it was reported second. The exchange empties the list for the next
    // part.
    EXPECT_THAT(std::exchange(listener.Kinds, {}), ElementsAre(ItemChanged, Structure));
    EXPECT_EQ(ProjectManager->UpdateID(), 2);

    // One BeginUpdate meets two EndUpdate calls here. The list then holds ItemChanged twice, and
    // the surplus call leaves the manager not updating.
    ProjectManager->BeginUpdate();
    ProjectManager->RootChanged();
    ProjectManager->EndUpdate();
    ProjectManager->EndUpdate();
    EXPECT_THAT(listener.Kinds, ElementsAre(ItemChanged, ItemChanged));
    EXPECT_FALSE(ProjectManager->Updating());
}

TEST_F(ProjectTree, TheAreasBelowFindItAsAService) {
    using enum TGraphChange;
    auto& project = Project("P", {"sub/a.txt"});
    const auto tree = Service<IProjectTree>();
    ASSERT_TRUE(tree);
    // A full path leads to the very node that the project has for the file, and a path outside the
    // project leads to null.
    EXPECT_EQ(tree->FindContainer(project.Path("sub/a.txt")), Node(project, "sub/a.txt"));
    EXPECT_FALSE(tree->FindContainer(project.Path("b.txt")));

    TListener listener;
    HiddenGraphModel()->AddListener(listener);
    {
        // This scope goes through the service, yet it holds back the same manager: PendingUpdate
        // is asked of ProjectManager itself. Two structure changes again give one event.
        TProjectTreeUpdate outer, inner;
        tree->StructureChanged();
        tree->StructureChanged();
        EXPECT_TRUE(ProjectManager->PendingUpdate());
    }
    EXPECT_THAT(listener.Kinds, ElementsAre(Structure));
    EXPECT_FALSE(ProjectManager->Updating());
}

TEST_F(ProjectTree, FollowsTheGroupAndTheProjectsBesideIt) {
    EXPECT_EQ(Tree(HiddenGraphLocation()), "<No Project Group>");
    auto &a = Project("A"), &b = Project("B");
    SaveGroup();
    // Set only after A and B have joined, so Loose alone stays out of the group and shows as a
    // second root beside it.
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::NoAddToGroup);
    auto& loose = Project("Loose");
    EXPECT_EQ(Tree(HiddenGraphLocation()), "All(A.tproj B.tproj) Loose.tproj");
    EXPECT_TRUE(As<IProjectItemStatus>(Node(loose))->IsActive());

    EXPECT_TRUE(ProjectManager->ViewRemoveTarget(Node(loose), true));
    ProjectManager->ViewActivateTarget(Node(b));
    EXPECT_EQ(Active(), "B");
    AnswerNextMessage("NoButton");
    EXPECT_FALSE(ProjectManager->ViewRemoveTarget(Node(a), true));
    AnswerNextMessage("YesButton");
    // The weak reference is taken before the removal and shows that nothing keeps the node of a
    // removed project alive.
    TWeak removed = Node(a);
    EXPECT_TRUE(ProjectManager->ViewRemoveTarget(Node(a), true));
    EXPECT_FALSE(removed);

    // The group is saved first, so that the check for modification below tells only what renaming
    // it through the model does.
    Group().Save(false, true);
    SavesReachTheDisk();
    HiddenGraphModel()->SetText(As<IGraphLocation>(ProjectManager), "Suite");
    EXPECT_EQ(Tree(HiddenGraphLocation()), "Suite(B.tproj)");
    EXPECT_FALSE(Group().GetModified());
    MainProjectGroup().CloseProjectGroup();
    EXPECT_EQ(Tree(HiddenGraphLocation()), "<No Project Group>");
}

TEST_F(ProjectTree, ArrangesFilesByTheViewStyle) {
    auto& project = Project("P", {"z.txt", "src/ui/b.txt", "src/db/c.txt", "../lib/d.txt", "a.txt"});
    // The same five files in three styles. NestedDirs has a node for each step of a path, FlatDirs
    // has one for a whole directory path, and List has none, so src/ui/b.txt sorts as b.txt
    // between a.txt and c.txt. Directories come before files, and ".." counts as a directory.
    const std::pair<TProjectManagerViewStyle, std::string> cases[] = {
        {NestedDirs, "..(lib(d.txt)) src(db(c.txt) ui(b.txt)) a.txt z.txt"},
        {FlatDirs, "../lib/(d.txt) src/db/(c.txt) src/ui/(b.txt) a.txt z.txt"},
        {List, "a.txt b.txt c.txt d.txt z.txt"},
    };
    for (const auto& [style, expected] : cases) {
        ProjectManager->SetViewStyle(style);
        EXPECT_EQ(Tree(project), expected);
    }
    ProjectManager->SetViewStyle(NestedDirs);
    // A file that shares no directory with the project but the root gets its full path as nodes,
    // starting at "/".
    EXPECT_EQ(Tree(Project("Far", {"/usr/share/x.txt"})), "/(usr(share(x.txt)))");
    auto directory = As<IDirectoryContainer>(Node(project, "src/ui"));
    // The node for src/ui answers for the directory above it too. Paths are compared by whole
    // steps: "sr" begins "src" by its letters only and does not count.
    EXPECT_TRUE(directory->ContainsPath(project.Path("src")));
    EXPECT_FALSE(directory->ContainsPath(project.Path("sr")));
}

TEST_F(ProjectTree, PutsAnItemUnderItsParentWhateverTheirOrder) {
    auto& project = Project("P");
    // form.txt comes before the parent it names, so it can be placed only once unit.txt is there.
    // self.txt names itself and stays at the top. x.txt and y.txt name each other: the link that
    // was added first holds, and y.txt stands at the top with x.txt below it, so neither is lost.
    project.Add("form.txt", "unit.txt");
    project.Add("unit.txt");
    project.Add("self.txt", "self.txt");
    project.Add("x.txt", "y.txt");
    project.Add("y.txt", "x.txt").SetEnabled(false);
    EXPECT_EQ(Tree(project), "self.txt unit.txt(form.txt) y.txt(x.txt)");
    EXPECT_EQ(As<IProjectItemStatusEx>(Node(project, "y.txt"))->GetTextColor(), clGrayText);
}

TEST_F(ProjectTree, StaysInStepWithTheProject) {
    auto& project = Project("P", {"a.txt", "src/deep/b.txt"});
    // The result is not needed; the tree is read once so that the changes below meet one that was
    // already asked for.
    Tree(project);
    // A.txt and a.txt differ only in case and are two files. Removing one must leave the other.
    project.Add("A.txt");
    project.Add("src/c.txt");
    EXPECT_EQ(Tree(project), "src(deep(b.txt) c.txt) a.txt A.txt");
    project.RemoveModule(project.Path("A.txt"));
    project.RemoveModule(project.Path("src/c.txt"));
    EXPECT_EQ(Tree(project), "src(deep(b.txt)) a.txt");

    // Held across the rename to show that the same node moves to its new place and is not replaced
    // by a new one. The directories src and deep go, as nothing is left in them.
    auto moved = Node(project, "src/deep/b.txt");
    project.RenameModule(project.Path("src/deep/b.txt"), project.Path("new/n.txt"), "n");
    EXPECT_EQ(Tree(project), "new(n.txt) a.txt");
    EXPECT_EQ(Node(project)->FindChild(project.Path("new/n.txt")), moved);
    EXPECT_FALSE(Node(project)->FindChild(project.Path("src")));

    project.DoRename(project.Path("new/Q.tproj"));
    EXPECT_EQ(Tree(project), "..(a.txt) n.txt");
    project.Nodes().RefreshProjectView();
    EXPECT_EQ(As<IStringObject>(Node(project))->GetString(), "Q.tproj");
    EXPECT_EQ(Tree(project), "..(a.txt) n.txt");
}

TEST_F(ProjectTree, ANodeThatMovesKeepsItsStateForOneRebuild) {
    auto& project = Project("P", {"unit.txt"});
    project.Add("form.txt", "unit.txt");
    auto node = Node(project, "unit.txt");
    // As the window's tree shows every node.
    struct TShownSelection : IProjectManagerSelection {
        void SetActiveContainer(const Ref<IGraphLocation>&) override {}
        // Every node claims to be open and focused, so there is a state to carry along when one
        // moves.
        TNodeStates GetNodeStates(const Ref<IGraphLocation>&) override {
            return {TNodeState::Expanded, TNodeState::Focused};
        }
    };
    const TOfferedService shown(New<TShownSelection>());
    struct TWindow : TListener {
        void ModelStructureChanged(const TGraphModelEvent&) override {
            // Announcements made during an update are passed over, because the nodes are read only
            // once they are in place.
            if (!ProjectManager->Updating())
                Restored.push_back(As<IStatefulNode>(Node)->Expand() && As<IIsFocusedNode>(Node)->IsFocusedNode());
        }
        Ref<IGraphLocation> Node;
        std::vector<bool> Restored;
    } window;
    window.Node = node;
    HiddenGraphModel()->AddListener(window);
    project.RenameModule(project.Path("unit.txt"), project.Path("sub/unit.txt"), "unit");
    ProjectManager->StructureChanged();
    // The first entry is from the rename, where the node still gives back its state. The second is
    // from the plain StructureChanged, by which time that state is used up.
    EXPECT_THAT(window.Restored, ElementsAre(true, false));
}

TEST_F(ProjectTree, AHiddenCategoryAppearsWithItsFirstItem) {
    struct THiding : TStdContainerCategory {
        THiding(const TNodeInfo& info) : TStdContainerCategory(info, "RC") { FHideWhenEmpty = true; }
    };
    // Gives .rc files a container of their own kind, which shows as "RC:" before the name.
    ContainerManager().RegisterItemContainerCreator(New<TTestCreator>("RC", TStrings{".rc"}));
    auto& project = Project("P", {"a.txt"});
    auto category = New<THiding>(TNodeInfo{
        .Model = ProjectManager, .Project = project.GetProjectIntf(), .Ident = "Scripts", .DisplayName = "Scripts"});
    As<IProjectCategories>(Node(project))->AddContainerCategory(category);
    EXPECT_EQ(Tree(project), "a.txt");
    project.Add("x.rc");
    EXPECT_EQ(Tree(project), "Scripts(RC:x.rc) a.txt");
    // An item in a category cannot be dropped beside a file that stands outside it.
    EXPECT_FALSE(Drop({Node(project, "x.rc")}, Above, Node(project, "a.txt")));
    // The List style does away with directories but not with categories.
    ProjectManager->SetViewStyle(List);
    EXPECT_EQ(Tree(project), "Scripts(RC:x.rc) a.txt");
    project.RemoveModule(project.Path("x.rc"));
    // Once it has been shown, the category stays even when its last item is gone.
    EXPECT_EQ(Tree(project), "Scripts a.txt");
}

TEST_F(ProjectTree, RenamesAFileThatIsNotOpenWithoutChangingItsBytes) {
    struct THandler : TFileOpenHandler {
        void GetFilters(TFilterList&, bool) override {}
        bool CanOpen(int, const std::string&) override { return true; }
        TDocModule* FileOpen(int, const std::string& fileName, bool) override {
            auto* document = NewModule<TTextDocument>(fileName);
            document->Text = ReadFile(fileName).c_str();
            return document;
        }
    } handler;
    DefaultFileHandler = &handler;
    auto& project = Project("P", {"sub/a.txt", "logo.png"});
    // The length is given because the bytes hold zeros: a plain C string would end after 8 of the
    // 18. The handler above reads through c_str and would cut the picture at the same place, so a
    // rename that went through an opened document would show in the comparison below.
    const std::string picture("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0", 18);
    ForceDirectories(project.Path("sub"));
    WriteFile(project.Path("sub/a.txt"), "text");
    WriteFile(project.Path("logo.png"), picture);

    // The new name counts from the file's own directory: "in/A.txt" typed for sub/a.txt gives
    // sub/in/A.txt. That is why no directory "in" may appear beside sub.
    HiddenGraphModel()->SetText(Node(project, "sub/a.txt"), "in/A.txt");
    // The name is given without an extension, and the file keeps its .png.
    EXPECT_TRUE(project.Members().InplaceRename(project.Path("logo.png"), "icon"));
    EXPECT_EQ(Tree(project), "sub(in(A.txt)) icon.png");
    EXPECT_EQ(ReadFile(project.Path("sub/in/A.txt")), "text");
    EXPECT_EQ(ReadFile(project.Path("icon.png")), picture);
    EXPECT_FALSE(FindDocModule(project.Path("sub/in/A.txt")));
    EXPECT_FALSE(DirectoryExists(project.Path("in")));
}

// Dropping and sorting

TEST_F(ProjectTree, ADroppedFileLandsAtTheMark) {
    // The files are added as d, c, b, a but shown by name, so a case starts from "a b c d". A file
    // dropped on another lands before it: d on b gives "a d b c". Several files stay together in
    // their order: a and d below b give "b a d c". Dropping b above itself is accepted and changes
    // nothing.
    const struct {
        TStrings Dragged;
        TDropMode Mode;
        std::string Target, Expected;
    } cases[] = {
        {{"a"}, Above, "c", "b a c d"},      {{"a"}, Below, "c", "b c a d"}, {{"d"}, OnNode, "b", "a d b c"},
        {{"a"}, Below, "d", "b c d a"},      {{"b"}, Above, "b", "a b c d"}, {{"a", "b"}, Above, "d", "c a b d"},
        {{"a", "d"}, Below, "b", "b a d c"},
    };
    int number = 0;
    for (const auto& [dragged, mode, target, expected] : cases) {
        // Each case runs at the top of a project and inside a directory, with a new project each
        // time so that no order is carried over.
        for (const std::string folder : {"", "sub/"}) {
            auto& project =
                Project("P" + std::to_string(++number), {folder + "d", folder + "c", folder + "b", folder + "a"});
            TInterfaceArray nodes;
            for (const auto& name : dragged)
                nodes.push_back(Node(project, folder + name));
            EXPECT_TRUE(Drop(nodes, mode, Node(project, folder + target)));
            // The nodes are built anew, so the order has to come from what the project keeps and
            // not from the nodes that were moved.
            project.Nodes().RefreshProjectView();
            EXPECT_EQ(Tree(project), folder.empty() ? expected : "sub(" + expected + ")");
            // Dropping on a file sets an order only; it must not make the dropped file a child of
            // the target.
            EXPECT_EQ(project.Entries.front()->Parent, "");
        }
    }
}

TEST_F(ProjectTree, DropsBetweenDirectoriesAndProjects) {
    auto &a = Project("A", {"top", "src/x", "lib/y"}), &b = Project("B"), &c = Project("C");
    // Within one project a file does not change its directory by being dropped: not beside a file
    // elsewhere, not on the project and not on another directory.
    EXPECT_FALSE(Drop({Node(a, "src/x")}, Above, Node(a, "lib/y")));
    EXPECT_FALSE(Drop({Node(a, "src/x")}, OnNode, Node(a)));
    EXPECT_FALSE(Drop({Node(a, "top")}, OnNode, Node(a, "src")));

    std::string question;
    AnswerNextMessage("YesButton", &question);
    EXPECT_TRUE(Drop({Node(a, "top"), Node(a, "src/x")}, OnNode, Node(b)));
    EXPECT_THAT(question, HasSubstr("to project \"B\"?"));
    // The files stay where they are on disk, so from B's folder they are reached through ".." and
    // A.
    EXPECT_EQ(Tree(b), "..(A(src(x) top))");

    EXPECT_TRUE(Drop({Node(a)}, Above, Node(c)));
    EXPECT_THAT(Order(), ElementsAre("B", "A", "C"));
    // Moved together, the projects keep the order in which they were dragged: B and A go after C
    // as C B A.
    EXPECT_TRUE(Drop({Node(b), Node(a)}, Below, Node(c)));
    EXPECT_THAT(Order(), ElementsAre("C", "B", "A"));
}

TEST_F(ProjectTree, TheCustomOrderIsThereAfterReopening) {
    // The extensions run against the names, so sorting by type gives exactly the reverse of
    // sorting by name.
    const TStrings files = {"a.z", "b.y", "c.x"};
    auto* project = &Project("P", files);
    auto sorter = As<IContainerSort>(Node(*project));
    sorter->Sort(TSortType::Type);
    EXPECT_EQ(Tree(*project), "c.x b.y a.z");
    Drop({Node(*project, "a.z")}, Above, Node(*project, "b.y"));
    // Added after the drag, so it stands last in the custom order, though by name it would come
    // first.
    project->Add("0.w");
    ASSERT_TRUE(project->Save(false, true));
    MainProjectGroup().CloseProjectGroup();

    // The files are listed in another order than the saved one, so the expected tree can come only
    // from what was stored.
    project = &Project("P", {"0.w", "a.z", "b.y", "c.x"});
    EXPECT_EQ(Tree(*project), "c.x a.z b.y 0.w");
    // The tree keeps the order by name after a rebuild, while the project's sort order still
    // reports Custom.
    As<IContainerSort>(Node(*project))->Sort(TSortType::Name);
    project->Nodes().RefreshProjectView();
    EXPECT_EQ(Tree(*project), "0.w a.z b.y c.x");
    EXPECT_EQ(SortOrderOf(project->GetProjectIntf())->GetSortType(), TSortType::Custom);

    // Saving a project that has no node keeps what is stored.
    Group().RemoveNode(*project);
    ASSERT_TRUE(project->Save(false, true));
    EXPECT_THAT(ReadFile(project->GetFileName() + ".local"), HasSubstr("c.x"));
}

// Build lists and images

TEST_F(ProjectTree, ABuildListPutsDependenciesFirstEvenInACycle) {
    auto &a = Project("A"), &b = Project("B"), &c = Project("C");
    // Gives the module names run together in build order, so "CBA" means that C is built first.
    auto resolved = [](const TProjects& projects) {
        TProjectBuildList list;
        for (TBaseProject* project : projects)
            list.Add(project->GetProjectIntf());
        list.ResolveDependencies();
        std::string names;
        for (const auto& entry : list)
            names += entry.Project->GetModuleName();
        return names;
    };
    Group().SetProjectDependencies(&a, {&b});
    Group().SetProjectDependencies(&b, {&c});
    // A needs B and B needs C, which puts C first. A project added twice, or added and also needed
    // by another, is listed once.
    EXPECT_EQ(resolved({&a, &c, &a}), "CBA");
    // This closes the cycle. Starting from B, the list follows C and then A; A leads back to B,
    // which is already being handled, so A comes first and B last.
    Group().SetProjectDependencies(&c, {&a});
    EXPECT_EQ(resolved({&b}), "ACB");
}

TEST_F(ProjectTree, EveryFixedImageHasItsIcon) {
    const TImageList& images = Service<TProjectManagerImages>()->ProjectTreeImages();
    // piCheckOverlay is the last fixed index, so the count is one more than it. An index without
    // an icon is passed over by the loop.
    ASSERT_EQ(images.Count(), piCheckOverlay + 1);
    for (int index = 0; index <= piCheckOverlay; ++index)
        if (const QIcon icon = images.Icon(index); !icon.isNull())
            EXPECT_TRUE(ThemeIconExists(icon.name().toStdString())) << index;
    // The first image registered for an extension stays when a second one is offered, and the
    // lookup ignores the case of the extension.
    RegisterDefaultImageIndex(".pas", piPascalFile);
    RegisterDefaultImageIndex(".pas", piForm);
    EXPECT_EQ(GetDefaultImageIndex("/a/B.PAS"), piPascalFile);
    // Asked before the desktop's file types are read, a file gets the source icon at an index of its own; once they
    // are, a file that the desktop has no type for gets the source icon's own.
    const auto projectImages = Service<TProjectManagerImages>();
    projectImages->ReadFileTypes();
    // The types need not be read by the time ReadFileTypes returns, so the test waits before it
    // asks again.
    ASSERT_TRUE(WaitUntil([&] { return projectImages->FileTypesRead(); }));
    EXPECT_EQ(GetDefaultImageIndex("/a/b.nobody-knows"), piSourceCode);
}

}  // namespace
}  // namespace tavrin
