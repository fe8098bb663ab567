/*
 * Drives whole sessions of the IDE, one per Run call, and checks program output, build messages,
 * caret position and files on disk. Sessions of the same test meet through what they leave on
 * disk, so a later one proves what an earlier one stored. Expected dialogs are announced before
 * the step that raises them, and a session that ends with unsaved changes announces the Save
 * changes question as its last act.
 */
#include "plugin-api/Creators.h"
#include "plugin-api/ProjectBuilder.h"
#include "tavrin/projects/modules/ModuleCreation.h"
#include "tavrin/projects/project/CompileInformation.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

TEST_F(PascalProjects, AConsoleProgramRunsBeforeAndAfterItsFirstSave) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        TypeBefore("{ TODO", "Writeln('Hello');");
        EXPECT_EQ(CompileAndRun(), "Hello\n");
        EXPECT_FALSE(FileExists(Project().GetMainSource()->FileName()));
        Screenshot("console-application");

        SaveProjectAs("größe und/maß/Hello.sproj");
        EXPECT_EQ(CompileAndRun(), "Hello\n");
        // The output folder hangs off the project's folder, so saving the project moves it: the
        // second run builds below maß. The umlaut, ß and space exercise the path handling on the
        // way.
        EXPECT_EQ(ExtractFileDir(Project().GetTargetName()), Path("größe und/maß/Debug/Linux64"));
    });
    EXPECT_THAT(Read("größe und/maß/Hello.spr"), testing::StartsWith("program Hello;\r\n"));
    // Kept as the reference for the end of the test: a session that merely opens, builds and saves
    // must leave these same bytes.
    const std::string project = Read("größe und/maß/Hello.sproj");
    for (const char* part : {"<ProjectVersion>12.3<", "<MainSource>Hello.spr<", R"(<BuildConfiguration Include="Base")",
                             R"(Include="Debug")", R"(Include="Release")", "Mirtane.Sarvik.Targets"})
        EXPECT_THAT(project, HasSubstr(part));

    Run({"-NS", Path("größe und/maß/Hello.sproj")}, [&] {
        EXPECT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_EQ(Output(), "Hello\n");
        EXPECT_FALSE(Project().PromptForSave());
        Project().Save(false, true);
    });
    EXPECT_EQ(Read("größe und/maß/Hello.sproj"), project);
}

TEST_F(PascalProjects, AnErrorInUnsavedTextLeadsToItsPlace) {
    const std::string unit = WriteUnit("src/Words.pas", "Word1", "one"), saved = Read("src/Words.pas");
    WriteProgram("src/Say.spr", "Writeln(Word1);", "Words in 'Words.pas'");
    for (const bool background : {false, true}) {
        SetCompiling("BackgroundCompilation", background);
        Run({"-NS", Path("src/Say.spr"), unit}, [&] {
            TypeBefore("implementation", "Word2 = Missing; ");
            Project().ShowEditor(true);
            EXPECT_FALSE(Compile());
            EXPECT_THAT(BuildMessages(), HasSubstr("Words.pas(8): "));
            EXPECT_THAT(BuildMessages(), HasSubstr("Undeclared identifier: 'Missing'"));
            // A build in the background does not take the user away from what they are typing.
            if (background)
                FirstError().GotoSource();
            EXPECT_EQ(Page().GetFileName(), unit);
            EXPECT_THAT(RestOfLine(), testing::EndsWith("; implementation"));
            // The error came from the editor's text, not from the file. As the file keeps its
            // first content, the second pass of the loop starts from the same unit.
            EXPECT_EQ(Read("src/Words.pas"), saved);
            Screenshot("compile-error");

            TypeBefore("interface", "");
            Press("Return Return");
            FirstError().GotoSource();
            EXPECT_THAT(RestOfLine(), testing::EndsWith("; implementation"));
            ExpectMessage("Save changes", "NoButton");
        });
    }
}

