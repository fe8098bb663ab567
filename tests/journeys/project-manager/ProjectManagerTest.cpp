#include <chrono>
#include <filesystem>
#include <iostream>

#include <QLabel>
#include <QTest>

#include "base/Text.h"
#include "controls/TabSet.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tavrin/project-manager/menus/LocalMenus.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Undo.h"
#include "tests/tavrin/project-manager/ProjectManagerWindow.h"
#include "tests/tavrin/project-manager/ProjectRows.h"
#include "ui/QtText.h"

namespace {

using testing::EndsWith;
using testing::StartsWith;

class ProjectTreeUser : public PascalProjects {
protected:
    static TProjectTree& Tree() { return Get<TProjectTree>("ProjectTree2"); }
    static std::string Rows() { return RowsOf(Tree(), Tree().First()); }
};

/// A user with the group "All": the program App, with units in two folders, and the program Tool.
class ProjectManagerWindow : public ProjectTreeUser {
protected:
    void SetUp() override {
        for (const char* unit : {"app/Main.pas", "app/Words.pas", "app/src/Core.pas", "app/src/io/Disk.pas"})
            WriteUnit(unit, "Name", unit);
        const std::string app = WriteProgram("app/App.spr", "",
                                             "Main in 'Main.pas', Words in 'Words.pas', Core in 'src\\Core.pas', "
                                             "Disk in 'src\\io\\Disk.pas'");
        Run({"-NS", WriteProgram("tool/Tool.spr", "")});
        Run({"-NS", app}, [&] {
            EXPECT_THAT(Rows(), HasSubstr("Main.pas")) << "a project opens expanded";
            ExpectMessage("project(s) to the project group?", "YesButton");
            DropFiles({Path("tool/Tool.sproj")}, "App");
            Choose({"App"}, "Activate");
            ExpectFileDialog({Group});
            Menu("FileSaveAllItem");
        });
    }

    static TVirtualNode* Row(std::string_view text) { return FindRow(Tree(), text); }
    /// Where the user clicks the row, scrolled into sight.
    static QPoint CenterOf(std::string_view row) {
        Tree().ScrollIntoView(Row(row));
        return Tree().CellRect(Row(row)).center();
    }
    /// Opens App's folders src and io with double-clicks, and clicks Disk.pas in them.
    static void OpenDownToDisk() {
        for (const char* folder : {"src", "io"})
            QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, CenterOf(folder));
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, CenterOf("Disk.pas"));
        Settle();
    }
    /// File > Close All, then File > Open Project... of the group, whose rows come back as they were shown.
    void CloseAllAndOpenAgain(const std::string& group, const std::string& shown) {
        Menu("File|Close All");
        WaitFor([] { return ModuleList().empty(); });
        ExpectFileDialog({group});
        Menu("File|Open Project...");
        WaitFor([&] { return Rows() == shown; });
    }
    static std::string Selected() { return ExtractFileName(PathOfNode(GetActiveContainer())); }
    static bool IsBold(std::string_view row) {
        TCellStyle style;
        Tree().OnGetStyle(*Row(row), 0, style);
        return style.Font.bold();
    }

    static void Select(const TStrings& rows) {
        Tree().setFocus();
        Tree().SelectOnly(Row(rows.front()));
        for (const auto& row : rows)
            Tree().SetSelected(Row(row), true);
    }
    /// From the local menu of the rows.
    static void Choose(const TStrings& rows, std::string_view item) {
        Select(rows);
        DesktopProjectManager().LocalMenu()->Update();
        Command(item);
    }
    static void Command(std::string_view name) {
        if (!Get<TAction>(name).Execute())
            throw Exception(Format("%s is disabled", name));
        Settle();
    }
    static void DropFiles(const TStrings& files, std::string_view row) {
        QList<QUrl> urls;
        for (const auto& file : files)
            urls.push_back(QUrl::fromLocalFile(ToQt(file)));
        QMimeData data;
        data.setUrls(urls);
        EXPECT_TRUE(DropOnRow(Tree(), data, Row(row)));
        Settle();
    }

    /// "App Debug" for each build that the step starts.
    static TStrings BuildsOf(const std::function<void()>& step) {
        TObject listener;
        TStrings builds;
        std::optional<TCompileResult> result;
        const auto events = Service<IBuilderEvents>();
        events->EvProjectCompileStarted.Add(&listener, [&](TProjectBuildInfo& info, const TBuildControl&) {
            builds.push_back(ExtractFileStem(info.Project->GetFileName()) + " " + info.Configuration);
        });
        events->EvProjectGroupCompileFinished.Add(&listener, [&](TCompileResult r, const TBuildControl&) { result = r; });
        step();
        WaitFor([&] { return result.has_value(); });
        EXPECT_EQ(result, TCompileResult::Succeeded) << BuildMessages();
        return builds;
    }

    void NameGroup(std::string name) {
        ExpectDialog("InputDialog", [name](QWidget&) {
            Fill("InputEdit", name);
            Click("OKButton");
        });
    }

    /// Background builds, and an App that fpc takes seconds to compile.
    void BuildSlowly() {
        SetCompiling("BackgroundCompilation", true);
        std::string statements;
        for (int number = 0; number < 30'000; ++number)
            statements += Format("procedure P%d; begin WriteLn(%d); end;\n", number, number);
        Write("app/Slow.inc", statements);
        std::string app = Read("app/App.spr");
        Write("app/App.spr", app.insert(app.find("\nbegin") + 1, "{$I Slow.inc}\n"));
    }
    static void StartBuilding() {
        Choose({"App"}, "Build");
        WaitFor(CompileThreadActive);
    }
    void AgreeToStop() {
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
    }

    const std::string Group = Path("All.groupproj");
};

