/*
 * Runs the IDE with a test plug-in that supplies its own project type, and checks what the project
 * manager asks of it and shows for it. The steps act on nodes of the project tree through menus,
 * keys, drops and drags. The plug-in records the calls it gets in a trace, and taking the trace
 * also empties it, so each check covers what happened since the one before. Environment variables
 * tell the plug-in how to behave: those that matter while the project opens are set before With,
 * the others between steps.
 */
#include <filesystem>

#include "base/Errors.h"
#include "controls/VirtualTree.h"
#include "plugin-api/Services.h"
#include "plugin-api/VersionControl.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/project-manager/deployment/DeploymentTypes.h"
#include "tavrin/project-manager/disk/FileSysContainers.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/version-control/VersionControl.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tests/tavrin/project-manager/ProjectManagerWindow.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/repository/gallery/DeployDocTemplates.h"
#include "tests/journeys/Journey.h"
#include "tests/plugins/Trace.h"
#include "ui/Keys.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

/// The IDE with the plug-in, and its project "p/P.fproj" open.
struct Outsider : Journey {
    // The settings and files must be in place before Run, as the IDE loads the plug-in from the
    // settings and the tree shows what is on the disk. Closing the group at the end belongs inside
    // Run, while the IDE is still there.
    void With(const TStrings& files, const std::function<void()>& steps) {
        WithSettings([](auto& settings) { settings.WriteString("Known IDE Packages", TestPackage("Outsider"), "-"); });
        for (const auto& file : files)
            Write("p/" + file, "text");
        Run({"-NS"}, [&] {
            CallDefaultOpenProc(Write("p/P.fproj", ""), false);
            // Throws away what opening the project recorded, so that the first trace a test takes
            // starts with its own steps.
            TakeTrace();
            steps();
            MainProjectGroup().CloseProjectGroup();
        });
    }

    static TBaseProject& Project() { return *Ref(MainProjectGroup().GetActiveProjectObject()); }
    Ref<IGraphLocation> Node(const std::string& name) { return ProjectManager->FindContainer(Path("p/" + name)); }
    static Ref<IInteractionHandler> Handler() { return As<IInteractionHandler>(ProjectManager); }

    /// The children as "a(b c) d".
    static std::string Tree(const Ref<IGraphLocation>& node) {
        TStrings texts;
        for (const auto& child : node->GetChildren())
            texts.push_back(As<IStringObject>(child)->GetString() +
                            (child->HasChildren() ? "(" + Tree(child) + ")" : ""));
        return Join(texts, " ");
    }
    /// Clicks the item of the node's menu, and answers whether there is one.
    static bool Choose(const Ref<IInterface>& node, std::string_view name) {
        // Each call fills a new menu, so the answer reflects the node's state at that moment and
        // not an earlier popup.
        TMenu menu("Popup");
        Handler()->HandlePopup(menu, node);
        QAction* item = FindMenuItem(&menu, name);
        if (item)
            item->trigger();
        return item;
    }
    bool Drag(const std::string& name, const std::string& folder) {
        TNodeDrop drop{{Node(name)}, Node(folder), TDropMode::OnNode};
        // The drop is carried out even when it was refused, so a test that expects false also
        // shows that such a drop does no harm. The answer is taken first, because the drop may
        // change the tree.
        const bool accepted = As<IDragContainerTarget>(drop.Target)->CanAcceptContainers(drop);
        As<IDragContainerTarget>(drop.Target)->AcceptContainers(drop);
        return accepted;
    }
};

