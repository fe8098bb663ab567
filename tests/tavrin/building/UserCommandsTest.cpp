/*
 * Covers the shell commands a user attaches to a project, both build events and custom tools, by
 * running them in real builds and reading the files they leave behind. Events are set through the
 * project's provider and need no saving before a build, while tools are stored for all projects
 * and named by a project's UserTool items. Many commands append to a file called log, so its lines
 * tell how often and in what order they ran. Much of the rest is about quoting: names full of
 * shell syntax must arrive as plain text.
 */
#include <QListWidget>

#include "Builds.h"
#include "base/xml/XmlDocument.h"
#include "msbuild/Items.h"
#include "tavrin/build/events/BuildEventIntf.h"
#include "tavrin/build/events/UserCommands.h"
#include "tavrin/build/tools/CustomTools.h"
#include "tavrin/build/tools/CustomToolsDlg.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::AllOf, testing::HasSubstr, testing::Not;
using enum TBuildEventType;
using BuildEvents = TBuildTest;
using CustomTools = TBuildTest;

void SetEvent(const Ref<ICustomProject>& project, TBuildEventType type, TCustomBuildEvent event) {
    As<IBuildEventProvider>(project)->SetBuildEvent(project->GetFileName(), type, std::move(event));
}

TEST_F(BuildEvents, RunAroundTheCompilerWithoutSaving) {
    auto project = Open("My App", "echo compile >> log; echo program > '$(FinalOutput)'");
    // The second command reads its standard input to the end, so the build would hang if that were
    // left open; it finds nothing and adds nothing to log.
    SetEvent(project, PreCompile, {{"echo pre $(Config) $(PROJECTNAME) >> log", "cat >> log"}});
    SetEvent(project, PreLink, {{"echo link >> log"}});
    // The blank in "My App" tests both ways of writing a macro: a bare $(OUTPUTPATH) must stay one
    // word, and the parts inside double quotes must not bring quotes of their own.
    SetEvent(project, PostCompile, {{"cp $(OUTPUTPATH) \"$(OUTPUTDIR)copy of $(OUTPUTNAME)\""}});
    ASSERT_TRUE(Make(project)) << Messages();
    EXPECT_EQ(Made("log"), "pre Debug My App\ncompile\nlink\n");
    EXPECT_EQ(Made("copy of My App"), "program\n");

    // The commands append, so the old lines have to go first. A syntax check then runs the
    // compiler alone, with no event around it.
    DeleteFile(Folder / "log");
    ASSERT_TRUE(Make(project, TCompileMode::Check));
    EXPECT_EQ(Made("log"), "compile\n");
}

TEST_F(BuildEvents, AFailingCommandEndsItsEventAndMayFailTheBuild) {
    auto project = Open("App");
    // True comes first on purpose: the round with false makes App.out, and that file would spoil
    // the check that a cancelled build makes none.
    for (bool cancel : {true, false}) {
        SetEvent(project, PreCompile, {.Commands = {"exit 2", "touch third"}, .Cancel = cancel});
        EXPECT_EQ(Make(project), !cancel);
        EXPECT_EQ(FileExists(Folder / "App.out"), !cancel);
        EXPECT_THAT(Messages(), HasSubstr("\"exit 2\" exited with code 2"));
        // Running the event directly, outside a build, has to give the same verdict.
        EXPECT_EQ(As<IBuildEventProvider>(project)->ExecuteEvent(project->GetFileName(), PreCompile, false), !cancel);
        // The command after the failing one is skipped in both rounds, even where the build itself
        // goes on.
        EXPECT_EQ(Made("third"), "-");
    }
}

TEST_F(BuildEvents, MayWaitForAnOutOfDateTarget) {
    // Touches the output only if it is missing, so the second build leaves it unchanged and the
    // event, in Make mode, has no reason to run again.
    auto project = Open("App", "test -e App.out || touch App.out");
    SetEvent(project, PostCompile, {.Commands = {"echo x >> log"}, .BuildMode = TBuildEventMode::Make});
    ASSERT_TRUE(Make(project) && Make(project));
    EXPECT_EQ(Made("log"), "x\n");
}