TEST_F(ProjectTreeUser, TheRowOfANewUnitIsSelectedAsItsPageComesToTheFront) {
    Run({"-NS"}, [&] {
        const auto selected = [] { return ExtractFileName(PathOfNode(GetActiveContainer())); };
        Menu("File|New|Application");
        WaitFor([&] { return selected() == "Unit1.pas"; });
        Menu("File|New|Form");
        WaitFor([&] { return selected() == "Unit2.pas"; });
        Screenshot("new-form-selected");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ProjectTreeUser, UnitsThatTheProgramUsesByNameAreItsOwn) {
    WriteUnit("ledger/LedgerTypes.pas", "Kind", "k");
    WriteUnit("ledger/Money.pp", "Coin", "c");
    const std::string books = WriteUnit("shared/Books.pas", "Title", "t");
    Run({"-NS",
         WriteProgram("ledger/Ledger.spr", "Writeln(Kind, Coin, Title);", "LedgerTypes, Money, Books, SysUtils")},
        [&] {
            EXPECT_THAT(Rows(), HasSubstr("LedgerTypes.pas Money.pp)"));
            EXPECT_THAT(ListedFiles(), ElementsAre("LedgerTypes.pas", "Money.pp"));
            // One that lies elsewhere joins where the clause names it; one already there is taken without a word.
            ExpectFileDialog({books});
            Menu("ProjectAddItem");
            ExpectFileDialog({Path("ledger/LedgerTypes.pas")});
            Menu("ProjectAddItem");
            EXPECT_THAT(ListedFiles(), ElementsAre("LedgerTypes.pas", "Money.pp", "Books.pas"));
            EXPECT_THAT(MainSource(),
                        HasSubstr("LedgerTypes,\n  Money,\n  Books in '..\\shared\\Books.pas',\n  SysUtils;"));
            EXPECT_EQ(CompileAndRun(), "kct\n");
            Menu("FileSaveAllItem");
        });
    Run({"-NS", Path("ledger/Ledger.sproj")}, [&] { EXPECT_THAT(Rows(), HasSubstr("..+ LedgerTypes.pas Money.pp)")); });
}

// A program that names a thousand units or more opens with its node closed, as a large package does, and opened by
// the user it holds every unit; one just below that opens expanded.
TEST_F(ProjectTreeUser, AProgramOfAThousandUnitsShowsClosedUntilOpened) {
    for (const int units : {999, 1'000}) {
        std::string uses;
        for (int unit = 0; unit < units; ++unit) {
            const std::string name = Format("Part%d", unit);
            Write(Format("many%d/src/%s.pas", units, name),
                  Format("unit %s;\ninterface\nimplementation\nend.\n", name));
            uses += Format("%s  %s in 'src\\%s.pas'", unit ? ",\n" : "", name, name);
        }
        const std::string source = Format("many%d/Many.spr", units);
        Write(source, "program Many;\n\nuses\n" + uses + ";\n\nbegin\nend.\n");
        Tolerate("LoadingDialog");
        Run({"-NS", Path(source)}, [&] {
            Settle();
            TVirtualNode* program = Tree().Find(
                [](TVirtualNode& row) { return Tree().OnGetText(row, 0).starts_with("Many"); }, TWalk::Visible);
            ASSERT_TRUE(program) << Rows();
            ASSERT_TRUE(program->HasChildren());
            EXPECT_EQ(program->Expanded(), units < 1'000) << units << " units";
            Call("Expand", [&] { Tree().SetExpanded(program, true); });
            // The folder comes closed, and opened it makes its rows a slice at a time, as the user sees them come.
            const auto row = [](std::string_view text) {
                return Tree().Find([&](TVirtualNode& each) { return Tree().OnGetText(each, 0) == text; },
                                   TWalk::Visible);
            };
            WaitFor([&] { return row("src") != nullptr; });
            TVirtualNode* folder = row("src");
            EXPECT_FALSE(folder->Expanded()) << Rows();
            Call("ExpandFolder", [&] { Tree().SetExpanded(folder, true); });
            WaitFor([&] { return Tree().ChildCount(folder) >= units; });
            EXPECT_EQ(Tree().ChildCount(folder), units);
            EXPECT_NE(row(Format("Part%d.pas", units - 1)), nullptr);
        });
    }
}

// A package of thousands of units whose project file holds megabytes opens behind progress, and Cancel leaves it
// unopened; opened through, its node shows closed, and opened by the user it holds every unit, folder by folder.
TEST_F(ProjectTreeUser, APackageOfThousandsOfUnitsOpensBehindProgressAndShowsClosedUntilOpened) {
    constexpr int Units = 2'500;
    TStrings contains;
    for (int unit = 0; unit < Units; ++unit) {
        const std::string name = Format("Part%d", unit), file = Format("parts/p%d/%s.pas", unit % 25, name);
        Write(file, Format("unit %s;\ninterface\nimplementation\nend.\n", name));
        contains.push_back(Format("  %s in '%s'", name, ReplaceStr(file, "/", "\\")));
    }
    Write("Many.spk", "package Many;\nrequires\n  rtl;\ncontains\n" + Join(contains, ",\n") + ";\nend.\n");
    // Opening the source makes the project file; a note of some megabytes on its first unit makes it a large one.
    Run({"-NS", Path("Many.spk")});
    std::string file = Read("Many.sproj");
    const size_t item = file.find("<OrmicReference Include=");
    ASSERT_NE(item, std::string::npos);
    file.insert(item + std::string_view("<OrmicReference").size(),
                Format(" Note=\"%s\"", std::string(size_t{3} << 20, 'n')));
    Write("Many.sproj", file);

    const auto packageRow = [] {
        return Tree().Find([](TVirtualNode& row) { return Tree().OnGetText(row, 0).starts_with("Many"); },
                           TWalk::Visible);
    };
    Run({"-NS"}, [&] {
        ExpectCancelledProgress(Path("Many.sproj"), "Opening Many.sproj");
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);
        EXPECT_EQ(packageRow(), nullptr);
    });
    EXPECT_TRUE(Read("Many.sproj") == file) << "Cancel changed the project file";

    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Many.sproj")});
        Tolerate("LoadingDialog");
        Menu("FileOpenProjectItem");
        WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
        Settle();
        TVirtualNode* package = packageRow();
        ASSERT_TRUE(package) << Rows();
        EXPECT_FALSE(package->Expanded()) << Rows();
        EXPECT_TRUE(package->HasChildren());
        Call("Expand", [&] { Tree().SetExpanded(package, true); });
        EXPECT_THAT(Rows(), HasSubstr("Contains(parts+)"));
        // Folder by folder, as the user opens them.
        TProjectTree& tree = Tree();
        TVirtualNode* parts = FindRow(tree, "parts");
        Call("ExpandParts", [&] { tree.SetExpanded(parts, true); });
        int units = 0;
        for (TVirtualNode* folder = tree.Child(parts, 0); folder; folder = folder->NextSibling()) {
            Call("ExpandFolder", [&] { tree.SetExpanded(folder, true); });
            for (TVirtualNode* row = tree.Child(folder, 0); row; row = row->NextSibling())
                units += tree.OnGetText(*row, 0).ends_with(".pas");
        }
        EXPECT_EQ(units, Units);
        EXPECT_NE(FindRow(Tree(), "Part7.pas"), nullptr);
    });
}

TEST_F(ProjectManagerWindow, ShowsTheGroupInThreeStylesAndFollowsTheEditor) {
    Run({"-NS", Group}, [&] {
        EXPECT_TRUE(IsBold("App"));
        EXPECT_FALSE(IsBold("Tool"));
        EXPECT_EQ(DesktopProjectManager().Caption(), "App.sproj - Project Manager");

        Select({"Disk.pas"});
        Press("Return");
        EXPECT_EQ(Page().GetFileName(), Path("app/src/io/Disk.pas"));
        tavrin::TEditView& disk = Page();
        Select({"Main.pas"});
        const QPoint main = Tree().CellRect(Row("Main.pas")).center();
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, main);
        QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, main);
        Settle();
        EXPECT_EQ(Page().GetFileName(), Path("app/Main.pas"));
        ShowEditor(*disk.GetEditBuffer(), true);
        Settle();
        EXPECT_THAT(Rows(), HasSubstr("src(io([Disk.pas]) Core.pas) Main.pas Words.pas)"));
        Screenshot("project-manager");

        ExpectFileDialog({Path("app/Words.pas")});
        Menu("FileOpenItem");
        EXPECT_EQ(Selected(), "Words.pas");
        // A click on another page's tab brings its unit's row forward too.
        {
            auto& strip = *FindComponent<TTabSet>(FindTopEditWindow(), "TabControl");
            for (const char* caption : {"Main", "Disk", "Words"}) {
                int index = 0;
                while (index < strip.Count() && strip.Caption(index) != caption)
                    ++index;
                ASSERT_LT(index, strip.Count()) << caption;
                QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(index).center() - QPoint(10, 0));
                Settle();
                EXPECT_EQ(Selected(), std::string(caption) + ".pas");
            }
        }
        Command("AutoTrackCmd");
        ShowEditor(*disk.GetEditBuffer(), true);
        EXPECT_EQ(Selected(), "Words.pas");
        Select({"Words.pas"});
        Press("Ctrl+Return");
        EXPECT_EQ(Selected(), "Disk.pas");

        Command("ViewFlatCmd");
        EXPECT_THAT(Rows(), HasSubstr("src/(Core.pas) src/io/([Disk.pas]) Main.pas Words.pas)"));
        Command("ViewListCmd");
        Command("ShowPathCmd");
        EXPECT_THAT(Rows(), HasSubstr("Core.pas [Disk.pas] Main.pas Words.pas)"));
        Screenshot("project-manager-list");
        Select({"App"});
        Press("Alt+Left");
        EXPECT_THAT(Rows(), StartsWith("[App]+"));
    });
    Run({"-NS", Group}, [&] {
        EXPECT_THAT(Rows(), HasSubstr("Core.pas Disk.pas Main.pas"));
        EXPECT_FALSE(Tree().isColumnHidden(TProjectTree::PathColumn));
        DesktopProjectManager().close();
        Menu("ViewPrjMgrItem");
        EXPECT_TRUE(Tree().hasFocus());
    });
}

