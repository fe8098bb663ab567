#include "../pascal/PascalProjects.h"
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

    void ExpectTitle(std::string title, std::function<void()> then = [] {}) {
        ExpectDialog("Add to Repository", [=](QWidget&) {
            Fill("edTitle", title);
            then();
            Click("OKButton");
        });
    }

    static std::unique_ptr<TGalleryItem> Item(std::string_view name) {
        for (auto& item : LoadWholeGallery())
            if (item->Name == name)
                return std::move(item);
        throw Exception(Format("The gallery has no \"%s\"", name));
    }

    static void AddShownUnit() {
        ASSERT_TRUE(EditorActionLists().BaseActionList->Find("ecAddToRepository")->Execute());
    }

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
        Write("lib/t/Part.pas",
              "unit ${UnitName};\ninterface\nconst Word = '${WordEdit.Text} ';\nimplementation\nend.\n");
        Write("lib/t/more/Part.pas",
              "unit ${UnitName};\ninterface\nconst More = '${FormName}';\nimplementation\nend.\n");
        const std::string library = Write("lib/demo.orvotemplatelib", R"(<TemplateLibrary id="L"><Items>
            <Item id="d" Creator="ProjectTemplateCreator"><Name>Demo</Name><Personality>Sarvik.Personality</Personality>
            <FilePath>t</FilePath><ProjectFile>Demo.sproj<File>Demo.spr</File></ProjectFile>
            <FormClass>TWordForm</FormClass>
            <Files><Module><File>Part.pas</File></Module><File>more\Part.pas</File><File>Unwanted.pas</File></Files>
            </Item></Items></TemplateLibrary>)");
        return library;
    }

    void SaveAllAs(const TStrings& names) {
        for (const auto& name : names)
            ExpectFileDialog({Path(name)});
        Menu("FileSaveAllItem");
    }
};