TEST_F(BuildEvents, SurviveBothStoredFormsAndLeaveHandWrittenOnesAlone) {
    // An event written by hand under a condition: saving must keep its text, and reading must not
    // report it as the project's own PreCompile event, which stays at its defaults.
    auto project = Open("App", "true", R"xml(
        <PropertyGroup Condition="'$(Config)'=='Release'"><PreBuildEvent>strip</PreBuildEvent></PropertyGroup>)xml");
    const std::string name = project->GetFileName();
    // The text holds "]]>", which would end a CDATA section early, besides characters that XML
    // reserves.
    const TCustomBuildEvent event{{"echo ']]><![CDATA[' <&>", "true"}, TBuildEventMode::Make, false};
    SetEvent(project, PostCompile, event);
    // Blank commands amount to no event, so no PreLinkEvent may appear in the file.
    SetEvent(project, PreLink, {{"  ", ""}});
    ASSERT_TRUE(FindDocModule(name)->Save(false, true));
    EXPECT_THAT(ReadFile(name), AllOf(HasSubstr("strip"), Not(HasSubstr("PreLinkEvent"))));

    auto provider = As<IBuildEventProvider>(project);
    // Drops what is in memory, so the next comparison is with what the file holds.
    FindDocModule(name)->ReloadFile();
    EXPECT_EQ(provider->GetBuildEvent(name, PostCompile), event);
    EXPECT_EQ(provider->GetBuildEvent(name, PreCompile), TCustomBuildEvent());

    auto document = NewXMLDocument();
    auto node = document->FindOrAddRoot("Settings");
    As<IBuildEventPersistance>(project)->Write(*node);
    EXPECT_THAT(node->Xml(), HasSubstr(R"(mode="1" cancancel="0" capture="-1")"));
    // Cleared first, so that the event found after Read can have come from the node alone.
    provider->ClearEvents(name);
    EXPECT_THAT(project->GetMSProjectFile()->GetXml(), Not(HasSubstr("PostBuildEvent")));
    As<IBuildEventPersistance>(project)->Read(*node);
    EXPECT_EQ(provider->GetBuildEvent(name, PostCompile), event);
}

TEST_F(BuildEvents, AFileNameIsNeverReadAsACommand) {
    // Between them the names hold blanks, quotes of each kind, substitutions, a separator, closing
    // brackets, a trailing backslash, a line break and nothing at all.
    const std::string names[] = {"a b'c\"$(touch x)`touch y`;\\*", "$(touch x)", "`touch x`", "a;touch x", "a)b}c\\",
                                 "it's \"\\`touch x`\" ${HOME}", "a\nb", ""};
    // Wherever the shell reads the value: bare, in quotes, in a backquoted or a "$(...)" command, in a parameter's
    // word, and these inside each other.
    const std::string forms[] = {
        "$(F)",
        "\"$(F)\"",
        "'$(f)'",
        "x$(F)x",
        "\"`printf %s $(F)`\"",
        "\"`printf %s \"$(F)\"`\"",
        "\"`printf %s '$(F)'`\"",
        "\"$(printf %s $(F))\"",
        "\"$(printf %s \"$(F)\")\"",
        "\"$(printf %s \"`printf %s $(F)`\")\"",
        "\"`printf %s \"$(printf %s $(F))\"`\"",
        "\"${UNSET_IN_TEST:-$(F)}\"",
        "${UNSET_IN_TEST:-$(F)}",
        "\"$( (printf %s $(F)) )\"",
    };
    for (const std::string& name : names)
        for (const std::string& form : forms) {
            // The key is "F" while one form writes $(f), so the lookup has to ignore case.
            const std::string command = FillInShellWords("printf %s " + form + " > out", {{"F", name}});
            ASSERT_TRUE(RunUserCommands({.Lines = {command}, .Directory = Folder.Path()})) << command;
            // For the empty name, "x$(F)x" has to print "xx", and the other forms nothing.
            EXPECT_EQ(Made("out"), form.starts_with('x') ? "x" + name + "x" : name) << command;
            // These files would appear if a touch inside a name were run.
            for (const char* made : {"x", "y"})
                EXPECT_FALSE(FileExists(Folder / made)) << command;
        }
}

TEST_F(BuildEvents, TakeTheProjectsPropertiesAsTheyStand) {
    // The two blanks in "a  b" show word splitting: split, printf %s would get two words and print
    // "ab".
    const std::string names[] = {"a;touch x", "`touch x`", "$(touch x)", "it's \"`touch x`\" $HOME", "a  b"};
    // A build tool's command reads them as an event's does.
    SetCustomTools({{.Name = "Echo", .Command = "printf %s $(PROJECTNAME) > tool", .Output = "$(INPUTNAME).none"}});
    // The tool writes to "tool" and does not make its declared output in.none, so it is out of
    // date in every round.
    WriteFile(Folder / "in.txt", "");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The project's own property, and one that the common targets take from the project's name.
        auto project = Open(name, "true",
                            Format("<PropertyGroup><Tag>%s</Tag></PropertyGroup><ItemGroup><UserTool Include=\"in.txt\">"
                                   "<ToolName>Echo</ToolName></UserTool></ItemGroup>",
                                   msbuild::Escape(name)));
        // Reads the name bare, inside a nested substitution and through a property in quotes. Tag
        // was escaped for MSBuild, to which ";" and "$(" mean something, and must come out as the
        // plain name.
        SetEvent(project, PreCompile,
                 {{"printf %s $(PROJECTNAME) > bare", "printf %s \"`printf %s $(PROJECTNAME)`\" > nested",
                   "printf %s \"$(Tag)\" > quoted", "printf %s $(Config) > config"}});
        ASSERT_TRUE(Make(project)) << Messages();
        for (const char* made : {"bare", "nested", "quoted", "tool"})
            EXPECT_EQ(Made(made), name) << made;
        EXPECT_EQ(Made("config"), "Debug");
        // The IDE's own macros, where it runs an event itself.
        for (const char* made : {"bare", "nested"})
            DeleteFile(Folder / made);
        // The files were deleted just before, so what is found after this was written by this run
        // and not by the build.
        As<IBuildEventProvider>(project)->ExecuteEvent(project->GetFileName(), PreCompile, false);
        for (const char* made : {"bare", "nested"})
            EXPECT_EQ(Made(made), name) << made;
        EXPECT_FALSE(FileExists(Folder / "x"));
        FindDocModule(project->GetFileName())->Close(false);
    }
}