// A row selected in the Project Manager shows in the Object Inspector once a worker has mapped the form designer's
// library, whose property editors fill the inspector, where the first such row held the window while it was read.
TEST_F(ProjectManagerWindow, TheFirstRowShownInTheInspectorWaitsForTheDesignerToBeMapped) {
    Run({"-NS", Group}, [&] {
        ASSERT_FALSE(tavrin::LoadedFormDesigner());
        Select({"Main.pas"});
        WaitFor([] { return tavrin::FormDesignerMapping() || tavrin::LoadedFormDesigner(); });
        EXPECT_FALSE(tavrin::LoadedFormDesigner());
        Settle();
        const auto selection = Service<IOTAPropInspServices>()->GetSelection();
        ASSERT_TRUE(selection);
        EXPECT_GT(selection->GetCount(), 0);
    });
}

TEST_F(ProjectManagerWindow, TypingTheStartOfANameSelectsItsFileAndAPauseStartsAnew) {
    Run({"-NS", Group}, [&] {
        const auto chosen = [] { return Tree().OnGetText(*Tree().FirstSelected(), 0); };
        const auto& status = Get<QLabel>("StatusBar1");
        // What a search shows while the user types holds only if no step outlasted the pause: on a busy machine one
        // may, and then the search has started anew. So the keys are typed again until they fit in the pause.
        bool fitted = false;
        for (int attempt = 1; attempt <= 5 && !fitted; ++attempt) {
            Select({"Main.pas"});
            const auto start = std::chrono::steady_clock::now();
            Type("co");
            const std::string afterCo = chosen(), statusAfterCo = Text(&status);
            Type("x");  // matches nothing: forgotten
            const std::string afterX = chosen(), statusAfterX = Text(&status);
            const auto took = std::chrono::steady_clock::now() - start;
            fitted = took < TProjectTree::SearchPause;
            if (fitted) {
                EXPECT_EQ(afterCo, "Core.pas");
                EXPECT_EQ(statusAfterCo, "Searching for: co");
                EXPECT_EQ(afterX, "Core.pas");
                EXPECT_EQ(statusAfterX, "Searching for: co");
            } else {
                std::cout << "Typing \"cox\" took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                          << " ms, not less than the search's pause: typed again\n";
                WaitFor([&] { return !Text(&status).starts_with("Searching"); });
            }
        }
        if (!fitted)
            std::cout << "The typing never fitted in the search's pause: what the search shows meanwhile is unchecked\n";
        WaitFor([&] { return !Text(&status).starts_with("Searching"); });
        Type("w");
        EXPECT_EQ(chosen(), "Words.pas");
        Press("Escape");
        EXPECT_EQ(Text(&status), Path("app/Words.pas"));
        Type("di");
        EXPECT_EQ(chosen(), "Disk.pas");
    });
}

