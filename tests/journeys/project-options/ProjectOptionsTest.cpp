/*
 * Drives the project options dialog inside running IDE sessions and checks what its values do to
 * the open project and to the files on the disk. A test puts its input files down, starts the IDE
 * with Run, acts in the callback while the session lives, and reads saved files back once Run has
 * returned. The steps for a dialog are registered before the menu item that opens it is chosen,
 * and they run while the dialog is up. A value thus passes from a page's control or row through
 * the dialog's button into the project, and reaches the files when the project is saved.
 */
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <csignal>

#include "controls/InspListBox.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/files/Recovery.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/services/resources/VerInf.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

// Adds the steps that the tests below share. Those that need only the open dialog are static, so
// they can be passed on as plain functions, as ChangeEveryPage is to InOptions.
class ProjectOptionsJourney : public PascalProjects {
protected:
    using TSteps = std::function<void(TProjectOptionsDialog&)>;

    // Registers the handler first and chooses the menu item second, so that the dialog finds its
    // steps waiting. A fatal assertion in steps leaves just that function, so the button is still
    // clicked and the dialog still gets its answer.
    void InOptions(const TSteps& steps, const char* button = "OKButton") {
        // Captured by copy, so the handler holds its own steps and button and does not lean on the
        // references passed in.
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget& dialog) {
            steps(dynamic_cast<TProjectOptionsDialog&>(dialog));
            Click(button);
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
    }

    // The page is named by its full path, with dots between the levels, such as "Sarvik
    // Compiler.Linking". A failed check ends this helper alone: the caller goes on with whatever
    // page is active.
    static void Open(TProjectOptionsDialog& dialog, std::string_view page) {
        dialog.SetCurrentArea(page);
        Settle();
        ASSERT_EQ(dialog.Pages().ActivePage()->Path(), page);
    }

    // Finds the list beneath the active page, which is why the page is opened first: several pages
    // have a "PropList" of their own. The row is a path too, so "Runtime errors.Range checking" is
    // a row within a group. An unknown row fails with its name and returns before any value is
    // set.
    static void SetRow(TProjectOptionsDialog& dialog, std::string_view page, std::string_view row,
                       std::string_view text) {
        Open(dialog, page);
        auto* list = FindComponent<TInspListBox>(dialog.Pages().ActivePage(), "PropList");
        ASSERT_TRUE(list && list->SetSelectedPropertyPath(row)) << row;
        list->CurItem()->SetValue(text);
        list->GetPropValue();
    }

    /// A program with two forms, as far as its source tells.
    std::string WriteApplication() const {
        // The source lists both forms but creates just Form1, so making Form2 the main form has to
        // add a CreateForm line, not merely reorder two. The units it names are not written here.
        return Write("App/App.spr",
                     "program App;\n\nuses\n  Forms,\n  One in 'One.pas' {Form1},\n  Two in 'Two.pas' {Form2};\n\n"
                     "{$R *.res}\n\nbegin\n  Application.CreateForm(TForm1, Form1);\n  Application.Run;\nend.\n");
    }

    // Joins the files' bytes in the order given, so one comparison covers the whole set.
    std::string Files(const TStrings& extensions) const {
        std::string bytes;
        for (const std::string& extension : extensions)
            bytes += Read("App/App" + extension);
        return bytes;
    }