TEST_F(CustomTools, MakeTheirOutputsWhenNeededAndCleanThem) {
    SetCustomTools(
        {{.Name = "Up (a\\b)",
          .Command = "tr a-z A-Z < $(INPUTPATH) > $(OUTPUTPATH)\necho $(LOCALCOMMAND) $(DEFINES) $(Config) >> log",
          .Output = "$(INPUTNAME).up"}});
    WriteFile(Folder / "my notes.txt", "abc");
    // Dated a second back, so the output made from it is surely newer and the second Make can skip
    // the tool.
    FileSetAge(Folder / "my notes.txt", Now() - NanosecondsPerSecond);
    auto project = Open("App", "true", R"xml(<ItemGroup><UserTool Include="my notes.txt">
        <ToolName>Up (a\b)</ToolName><LocalCommand>-v</LocalCommand></UserTool></ItemGroup>)xml");

    ASSERT_TRUE(Make(project) && Make(project)) << Messages();
    EXPECT_EQ(Made("my notes.up"), "ABC");
    // One line for two builds, with "A;B" kept as one word although ";" separates shell commands.
    EXPECT_EQ(Made("log"), "-v A;B Debug\n");
    // Build and the compiling of the single file run the tool even though it is up to date, which
    // brings log from 1 line to 3.
    ASSERT_TRUE(Make(project, TCompileMode::Build));
    ASSERT_EQ(WaitForBuild([&] { return CompileFile(project, "my notes.txt", {}); }), TCompileResult::Succeeded);
    EXPECT_EQ(SplitLines(Made("log")).size(), 3u);
    ASSERT_TRUE(Make(project, TCompileMode::Clean));
    EXPECT_EQ(Made("my notes.up"), "-");

    // The project still names the tool, so with the list emptied its build has to fail and say
    // why.
    SetCustomTools({});
    EXPECT_FALSE(Make(project));
    EXPECT_THAT(Messages(), HasSubstr("is not defined"));
}

TEST_F(CustomTools, AreReplacedAsAWholeOrNotAtAll) {
    const TCustomTools tools = {{"a\\b/c", "One", "echo ]]>\nls", "x"}, {"Second"}};
    SetCustomTools(tools);
    EXPECT_EQ(GetCustomTools(), tools);
    // Opens the stored list as a project, which shows that the "]]>" and the line break in a
    // command left it readable.
    EXPECT_NO_THROW(ProjectOpen(fnAppDataDir() + "UserTools.proj"));

    // The two names are refused as a pair; brackets as such are allowed, as the tool "Up (a\b)"
    // above shows.
    EXPECT_THROW(SetCustomTools({{"a(b"}, {"A)b"}}), Exception);
    EXPECT_THROW(SetCustomTools({{" "}}), Exception);
    // Makes the storing itself fail. The list read afterwards must still be the old one and not
    // the empty one that could not be written.
    FileSetReadOnly(fnAppDataDir() + "UserTools.proj", true);
    EXPECT_THROW(SetCustomTools({}), Exception);
    EXPECT_EQ(GetCustomTools(), tools);
}

TEST_F(CustomTools, TheDialogStoresOnlyOnOk) {
    SetCustomTools({{"CustomTool1", "", "one"}, {"Old"}});
    // Cancel comes first: the check at the top of the second round then proves that it stored
    // nothing, and OK starts from the same list.
    for (std::string button : {"CancelButton", "OKButton"}) {
        EXPECT_EQ(GetCustomTools().back().Name, "Old");
        // Set up before the dialog is shown, since it acts while ShowCustomToolsDialog is running.
        // It deletes row 1, "Old", and the new tool gets the name CustomTool2, as CustomTool1 is
        // taken.
        OnNextDialog([&](QWidget& dialog) {
            FindComponent<QListWidget>(&dialog, "ItemList")->setCurrentRow(1);
            ClickButton(dialog, "DeleteButton");
            ClickButton(dialog, "NewButton");
            SetText(FindComponent<QWidget>(&dialog, "mCommand"), "two");
            ClickButton(dialog, button);
        });
        ShowCustomToolsDialog();
    }
    EXPECT_EQ(GetCustomTools(), (TCustomTools{{"CustomTool1", "", "one"}, {"CustomTool2", "", "two"}}));
}

}  // namespace
}  // namespace tavrin