TEST_F(ProjectManagerWindow, RenamesAUnitAndRemovesFilesWithoutDeletingThem) {
    Run({"-NS", Group, Path("app/Words.pas")}, [&] {
        Choose({"Words.pas"}, "Rename");
        Press("Ctrl+A");
        Type("Letters\n");
        Settle();
        EXPECT_THAT(Rows(), HasSubstr("[Letters.pas] Main.pas"));
        EXPECT_EQ(Page().GetFileName(), Path("app/Letters.pas"));
        EXPECT_THAT(Read("app/Letters.pas"), StartsWith("unit Letters;"));
        EXPECT_FALSE(FileExists(Path("app/Words.pas")));
        EXPECT_THAT(MainSource(), HasSubstr("Letters in 'Letters.pas'"));

        Select({"Main.pas", "Core.pas"});
        ExpectMessage("Remove these items from the project?", "YesButton");
        Press("Delete");
        EXPECT_THAT(ListedFiles(), ElementsAre("Letters.pas", "Disk.pas"));
        EXPECT_THAT(Rows(), Not(HasSubstr("Main.pas")));
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("app/App.spr"), Not(HasSubstr("Core")));
    EXPECT_TRUE(FileExists(Path("app/Main.pas")) && FileExists(Path("app/src/Core.pas")));
}

// A unit that both programs of the group use stays open when one of them lets it go, with what was typed in it: the
// other still has it. Removed from that one too, it is saved and closes.
TEST_F(ProjectManagerWindow, AUnitRemovedFromOneProjectStaysOpenForTheOtherThatHasIt) {
    WriteProgram("tool/Tool.spr", "", "Words in '..\\app\\Words.pas'");
    const std::string words = Path("app/Words.pas");
    const auto shown = [&] {
        TStrings files;
        for (TDocModule* module : ModuleList())
            if (SameFileName(module->GetFileName(), words))
                files.push_back(ExtractFileName(module->GetFileName()));
        return files;
    };
    Run({"-NS", Group, words}, [&] {
        Type("{ typed }");
        Select({"Words.pas"});
        ExpectMessage("Remove " + words + "?", "YesButton");
        Press("Delete");
        EXPECT_THAT(shown(), ElementsAre("Words.pas"));
        EXPECT_EQ(Page().GetFileName(), words);
        EXPECT_TRUE(Page().GetEditBuffer()->GetText().starts_with("{ typed }"));

        // Let go by the other too, it is saved and closed.
        Select({"Words.pas"});
        ExpectMessage("Remove " + words + "?", "YesButton");
        ExpectMessage("Save changes to Words.pas?", "YesButton");
        Press("Delete");
        WaitForDialogs();
        // Its page goes once its save is on the disk.
        WaitFor([&] { return shown().empty(); });
        EXPECT_THAT(Read("app/Words.pas"), StartsWith("{ typed }"));
        ExpectMessage("Save changes to project App?", "NoButton");
        ExpectMessage("Save changes to project Tool?", "NoButton");
        ExpectMessage("Save changes to project group All?", "NoButton");
    });
}

// What the user picks from a project's Add New while Close All waits for its saves comes once Close All has closed
// what it was chosen for: it goes into no project that Close All closes, where a new unit was added to that project at
// once and asked about as it closed.
TEST_F(ProjectManagerWindow, AUnitAddedToAProjectWhileCloseAllWaitsForTheDiskGoesIntoNoProjectThatItCloses) {
    const auto newUnits = [] {
        return std::ranges::count_if(ModuleList(), [](TDocModule* module) {
            return module->IsUnnamed && SameText(ExtractFileExt(module->GetFileName()), ".pas");
        });
    };
    /// Picks the item of that caption from the row's Add New menu.
    const auto addNew = [](std::string_view row, std::string_view caption) {
        Select({std::string(row)});
        DesktopProjectManager().LocalMenu()->Update();
        TMenu& items = dynamic_cast<TIDEMenuItem&>(Get<TAction>("AddNew")).SubMenu();
        items.Update();
        for (QAction* item : items.actions())
            if (StripHotkey(FromQt(item->text())) == caption)
                return item->trigger();
        ADD_FAILURE() << "Add New offers no " << caption;
    };
    const std::string app = Read("app/App.spr");
    Run({"-NS", Group, Path("app/Words.pas")}, [&] {
        Type("{ typed }");
        THeldWritesAside held(Path("Busy.txt"));
        ExpectMessage("Save changes to project App?", "YesButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
        addNew("App", "Unit");
        Settle();
        EXPECT_EQ(newUnits(), 0) << "added at once to the project that Close All closes";
        held.Release();
        WaitFor([&] { return !FindDocModule(Path("app/App.spr")); });
        Settle();
        EXPECT_EQ(newUnits(), 0) << "added to the project after it was closed";
    });
    EXPECT_EQ(Read("app/App.spr"), app);
    EXPECT_THAT(Read("app/Words.pas"), StartsWith("{ typed }"));
}

// A package's unit that names no file, and that was not found as the package was read, is the one that the package
// finds in its folder later: removed from the package, its page closes, though the program of the group has a unit of
// the same name elsewhere, whose page stays.
TEST_F(ProjectManagerWindow, AUnitRemovedFromAPackageIsToldApartFromAnotherProjectsUnitOfTheSameName) {
    Write("lex/Lex.spk", "package Lex;\n\nrequires\n  rtl;\n\ncontains\n  Words;\n\nend.\n");
    Run({"-NS", Path("lex/Lex.spk")});
    Run({"-NS", Group, Path("app/Words.pas")}, [&] {
        ExpectMessage("project(s) to the project group?", "YesButton");
        DropFiles({Path("lex/Lex.sproj")}, "App");
        ASSERT_THAT(Project().GetFileName(), EndsWith("Lex.sproj")) << "the package came in as the active project";
        const std::string words = WriteUnit("lex/Words.pas", "Letter", "l");
        ExpectFileDialog({words});
        Press("Ctrl+O");
        WaitFor([&] { return FindDocModule(words); });
        ExpectDialog("Remove From Project", [](QWidget&) {
            auto& list = Get<TVirtualTree>("ModuleListBox");
            for (TVirtualNode* node = list.First(); node; node = list.Next(node)) {
                list.SetSelected(node, true);
                if (list.SelectedText().starts_with("Words\t"))
                    break;
                list.SetSelected(node, false);
            }
            Click("OKButton");
        });
        // Never built, the package has no resource file yet: its source, written anew, makes one.
        ExpectMessage("Cannot find resource file");
        Menu("ProjectRemoveItem");
        WaitForDialogs();
        EXPECT_THAT(MainSource(), Not(HasSubstr("Words")));
        WaitFor([&] { return !FindDocModule(words); });
        EXPECT_TRUE(FindDocModule(Path("app/Words.pas"))) << "the program's own unit of that name was closed";
        MainProjectGroup().CloseProjectGroup();
    });
}

TEST_F(ProjectManagerWindow, TheInspectorLetsGoOfARowWithNothingToShowAndOfAFileRemovedFromTheProject) {
    /// The value of the property that the inspector shows by that name; nullopt when it shows none.
    const auto shown = [](std::string_view name) -> std::optional<std::string> {
        const auto selection = Service<IOTAPropInspServices>()->GetSelection();
        for (int index = 0; selection && index < selection->GetCount(); ++index)
            if (const auto property = selection->GetItem(index); property->GetName() == name)
                return property->GetValue();
        return std::nullopt;
    };
    Run({"-NS", Group}, [&] {
        Select({"Words.pas"});
        WaitFor([&] { return shown("FileName") == "Words.pas"; });
        Select({"Build Configurations"});
        WaitFor([&] { return !shown("FileName"); });

        Select({"Words.pas"});
        WaitFor([&] { return shown("FileName") == "Words.pas"; });
        ExpectMessage("Remove " + Path("app/Words.pas") + "?", "YesButton");
        Press("Delete");
        EXPECT_THAT(Rows(), Not(HasSubstr("Words.pas")));
        Settle();
        EXPECT_NE(shown("FileName"), "Words.pas");
        ExpectMessage("Save changes to project App?", "NoButton");
        ExpectMessage("Save changes to project group All?", "NoButton");
    });
}

TEST_F(ProjectManagerWindow, ADependencyIsBuiltFirst) {
    Run({"-NS", Group}, [&] {
        ExpectDialog("DependencyForm", [](QWidget&) {
            Get("DependencyList").setFocus();
            Press("Space");
            Click("OKButton");
        });
        Choose({"App"}, "Dependencies");
        EXPECT_THAT(BuildsOf([] { Choose({"App"}, "Build"); }), ElementsAre("Tool Debug", "App Debug"));
        Menu("FileSaveAllItem");
    });
}

TEST_F(ProjectManagerWindow, TheGroupsDesktopKeepsTheOpenRowsAndTheSelectedOne) {
    const std::string shown =
        "App(Build Configurations+ src(io([Disk.pas]) Core.pas) Main.pas Words.pas) Tool(Build Configurations+)";
    Run({"-NS", Group}, [&] {
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        Tree().setFocus();
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, CenterOf("Tool"));
        Press("Right");
        OpenDownToDisk();
        ASSERT_EQ(Rows(), shown);

        CloseAllAndOpenAgain(Group, shown);
    });
    // Started with the group, which the desktop follows.
    Run({"-NS", Group}, [&] { WaitFor([&] { return Rows() == shown; }); });

    // A row that is there no more is passed over, as is the unit that was selected.
    const std::string withoutDisk = ReplaceStr(Read("app/App.spr"), ", Disk in 'src\\io\\Disk.pas'", "");
    ASSERT_NE(withoutDisk, Read("app/App.spr"));
    Write("app/App.spr", withoutDisk);
    Run({"-NS", Group}, [&] {
        WaitFor([&] {
            return Rows() == "App(Build Configurations+ src(Core.pas) Main.pas Words.pas) Tool(Build Configurations+)";
        });
        // The active project, which opens by itself, stays closed once the user has closed it.
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, CenterOf("App"));
        Press("Left");
    });
    Run({"-NS", Group}, [&] { WaitFor([&] { return Rows() == "[App]+ Tool(Build Configurations+)"; }); });
}