    // The tests run the same changes once with Cancel and once with OK: what OK proves to be
    // stored is what Cancel has to drop.
    static void ChangeEveryPage(TProjectOptionsDialog& dialog) {
        SetRow(dialog, "Sarvik Compiler", "Conditional defines", "MINE");
        SetRow(dialog, "Sarvik Compiler.Compiling", "Runtime errors.Range checking", "True");
        SetRow(dialog, "Sarvik Compiler.Hints and Warnings", "Output hints", "False");
        SetRow(dialog, "Sarvik Compiler.Linking", "Maximum stack size", "4096");
        SetRow(dialog, "Sarvik Compiler.Output - C/C++", "C/C++ output file generation", "All files");
        SetRow(dialog, "Resource Compiler", "Conditional defines", "RES");
        Open(dialog, "Forms");
        Fill("cbMainForm", "Form2");
        Open(dialog, "Application");
        Fill("AppTitle", "My title");
        Fill("AppFileExt", "bin");
        Open(dialog, "Version Info");
        Click("cbIncludeVerInfo");
        // The largest value that a 16-bit part of a version number can hold, so a part cut short
        // on its way to the resource would show.
        Get<QSpinBox>("MVN4").setValue(65535);
        Open(dialog, "Packages");
        Click("RuntimePackages");
        // Typed with a space after the semicolon; the project file is expected to hold "rtl;extra"
        // without it.
        Fill("EditPackages", "rtl; extra");
        Open(dialog, "Build Events");
        SetText(&Get("mPreBuildCommands"), "echo before");
        // Goes through the sheets again once the values are set, so the pages are left and
        // reopened with changes pending before a button ends the dialog.
        for (TPropertySheet* page : dialog.Pages().Sheets()) {
            Open(dialog, page->Path());
            Screenshot("project-options-" + page->Caption);
        }
    }
};

// Cancel comes first, on untouched files, and OK second in the same session, so a change that
// leaked out of the cancelled dialog would be caught before the real one is made.
TEST_F(ProjectOptionsJourney, EveryPageReachesTheFilesAndCancelChangesNoByte) {
    const TStrings extensions{".sproj", ".spr", ".res"};
    TResFile().SaveToFile(Write("App/App.res", ""));
    // Opening the bare source leaves the App.sproj that the next run opens.
    Run({"-NS", WriteApplication()});
    // Taken after the first run, so the files which that run wrote belong to the starting state
    // and do not count as changes.
    const std::string before = Files(extensions);

    Run({"-NS", Path("App/App.sproj")}, [&] {
        InOptions(ChangeEveryPage, "CancelButton");
        EXPECT_FALSE(Project().GetModified());
        // Saved on purpose although nothing counts as modified: a change left behind in memory
        // would reach the files here and break the comparison.
        Project().SaveFile();
        EXPECT_EQ(Files(extensions), before);

        InOptions(ChangeEveryPage);
        // The new extension is in the target's name as soon as OK has closed the dialog, before
        // anything is saved.
        EXPECT_EQ(Project().GetTargetName(), Path("App/Debug/Linux64/App.bin"));
        Menu("FileSaveAllItem");
    });
    // Line breaks are brought to "\n" first, as one of the texts spans two lines: it asks for
    // Form2 to be created right before Form1, which is what makes it the main form. The resource
    // file is left out here and read as a version below.
    for (const char* text :
         {"<ORMIC_Define>MINE;", "<ORMIC_RangeChecking>true", "<ORMIC_Hints>false", "<ORMIC_MaxStackSize>4096",
          "<ORMIC_HalveryOutput>All", ">RES;", "<ORMIC_UsePackage>rtl;extra", "<UsePackages>true<", "echo before",
          "Application.Title := 'My title'", "<TargetExt>bin<", "TForm2, Form2);\n  Application.CreateForm(TForm1"})
        EXPECT_THAT(AdjustLineBreaks(Files({".sproj", ".spr"}), "\n"), HasSubstr(text));
    // fpc reads the source too, and refuses a directive that names the extension.
    EXPECT_THAT(Read("App/App.spr"), Not(HasSubstr("{$E")));
    // Read back from the saved file. The steps set the fourth number alone, so the first three are
    // expected as 1.0.0.
    TResFile resources;
    resources.LoadFromFile(Path("App/App.res"));
    TVersionInfo version;
    version.ReadVerInfo(&resources);
    EXPECT_EQ(version.VersionText(), "1.0.0.65535");
}