TEST_F(Templates, AStoredUnitComesBackAsANewUnitOfTheActiveProject) {
    Run({"-NS", WriteUnit("old/Greeting.pas", "Hello", "Grüß dich")}, [&] {
        ExpectDialog("Add to Repository", [&](QWidget&) {
            Fill("edTitle", "  ");
            EXPECT_FALSE(Get("OKButton").isEnabled());
            Fill("edTitle", "Kind words");
            ExpectDialog("New Category Name", [&](QWidget&) {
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
        ExpectTitle("Second copy");
        AddShownUnit();
        EXPECT_EQ(ExtractFileName(Item("Second copy")->FileName), "Greeting1.pas");
    });
    WriteUnit("app/New1.pas", "Other", "");
    Run({"-NS", WriteProgram("app/App.spr", "Write(Hello);", "New1 in 'New1.pas'")}, [&] {
        EXPECT_EQ(Item("Kind words")->Category, "InternalRepositoryCategory.Mine");
        const uint64_t syncs = MainThreadDiskSyncs();
        NewOtherItem("Kind words");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the template's copy waited for the disk";
        EXPECT_THAT(ListedFiles(), Contains("New2.pas"));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("unit New2;"));
        CheckFileDates();
        EXPECT_EQ(CompileAndRun(), "Grüß dich");
        SaveAllAs({"app/Words.pas"});
        EXPECT_THAT(ReadFile(Item("Kind words")->FileName), HasSubstr("unit Greeting;"));
    });
    EXPECT_THAT(Read("app/Words.pas"), HasSubstr("unit Words;"));
}

TEST_F(Templates, AStoredProjectIsCopiedIntoAFolderAndBuildsThere) {
    WriteUnit("app/lib/Words.pas", "Hello", "copied");
    Run({"-NS", WriteProgram("app/App.spr", "Write(Hello);", R"(Words in 'lib\Words.pas')")}, [&] {
        TypeBefore("Write(", " ");
        ExpectTitle("First", [&] { ExpectMessage("App must be saved", "YesButton"); });
        const uint64_t syncs = MainThreadDiskSyncs();
        Menu("ProjectAddRepositoryItem");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the project's save before its entry waited for the disk";
        for (const char* answer : {"NoButton", "YesButton"}) {
            ExpectTitle(answer, [&] { ExpectMessage("is already in the Repository", answer); });
            Menu("ProjectAddRepositoryItem");
        }
        EXPECT_THAT(ReadFile(ObjectRepository->GetPath()),
                    AllOf(HasSubstr("YesButton"), Not(HasSubstr("NoButton")), Not(HasSubstr("First"))));
    });
    Write("copy/App.dsk", "");
    Run({"-NS"}, [&] {
        const uint64_t syncs = MainThreadDiskSyncs();
        NewOtherItem("YesButton", [&] { ExpectFileDialog({Path("copy")}); });
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the project's copy waited for the disk";
        WaitFor([&] {
            auto* project = MainProjectGroup().GetActiveProjectObject();
            return project && project->GetFileName() == Path("copy/App.sproj");
        });
        EXPECT_FALSE(FileExists(Path("copy/App.dsk")));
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
        ASSERT_EQ(symlink(Path("kept/src").c_str(), Path("link").c_str()), 0);
        for (const char* target : {"kept/src", "kept/src/below", "link"})
            EXPECT_THROW(stored.CopyProject(Path(target)), Exception) << target;
        stored.CopyProject(Path("kept/src2"));
        EXPECT_EQ(Read("kept/src2/a.txt"), "a");

        stored.FileName = Path("kept/src/App");
        stored.FileList = {R"(..\shared.txt)", "_missing.txt", "a.txt"};
        ExpectMessage("is outside the directory that you chose. Replace it?", "NoButton");
        ExpectMessage("Could not copy file: " + Path("kept/src/_missing.txt"), "YesButton");
        stored.CopyProject(Path("out/new"));
        EXPECT_EQ(Read("out/shared.txt"), "mine");
        EXPECT_EQ(Read("out/new/a.txt"), "a");
    });
}

struct TWordForm : TTemplateWizardForm {
    TWordForm() : TTemplateWizardForm("Word") { SetBody(Column{Edit("WordEdit"), Buttons(Ok | Cancel)}); }
    void GetProjectFiles(std::set<std::string>& files) override { files.erase("Unwanted.pas"); }
};

TEST_F(Templates, ALibrarysTemplateGivesAnUnsavedProjectAndLeavesNoFile) {
    const std::string library = WriteDemoLibrary();
    Run({"-NS"}, [&] {
        SaveLibraryList({library});
        Service<ITemplateWizardForms>()->Forms.Register("TWordForm", [] { return std::make_unique<TWordForm>(); });
        NewOtherItem("Demo", [&] { ExpectDialog("Word", [](QWidget&) { Click("CancelButton"); }); });
        EXPECT_FALSE(ActiveProjectModule());

        std::string opened;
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
        EXPECT_FALSE(DirectoryExists(ExtractFileDir(opened))) << opened;
        EXPECT_THAT(ListDirectory(StartupDir), IsEmpty());
        EXPECT_EQ(Project().GetFileName(), StartupDir + "Demo1.sproj");
        EXPECT_THAT(MainSource(), HasSubstr("Part2 in 'Part2.pas'"));
        CheckFileDates();
        EXPECT_EQ(CompileAndRun(), "typed Form2");
        SaveAllAs({"One.pas", "Two.pas", "Mine.sproj"});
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
        WaitFor([&] { return FindDocModule(app) && FindTopEditView(); });
        As<IModule>(FindDocModule(app))->GetSource()->GetUndoableWriter()->Insert("{ saved } ");
        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        int asked = 0;
        NewOtherItem("Demo", [&] {
            ExpectDialog("Word", [&](QWidget&) {
                ++asked;
                Fill("WordEdit", "typed");
                Click("OKButton");
            });
            ExpectMessage("Save changes to", "YesButton");
        });
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the wizard's project waited for the disk";
        ASSERT_TRUE(FindDocModule(app)) << "closed before the save was on the disk";
        held.Release();
        WaitFor([&] { return !FindDocModule(app) && ActiveProjectModule(); });
        EXPECT_EQ(asked, 1);
        EXPECT_THAT(ReadFile(app), StartsWith("{ saved } "));
        EXPECT_EQ(Project().GetFileName(), StartupDir + "Demo1.sproj");
        EXPECT_EQ(CompileAndRun(), "typed Form2");
        ExpectMessage("Save changes to project", "NoButton");
    });
}

TEST_F(Templates, TheShippedTemplateCompilesEvenAfterTheRepositoryWasRewritten) {
    Run({"-NS"}, [&] {
        ObjectRepository->SaveRepository();
        ObjectRepository->ReleaseReferences();
        NewOtherItem("Command-Line Tool");
        EXPECT_TRUE(Project().IsUnnamed);
        // Its threads would start: the thread manager comes first.
        EXPECT_THAT(Project().GetMainSource()->GetText(), testing::ContainsRegex("uses\r?\n  cthreads,"));
        EXPECT_THAT(CompileAndRun(), HasSubstr("Usage: Tool1"));
    });
}

TEST_F(Templates, RewritingKeepsAllOfAnEntryAndOnlyAnAncestorCannotBeDeleted) {
    Run({"-NS"}, [&] {
        Store(R"(<Item IDString="x" CreatorIDString="ProjectTemplateCreator"><Name Value="X"/>
            <Personality Value="Sarvik.Personality"/><ProjectName Value="P.sproj"><File>P.spr</File></ProjectName>
            <DefaultProjectName Value="D"/><FormClass>TF</FormClass><Folders><Any>f</Any></Folders>
            <Files><Module><File>U.pas</File><File>U.sfm</File></Module></Files></Item>)");
        for (const auto& [name, ancestors] : {std::pair{"Form1", ""}, {"Form10", ""}, {"Child", "Base,Form10"}}) {
            pellam::TInheritTemplate form;
            form.Name = form.FileName = name;
            form.AncestorList = ancestors;
            form.Designer = "";
            pellam::RegisterNewGalleryItem(form);
        }
        const auto item = Item("X");
        const auto& expert = dynamic_cast<TProjectTemplateExpert&>(*item);
        EXPECT_THAT(expert.ProjectModuleFiles, ElementsAre("P.spr"));
        EXPECT_THAT(expert.Modules, ElementsAre(ElementsAre("U.pas", "U.sfm")));
        EXPECT_THAT(expert.FolderList, ElementsAre("f"));
        EXPECT_EQ(expert.DefaultProjectName + expert.FormClassName, "DTF");
        EXPECT_EQ(Item("Child")->Designer, "sfm");
        for (const auto& stored : ObjectRepository->GetItems())
            EXPECT_EQ(stored->GetCanDelete(), stored->GetIDString() != "Form10") << stored->GetIDString();
    });
}

}  // namespace