/// Saved under a name of the user's own, and opened again from a copy of its folder whose name holds a space, the group
/// brings back its open rows and its selected node.
TEST_F(ProjectManagerWindow, AGroupSavedUnderAnotherNameBringsItsRowsBackAlsoFromACopyOfItsFolder) {
    const std::string shown = "App(Build Configurations+ src(io([Disk.pas]) Core.pas) Main.pas Words.pas) Tool+";
    const std::string renamed = Path("ProjectGroup2.groupproj");
    Run({"-NS", Group}, [&] {
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        Tree().setFocus();
        OpenDownToDisk();
        ASSERT_EQ(Rows(), shown);
        ExpectFileDialog({renamed});
        Menu("FileSaveProjectGroupAsItem");

        CloseAllAndOpenAgain(renamed, shown);
    });
    Run({"-NS", renamed}, [&] { WaitFor([&] { return Rows() == shown; }); });

    const std::filesystem::path copy = Path("copy of work");
    std::filesystem::create_directories(copy);
    for (const char* name : {"app", "tool", "ProjectGroup2.groupproj", "ProjectGroup2.dsk"})
        std::filesystem::copy(Path(name), copy / name, std::filesystem::copy_options::recursive);
    Run({"-NS", copy / "ProjectGroup2.groupproj"}, [&] { WaitFor([&] { return Rows() == shown; }); });
}