/// What the user changed in the options when the system ends the session is in the project that the next start
/// offers, as OK would have left it: a title typed on a page that OK stores, where the dialog that closed unasked let
/// it go, and a value being typed into a row, not yet stored with Enter, where the row stored it only a turn after
/// the copies had been written.
TEST_F(ProjectOptionsJourney, WhatTheSessionsEndFindsTypedInTheOptionsIsInTheProjectThatTheNextStartOffers) {
    TResFile().SaveToFile(Write("App/App.res", ""));
    Run({"-NS", WriteApplication()});
    // Both files as they stand before the session, for the comparison at the end.
    const std::string source = Read("App/App.spr"), project = Read("App/App.sproj");
    Run({"-NS", Path("App/App.sproj")}, [&] {
        // Registered without InOptions, since no button may be clicked here: the end of the
        // session has to close the dialog.
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& dialog) {
            auto& options = dynamic_cast<TProjectOptionsDialog&>(dialog);
            Open(options, "Application");
            Fill("AppTitle", "Kept title");
            Open(options, "Sarvik Compiler");
            auto* list = FindComponent<TInspListBox>(options.Pages().ActivePage(), "PropList");
            ASSERT_TRUE(list && list->SetSelectedPropertyPath("Default namespace"));
            // The text is typed into the row's editor and left there without Enter, so at the
            // signal it exists in the editor but has not been entered.
            list->EditFocus();
            Type("Typed.Space");
            // The process signals itself, which stands for the system ending the session. The
            // handler then waits until the dialog has gone, so that the steps do not return to a
            // dialog still open.
            kill(getpid(), SIGTERM);
            WaitFor([&] { return !dialog.isVisible(); });
        });
        Menu("ProjectOptionsItem");
        // Keeps the callback from returning before the main window has closed, so the session ends
        // through the signal and not through the end of the test's steps.
        WaitFor([] { return !MainWindow().isVisible(); });
    });
    const auto copies = tavrin::RecoveryCopies();
    // Looks into the contents of the copies of one kind. The kind matters, as the two values go
    // different ways: the namespace belongs to the options, the title to the program's source.
    const auto kept = [&](tavrin::TRecoveryKind kind, std::string_view text) {
        return std::ranges::any_of(copies, [&](const tavrin::TRecoveryCopy& copy) {
            return copy.Kind == kind && ContainsStr(ReadFile(copy.Copy), text);
        });
    };
    EXPECT_TRUE(kept(tavrin::TRecoveryKind::Options, ">Typed.Space<")) << "the value being typed";
    EXPECT_TRUE(kept(tavrin::TRecoveryKind::Text, "Application.Title := 'Kept title'")) << "the title typed before";
    // Nothing is saved unasked.
    EXPECT_EQ(Read("App/App.spr"), source);
    EXPECT_EQ(Read("App/App.sproj"), project);
}

/// A value that a row refuses when the system ends the session cancels the dialog, as nobody is there to mend it:
/// the box that says so is answered unasked, and the IDE ends with the project as it was.
TEST_F(ProjectOptionsJourney, AValueThatARowRefusesAsTheSessionEndsCancelsTheOptionsWithoutAWait) {
    TResFile().SaveToFile(Write("App/App.res", ""));
    Run({"-NS", WriteApplication()});
    const std::string project = Read("App/App.sproj");
    // The box about the refused value may appear without being expected by a step; no step here
    // answers it.
    Tolerate("MessageDialog");
    Run({"-NS", Path("App/App.sproj")}, [&] {
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& dialog) {
            auto& options = dynamic_cast<TProjectOptionsDialog&>(dialog);
            // A valid change, made before the refused one. The file is compared whole at the end,
            // so this value must be dropped together with the bad one.
            SetRow(options, "Sarvik Compiler", "Conditional defines", "KEPT");
            Open(options, "Sarvik Compiler.Linking");
            auto* list = FindComponent<TInspListBox>(options.Pages().ActivePage(), "PropList");
            ASSERT_TRUE(list);
            // An option of another system's programs, such as their load address, is kept but not shown.
            for (const char* other : {"Image base", "Minimum stack size", "Description", "Target processor"})
                EXPECT_FALSE(list->SetSelectedPropertyPath(other)) << other;
            ASSERT_TRUE(list->SetSelectedPropertyPath("Maximum stack size"));
            list->EditFocus();
            // Not a number, so the row cannot take it as a stack size. It is left in the editor,
            // and the refusal comes when the session's end tries to store it.
            Type("many");
            kill(getpid(), SIGTERM);
            WaitFor([&] { return !dialog.isVisible(); });
        });
        Menu("ProjectOptionsItem");
        WaitFor([] { return !MainWindow().isVisible(); });
    });
    EXPECT_EQ(Read("App/App.sproj"), project);
}