// The compiler names a file without its folder: the messages still lead into a unit found along the search path and
// into a file that it includes from a folder of its own, and the keys step through them in their order.
TEST_F(PascalProjects, MessagesLeadIntoAUnitAlongTheSearchPathAndTheFileItIncludes) {
    const std::string unit = Write("src/lib/Far.pas",
                                   "unit Far;\n\ninterface\n\nimplementation\n\nvar\n  X: Integer;\n\n"
                                   "begin\n  Writeln(X);\n{$I parts/far.inc}\nend.\n");
    const std::string included = Write("src/lib/parts/far.inc", "  Writeln(Missing);\n");
    Run({"-NS", WriteProgram("src/Near.spr", "", "Far")}, [&] {
        Project().GetOptions()->SetOption("UnitDir", "lib");
        EXPECT_FALSE(Compile());
        EXPECT_THAT(BuildMessages(), HasSubstr("far.inc(1): E5000 Undeclared identifier: 'Missing'"));
        // Nothing calls GotoSource here, so the failed compile itself has to open the include file
        // and place the caret.
        EXPECT_EQ(Page().GetFileName(), included);
        EXPECT_EQ(RestOfLine(), "Missing);");
        Press("Alt+F7");
        EXPECT_EQ(Page().GetFileName(), unit);
        EXPECT_EQ(RestOfLine(), ");");
        Press("Alt+F8");
        EXPECT_EQ(Page().GetFileName(), included);
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalProjects, ALibraryAndAPackageBuildAsTheyAreCreated) {
    for (const char* kind : {"Library", "Package"})
        Run({"-NS"}, [&] {
            Menu(Format("File|New|%s", kind));
            SaveProjectAs(Format("%s/Tools.sproj", kind));
            Menu("File|New|Unit");
            // The new unit has no file yet, so saving asks for a name. The answer must be in place
            // before the menu command opens the dialog.
            ExpectFileDialog({Path(Format("%s/Tool.pas", kind))});
            Menu("FileSaveAllItem");
            EXPECT_TRUE(Compile()) << BuildMessages();
            EXPECT_TRUE(FileExists(Project().GetTargetName())) << Project().GetTargetName();
            EXPECT_THAT(MainSource(), HasSubstr("Tool in 'Tool.pas'"));
            // What the new source tells its user holds here: no library of another system to deploy.
            EXPECT_THAT(MainSource(), testing::AllOf(Not(HasSubstr(".DLL")), Not(HasSubstr(".dll"))));
        });
    EXPECT_TRUE(FileExists(Path("Library/Tools.res")));
    EXPECT_THAT(Read("Package/Tools.spk"), HasSubstr("requires\r\n  rtl;"));
}

TEST_F(PascalProjects, APackageKeepsItsLibraryUntilARebuildMakesANewOne) {
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Package/Tools.sproj");
        Menu("File|New|Unit");
        ExpectFileDialog({Path("Package/Tool.pas")});
        Menu("FileSaveAllItem");
        ASSERT_TRUE(Compile()) << BuildMessages();
        // Later checks compare bytes, not time stamps, so a library that was moved aside and put
        // back unchanged still counts as kept.
        const std::string library = Project().GetTargetName(), built = ReadFile(library);
        const auto backups = [&] { return ListDirectory(ExtractFileDir(library), "*.~*"); };

        EXPECT_TRUE(Compile("ProjectSyntaxItem")) << BuildMessages();
        EXPECT_EQ(ReadFile(library), built);
        // Declared and never written: the unit no longer compiles.
        TypeBefore("implementation", "procedure Broken;\n\n");
        EXPECT_FALSE(Compile("ProjectBuildItem"));
        EXPECT_EQ(ReadFile(library), built);
        EXPECT_TRUE(backups().empty());

        // Supplies the body that the declaration lacked, so the unit compiles again, and the added
        // procedure makes the new library differ from the old bytes.
        TypeBefore("end.", "procedure Broken;\nbegin\nend;\n\n");
        EXPECT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_NE(ReadFile(library), built);
        EXPECT_TRUE(backups().empty());
        Menu("FileSaveAllItem");
    });
}

TEST_F(PascalProjects, APlugInCreatesAProjectWithAUnit) {
    struct TUnitCreator : IOTAModuleCreator {
        std::string GetCreatorType() override { return "Unit"; }
    };
    struct TCreator : IOTAProjectCreator {
        std::string GetCreatorType() override { return "Console"; }
        // Called back while the project is being created. It makes the unit first, then passes the
        // name the IDE gave it to the project, which is how Unit1.pas gets into the list.
        void NewDefaultProjectModule(Ref<IOTAProject> project) override {
            project->AddFile(CreateModuleFor(New<TUnitCreator>())->GetFileName(), true);
        }
    };
    Run({"-NS"}, [&] {
        CreateModuleFor(New<TCreator>());
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas"));
        EXPECT_TRUE(Compile()) << BuildMessages();
        const std::string program = Project().GetTargetName();
        // Untouched, it goes without a question and takes its program along.
        Menu("FileCloseAllItem");
        EXPECT_FALSE(FileExists(program));
    });
}