TEST_F(Outsider, AFolderJoinsTheProjectWithWhatTheUserWantsOfIt) {
    With({"src/a", "src/b", "src/c", "src/x/d", "src/x/e", "src/y/f", "src/z/g"}, [&] {
        EXPECT_EQ(Tree(Node("src")), "x(d e) y(f) z(g) a b c");
        ExpectMessage("Directory src contains directory /src/x.  Would you like to add x", "YesButton");
        // "No to all" holds for the rest of this folder only: d is refused and e is passed over
        // without a question, yet z and its file g are asked about again below.
        ExpectMessage("contains file /src/x/d.", "NoToAllButton");
        // A folder that is declined is not entered, so no question about y/f is expected.
        ExpectMessage("/src/y", "NoButton");
        ExpectMessage("/src/z", "YesButton");
        ExpectMessage("/src/z/g", "YesButton");
        ExpectMessage("/src/a", "NoButton");
        // "Yes to all" covers b and what follows it, so c joins without a question of its own,
        // while a, refused before, stays out.
        ExpectMessage("/src/b", "YesToAllButton");
        Choose(Node("src"), "AddtoProject");
        EXPECT_EQ(TakeTrace(), "add:src add:src/x add:src/z add:src/z/g@src/z/ add:src/b@src/ add:src/c@src/");
        // x joined the project and y did not; the blank image is what tells a folder outside the
        // project from one within it.
        EXPECT_EQ(As<IImageIndexNode>(Node("src/x"))->GetIndex(false), piClosedFolder);
        EXPECT_EQ(As<IImageIndexNode>(Node("src/y"))->GetIndex(false), piBlankClosedFolder);

        Choose(Node("src/x"), "Add");
        As<IFileDropContainer>(Node("src/z"))->DropFiles({"/new"});
        DesktopProjectManager().Show();
        Choose(Node("src/x"), "NewFolder");
        // The window focuses the new folder, for the user to name it.
        EXPECT_EQ(GetActiveContainer(), Node("src/x/NewFolder1"));
        Handler()->HandleKeypress(vkDelete, {Node("src/z")});
        EXPECT_EQ(TakeTrace(), "pick:src/x@src/x/ drop:/new@src/z/ add:src/x/NewFolder1 remove?:src/z");
        EXPECT_EQ(Tree(Node("src")), "x(NewFolder1 d e) y(f) a b c");
    });
}

TEST_F(Outsider, CancelInASubfolderEndsTheWholeWalk) {
    With({"src/a", "src/x/b", "src/x/c"}, [&] {
        ExpectMessage("/src/x", "YesButton");
        // The walk stops here: c, next in the same folder, and a, in the folder above, are never
        // asked about. What had already joined, src and src/x, is not taken back.
        ExpectMessage("/src/x/b", "CancelButton");
        Choose(Node("src"), "AddtoProject");
        EXPECT_EQ(TakeTrace(), "add:src add:src/x");
    });
}

TEST_F(Outsider, NothingLeavesTheDiskWithoutAQuestionThatSaysSo) {
    With({"src/a", "src/b", "src/x/c"}, [&] {
        // For a folder the plug-in is asked, and nothing else happens here: x and its c are still
        // in the tree checked below.
        Choose(Node("src/x"), "Delete");
        EXPECT_EQ(TakeTrace(), "delete?:src/x");

        // One question covers the removal of both files from the project, then each file gets its
        // own about the disk. Refusing for a keeps both the file and its row.
        ExpectMessage("Remove these items from the project?", "YesButton");
        ExpectMessage("Permanently delete '" + Path("p/src/a"), "NoButton");
        ExpectMessage("Permanently delete '" + Path("p/src/b"), "YesButton");
        Handler()->HandleKeypress(vkDelete, {Node("src/a"), Node("src/b")});
        EXPECT_EQ(Tree(Node("src")), "x(c) a");
        EXPECT_TRUE(FileExists(Path("p/src/a")));
        EXPECT_FALSE(FileExists(Path("p/src/b")));
    });
}

TEST_F(Outsider, DraggingAndRenamingMoveFilesOnTheDisk) {
    With({"src/a.txt", "src/b.txt", "src/x/b.txt", "src/x/y/c", "src/x2/d"}, [&] {
        // Two drops that must be refused: a file onto the folder it is already in, and a folder
        // onto one inside itself.
        EXPECT_FALSE(Drag("src/a.txt", "src"));
        EXPECT_FALSE(Drag("src/x", "src/x/y"));
        // The path src/x2 starts with the text "src/x" but does not lie inside that folder, so
        // comparing bare prefixes would wrongly refuse this drop.
        EXPECT_TRUE(Drag("src/x", "src/x2"));
        EXPECT_EQ(TakeTrace(), "rename:src/x>src/x2/x");
        // x still has its own b.txt, so the move must fail rather than overwrite it. The drag of
        // a.txt that follows has no such clash and goes through.
        EXPECT_THROW(Drag("src/b.txt", "src/x"), Exception);
        EXPECT_TRUE(Drag("src/a.txt", "src/x"));
        EXPECT_EQ(Read("p/src/x/a.txt"), "text");

        Choose(Node("src/b.txt"), "Open");
        auto inspected =
            As<TFileSysContainerWrapper>(As<IContainerSelection>(Node("src/b.txt"))->CreateContainerSelection());
        inspected->SetFileName("e.txt");
        // The second rename goes through the same wrapper, so it must have followed its file from
        // b.txt to e.txt. The open module has to keep up as well, and ends at f.txt.
        inspected->SetFileName("f.txt");
        EXPECT_EQ(ActiveModule()->GetFileName(), Path("p/src/f.txt"));
        EXPECT_TRUE(Node("src/f.txt") && FileExists(Path("p/src/f.txt")) && !FileExists(Path("p/src/b.txt")));
    });
}