TEST_F(ProjectManagerWindow, DraggedFilesKeepTheirOrderAndDroppedOnesJoin) {
    Run({"-NS", Group, Write("tool/Notes.txt", "n")}, [&] {
        ExpectMessage("file(s) to project \"App\"?", "YesButton");
        DropFiles({WriteUnit("app/src/Later.pas", "A", "a")}, "Main.pas");
        Select({"Later.pas"});
        EXPECT_TRUE(DropOnRow(Tree(), TControlDataObject(Tree()), Row("Core.pas")));

        ExpectMessage("file(s) to project \"Tool\"?", "YesButton");
        EXPECT_TRUE(DropOnRow(Tree(), TDragEditorObject(Page()), Row("Tool")));
        ExpectMessage("file(s) to project \"Tool\"?", "YesButton");
        DropFiles({WriteUnit("tool/One.pas", "A", "a"), WriteUnit("tool/Two.pas", "B", "b")}, "Tool");
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("tool/Tool.spr"), HasSubstr("Two in 'Two.pas'"));
    Run({"-NS", Group}, [&] {
        Tree().SetExpanded(Row("Tool"), true);
        Tree().SetExpanded(Row("src"), true);
        EXPECT_THAT(Rows(), HasSubstr("Later.pas Core.pas)"));
        EXPECT_THAT(Rows(), EndsWith("Notes.txt One.pas Two.pas)"));
    });
}

// During a build in the background, a project dropped on the window, Save As from the local menu and Save of a unit
// without a name stop the build, once the user agrees, and go on once its thread has ended: the window went on
// meanwhile.
TEST_F(ProjectManagerWindow, ADroppedProjectSaveAsAndSaveOfAnUnnamedUnitDuringABackgroundBuildGoOnOnceItHasEnded) {
    BuildSlowly();
    Run({"-NS", WriteProgram("extra/Extra.spr", "")});
    Run({"-NS", Group}, [&] {
        StartBuilding();
        ExpectMessage("project(s) to the project group?", "YesButton");
        AgreeToStop();
        DropFiles({Path("extra/Extra.sproj")}, "App");
        WaitForDialogs();
        EXPECT_TRUE(CompileThreadActive());
        EXPECT_THAT(Rows(), Not(HasSubstr("Extra")));
        WaitFor([] { return Rows().find("Extra") != std::string::npos; });
        EXPECT_FALSE(CompileThreadActive());
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 3);

        QuorvelIDE->OpenFile(Path("app/Main.pas"));
        WaitFor([] { return Page().GetFileName().ends_with("Main.pas"); });
        StartBuilding();
        AgreeToStop();
        Choose({"Main.pas"}, "SaveAs");
        WaitForDialogs();
        // The name is asked for once the compile thread has ended.
        EXPECT_TRUE(CompileThreadActive());
        ExpectFileDialog({Path("app/Renamed.pas")});
        WaitForDialogs();
        WaitFor([&] { return FileExists(Path("app/Renamed.pas")); });
        EXPECT_FALSE(CompileThreadActive());
        EXPECT_THAT(Rows(), HasSubstr("Renamed.pas"));

        // A plain Save of a unit without a name asks for one, likewise once the build has ended.
        Menu("File|New|Unit");
        WaitFor([] { return FindDocModule(Page().GetFileName()) && FindDocModule(Page().GetFileName())->IsUnnamed; });
        const std::string unnamed = ExtractFileName(Page().GetFileName());
        StartBuilding();
        AgreeToStop();
        Choose({unnamed}, "Save");
        WaitForDialogs();
        EXPECT_TRUE(CompileThreadActive());
        ExpectFileDialog({Path("app/Named.pas")});
        WaitForDialogs();
        WaitFor([&] { return FileExists(Path("app/Named.pas")); });
        EXPECT_FALSE(CompileThreadActive());
        EXPECT_THAT(Rows(), HasSubstr("Named.pas"));
        Menu("FileSaveAllItem");
    });
}

