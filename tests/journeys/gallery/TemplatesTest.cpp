/*
 * Puts units, forms and projects into the repository, makes new projects and files from its
 * entries and from template libraries, and checks names, saved files and program output. Storing
 * and using an entry often happen in separate sessions, so what comes back must have been kept on
 * the disk. Replies to dialogs are queued before the command that raises them. Several journeys
 * read the main thread's count of disk syncs before and after an action; an equal count shows that
 * the action never made that thread wait for the disk.
 */
#include "../pascal/PascalProjects.h"

#include <QApplication>
#include <QFileDialog>
#include <regex>

#include "base/Streams.h"
#include "controls/FilterEdit.h"
#include "pellam/packages/creators/FormTemplates.h"
#include "pellam/packages/creators/SarvikRepositoryItems.h"
#include "plugin-api/ExpertFilter.h"
#include "plugin-api/Services.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/dialogs/GalleryList.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/repository/templates/ProjectTemplateExpert.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Undo.h"

namespace {

using testing::AllOf;
using testing::Contains;
using testing::IsEmpty;
using testing::StartsWith;

struct Templates : PascalProjects {
    /// The Tool Palette's new items would read the gallery as the IDE starts and whenever the active project
    /// changes; these journeys see it read when asked. The palette has loaded before, as it has for a user who turned
    /// its new items off: its first load would turn them on again.
    Templates() {
        WithSettings([](TRegistryIniFile& settings) {
            settings.WriteString("ToolForm", "First Load", "False");
            settings.WriteString("ToolForm", "ShowPaletteWizards", "False");
        });
    }

    // Queues the reply and returns before the dialog opens, which is why title and callback are
    // captured by copy. The callback runs after the title is filled in and before OK is clicked,
    // so it is the place to queue messages that OK raises.
    void ExpectTitle(std::string title, std::function<void()> then = [] {}) {
        ExpectDialog("Add to Repository", [=](QWidget&) {
            Fill("edTitle", title);
            then();
            Click("OKButton");
        });
    }

    // Moves the first item of exactly this name out of the loaded gallery, so the caller owns it.
    // A missing name throws, and callers use the result without a null check.
    static std::unique_ptr<TGalleryItem> Item(std::string_view name) {
        for (auto& item : LoadWholeGallery())
            if (item->Name == name)
                return std::move(item);
        throw Exception(Format("The gallery has no \"%s\"", name));
    }

    // A failed assertion leaves only this helper: the failure is recorded, and the calling journey
    // goes on.
    static void AddShownUnit() {
        ASSERT_TRUE(EditorActionLists().BaseActionList->Find("ecAddToRepository")->Execute());
    }

    // Replaces the whole repository file, so entries stored before are no longer in it.
    static void Store(std::string_view items) {
        WriteFile(ObjectRepository->GetPath(),
                  Format("<LinteraObjectRepository><Items>%s</Items></LinteraObjectRepository>", items));
    }