TEST_F(Outsider, AFolderMovedOrDeletedOnTheDiskIsAnnouncedToTheIDE) {
    With({"src/x/a", "src/x2/b", "src/y/c", "src/z/d"}, [&] {
        EXPECT_TRUE(Drag("src/x", "src/x2"));
        Choose(Node("src/y"), "Delete");
        // Where the project leaves the disk as it was, nothing is announced.
        EXPECT_EQ(TakeTrace(), "rename:src/x>src/x2/x delete?:src/y");

        // From here on the same drag and delete really change the disk. Each request in the trace
        // is then followed by its "heard-" entry, which was absent while the folders stayed where
        // they were.
        SetEnvironmentVariable("OUTSIDER_MOVE_FOLDERS", "1");
        EXPECT_TRUE(Drag("src/x", "src/x2"));
        EXPECT_EQ(Read("p/src/x2/x/a"), "text");
        Choose(Node("src/y"), "Delete");
        EXPECT_FALSE(DirectoryExists(Path("p/src/y")));
        EXPECT_EQ(TakeTrace(), "rename:src/x>src/x2/x heard-rename:src/x>src/x2/x delete?:src/y heard-delete:src/y");
    });
}

TEST_F(Outsider, SearchPathsFollowTheirListAndTheDisk) {
    // The list must be set before the project opens. It holds a plain folder, one named through a
    // variable and one that does not exist.
    SetEnvironmentVariable("OUTSIDER_PATHS", "lib;$(MORE);gone");
    SetEnvironmentVariable("MORE", Path("p/more"));
    With({"src/a.txt", "lib/u.pas", "lib/u.o", "lib/.git/x", "lib/sub/v.txt", "more/w.inc"}, [&] {
        const auto project = ProjectManager->FindProjectContainer(&Project());
        // Paths keep the order of their list and their text as written, so $(MORE) is not shown
        // expanded. The object file u.o and the folder .git are left out, and the missing folder
        // still gets a row.
        EXPECT_EQ(Tree(project), "Paths(lib(sub(v.txt) u.pas) $(MORE)(w.inc) gone) src(a.txt)");
        // Holding this reference keeps the node alive, so the comparison at the end cannot succeed
        // through a new node at a reused address.
        const auto kept = Node("lib/u.pas");
        EXPECT_EQ(As<IOverlayIndexNode>(Node("gone"))->GetOverlayIndex(), piNotExistOverlay);

        // The new list reorders, adds and drops entries at once, while the disk loses one folder
        // and gains two files. Nothing is expected to change in the tree until the save below.
        SetEnvironmentVariable("OUTSIDER_PATHS", "$(MORE);new;lib");
        DeleteTree(Path("p/more"));
        Write("p/lib/a.inc", "");
        Write("p/lib/sub/x", "");
        CallDefaultOpenProc(Path("p/src/a.txt"), true)->Save(false, true);
        // The paths are read again once the saved file is on the disk.
        WaitFor([&] { return Tree(project) == "Paths($(MORE) new lib(a.inc sub(v.txt x) u.pas)) src(a.txt)"; });
        // Reading the paths again must keep the node of a file that is still there, even though
        // its folder moved from first to last.
        EXPECT_EQ(Node("lib/u.pas"), kept);
    });
}