/// What the user wrote into the project file by hand stays there whatever the dialog was left with.
TEST_F(ProjectOptionsJourney, CancelKeepsTheCommentsAndCDataThatTheUserWroteIntoTheProjectFile) {
    TResFile().SaveToFile(Write("App/App.res", ""));
    Run({"-NS", WriteApplication()});
    std::string text = Read("App/App.sproj");
    // The positions are asserted before they are used, as insert throws when it is given npos.
    const size_t group = text.find("<PropertyGroup");
    ASSERT_NE(group, std::string::npos);
    text.insert(group, "<!-- the user's note -->\r\n\t\t");
    // Searched from the back to find the tag that closes the root element, so that the new group
    // becomes its last child.
    const size_t end = text.rfind("</Project>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end,
                "\t<PropertyGroup>\r\n\t\t\t<Notes><![CDATA[a < b && c]]></Notes>\r\n\t\t\t<!-- last -->\r\n"
                "\t\t</PropertyGroup>\r\n\t");
    // This comment stands outside the root element, unlike the others.
    text += "<!-- after the project -->\r\n";
    Write("App/App.sproj", text);

    // Cancel and OK follow each other in one session, and one save comes after both. "GONE"
    // missing from the file then shows that the cancelled value did not come along with the
    // accepted one.
    Run({"-NS", Path("App/App.sproj")}, [&] {
        InOptions(
            [](TProjectOptionsDialog& dialog) { SetRow(dialog, "Sarvik Compiler", "Conditional defines", "GONE"); },
            "CancelButton");
        InOptions(
            [](TProjectOptionsDialog& dialog) { SetRow(dialog, "Sarvik Compiler", "Conditional defines", "MINE"); });
        Menu("FileSaveAllItem");
    });
    const std::string saved = Read("App/App.sproj");
    EXPECT_THAT(saved, HasSubstr("<ORMIC_Define>MINE;"));
    EXPECT_THAT(saved, Not(HasSubstr("GONE")));
    // The texts include line breaks and indentation, so the layout round the notes is checked as
    // well. The comment that followed the root element is expected as the last thing inside it,
    // ahead of the closing tag.
    for (const char* kept :
         {"<!-- the user's note -->\r\n\t\t<PropertyGroup", "<Notes><![CDATA[a < b && c]]></Notes>",
          "\t\t\t<!-- last -->\r\n\t\t</PropertyGroup>", "\t\t<!-- after the project -->\r\n\t</Project>"})
        EXPECT_THAT(saved, HasSubstr(kept));
}