    /// A library with the project template "Demo", whose wizard asks for a word in a dialog of that name; answers the
    /// library's file.
    std::string WriteDemoLibrary() const {
        Write("lib/t/Demo.sproj",
              R"(<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003"><PropertyGroup>
            <ProjectGuid>{${ProjectGuid}}</ProjectGuid><ProjectVersion>12.3</ProjectVersion>
            <MainSource>${ProjectModuleName}.spr</MainSource></PropertyGroup>
            <ProjectExtensions><Quorvel.Personality>Sarvik.Personality</Quorvel.Personality></ProjectExtensions>
            <Import Project="$(ORVO)\Bin\Mirtane.Sarvik.Targets"/></Project>)");
        Write("lib/t/Demo.spr", "program ${UnitName};\n\nbegin\n  Write(Word, More);\nend.\n");
        // Writes the constants of both units below. With "typed" in the wizard's WordEdit, Word is
        // 'typed ' with its trailing space and More is the form name, which gives "typed Form2".
        Write("lib/t/Part.pas",
              "unit ${UnitName};\ninterface\nconst Word = '${WordEdit.Text} ';\nimplementation\nend.\n");
        // Has the same file name as the unit one folder up, so the two need different unit names
        // once they are in one project.
        Write("lib/t/more/Part.pas",
              "unit ${UnitName};\ninterface\nconst More = '${FormName}';\nimplementation\nend.\n");
        // Unwanted.pas is listed but never written: the wizard's GetProjectFiles has to take it
        // off the list. FormClass is the name under which a journey registers that wizard.
        const std::string library = Write("lib/demo.orvotemplatelib", R"(<TemplateLibrary id="L"><Items>
            <Item id="d" Creator="ProjectTemplateCreator"><Name>Demo</Name><Personality>Sarvik.Personality</Personality>
            <FilePath>t</FilePath><ProjectFile>Demo.sproj<File>Demo.spr</File></ProjectFile>
            <FormClass>TWordForm</FormClass>
            <Files><Module><File>Part.pas</File></Module><File>more\Part.pas</File><File>Unwanted.pas</File></Files>
            </Item></Items></TemplateLibrary>)");
        return library;
    }

    // The names must stand in the order in which the dialogs come, units before the project.
    void SaveAllAs(const TStrings& names) {
        for (const auto& name : names)
            ExpectFileDialog({Path(name)});
        Menu("FileSaveAllItem");
    }
};

TEST_F(Templates, AStoredUnitComesBackAsANewUnitOfTheActiveProject) {
    Run({"-NS", WriteUnit("old/Greeting.pas", "Hello", "Grüß dich")}, [&] {
        ExpectDialog("Add to Repository", [&](QWidget&) {
            // Blanks alone are no title, so OK stays disabled.
            Fill("edTitle", "  ");
            EXPECT_FALSE(Get("OKButton").isEnabled());
            Fill("edTitle", "Kind words");
            ExpectDialog("New Category Name", [&](QWidget&) {
                // Differs from an existing category only in case, which still counts as taken. The
                // dialog stays open after the message, and the second name goes into the same
                // field.
                Fill("NameEdit", "sarvik files");
                ExpectMessage("The name 'Sarvik Files' is already in use.");
                Click("OKButton");
                Fill("NameEdit", "Mine");
                Click("OKButton");
            });
            Click("btnNewCategory");
            Screenshot("add-to-repository");
            Click("OKButton");
        });
        AddShownUnit();
        // The same unit stored again gets a file of its own, Greeting1.pas, and does not overwrite
        // the first entry's file.
        ExpectTitle("Second copy");
        AddShownUnit();
        EXPECT_EQ(ExtractFileName(Item("Second copy")->FileName), "Greeting1.pas");
    });
    // Takes the name New1 within the project, so the stored unit has to come back as New2.
    WriteUnit("app/New1.pas", "Other", "");
    Run({"-NS", WriteProgram("app/App.spr", "Write(Hello);", "New1 in 'New1.pas'")}, [&] {
        EXPECT_EQ(Item("Kind words")->Category, "InternalRepositoryCategory.Mine");
        const uint64_t syncs = MainThreadDiskSyncs();
        NewOtherItem("Kind words");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the template's copy waited for the disk";
        EXPECT_THAT(ListedFiles(), Contains("New2.pas"));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("unit New2;"));
        CheckFileDates();
        // Hello is declared only in the unit that came back, so the program compiles only if that
        // unit was added to it. The umlauts also have to survive storing, copying and compiling.
        EXPECT_EQ(CompileAndRun(), "Grüß dich");
        SaveAllAs({"app/Words.pas"});
        // Renaming the project's unit to Words leaves the stored file as it was, ready for the
        // next use.
        EXPECT_THAT(ReadFile(Item("Kind words")->FileName), HasSubstr("unit Greeting;"));
    });
    EXPECT_THAT(Read("app/Words.pas"), HasSubstr("unit Words;"));
}