TEST_F(Outsider, VersionControlSystemsGetTheirMenusAndProjects) {
    With({"src/a.vault", "src/b.txt"}, [&] {
        EXPECT_FALSE(Choose(Node("src/b.txt"), "Commit") || Choose(Node("src/b.txt"), "AddtoVersionControl"));
        Choose(Node("src/a.vault"), "Commit");
        ExpectDialog("Version Control System", [](QWidget&) {
            EXPECT_THAT(Items(&Get("cbVersionControl")), ElementsAre("Ledger", "Vault"));
            // Index 1 is Vault in the list just checked, which is why the trace below names that
            // system.
            Get<QComboBox>("cbVersionControl").setCurrentIndex(1);
            Screenshot("version-control");
            Click("OKButton");
        });
        Choose(Node("P.fproj"), "AddtoVersionControl");
        // With Ledger gone a single system is left, so the next command goes to Vault without
        // showing the dialog again.
        Service<IOTAVersionControlServices>()->RemoveNotifier(0);
        Choose(ProjectManager, "AddtoVersionControl");
        EXPECT_EQ(TakeTrace(), "commit:a.vault Vault:.fproj Vault:.groupproj");

        SetEnvironmentVariable("OUTSIDER_CHECKOUT", Path("p/src/b.txt"));
        Menu("FileOpenFromVersionControlItem");
        EXPECT_TRUE(FindDocModule(Path("p/src/b.txt")));
        // The name is given in capitals while the system is listed as "Vault", so it must be found
        // regardless of case.
        DoOpenFromRepositoryWithConnection("VAULT", Path("p/src/a.vault"));
        ASSERT_TRUE(FindDocModule(Path("p/src/a.vault")));
        FindDocModule(Path("p/src/a.vault"))->Show();

        TAction& inEditor = *EditorActionLists().VersionControlActionList->Find("VersionControlAction");
        // The action decides on its visibility when updated, and its submenu is filled by an
        // update of its own, so both must run before the first item can be triggered.
        inEditor.Update();
        EXPECT_TRUE(inEditor.isVisible());
        static_cast<TMenu*>(inEditor.menu())->Update();
        inEditor.menu()->actions().at(0)->trigger();
        EXPECT_EQ(TakeTrace(), "commit:a.vault");

        // Vault still answers to 1 after 0 was removed, so indexes must not shift. The submenu has
        // to be empty at once, with no update in between.
        Service<IOTAVersionControlServices>()->RemoveNotifier(1);
        EXPECT_TRUE(inEditor.menu()->isEmpty());
        EXPECT_FALSE(Choose(Node("P.fproj"), "AddtoVersionControl"));
    });
}

TEST_F(Outsider, AWelcomePageOpensOnceAndIsNeverAProgram) {
    With({"read.html", "run.desktop", "script.txt"}, [&] {
        // The link's name ends in .html but it leads to a .desktop file, so judging the page by
        // its name alone would open it.
        std::filesystem::create_symlink(Path("p/run.desktop"), Path("p/link.html"));
        // Gives a harmless-looking text file the right to run, which must be enough to keep it
        // from opening as a page.
        std::filesystem::permissions(Path("p/script.txt"), std::filesystem::perms::owner_all);
        const struct {
            std::string Page, Trace;
        } cases[] = {
            {"", "plain"},
            {"missing.html", "plain"},
            {"run.desktop", "plain"},
            {"link.html", "plain"},
            {"script.txt", "plain"},
            {"read.html", "page:read.html welcomed"},
            {"read.html", "reload show:read.html welcomed"},
        };
        // The order matters, as the cases share one open project: read.html opens as a page the
        // first time, and the second time is reloaded and shown instead of being opened twice.
        for (const auto& [page, trace] : cases) {
            SetEnvironmentVariable("OUTSIDER_WELCOME", page);
            Project().DisplayProject();
            EXPECT_EQ(TakeTrace(), trace) << page;
        }
    });
}

TEST_F(Outsider, DeploymentsComeFromTheirTemplateUnderFreeNames) {
    // The text looks like a macro on purpose: it must reach the trace unchanged, not expanded or
    // blanked.
    SetEnvironmentVariable("OUTSIDER_TEMPLATE", Write("template", "${kept}"));
    With({"Deployment1.deploy"}, [&] {
        TGalleryItems items;
        LoadNewItems(items);
        std::erase_if(items, [](const auto& item) { return item->Name != "Deployment"; });
        // Deployment1.deploy is already in the project, so the copies become 2 and then 3. The
        // second must therefore see the first one's name as taken.
        items.at(0)->DoSelect(TBrowseOption::Copy);
        items.at(0)->DoSelect(TBrowseOption::Copy);
        EXPECT_EQ(TakeTrace(), "${kept} show:Deployment2.deploy ${kept} show:Deployment3.deploy");
        // The deployment images come last in the shared list, so their offset plus their four
        // images equals its count.
        EXPECT_EQ(DeploymentResources().ImageOffset + 4, Service<TProjectManagerImages>()->ProjectTreeImages().Count());
    });
}

}  // namespace
}  // namespace tavrin