TEST_F(PascalProjects, WhatWasCompiledIsRememberedWithTheDesktop) {
    Tolerate("SymbolsProgressForm");
    WithSettings([](TRegistryIniFile& settings) {
        settings.WriteString("Auto Save", "Desktop", "True");
        settings.WriteString("Auto Save", "Symbols", "1");
    });
    // This session is here for what it leaves behind when it closes: Say.sproj and the compiled
    // state that the next session must find.
    Run({"-NS", WriteProgram("Say.spr", "")}, [&] { EXPECT_TRUE(Compile()); });
    Run({"-NS", Path("Say.sproj")}, [&] {
        EXPECT_EQ(Project().GetProjectState(), TProjectState::Compiled);
        // The gutter marks the lines with code of the program that the last session built, once they are read: its
        // "end." on line 5.
        WaitFor([] { return FindTopEditView() && Page().IsBreakpointableLine(5); });
    });
    // Spoils the stored state. The message is announced before Run because it comes up while the
    // project opens, which must still succeed, but without counting as compiled.
    Write("Say.ssm", "damaged");
    ExpectMessage("Error reading symbol file");
    Run({"-NS", Path("Say.sproj")}, [&] { EXPECT_FALSE(Project().GetProjectState().Has(TProjectState::Compiled)); });

    // Each project of a group keeps its own.
    DeleteFile(Path("Say.ssm"));
    // The damaged file has just been deleted, so the Say.ssm found at the end must have been
    // written by this session.
    Run({"-NS", Path("Say.sproj"), WriteProgram("Other.spr", "")}, [&] {
        ASSERT_EQ(MainProjectGroup().GetItemCount(), 2);
        EXPECT_TRUE(Compile("ProjectCompileAllItem")) << BuildMessages();
        ExpectMessage("Save changes", "NoButton");
    });
    EXPECT_TRUE(FileExists(Path("Say.ssm")));
    EXPECT_TRUE(FileExists(Path("Other.ssm")));
}

TEST_F(PascalProjects, APlugInWatchesAndStopsBuilds) {
    // Permits or refuses a build by writing Allow into its result beforehand, then adds up the
    // results reported afterwards, where true counts as 1 and false as 0.
    struct TWatcher : IOTAProjectCompileNotifier {
        void BeforeCompile(TOTAProjectCompileInfo& info) override { info.Result = Allow; }
        void AfterCompile(const TOTAProjectCompileInfo& info) override { Built += info.Result; }
        bool Allow = false;
        int Built = 0;
    };
    Run({"-NS", WriteProgram("Say.spr", "Writeln(1);")}, [&] {
        const auto builder = Project().GetProjectIntf()->GetProjectBuilder();
        const auto watcher = New<TWatcher>();
        const int index = builder->AddCompileNotifier(watcher);
        EXPECT_FALSE(builder->BuildProject(TOTACompileMode::Make, false));
        EXPECT_FALSE(FileExists(Project().GetTargetName()));

        watcher->Allow = true;
        EXPECT_TRUE(builder->BuildProject(TOTACompileMode::Check, false));
        // A check writes no program, so a build is still due until the Make below has run.
        EXPECT_TRUE(builder->ShouldBuild());
        EXPECT_TRUE(builder->BuildProject(TOTACompileMode::Make, false));
        EXPECT_FALSE(builder->ShouldBuild());
        // The watcher hears of no build after this. Built therefore stays at 2, from the Check and
        // the Make, although two more builds follow.
        builder->RemoveCompileNotifier(index);
        const auto made = As<IProjectCompileInformation>(&Project())->GetCompileInfo().value();
        EXPECT_EQ(made.ExecName, Project().GetTargetName());
        EXPECT_GT(made.CodeSize, 0);

        // Only a full build raises the build number.
        const auto options = Project().GetOptions();
        options->SetOption("AutoIncBuildNum", true);
        for (const auto mode : {TOTACompileMode::Make, TOTACompileMode::Build})
            EXPECT_TRUE(builder->BuildProject(mode, false));
        EXPECT_EQ(options->GetOption("Build").AsInteger(), 1);
        EXPECT_EQ(watcher->Built, 2);

        // One unsaved space is enough to make a build due again, so the answer must take the
        // editor's text into account.
        TypeBefore("end.", " ");
        EXPECT_TRUE(builder->ShouldBuild());
        Menu("FileSaveAllItem");
    });
}

}  // namespace

namespace {

TEST_F(PascalProjects, AUnitChangedOnDiskIsCompiledAgainByMake) {
    WriteUnit("Disk/Words.pas", "Word1", "one");
    const std::string source = WriteProgram("Disk/Say.spr", "Writeln(Word1);", "Words in 'Words.pas'");
    Run({"-NS", source}, [&] {
        EXPECT_EQ(CompileAndRun(), "one\n");
        // Changes the unit outside the editor while Say.spr stays as it is, so Make has to look at
        // the units a program uses. The texts "one" and "two" are equally long, so the file's size
        // gives no hint.
        WriteUnit("Disk/Words.pas", "Word1", "two");
        EXPECT_EQ(CompileAndRun(), "two\n");
    });
    // In a later session, with nothing to do at first.
    Run({"-NS", Path("Disk/Say.sproj")}, [&] {
        EXPECT_EQ(CompileAndRun(), "two\n");
        WriteUnit("Disk/Words.pas", "Word1", "three");
        EXPECT_EQ(CompileAndRun(), "three\n");
    });
}

}  // namespace
