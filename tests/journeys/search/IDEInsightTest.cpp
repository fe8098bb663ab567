#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

#include "controls/FilterEdit.h"
#include "controls/InspListBox.h"
#include "controls/PropertySheets.h"
#include "controls/VirtualTree.h"
#include "pellam/personality/options/ProjectPageNames.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/workbench/options/OptionPageScanner.h"
#include "tavrin/workbench/search/FileInsightItems.h"
#include "tavrin/workbench/search/IDEInsightForm.h"
#include "tavrin/workbench/search/IDEInsightItems.h"
#include "tavrin/workbench/search/IDEInsightService.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Undo.h"
#include "ui/Components.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/PageDescription.h"
#include "ui/QtText.h"

namespace tavrin {

void PrintTo(const TScannedCaption& control, std::ostream* out) {
    *out << control.Name << " \"" << control.Caption << "\"";
}

namespace {

using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::StartsWith;

/// The captions that a user reads on the page and cannot find: a labelled field, a check box or a choice that the
/// scanner does not lead to.
std::vector<std::string> UnfoundCaptions(const TPropertySheet& sheet, const std::vector<TScannedCaption>& found) {
    const auto leadsTo = [&](const QWidget* control) {
        const std::string name = ComponentName(control);
        return !name.empty() && std::ranges::find(found, name, &TScannedCaption::Name) != found.end();
    };
    std::vector<std::string> unfound;
    for (const QWidget* control : sheet.findChildren<QWidget*>()) {
        std::string caption;
        const QWidget* target = control;
        if (const auto* label = qobject_cast<const QLabel*>(control);
            label && label->buddy() && !qobject_cast<QPushButton*>(label->buddy())) {
            caption = FromQt(label->text());
            target = label->buddy();
            for (auto* next = qobject_cast<const QLabel*>(target); next && next->buddy();
                 next = qobject_cast<const QLabel*>(target))
                target = next->buddy();
            if (qobject_cast<const QLabel*>(target))
                continue;  // A label that leads only to other labels has nothing to focus.
        } else if (const auto* box = qobject_cast<const QAbstractButton*>(control);
                   box && (qobject_cast<const QCheckBox*>(box) || qobject_cast<const QRadioButton*>(box)) &&
                   !dynamic_cast<const TRadioGroup*>(box->parentWidget())) {
            caption = FromQt(box->text());
        }
        if (!caption.empty() && !leadsTo(target))
            unfound.push_back(Concat({sheet.SheetClassName(), ": ", caption}));
    }
    return unfound;
}

/// A described page, once made, reads as its description does: the groups and label links of its layout are those
/// that the description gives.
void ExpectDescriptionShown(const TPropertySheet& sheet, const std::vector<TScannedCaption>& found) {
    if (!FindPageDescription(sheet.SheetClassName()))
        return;
    TClassResourceScanner scanner;
    std::string area, caption;
    scanner.Scan(sheet, area, caption);
    EXPECT_THAT(scanner.Captions(), testing::UnorderedElementsAreArray(found)) << sheet.SheetClassName();
}

struct IDEInsight : PascalProjects {
    /// Opens the search by its key, takes the steps in it, and waits until it has gone.
    void Search(const std::function<void(TIDEInsightForm&)>& steps) {
        ExpectDialog("VID Odudova", [&](QWidget& dialog) { steps(dynamic_cast<TIDEInsightForm&>(dialog)); });
        Press("Ctrl+.");
        WaitForDialogs();
    }
    /// With `other` open: closes it, opens `app` and changes it, then, with the save of that change held on its way
    /// to the disk, reopens `other` from the search's recent projects. It opens once the save is on the disk and `app`
    /// has closed, and the main thread never waits for the disk meanwhile.
    void ReopenRecentWhileTheOpenGroupSaves(const std::string& other, const std::string& app) {
        WaitFor([&] { return FindDocModule(other) && FindTopEditView(); });
        Menu("FileCloseAllItem");
        WaitFor([&] { return !FindDocModule(other); });
        ASSERT_FALSE(ClosedProjectList.Items().empty());
        const std::string recent = ClosedProjectList.Items().front()->FileName;
        ExpectFileDialog({app});
        Menu("FileOpenProjectItem");
        WaitFor([&] { return FindDocModule(app) && FindTopEditView(); });
        As<IModule>(FindDocModule(app))->GetSource()->GetUndoableWriter()->Insert("{ saved } ");

        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        ExpectMessage("Save changes to", "YesButton");
        New<TFAIRecentFile>(recent, true)->Execute();
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the open waited for the disk";
        ASSERT_TRUE(FindDocModule(app)) << "closed before the save was on the disk";
        EXPECT_FALSE(FindDocModule(other));
        held.Release();
        WaitFor([&] { return FindDocModule(other) && !FindDocModule(app); });
        EXPECT_THAT(ReadFile(app), StartsWith("{ saved } "));
    }
    /// Types the words and waits for the results to show them.
    static void Find(TIDEInsightForm& form, std::string_view words) {
        Type(words);
        form.FilterEdit().Flush();
    }
    static std::string Chosen(TIDEInsightForm& form) {
        TVirtualNode* node = form.DrawTree().FirstSelected();
        return node ? form.DrawTree().OnGetText(*node, 0) : std::string();
    }
};

TEST_F(IDEInsight, BuildAllRunsTheCommandOfTheProjectMenu) {
    Run({"-NS", WriteProgram("Say.spr", "")}, [&] {
        std::optional<TCompileResult> result;
        const auto id = Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Add(
            [&](TCompileResult r, const TBuildControl&) { result = r; });
        TFinally unsubscribe([&] { Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Remove(id); });
        Search([&](TIDEInsightForm& form) {
            Find(form, "build all");
            EXPECT_THAT(Chosen(form), HasSubstr("Build All Projects"));
            Press("Enter");
        });
        WaitFor([&] { return result.has_value(); });
        EXPECT_EQ(result, TCompileResult::Succeeded) << BuildMessages();
        EXPECT_TRUE(FileExists(Project().GetTargetName()));
    });
}

// Every command that the main menu offers now is found by the words of its caption, those of the windows that bring
// their own View item among them.
TEST_F(IDEInsight, EveryCommandOfTheMainMenuIsFoundByItsCaption) {
    Run({"-NS", WriteProgram("Say.spr", "")}, [&] {
        std::vector<std::string> captions;
        const std::function<void(const QWidget&)> gather = [&](const QWidget& menu) {
            for (QAction* entry : menu.actions()) {
                if (entry->menu())
                    gather(*entry->menu());
                else if (auto* action = dynamic_cast<TAction*>(entry); action && !action->Category().empty() &&
                                                                       (action->Update(), action->isEnabled()) &&
                                                                       action->isVisible())
                    captions.push_back(Trim(ReplaceStr(StripAmpersand(action->Caption()), "...", "")));
            }
        };
        gather(*Service<INTAServices>()->GetMainMenu());
        ASSERT_THAT(captions, testing::Contains("Structure"));
        std::vector<std::string> unfound;
        Search([&](TIDEInsightForm& form) {
            for (const std::string& caption : captions) {
                form.FilterEdit().setText(ToQt(caption));
                form.FilterEdit().Flush();
                const std::string last = caption.substr(caption.rfind(' ') + 1);
                if (!form.DrawTree().Find(
                        [&](TVirtualNode& node) { return ContainsText(form.DrawTree().OnGetText(node, 0), last); }))
                    unfound.push_back(caption);
            }
            Press("Esc");
        });
        EXPECT_THAT(unfound, IsEmpty());
    });
}

TEST_F(IDEInsight, ConsoleOffersTheNewItemAndCreatesTheProject) {
    Run({"-NS"}, [&] {
        ASSERT_EQ(MainProjectGroup().GetActiveProject(), nullptr);
        Search([&](TIDEInsightForm& form) {
            Find(form, "console");
            // The commands come first; the new item is further down, under "New Items".
            for (int row = 0; row < 30 && !Chosen(form).starts_with("Console Application"); ++row)
                Press("Down");
            ASSERT_THAT(Chosen(form), HasSubstr("Console Application"));
            Press("Enter");
        });
        WaitFor([] { return MainProjectGroup().GetActiveProject() != nullptr; });
        EXPECT_THAT(MainSource(), HasSubstr("program"));
        MainProjectGroup().CloseProjectGroup();
    });
}

/// A recent project opened from the search while the open group's saves are on their way opens once they are on the
/// disk and the project before has closed: the window answers meanwhile, and the main thread never waits for the disk.
TEST_F(IDEInsight, ARecentProjectOpensOnceTheOpenGroupsSaveIsOnTheDisk) {
    const std::string other = Write("other/Other.dpr", "program Other;\n\nbegin\nend.\n");
    const std::string app = Write("app/App.dpr", "program App;\n\nbegin\nend.\n");
    Run({"-NS", other}, [&] {
        ReopenRecentWhileTheOpenGroupSaves(other, app);
    });
}

/// A recent project whose file is large is read ahead behind progress, and opens after that, outside the command
/// that asked for it: while the open group's saves are on their way it still opens only once they are on the disk and
/// the project before has closed, the window answering meanwhile.
TEST_F(IDEInsight, ALargeRecentProjectOpensOnceTheOpenGroupsSaveIsOnTheDisk) {
    const std::string other = Write("other/Other.dpr", "program Other;\n\nbegin\nend.\n");
    const std::string app = Write("app/App.dpr", "program App;\n\nbegin\nend.\n");
    // Opening the source makes the project file; a note of some megabytes on its first item makes it a large one.
    Run({"-NS", other});
    std::string project = Read("other/Other.sproj");
    const size_t item = project.find(" Include=\"");
    ASSERT_NE(item, std::string::npos) << project;
    project.insert(item, Format(" Note=\"%s\"", std::string(size_t{3} << 20, 'n')));
    Write("other/Other.sproj", project);
    Tolerate("LoadingDialog");
    Run({"-NS", Path("other/Other.sproj")}, [&] {
        ReopenRecentWhileTheOpenGroupSaves(other, app);
    });
}

TEST_F(IDEInsight, TabStopsOpensTheEditorOptionsOnThatField) {
    Run({"-NS"}, [&] {
        std::string area, focused;
        Search([&](TIDEInsightForm& form) {
            Find(form, "tab stops");
            EXPECT_THAT(Chosen(form), HasSubstr("Tab stops"));
            ExpectDialog("Options", [&](QWidget& dialog) {
                area = dynamic_cast<TBaseOptionsForm&>(dialog).GetCurrentArea();
                // An editable box gives the focus to its line, which has no name of its own.
                for (const QWidget* widget = dialog.focusWidget(); widget && focused.empty();
                     widget = widget->parentWidget())
                    focused = ComponentName(widget);
                Click("CancelButton");
            });
            Press("Enter");
        });
        EXPECT_EQ(area, "Editor Options.Source Options");
        EXPECT_EQ(focused, "eoTabRack");
    });
}

TEST_F(IDEInsight, OptionsPagesReachedByTheTreeAndBySearchKeepTheirChangesAfterOk) {
    const auto checked = [](std::string_view name) { return Get<QCheckBox>(name).isChecked(); };
    Run({"-NS"}, [&] {
        ASSERT_TRUE(EnvironmentOptions().EditorOptionsSortPagesMenu.Value());
        ASSERT_TRUE(EnvironmentOptions().ShowImageOnTabs.Value());
        ExpectDialog("Options", [&](QWidget& dialog) {
            // A page not yet shown is not made, though the tree names it.
            EXPECT_FALSE(FindComponent<QWidget>(&dialog, "EditorDisplay"));
            auto& tree = Get<TVirtualTree>("trvwPageNodes");
            TVirtualNode* display = tree.Find([&](TVirtualNode& node) { return tree.OnGetText(node, 0) == "Display"; });
            ASSERT_TRUE(display);
            tree.SelectOnly(display);
            Settle();
            EXPECT_EQ(dynamic_cast<TBaseOptionsForm&>(dialog).GetCurrentArea(), "Editor Options.Display");
            EXPECT_TRUE(checked("cbSortPagesMenu"));
            Click("cbSortPagesMenu");
            Click("OKButton");
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
        EXPECT_FALSE(EnvironmentOptions().EditorOptionsSortPagesMenu.Value());

        Search([&](TIDEInsightForm& form) {
            Find(form, "show image on tabs");
            EXPECT_THAT(Chosen(form), HasSubstr("Show image on tabs"));
            ExpectDialog("Options", [&](QWidget& dialog) {
                EXPECT_EQ(dynamic_cast<TBaseOptionsForm&>(dialog).GetCurrentArea(), "Editor Options.Display");
                EXPECT_FALSE(FindComponent<QWidget>(&dialog, "CodeInsightOptionsPg"));
                EXPECT_FALSE(checked("cbSortPagesMenu"));
                EXPECT_TRUE(checked("eoShowImageOnTabs"));
                Click("eoShowImageOnTabs");
                Click("OKButton");
            });
            Press("Enter");
        });
        EXPECT_FALSE(EnvironmentOptions().ShowImageOnTabs.Value());
    });
    Run({"-NS"}, [&] {
        EXPECT_FALSE(EnvironmentOptions().EditorOptionsSortPagesMenu.Value());
        EXPECT_FALSE(EnvironmentOptions().ShowImageOnTabs.Value());
    });
}

TEST_F(IDEInsight, AnOptionsPageDuringABackgroundBuildStopsItAndOpensOnceItHasEnded) {
    SetCompiling("BackgroundCompilation", true);
    // A program that fpc takes seconds to compile.
    std::string body;
    for (int number = 0; number < 30'000; ++number)
        body += Format("procedure P%d; begin WriteLn(%d); end;\n", number, number);
    Write("app/App.spr", "program App;\n" + body + "begin\nend.\n");

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ProjectBuildItem");
        WaitFor([] { return CompileThreadActive(); });
        bool shownAfterTheBuild = false;
        Search([&](TIDEInsightForm& form) {
            Find(form, "tab stops");
            ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
            Press("Enter");
        });
        WaitForDialogs();
        // The window went on while the build stopped.
        EXPECT_TRUE(CompileThreadActive());
        ExpectDialog("Options", [&](QWidget&) {
            shownAfterTheBuild = !CompileThreadActive();
            Click("CancelButton");
        });
        WaitForDialogs();
        EXPECT_TRUE(shownAfterTheBuild);
    });
}

TEST_F(IDEInsight, OutputDirectoryOpensTheProjectOptionsOnItsRow) {
    Run({"-NS", WriteProgram("Say.spr", "")}, [&] {
        std::string page, row;
        Search([&](TIDEInsightForm& form) {
            Find(form, "output directory");
            for (int step = 0; step < 30 && !Chosen(form).starts_with("Output directory ("); ++step)
                Press("Down");
            ASSERT_EQ(Chosen(form), "Output directory (Project Options | Sarvik Compiler)");
            ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& dialog) {
                TPropertySheet* active = dynamic_cast<TBaseOptionsForm&>(dialog).Pages().ActivePage();
                page = active ? active->Path() : "";
                if (auto* rows = active ? FindComponent<TInspListBox>(active, "PropList") : nullptr)
                    row = rows->GetCurItemPath();
                Click("CancelButton");
            });
            Press("Enter");
        });
        EXPECT_EQ(page, "Sarvik Compiler");
        EXPECT_EQ(row, "Output directory");
    });
}

TEST_F(IDEInsight, EveryCaptionOfEveryOptionPageIsFoundAndLeadsToItsControl) {
    Run({"-NS"}, [&] {
        // Every page made at once and gone over is the test's own check, not what a user does, who opens one page at
        // a time: the stall meter leaves it out.
        Aside([&] {
            const auto pages = ScanEnvironmentPages();
            TStrings classes;
            TPropertySheetControl made;
            for (const auto& page : pages) {
                classes.push_back(page.PageClass);
                const TPropertySheet* sheet = made.Add(page.PageClass);
                ASSERT_TRUE(sheet) << page.PageClass;
                EXPECT_THAT(UnfoundCaptions(*sheet, page.Controls), IsEmpty());
                for (const auto& control : page.Controls)
                    EXPECT_TRUE(FindComponent<QWidget>(sheet, control.Name)) << page.PageClass << " " << control.Name;
                ExpectDescriptionShown(*sheet, page.Controls);
            }
            for (int index = 0; index <= static_cast<int>(pellam::TProjPage::BuildEvents); ++index) {
                const std::string pageClass(pellam::PageClassName(static_cast<pellam::TProjPage>(index)));
                TClassResourceScanner scanner;
                std::string area, caption;
                if (!scanner.Scan(pageClass, area, caption))
                    continue;
                classes.push_back(pageClass);
                const TPropertySheet* sheet = made.Add(pageClass);
                ASSERT_TRUE(sheet) << pageClass;
                EXPECT_THAT(UnfoundCaptions(*sheet, scanner.Captions()), IsEmpty());
                ExpectDescriptionShown(*sheet, scanner.Captions());
            }
            EXPECT_THAT(classes, IsSupersetOf({"TApplicationOptionsPage", "TVersionInfoPage", "TDebuggerLocalPage",
                                               "TEditBuildEventsPage"}));
            EXPECT_THAT(classes, IsSupersetOf({"TEnvironmentOptionsPage", "TEditorOptions", "TEditorSourceOptionsPg",
                                               "TEditorDisplay", "TEditorColor", "TDebuggerOptionsPage"}));
        });
    });
}

/// A user who designs a form and takes its components from the search.
struct PaletteInsight : IDEInsight {
    /// The rows of the results under that category.
    static TStrings Rows(TIDEInsightForm& form, std::string_view category) {
        TStrings rows;
        for (TVirtualNode* node = form.DrawTree().First(); node; node = form.DrawTree().Next(node))
            if (const TNodeData* data = NodeDataOf(*node); data->Item && node->Parent() &&
                                                           NodeDataOf(*node->Parent())->Category &&
                                                           NodeDataOf(*node->Parent())->Category->Caption == category)
                rows.push_back(form.DrawTree().OnGetText(*node, 0));
        return rows;
    }
};

TEST_F(PaletteInsight, WithTheFormInFrontAComponentOfThePaletteIsFoundAndPlacedByEnter) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ClickViewTab("Code");
        Search([&](TIDEInsightForm& form) {
            Find(form, "tbutton");
            EXPECT_THAT(Rows(form, "Component Palette"), IsEmpty()) << "the code editor is in front";
            Press("Escape");
        });
        ClickViewTab("Design");
        WaitFor([] { return ActiveDesigner() != nullptr; });
        Search([&](TIDEInsightForm& form) {
            Find(form, "tbutton");
            EXPECT_THAT(Rows(form, "Component Palette"), testing::Contains("TButton (Standard)"));
            for (int row = 0; row < 30 && Chosen(form) != "TButton (Standard)"; ++row)
                Press("Down");
            ASSERT_EQ(Chosen(form), "TButton (Standard)");
            Press("Enter");
        });
        WaitFor([] { return ActiveDesigner()->FindComponent("Button1") != nullptr; });
        EXPECT_EQ(ActiveDesigner()->FindComponent("Button1")->GetParentComponent()->GetName(), "Form1");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(IDEInsight, ACategorySwitchedOffStaysOffAfterARestart) {
    Run({"-NS"}, [&] {
        Search([&](TIDEInsightForm& form) {
            form.PopulateCategoriesMenu();
            for (QAction* entry : form.CategoriesMenu().actions())
                if (entry->text() == "Desktop SpeedSettings")
                    entry->setChecked(false);
            Find(form, "default");
            EXPECT_EQ(form.DrawTree().Find([](TVirtualNode& node) {
                const TNodeData* data = NodeDataOf(node);
                return data->Category && data->Category->Caption == "Desktop SpeedSettings";
            }),
                      nullptr);
            Press("Escape");
        });
    });
    Run({"-NS"}, [&] {
        const auto category = Service<IOTAIDEInsightService>()->GetCategory("Desktop SpeedSettings", false);
        ASSERT_NE(category, nullptr);
        EXPECT_TRUE(category->GetDisabled());
        Search([&](TIDEInsightForm& form) {
            form.PopulateCategoriesMenu();
            const auto entries = form.CategoriesMenu().actions();
            const auto desktops =
                std::ranges::find_if(entries, [](QAction* a) { return a->text() == "Desktop SpeedSettings"; });
            ASSERT_NE(desktops, entries.end());
            EXPECT_FALSE((*desktops)->isChecked());
            Press("Escape");
        });
    });
}

}  // namespace
}  // namespace tavrin