// A plug-in's Add Existing Project and the Delete key on a project during a build in the background stop it, once the
// user agrees, and go on once its thread has ended.
TEST_F(ProjectManagerWindow, AddingAndRemovingProjectsDuringABackgroundBuildGoOnOnceItHasEnded) {
    BuildSlowly();
    Run({"-NS", WriteProgram("extra/Extra.spr", "")});
    Run({"-NS", Group}, [&] {
        StartBuilding();
        AgreeToStop();
        Service<IOTAModuleServices>()->GetMainProjectGroup()->AddExistingProject();
        WaitForDialogs();
        EXPECT_TRUE(CompileThreadActive());
        ExpectFileDialog({Path("extra/Extra.sproj")});
        WaitForDialogs();
        WaitFor([] { return Rows().find("Extra") != std::string::npos; });
        EXPECT_FALSE(CompileThreadActive());

        StartBuilding();
        Select({"Tool"});
        AgreeToStop();
        Press("Delete");
        WaitForDialogs();
        EXPECT_TRUE(CompileThreadActive());
        EXPECT_THAT(Rows(), HasSubstr("Tool"));
        ExpectMessage("Are you sure you want to remove Tool.sproj from the project group?", "YesButton");
        WaitForDialogs();
        WaitFor([] { return Rows().find("Tool") == std::string::npos; });
        EXPECT_FALSE(CompileThreadActive());
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 2);
        Menu("FileSaveAllItem");
    });
}