TEST_F(ProjectOptionsJourney, ThePagesTreeShowsEveryNameWhole) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        InOptions([](TProjectOptionsDialog&) {
            auto& tree = Get<TVirtualTree>("trvwPageNodes");
            // Nested pages are opened up too, as their indentation leaves the least room for a
            // name.
            tree.FullExpand();
            Settle();
            // Compares the width of a node's cell with the width that its text takes in the tree's
            // font. The count at the end keeps the check from passing on a tree that is empty or
            // nearly so.
            const auto everyNameWhole = [&tree] {
                int names = 0;
                for (TVirtualNode* node = tree.First(); node; node = tree.Next(node), ++names) {
                    const std::string name = tree.OnGetText(*node, 0);
                    EXPECT_GE(tree.CellRect(node).width(), tree.fontMetrics().horizontalAdvance(ToQt(name))) << name;
                }
                EXPECT_GT(names, 5);
            };
            // As the dialog opens, every name shows without scrolling.
            everyNameWhole();
            EXPECT_FALSE(tree.horizontalScrollBar()->isVisible());
            // The user narrows the pane as far as it goes, dragging the splitter's handle: the names scroll.
            QSplitterHandle& handle = *Get<QSplitter>("Splitter1").handle(1);
            // The target lies a whole tree's width to the left, further than the pane can shrink,
            // so the splitter has to stop at the tree's minimum width.
            const QPoint from = handle.rect().center(), to = from - QPoint(tree.width(), 0);
            QTest::mousePress(&handle, Qt::LeftButton, {}, from);
            // Built by hand to state the left button as held: a move has no button of its own, and
            // the splitter's handle ignores a move without the left button down.
            QMouseEvent drag(QEvent::MouseMove, to, handle.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(&handle, &drag);
            QTest::mouseRelease(&handle, Qt::LeftButton, {}, to);
            Settle();
            ASSERT_EQ(tree.width(), tree.minimumWidth());
            everyNameWhole();
            EXPECT_TRUE(tree.horizontalScrollBar()->isVisible());
        });
        // The new project was never saved, so closing it asks about that. The answer is registered
        // last, for the question that comes when the session ends.
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ProjectOptionsJourney, TheDefaultBoxStandsInTheRowOfTheButtons) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        InOptions([](TProjectOptionsDialog& dialog) {
            // Measured in the dialog's coordinates, as the two widgets may have different parents,
            // and at the centre, as their heights may differ.
            const auto middle = [&dialog](QWidget& widget) {
                return widget.mapTo(&dialog, widget.rect().center()).y();
            };
            EXPECT_EQ(middle(*dialog.DefaultOpts), middle(Get("OKButton")));
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ProjectOptionsJourney, TabAndShiftTabGoRoundEveryControlOfTheDialog) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        InOptions([](TProjectOptionsDialog& dialog) {
            Open(dialog, "Sarvik Compiler");
            // The starting point of the round. The walk ends when the focus is back here, which is
            // why the last name has to be "DefaultOpts" in both directions.
            FocusControl(dialog.DefaultOpts);
            Settle();
            for (const char* key : {"Tab", "Shift+Tab"}) {
                // Holds the names of the controls in the order in which the key reached them. A
                // control that traps the focus, or one that is skipped, shows in the list printed
                // on failure.
                const TStrings round = TabRound(key);
                EXPECT_EQ(round.back(), "DefaultOpts") << key << ": " << Join(round, " ");
                for (const char* name : {"trvwPageNodes", "PropEdit", "OKButton", "CancelButton", "HelpButton"})
                    EXPECT_THAT(round, testing::Contains(name)) << key << ": " << Join(round, " ");
            }
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ProjectOptionsJourney, FoldersShowWithSlashesAndTheProgramHasNoExtension) {
    Run({"-NS", WriteProgram("App/App.spr", "")}, [&] {
        EXPECT_EQ(Project().GetTargetName(), Path("App/Debug/Linux64/App"));
        InOptions([&](TProjectOptionsDialog& dialog) {
            Open(dialog, "Sarvik Compiler");
            auto* list = FindComponent<TInspListBox>(dialog.Pages().ActivePage(), "PropList");
            ASSERT_TRUE(list && list->SetSelectedPropertyPath("Output directory"));
            EXPECT_EQ(list->CurItem()->GetValue(), "./$(Config)/$(Platform)");
            SetRow(dialog, "Sarvik Compiler", "Output directory", "out/$(Platform)");
        });
        // The macro is replaced in the target's name: "out/$(Platform)" gives App/out/Linux64/App,
        // where the default "./$(Config)/$(Platform)" gave App/Debug/Linux64/App.
        EXPECT_EQ(Project().GetTargetName(), Path("App/out/Linux64/App"));
        Menu("FileSaveAllItem");
    });
    // The folder is typed and shown with slashes but kept in the project file with backslashes,
    // and the macro stays unexpanded there.
    EXPECT_THAT(Read("App/App.sproj"), HasSubstr("<ORMIC_ExeOutput>out\\$(Platform)</ORMIC_ExeOutput>"));
}

/// A value of the version keys opens for editing at a click, as a row's value does on the other pages and in the Object
/// Inspector: what is pasted then goes into it.
TEST_F(ProjectOptionsJourney, AVersionKeysValueOpensForEditingAtAClick) {
    TResFile().SaveToFile(Write("App/App.res", ""));
    Run({"-NS", WriteApplication()});
    Run({"-NS", Path("App/App.sproj")}, [&] {
        InOptions(
            [&](TProjectOptionsDialog& dialog) {
                Open(dialog, "Version Info");
                Click("cbIncludeVerInfo");
                auto& grid = Get<QTableWidget>("ValueGrid");
                const auto found = grid.findItems("CompanyName", Qt::MatchExactly);
                // Exactly one match, so front() below is valid and the row is the right one.
                ASSERT_EQ(found.size(), 1);
                const QModelIndex value = grid.model()->index(found.front()->row(), 1);
                // Needed before the click: the row's rectangle has to lie in the viewport for the
                // mouse to hit it.
                grid.scrollTo(value);
                QGuiApplication::clipboard()->setText("Acme");
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(value).center());
                Settle();
                // No key opens the editor in between, so the paste can land in the cell only if
                // the click alone began the editing. Return then stores the text in the item that
                // is read next.
                Press("Ctrl+V");
                Press("Return");
                EXPECT_EQ(FromQt(grid.item(value.row(), 1)->text()), "Acme");
            },
            "CancelButton");
    });
}

TEST_F(ProjectOptionsJourney, ASearchPathsListShowsItsFoldersWithSlashes) {
    Run({"-NS", WriteProgram("App/App.spr", "")}, [&] {
        InOptions([&](TProjectOptionsDialog& dialog) {
            SetRow(dialog, "Sarvik Compiler", "Search path", "../lib;sub/units");
            // Registered before Edit opens the list's dialog on top of the options, and waited for
            // inside these steps, so the inner dialog is finished before OK is clicked on the
            // outer one.
            ExpectDialog("InheritedListEditDlg", [](QWidget& list) {
                EXPECT_THAT(dynamic_cast<tavrin::TOrderedListEditDlg&>(list).Values(),
                            testing::ElementsAre("../lib", "sub/units"));
                Click("OKButton");
            });
            auto* list = FindComponent<TInspListBox>(dialog.Pages().ActivePage(), "PropList");
            list->CurItem()->Edit();
            WaitForDialogs();
        });
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/App.sproj"), HasSubstr("..\\lib;sub\\units"));
}

TEST_F(ProjectOptionsJourney, ASearchPathRowKeepsAFolderTypedTwiceOnce) {
    // The list's dialog refuses a folder it already holds; the row agrees, whichever separator the user typed.
    Run({"-NS", WriteProgram("App/App.spr", "")}, [&] {
        InOptions([&](TProjectOptionsDialog& dialog) {
            // Five folders go in and three stay. The third repeats the first, the fourth is the
            // second with the other separator, and the fifth differs in the case of a letter,
            // which makes it another folder.
            SetRow(dialog, "Sarvik Compiler", "Search path", "../lib;sub/units;../lib;sub\\units;Sub/units");
            ExpectDialog("InheritedListEditDlg", [](QWidget& list) {
                EXPECT_THAT(dynamic_cast<tavrin::TOrderedListEditDlg&>(list).Values(),
                            testing::ElementsAre("../lib", "sub/units", "Sub/units"));
                Click("OKButton");
            });
            auto* list = FindComponent<TInspListBox>(dialog.Pages().ActivePage(), "PropList");
            list->CurItem()->Edit();
            WaitForDialogs();
        });
        Menu("FileSaveAllItem");
    });
    // The order of first mention is kept, and the inherited path follows the row's own folders.
    EXPECT_THAT(Read("App/App.sproj"), HasSubstr(">..\\lib;sub\\units;Sub\\units;$(ORMIC_UnitSearchPath)<"));
}

TEST_F(ProjectOptionsJourney, TheProgramsExtensionIsAnOptionThatASourceOfBeforeHandsOver) {
    // A source of before states it as a directive, which still names the program.
    Run({"-NS", Write("App/App.spr", "program App;\n\n{$E run}\n\nbegin\nend.\n")}, [&] {
        EXPECT_EQ(Project().GetTargetName(), Path("App/Debug/Linux64/App.run"));
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_TRUE(FileExists(Path("App/Debug/Linux64/App.run")));
        InOptions([&](TProjectOptionsDialog& dialog) {
            Open(dialog, "Application");
            EXPECT_EQ(Text(&Get("AppFileExt")), "run");
            Fill("AppFileExt", "bin");
        });
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_TRUE(FileExists(Path("App/Debug/Linux64/App.bin")));
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/App.sproj"), HasSubstr("<TargetExt>bin</TargetExt>"));
    // The directive has left the source with the blank line after it; the extension is now stated
    // in the project file alone.
    EXPECT_EQ(Read("App/App.spr"), "program App;\n\nbegin\nend.\n");

    // A new session, so the extension can come only from what was saved.
    Run({"-NS", Path("App/App.sproj")}, [&] {
        EXPECT_EQ(Project().GetTargetName(), Path("App/Debug/Linux64/App.bin"));
        InOptions([&](TProjectOptionsDialog& dialog) {
            Open(dialog, "Application");
            Fill("AppFileExt", "");
        });
        EXPECT_EQ(Project().GetTargetName(), Path("App/Debug/Linux64/App"));
        Menu("FileSaveAllItem");
    });
    // An emptied extension removes the element and does not leave an empty one.
    EXPECT_THAT(Read("App/App.sproj"), Not(HasSubstr("TargetExt")));
}

TEST_F(ProjectOptionsJourney, ALibraryIsNamedByItsOptionsAndKeepsItsManifest) {
    TResFile resources;
    // Put into the resource file before the project is opened, to be found again after the options
    // have been saved.
    resources.Add(std::make_unique<TResEntry>(24, 1, "<assembly/>"));
    resources.SaveToFile(Write("App/App.res", ""));
    // A library's page shows no title or help file, and keeps those that its source has.
    Run({"-NS", Write("App/App.spr", "library App;\n\n{$R *.res}\n\nbegin\n  Application.Title := 'Kept';\n"
                                     "  Application.HelpFile := 'app.hlp';\nend.\n")},
        [&] {
        EXPECT_EQ(ExtractFileName(Project().GetTargetName()), "libApp.so");
        InOptions([&](TProjectOptionsDialog& dialog) {
            EXPECT_FALSE(dialog.Pages().Find("TApplicationFormsPage"));
            Open(dialog, "Application");
            // A slash cannot be part of a file's name, so the first click on OK is answered with a
            // message and the dialog stays open. The values filled in after it are accepted by the
            // click that InOptions makes.
            Fill("ecSOSuffix", "a/b");
            ExpectMessage("Name cannot contain");
            Click("OKButton");
            Fill("ecSOSuffix", "64");
            Fill("ecSOPrefix", "lib");
            Fill("ecSOVersion", "1.0");
        });
        // Prefix, name, suffix, ".so" and version in turn: lib + App + 64 + .so + .1.0.
        EXPECT_EQ(ExtractFileName(Project().GetTargetName()), "libApp64.so.1.0");
        // No page is chosen here: the dialog has to open on the one it was closed with.
        InOptions([](TProjectOptionsDialog& dialog) { EXPECT_EQ(dialog.GetCurrentArea(), "Application"); });
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/App.spr"), HasSubstr("{$LIBSUFFIX '64'}"));
    EXPECT_THAT(Read("App/App.spr"), testing::AllOf(HasSubstr("Application.Title := 'Kept';"),
                                                    HasSubstr("Application.HelpFile := 'app.hlp';")));
    EXPECT_THAT(Read("App/App.res"), HasSubstr("<assembly/>"));
}

TEST_F(ProjectOptionsJourney, APackageStatesItsDescriptionInItsSource) {
    TResFile().SaveToFile(Write("App/App.res", ""));
    Run({"-NS", Write("App/App.spk", "package App;\n\n{$R *.res}\n{$DESIGNONLY}\n\nrequires\n  rtl;\n\nend.\n")}, [&] {
        InOptions([](TProjectOptionsDialog& dialog) {
            Open(dialog, "Description");
            // Read from {$DESIGNONLY} in the source. Choosing the other button has to replace that
            // directive, not add a second one beside it.
            EXPECT_TRUE(Get<QRadioButton>("rbDesigntime").isChecked());
            Fill("EditDescription", "Tom's tools");
            Click("rbRuntime");
            Screenshot("project-options-Description");
        });
        Menu("FileSaveAllItem");
    });
    // The quote in the text is doubled, as a Pascal string needs it.
    EXPECT_THAT(Read("App/App.spk"), testing::AllOf(HasSubstr("{$DESCRIPTION 'Tom''s tools'}"), HasSubstr("{$RUNONLY}"),
                                                    Not(HasSubstr("DESIGNONLY"))));
}

TEST_F(ProjectOptionsJourney, NewProjectsStartFromTheDefaultsAndFindUnitsOnTheLibraryPath) {
    WriteUnit("Shared/Greetings.pas", "Greeting", "hello");
    Run({"-NS"}, [&] {
        // Returns steps that hold the pointer itself, so the path given must outlive them, as a
        // string literal does.
        const auto setSearchPath = [](const char* path) {
            return [path](TProjectOptionsDialog& dialog) { SetRow(dialog, "Sarvik Compiler", "Search path", path); };
        };
        // No project is open in this session, so the dialog edits the defaults for new projects.
        // That is also why the box for making values the default is expected to be disabled below.
        InOptions(setSearchPath("/dropped"), "CancelButton");
        InOptions([](TProjectOptionsDialog& dialog) {
            EXPECT_FALSE(dialog.DefaultOpts->isEnabled());
            SetRow(dialog, "Sarvik Compiler", "Conditional defines", "MINE");
        });
        ExpectDialog("Options", [&](QWidget& dialog) {
            dynamic_cast<TBaseOptionsForm&>(dialog).SetCurrentArea("Environment Options.Sarvik Options.Library");
            Settle();
            Screenshot("library-options");
            Fill("ecLibraryPath", Path("Shared"));
            Click("OKButton");
        });
        Menu("ToolsOptionsItem");
    });
    // The program prints "hello" only if both defaults arrive: without MINE the statement is not
    // compiled, and without the library path the unit Greetings is not found.
    Run({"-NS", WriteProgram("App/App.spr", "{$IFDEF MINE}Write(Greeting){$ENDIF}", "Greetings")},
        [&] { EXPECT_EQ(CompileAndRun(), "hello"); });
    EXPECT_THAT(Read("App/App.sproj"), Not(HasSubstr("dropped")));
}

}  // namespace

// Stands outside the unnamed namespace but can still use the fixture, as names from it are visible
// in the rest of the file.
TEST_F(ProjectOptionsJourney, AProjectKeptInTheOlderFormKeepsItsChangedOptions) {
    // Set before the first run, so that the IDE reads it as it starts.
    WithSettings([](TRegistryIniFile& settings) { settings.WriteString("Globals", "MSBuildSarvik", "False"); });
    WriteProgram("Say.spr", "");
    const std::string old = Write("Say.orvoproj", R"(<QuorvelProject>
  <PersonalityInfo><Option><Option Name="Personality">Sarvik.Personality</Option></Option></PersonalityInfo>
  <Sarvik.Personality><Source><Source Name="MainSource">Say.spr</Source></Source></Sarvik.Personality>
</QuorvelProject>)");
    Run({"-NS", old}, [&] {
        ASSERT_FALSE(Project().GetSupportMSBuild());
        InOptions([](TProjectOptionsDialog& dialog) { SetRow(dialog, "Sarvik Compiler", "Conditional defines", "MINE"); });
        EXPECT_TRUE(Project().GetModified());
        Menu("FileSaveAllItem");
        // Saved once its files are on the disk.
        WaitFor([] { return !Project().GetModified(); });
        EXPECT_FALSE(Project().Target().GetOptionsModified());
    });
    EXPECT_FALSE(FileExists(Path("Say.sproj")));
    // With its configurations, which it has no other file for.
    EXPECT_THAT(Read("Say.orvoproj"), testing::AllOf(HasSubstr("MINE"), HasSubstr("Release")));
    // Opened again to show that the define was read from the older file itself, and that loading
    // it does not mark the options as changed.
    Run({"-NS", old}, [&] {
        EXPECT_THAT(ConfigurationsOf(As<ICustomProject>(&Project()))->GetBaseConfiguration()->GetValues("ORMIC_Define"),
                    testing::Contains("MINE"));
        EXPECT_FALSE(Project().Target().GetOptionsModified());
    });
}