TEST_F(Templates, AStoredProjectIsCopiedIntoAFolderAndBuildsThere) {
    WriteUnit("app/lib/Words.pas", "Hello", "copied");
    Run({"-NS", WriteProgram("app/App.spr", "Write(Hello);", R"(Words in 'lib\Words.pas')")}, [&] {
        // The typed space leaves the project modified, and that raises the question about saving
        // when OK is clicked.
        TypeBefore("Write(", " ");
        ExpectTitle("First", [&] { ExpectMessage("App must be saved", "YesButton"); });
        const uint64_t syncs = MainThreadDiskSyncs();
        Menu("ProjectAddRepositoryItem");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the project's save before its entry waited for the disk";
        // Each title is also the answer to the question about replacing. No keeps the entry
        // "First", Yes puts "YesButton" in its place, so the file ends up with neither "First" nor
        // "NoButton".
        for (const char* answer : {"NoButton", "YesButton"}) {
            ExpectTitle(answer, [&] { ExpectMessage("is already in the Repository", answer); });
            Menu("ProjectAddRepositoryItem");
        }
        EXPECT_THAT(ReadFile(ObjectRepository->GetPath()),
                    AllOf(HasSubstr("YesButton"), Not(HasSubstr("NoButton")), Not(HasSubstr("First"))));
    });
    // Lies in the target folder before the project is copied there, and must be gone once the copy
    // has opened.
    Write("copy/App.dsk", "");
    Run({"-NS"}, [&] {
        const uint64_t syncs = MainThreadDiskSyncs();
        NewOtherItem("YesButton", [&] { ExpectFileDialog({Path("copy")}); });
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the project's copy waited for the disk";
        // The copy may open after the command has returned, so the journey waits until the active
        // project is the one in the chosen folder.
        WaitFor([&] {
            auto* project = MainProjectGroup().GetActiveProjectObject();
            return project && project->GetFileName() == Path("copy/App.sproj");
        });
        EXPECT_FALSE(FileExists(Path("copy/App.dsk")));
        // With the source folder gone, the build has to find Words.pas inside the copy.
        DeleteTree(Path("app"));
        EXPECT_EQ(CompileAndRun(), "copied");
    });
}

TEST_F(Templates, ACopyGoesNeitherOntoItselfNorOutsideItsTargetUnasked) {
    Write("kept/src/a.txt", "a");
    Write("kept/shared.txt", "theirs");
    Write("out/shared.txt", "mine");
    Run({"-NS"}, [&] {
        TProjectTemplate stored;
        stored.FileName = Path("kept/src");
        // A second path to the source folder: its text differs, so only resolving the link shows
        // that source and target are the same.
        ASSERT_EQ(symlink(Path("kept/src").c_str(), Path("link").c_str()), 0);
        for (const char* target : {"kept/src", "kept/src/below", "link"})
            EXPECT_THROW(stored.CopyProject(Path(target)), Exception) << target;
        // A sibling whose path merely begins with the text of the source's path. Comparing plain
        // prefixes would refuse it as lying inside the source.
        stored.CopyProject(Path("kept/src2"));
        EXPECT_EQ(Read("kept/src2/a.txt"), "a");

        stored.FileName = Path("kept/src/App");
        // Names are relative to the folder of FileName, here kept/src, and keep their relative
        // place under the target. With out/new as target, ..\shared.txt is read from
        // kept/shared.txt and would land on out/shared.txt, outside the chosen folder, hence the
        // question.
        stored.FileList = {R"(..\shared.txt)", "_missing.txt", "a.txt"};
        ExpectMessage("is outside the directory that you chose. Replace it?", "NoButton");
        // Yes carries on past the missing file, so a.txt is still copied.
        ExpectMessage("Could not copy file: " + Path("kept/src/_missing.txt"), "YesButton");
        stored.CopyProject(Path("out/new"));
        EXPECT_EQ(Read("out/shared.txt"), "mine");
        EXPECT_EQ(Read("out/new/a.txt"), "a");
    });
}