TEST_F(ProjectManagerWindow, ABuildGroupBuildsWhatItListsAndIsThereAfterReopening) {
    auto cell = [](int row, int column) {
        auto& list = Get<TVirtualTree>("VST");
        return list.OnGetText(*list.Child(nullptr, row), column);
    };
    Run({"-NS", Group}, [&] {
        Command("ViewBuildGroupsCmd");
        NameGroup("Nightly");
        Command("actnNewGroup");
        EXPECT_EQ(cell(1, 0) + " " + cell(1, 1) + " " + cell(1, 2), "Tool Debug Linux64");

        auto& list = Get<TVirtualTree>("VST");
        list.setFocus();
        list.SelectOnly(list.First());
        Press("Space");
        list.SelectOnly(list.Last());
        list.EditNode(list.Last(), 1);
        ExpectDialog("SelectConfigsDlg", [](QWidget&) {
            EXPECT_THAT(Items(&Get("CheckList")), ElementsAre("Debug", "Release"));
            Get<QListWidget>("CheckList").item(1)->setCheckState(Qt::Checked);
            Screenshot("select-configurations");
            Click("OKButton");
        });
        Command("ChooseFromList");
        Screenshot("build-groups");
        EXPECT_THAT(BuildsOf([] { Command("actnBuild"); }), ElementsAre("Tool Debug", "Tool Release"));
        Menu("FileSaveAllItem");
    });
    Run({"-NS", Group}, [&] {
        auto groups = [] { return Join(Items(&Get("cbGroupName")), " "); };
        for (const char* refused : {" ", "it's", "$(x)"}) {
            NameGroup(refused);
            EXPECT_THROW(Command("actnNewGroup"), Exception) << refused;
        }
        for (const char* name : {"nightly", "Weekly"}) {
            NameGroup(name);
            Command("actnCopyGroup");
            EXPECT_EQ(cell(1, 1), "Debug;Release");
        }
        EXPECT_EQ(groups(), "Nightly Weekly");
        for (const char* name : {"Weekly", "Nightly"}) {
            ExpectMessage(Format("Delete group \"%s\"?", name), "YesButton");
            Command("actnDeleteGroup");
        }
        EXPECT_EQ(Get<TVirtualTree>("VST").RootNodeCount(), 0);
        EXPECT_FALSE(Get<TAction>("actnBuild").Execute());
        Menu("FileSaveAllItem");
    });
}

}  // namespace