// The caption "Word" is what the journeys wait for, and the field's name is the one that the
// template's ${WordEdit.Text} refers to.
struct TWordForm : TTemplateWizardForm {
    TWordForm() : TTemplateWizardForm("Word") { SetBody(Column{Edit("WordEdit"), Buttons(Ok | Cancel)}); }
    // Receives the template's files by reference; a name erased here is not copied into the
    // project.
    void GetProjectFiles(std::set<std::string>& files) override { files.erase("Unwanted.pas"); }
};

TEST_F(Templates, ALibrarysTemplateGivesAnUnsavedProjectAndLeavesNoFile) {
    const std::string library = WriteDemoLibrary();
    Run({"-NS"}, [&] {
        SaveLibraryList({library});
        Service<ITemplateWizardForms>()->Forms.Register("TWordForm", [] { return std::make_unique<TWordForm>(); });
        // Cancelling the wizard has to leave no project at all, which the next line checks before
        // the second attempt.
        NewOtherItem("Demo", [&] { ExpectDialog("Word", [](QWidget&) { Click("CancelButton"); }); });
        EXPECT_FALSE(ActiveProjectModule());

        std::string opened;
        // Notes the path that a unit has at the moment its module is created, which tells the
        // journey the folder where the template's files were filled in.
        Service<IModuleEvents>()->EvModuleCreated.Add([&](TDocModule* module) {
            if (HasExtension(module->GetFileName(), ".pas"))
                opened = module->GetFileName();
        });
        NewOtherItem("Demo", [&] {
            ExpectDialog("Word", [](QWidget&) {
                Fill("WordEdit", "typed");
                Click("OKButton");
            });
        });
        // The units are still open here, but the folder they were opened from is gone already. The
        // startup folder is empty too, although the unsaved project carries a name in it.
        EXPECT_FALSE(DirectoryExists(ExtractFileDir(opened))) << opened;
        EXPECT_THAT(ListDirectory(StartupDir), IsEmpty());
        EXPECT_EQ(Project().GetFileName(), StartupDir + "Demo1.sproj");
        EXPECT_THAT(MainSource(), HasSubstr("Part2 in 'Part2.pas'"));
        CheckFileDates();
        EXPECT_EQ(CompileAndRun(), "typed Form2");
        SaveAllAs({"One.pas", "Two.pas", "Mine.sproj"});
        // Looks for the last part of that folder's path in the main source, the project file and
        // the group's name, since a leftover reference would point to a folder that no longer
        // exists.
        EXPECT_THAT(Read("Mine.spr") + Read("Mine.sproj") + MainProjectGroup().GetFileName(),
                    Not(HasSubstr(ExtractFileName(ExtractFileDir(opened)))));
    });
}

/// A template's wizard made while the open group's saves are on their way asks its questions at once, and the project
/// comes from those answers, asked no more, once the saves are on the disk and the project before has closed: the
/// window answers meanwhile, and the main thread never waits for the disk.
TEST_F(Templates, ATemplatesProjectMadeWhileTheOpenGroupIsSavedComesOnceTheSaveIsOnTheDisk) {
    const std::string library = WriteDemoLibrary();
    const std::string app = Write("app/App.dpr", "program App;\n\nbegin\nend.\n");
    Run({"-NS", app}, [&] {
        SaveLibraryList({library});
        Service<ITemplateWizardForms>()->Forms.Register("TWordForm", [] { return std::make_unique<TWordForm>(); });
        // The edit below needs the document loaded and its view open.
        WaitFor([&] { return FindDocModule(app) && FindTopEditView(); });
        // Makes the open program modified, so that replacing it asks about saving.
        As<IModule>(FindDocModule(app))->GetSource()->GetUndoableWriter()->Insert("{ saved } ");
        // Keeps the writes from finishing until Release, which makes the time between the answers
        // and the finished save long enough to look at.
        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        int asked = 0;
        NewOtherItem("Demo", [&] {
            ExpectDialog("Word", [&](QWidget&) {
                ++asked;
                Fill("WordEdit", "typed");
                Click("OKButton");
            });
            // Queued from within the item's answer, after the wizard's reply, because the question
            // about saving follows the wizard.
            ExpectMessage("Save changes to", "YesButton");
        });
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the wizard's project waited for the disk";
        // While the write is held, the old program has to stay open.
        ASSERT_TRUE(FindDocModule(app)) << "closed before the save was on the disk";
        held.Release();
        // Both conditions are needed: a project may count as active while the old program is still
        // open, and once that has closed the new one may not have come yet.
        WaitFor([&] { return !FindDocModule(app) && ActiveProjectModule(); });
        // One wizard dialog in all: the answers were kept over the wait and not asked for again.
        EXPECT_EQ(asked, 1);
        EXPECT_THAT(ReadFile(app), StartsWith("{ saved } "));
        EXPECT_EQ(Project().GetFileName(), StartupDir + "Demo1.sproj");
        EXPECT_EQ(CompileAndRun(), "typed Form2");
        ExpectMessage("Save changes to project", "NoButton");
    });
}

TEST_F(Templates, TheShippedTemplateCompilesEvenAfterTheRepositoryWasRewritten) {
    Run({"-NS"}, [&] {
        // Written out and released before the template is asked for, so its entry has to come
        // through the rewriting intact.
        ObjectRepository->SaveRepository();
        ObjectRepository->ReleaseReferences();
        NewOtherItem("Command-Line Tool");
        EXPECT_TRUE(Project().IsUnnamed);
        // Its threads would start: the thread manager comes first.
        EXPECT_THAT(Project().GetMainSource()->GetText(), testing::ContainsRegex("uses\r?\n  cthreads,"));
        // Run without arguments, the tool prints its usage under the project's name, Tool1 while
        // unsaved.
        EXPECT_THAT(CompileAndRun(), HasSubstr("Usage: Tool1"));
    });
}

/// The shipped Command-Line Tool opens as a new project of its own, as a new Console Application does: nothing says
/// that a project was upgraded, and nothing shows the folder where its files were filled in.
TEST_F(Templates, TheShippedCommandLineToolIsANewProjectThatSavesBuildsAndRuns) {
    Run({"-NS"}, [&] {
        std::string scratch;
        Service<IModuleEvents>()->EvModuleCreated.Add([&](TDocModule* module) {
            // Keeps the folder of the first module only; later modules must not replace it.
            if (scratch.empty())
                scratch = ExtractFileDir(module->GetFileName());
        });
        NewOtherItem("Command-Line Tool");
        // Without a recorded folder, the matcher below would have nothing to look for.
        ASSERT_FALSE(scratch.empty());
        const auto showsNoScratch = Not(HasSubstr(scratch));
        EXPECT_THAT(BuildMessages(), AllOf(Not(HasSubstr("Upgrading")), showsNoScratch));
        EXPECT_TRUE(Project().IsUnnamed);
        EXPECT_EQ(Project().GetFileName(), StartupDir + "Tool1.sproj");
        EXPECT_THAT(FromQt(MainWindow().windowTitle()), showsNoScratch);
        ForceDirectories(Path("tool"));
        // The check runs while the save dialog is open, as the folder in which it starts is
        // visible to the user too.
        ExpectFileDialog({Path("tool/Files.sproj")}, [&] {
            const auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_THAT(FromQt(dialog->directory().absolutePath()), showsNoScratch);
        });
        Menu("FileSaveProjectAsItem");
        EXPECT_EQ(Project().GetFileName(), Path("tool/Files.sproj"));
        // Saving as Files.sproj renames the main source as well: the project names Files.spr, that
        // file begins with "program Files;", and the usage text changes from Tool1 to Files.
        EXPECT_THAT(Read("tool/Files.sproj"), AllOf(HasSubstr("<MainSource>Files.spr</MainSource>"), showsNoScratch));
        EXPECT_THAT(Read("tool/Files.spr"), HasSubstr("program Files;"));
        EXPECT_THAT(CompileAndRun(), HasSubstr("Usage: Files FILE..."));
        EXPECT_THAT(BuildMessages(), AllOf(Not(HasSubstr("Upgrading")), showsNoScratch));
    });
}

/// Each item of New Items makes its project or file where the user will find it: no message tells of a project
/// upgraded, and neither the messages, the title nor the names of the projects and their files show a temporary
/// folder of the IDE.
TEST_F(Templates, NoNewItemTellsOfAnUpgradeOrShowsATemporaryFolder) {
    // The journey's own folder can have a name of the shape searched for below, and the paths
    // shown may rightly contain it.
    const std::string home = ExtractFileName(ExtractFileDir(Path("x")));
    const auto temporaryFolders = [&](const std::string& text) {
        // Matches names such as orvo-12-Ab3dE6: a number, then six letters or digits.
        static const std::regex folder(R"(orvo-[0-9]+-[A-Za-z0-9]{6})");
        TStrings found;
        for (auto match = std::sregex_iterator(text.begin(), text.end(), folder); match != std::sregex_iterator();
             ++match)
            if (match->str() != home)
                found.push_back(match->str());
        return found;
    };
    struct Item {
        const char* name;
        std::function<void()> answer;
    };
    // The order matters: entries before "Unit" make projects and each gets a session of its own,
    // while "Unit" and everything after it go into one application. A new project item belongs in
    // the first part.
    const std::vector<Item> items = {
        {"Project Group", {}},
        {"Application", {}},
        {"Console Application", {}},
        {"Library", {}},
        {"Package", {}},
        {"Command-Line Tool", {}},
        {"Pagewell Application",
         [this] {
             ExpectDialog("New Pagewell Application", [](QWidget&) {
                 Fill("edPageName", "Home");
                 Click("OKButton");
             });
         }},
        {"Unit", {}},
        {"Form", {}},
        {"Frame", {}},
        {"Text File",
         [this] {
             ExpectDialog("New file", [](QWidget&) {
                 Fill("eExt", ".txt");
                 Click("OKButton");
             });
         }},
        {"Thread Object",
         [this] {
             ExpectDialog("New Thread Object", [](QWidget&) {
                 Fill("NewClassName", "TWorker");
                 Click("OKButton");
             });
         }},
        {"Pagewell Page Module",
         [this] {
             ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                 Fill("edPageName", "Prices");
                 Click("OKButton");
             });
         }},
        {"Pagewell Data Module",
         [this] { ExpectDialog("New Pagewell Data Module", [](QWidget&) { Click("OKButton"); }); }},
    };
    const auto make = [&](const Item& item) {
        SCOPED_TRACE(item.name);
        // The filter finds each by its whole name, and some are part of others' names.
        ExpectDialog("New Items", [name = std::string(item.name)](QWidget&) {
            Fill("Filter", name);
            Get<TFilterEdit>("Filter").Flush();
            auto& categories = Get<TVirtualTree>("CategoryView");
            auto& list = Get<TGalleryList>("GalleryList");
            // Typing "Application" also leaves "Console Application" in view, so OK on whatever is
            // selected could make the wrong item. Each category is selected in turn, and its list
            // is searched for an item whose whole name is equal.
            for (TVirtualNode* node = categories.First(); node; node = categories.Next(node)) {
                categories.SelectOnly(node);
                const auto found = std::ranges::find(list.GetItems(), name, &TGalleryItem::Name);
                if (found != list.GetItems().end()) {
                    // The list selects by position, so the iterator is turned into an index.
                    list.SetSelected(static_cast<int>(found - list.GetItems().begin()));
                    Click("OKButton");
                    return;
                }
            }
            // Records the failure and closes the dialog, so that the menu command can return and
            // the other items still get their turn.
            ADD_FAILURE() << "New Items has no " << name;
            Click("CancelButton");
        });
        // Queued after the reply to New Items, as the item's own dialog opens second.
        if (item.answer)
            item.answer();
        Menu("FileNewOtherItem");
        // Text is gathered only once the dialogs are done and pending work has settled, so that
        // late messages count too.
        WaitForDialogs();
        Settle();
        // Gathers the window title, all message lines and then the file names. The newline after
        // each piece keeps two neighbours from forming a match together.
        std::string shown = FromQt(MainWindow().windowTitle()) + "\n";
        for (const auto& group : LineBufferList().Items())
            for (const auto& line : group->GetLines())
                shown += line->GetLineText() + "\n";
        EXPECT_THAT(shown, Not(HasSubstr("Upgrading")));
        // Not every item leaves an active project; without one, only title and messages are
        // searched.
        if (auto* project = MainProjectGroup().GetActiveProjectObject()) {
            shown += project->GetFileName() + "\n";
            for (const auto& file : project->GetProjectFileList())
                shown += file + "\n";
        }
        EXPECT_THAT(temporaryFolders(shown), IsEmpty()) << shown;
    };
    // A new project takes the place of the one before, which each item's own start spares the question of saving.
    // Each takes the place of a new application, with which the design packages load, and their items come.
    const auto files = std::ranges::find(items, std::string_view("Unit"), &Item::name);
    for (auto project = items.begin(); project != files; ++project)
        Run({"-NS"}, [&] {
            Menu("File|New|Application");
            WaitForDialogs();
            make(*project);
            // Not made to be thrown away unasked, as a new application is.
            if (auto* made = MainProjectGroup().GetActiveProjectObject(); made && !made->IsDiscardable)
                ExpectMessage("Save changes to project", "NoButton");
        });
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitForDialogs();
        for (auto file = files; file != items.end(); ++file)
            make(*file);
        // All the files went into one application, so a single question comes at the end.
        ExpectMessage("Save changes to project", "NoButton");
    });
}

TEST_F(Templates, RewritingKeepsAllOfAnEntryAndOnlyAnAncestorCannotBeDeleted) {
    Run({"-NS"}, [&] {
        // An entry with nested lists, whose parts must all come back after the registrations below
        // have changed the repository.
        Store(R"(<Item IDString="x" CreatorIDString="ProjectTemplateCreator"><Name Value="X"/>
            <Personality Value="Sarvik.Personality"/><ProjectName Value="P.sproj"><File>P.spr</File></ProjectName>
            <DefaultProjectName Value="D"/><FormClass>TF</FormClass><Folders><Any>f</Any></Folders>
            <Files><Module><File>U.pas</File><File>U.sfm</File></Module></Files></Item>)");
        // Child names Form10 as an ancestor. Form1 is part of that name, so a search for text
        // within the list would wrongly protect it as well.
        for (const auto& [name, ancestors] : {std::pair{"Form1", ""}, {"Form10", ""}, {"Child", "Base,Form10"}}) {
            pellam::TInheritTemplate form;
            form.Name = form.FileName = name;
            form.AncestorList = ancestors;
            form.Designer = "";
            pellam::RegisterNewGalleryItem(form);
        }
        const auto item = Item("X");
        // The cast throws if the entry's creator did not lead to a project template.
        const auto& expert = dynamic_cast<TProjectTemplateExpert&>(*item);
        EXPECT_THAT(expert.ProjectModuleFiles, ElementsAre("P.spr"));
        // The unit and its form file stay together as one module and are not flattened into two.
        EXPECT_THAT(expert.Modules, ElementsAre(ElementsAre("U.pas", "U.sfm")));
        EXPECT_THAT(expert.FolderList, ElementsAre("f"));
        // Checks two fields at once: "D" and "TF" give "DTF".
        EXPECT_EQ(expert.DefaultProjectName + expert.FormClassName, "DTF");
        EXPECT_EQ(Item("Child")->Designer, "sfm");
        // Child, Form1 and X are ancestors of nothing stored, so they can be deleted; only Form10
        // cannot.
        for (const auto& stored : ObjectRepository->GetItems())
            EXPECT_EQ(stored->GetCanDelete(), stored->GetIDString() != "Form10") << stored->GetIDString();
    });
}

}  // namespace
