/*
 * Checks how project files are evaluated and built, using small projects made up as text and a
 * temporary folder for the files they touch. Expand evaluates a project and returns a piece of
 * text with its references filled in, without naming a target; Run builds targets. The fixture's
 * host sorts what the build reports into FSaid and FComplaints, so the order of execution can be
 * read from one string and errors with file and line from the other.
 */
#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "msbuild/Project.h"
#include "msbuild/Task.h"

using namespace msbuild;
using testing::HasSubstr;

namespace {

class Build : public testing::Test {
protected:
    Build() {
        // High messages are joined with '|' in the order they arrive, which makes FSaid a record
        // of what ran. Errors and warnings become lines such as main.proj(2): text. The second
        // test relies on errors standing before Warning in TMessageKind.
        FHost.OnMessage = [this](const TMessage& message) {
            if (message.Kind == TMessageKind::High)
                FSaid += message.Text + "|";
            else if (message.Kind <= TMessageKind::Warning)
                FComplaints +=
                    Format("%s(%d): %s\n", ExtractFileName(message.Location.File), message.Location.Line, message.Text);
        };
        // Say reports its T parameter as a High message, so each run of it leaves one entry in
        // FSaid.
        RegisterTask("Say", {[](TTaskContext& task) { task.Log(TMessageKind::High, task.Text("T")); }});
    }

    static std::string Project(std::string_view body) { return Concat({"<Project>", body, "</Project>"}); }
    // The name may hold folders, as in "sub/a.props"; they are made first, since the file could
    // not be written without them.
    void Write(std::string_view name, std::string_view text) {
        ForceDirectories(ExtractFileDir(FFolder / name));
        WriteFile(FFolder / name, text);
    }
    // main.proj is not written to disk. Its path gives relative names their folder and the project
    // its name.
    std::string Expand(std::string_view body, std::string_view text, std::string_view globals = {}) {
        return TProject(Project(body), FFolder / "main.proj").Expand(text, ParseProperties(globals));
    }
    // Both strings are cleared first, so they describe the latest run only. With no targets named,
    // the project's first target is built.
    bool Run(std::string_view body, std::string_view targets = {}, std::string_view globals = {}) {
        FSaid = FComplaints = "";
        return TProject(Project(body), FFolder / "main.proj").Build(targets, ParseProperties(globals), FHost);
    }

    TTempDirectory FFolder;
    TBuildHost FHost;
    std::string FSaid, FComplaints;
};

TEST_F(Build, PropertiesFollowTheFilesAndYieldToGlobalOnes) {
    SetEnvironmentVariable("FromOutside", "env");
    // MSBuildThisFileName gives "a", the file being read, not "main". Likewise b.props is looked
    // for beside a.props, in sub, and not in the main project's folder.
    Write("sub/a.props", Project("<PropertyGroup><D>$(D);$(MSBuildThisFileName)</D></PropertyGroup>"
                                 "<Import Project='b.props' Condition=\"Exists('b.props')\"/>"));
    Write("sub/b.props", Project("<PropertyGroup><D>$(D);b</D></PropertyGroup>"));
    auto body = R"x(
        <ItemGroup><I Include="$(D)"/></ItemGroup>
        <PropertyGroup><D>$(FROMOUTSIDE)</D><G>own</G><Late>@(I, '+')</Late></PropertyGroup>
        <Import Project="Sub\A.props"/><Import Project="sub/b.props"/>
        <Choose>
            <When Condition="$(G) == own"><PropertyGroup><D>wrong</D></PropertyGroup></When>
            <Otherwise><PropertyGroup><D>$(D);last%3Bone</D></PropertyGroup></Otherwise>
        </Choose>)x";
    // D grows from env to env;a;b through a.props, and the second import of b.props adds nothing.
    // The global G beats "own", so Otherwise appends last%3Bone, whose escaped semicolon does not
    // split the item. The item group stands first but sees the final D, as properties are
    // evaluated before items. In the globals, quotes protect "x;y", and the "2" without an equals
    // sign still belongs to H. $(ls ...) is no property name and stays, with $(H) inside it filled
    // in.
    EXPECT_EQ(Expand(body, "$(Late) $(G) $(H) $(MSBuildProjectName) $(ls $(H))", "g=\"x;y\";H=1;2"),
              "env+a+b+last;one x;y 1;2 main $(ls 1;2)");
}

TEST_F(Build, ItemsHaveWildcardsMetadataAndTransforms) {
    // The name with a semicolon must stay one item, and the upper-case .PAS must match *.pas.
    for (auto name : {"src/a.pas", "src/deep/b;c.PAS", "src/deep/skip.pas", "src/a.txt"})
        Write(name, "");
    auto body = R"x(
        <ItemGroup>
            <U Include="src\**\*.pas;missing.pas" Exclude="**/skip.*"><Out>%(RecursiveDir)%(Filename).o</Out></U>
            <Copy Include="@(U)"><Kind Condition="'%(Extension)' == '.pas'">$(K)</Kind></Copy>
            <Copy Remove="missing.pas"/>
        </ItemGroup>
        <ItemDefinitionGroup><U><Kind>unit</Kind></U></ItemDefinitionGroup>)x";
    // RecursiveDir is what ** matched: empty for a.pas, "deep/" for b;c.PAS. missing.pas has no
    // wildcard and is kept although no such file exists. Kind comes from the definition group,
    // even though that stands after the items.
    EXPECT_EQ(Expand(body, "@(U->'%(Out):%(Kind)', ' ')"), "a.o:unit deep/b;c.o:unit missing.o:unit");
    // Copy starts from the items of U, overrides their Kind with k and loses missing.pas. The .PAS
    // file gets k as well, because == ignores case.
    EXPECT_EQ(Expand(body, "@(Copy->'%(Kind) %(Identity)', ',')", "K=k"), "k src/a.pas,k src/deep/b;c.PAS");
}

TEST_F(Build, Conditions) {
    Write("here.txt", "");
    // Values are filled in after the condition has been parsed, so the apostrophe in A does not
    // end the quoted text. "and" binds tighter than "or". Numbers compare by value: 10 > 9, though
    // "10" sorts before "9" as text, 0x10 equals 16.0, and 10 equals 10.0.
    const std::pair<const char*, bool> cases[] = {
        {"'$(A)|x' == 'IT$(Q)S|X'", true},
        {"true or false and false", true},
        {"(true or false) and false", false},
        {"!false AND !('$(None)' != '')", true},
        {"$(N) > 9 and 0x10 >= 16.0 and $(N) == 10.0", true},
        {"'$(None)' != '' and $(None) > 1", false},  // The second half would be an error.
        {"Exists('HERE.txt') and !Exists('') and !exists('gone')", true},
        {"HasTrailingSlash('a\\')", true},
        {"'@(None->'%(Filename)')' == ''", true},
    };
    for (auto [condition, holds] : cases) {
        auto body = Format("<PropertyGroup><R Condition=\"%s\">yes</R></PropertyGroup>", condition);
        // A condition that fails leaves R undefined, which expands to nothing and so differs from
        // "yes".
        EXPECT_EQ(Expand(body, "$(R)", "A=it's;Q=';N=10") == "yes", holds) << condition;
    }
}

TEST_F(Build, TargetsRunOnceAndInOrder) {
    auto body = R"x(
        <Target Name="A:Make" DependsOnTargets="B;$(More)"><Say T="a"/><CallTarget Targets="b;C"/></Target>
        <Target Name="B"><Say T="replaced"/></Target>
        <Target Name="B"><Say T="b"/></Target>
        <Target Name="C" Condition="'$(Ready)' != ''"><Say T="c"/></Target>
        <Target Name="Before" BeforeTargets="A:Make"><PropertyGroup><Ready>1</Ready></PropertyGroup></Target>
        <Target Name="After" AfterTargets="B" DependsOnTargets="B"><Say T="after"/></Target>)x";
    // Dependencies come before BeforeTargets. B runs in its second definition and pulls in After;
    // C is passed over because Ready is still empty. Before then sets Ready, A:Make says "a", and
    // CallTarget skips the finished B but runs C, which a failed condition had not marked as done.
    EXPECT_TRUE(Run(body, "", "More=C")) << FComplaints;
    EXPECT_EQ(FSaid, "b|after|a|c|");
    // After is asked for and also follows B, its own dependency, yet it runs once.
    EXPECT_TRUE(Run(body, "After")) << FComplaints;
    EXPECT_EQ(FSaid, "b|after|");
}

TEST_F(Build, MetadataDividesTasksAndTargetsIntoBatches) {
    auto body = R"x(
        <ItemGroup><F Include="a;c"><Tool>x</Tool></F><F Include="b"><Tool>y</Tool></F><Other Include="o"/></ItemGroup>
        <Target Name="Tasks">
            <Say T="%(F.Tool):@(F):@(Other)"/>
            <ItemGroup><F Condition="'%(Identity)' == 'c'"><Tool>y</Tool></F></ItemGroup>
            <Say T="@(F)" Condition="'%(Tool)' == 'y'"/>
        </Target>
        <Target Name="Targets" Outputs="%(F.Tool)"><Say T="@(F)"/><Say T="%(F.Tool)"/></Target>)x";
    EXPECT_TRUE(Run(body, "Tasks;Targets")) << FComplaints;
    // The first Say runs once per Tool: x has a and c, y has b, while Other is not divided and
    // appears in both. Moving c to y makes the next batch c;b, in the order of the items. Targets
    // is divided as a whole, so both its tasks run for x before either runs for y.
    EXPECT_EQ(FSaid, "x:a;c:o|y:b:o|c;b|a|x|c;b|y|");
}

TEST_F(Build, AnErrorNamesFileAndLine) {
    Write("loop.props", Project("\n\n<Import Project='main.proj'/>"));
    Write("torn.props", "<Project>\n<a></Project>");
    // Each body fails for one reason. The syntax of a condition is checked to its end, even after
    // "true or" has settled the result. The project that calls itself has a longer A each time, so
    // it never meets the same properties again. <Itemgroup> is refused because element names,
    // unlike property names, depend on case.
    const std::pair<const char*, const char*> cases[] = {
        {"<Target Name='T'>\n<Nope/></Target>", "main.proj(2): The task \"Nope\" is not known."},
        {"<Import Project='loop.props'/>", "loop.props(3): The project"},
        {"<Import Project='torn.props'/>", "torn.props(2): Fatal error"},
        {"\n<Import Project='gone.props'/>", "main.proj(2): "},
        {"\n<Target Name='T' Condition=\"true or 'a' = 'b'\"/>", "main.proj(2): Error in the condition"},
        {"\n<Target Name='T' Condition=\"'a' == 'b\"/>", "ends too early"},
        {"\n<Target Name='T' Condition=\"maybe\"/>", "neither true nor false"},
        {"<Target Name='T' DependsOnTargets='U'/>\n<Target Name='U' DependsOnTargets='T'/>",
         "(2): The target \"T\" dep"},
        {"<Target Name='T' DependsOnTargets='U'/>", "The target \"U\" does not exist"},
        {"<Target Name='T'><MSBuild Projects='main.proj' Properties='A=$(A)x'/></Target>", "without end"},
        {"<Target Name='T'><Say T='$(A.Trim())'/></Target>", "not supported"},
        {"<Target Name='T'><RemoveDir Directories='.\\$(None)'/></Target>", "holds the project"},
        {"\n<Itemgroup/>", "(2): The element <Itemgroup>"},
    };
    for (auto [body, complaint] : cases) {
        EXPECT_FALSE(Run(body)) << body;
        EXPECT_THAT(FComplaints, HasSubstr(complaint));
    }
}

TEST_F(Build, AFailingCommandEndsTheBuildUnlessItMayFail) {
    Write("input.txt", "in the project's folder\n");
    // "cat -" reads standard input and has to find it at its end, or the command would hang;
    // input.txt is found because commands run in the project's folder. The first failure is
    // allowed and still delivers its exit code. The second ends the target, and OnError runs Tidy,
    // where Code is still 3.
    EXPECT_FALSE(Run(R"x(
        <Target Name="T">
            <Exec Command="cat - input.txt; exit 3" ContinueOnError="true">
                <Output TaskParameter="ExitCode" PropertyName="Code"/>
            </Exec>
            <Exec Command="exit 4"/>
            <Say T="not reached"/>
            <OnError ExecuteTargets="Tidy"/>
        </Target>
        <Target Name="Tidy"><Say T="code $(Code)"/></Target>)x"));
    EXPECT_EQ(FSaid, "in the project's folder|code 3|");
    EXPECT_THAT(FComplaints, HasSubstr("main.proj(6): The command \"exit 4\" exited with code 4."));
}

TEST_F(Build, CancellingEndsARunningCommand) {
    // Becomes true as soon as "begun" arrives. The output must therefore be passed on while the
    // command runs, and the sleep must be ended early. ContinueOnError does not carry a cancelled
    // build any further.
    FHost.Cancelled = [this] { return !FSaid.empty(); };
    EXPECT_FALSE(
        Run("<Target Name='T'><Exec Command='echo begun; sleep 600' ContinueOnError='true'/>"
            "<Say T='not reached'/></Target>"));
    EXPECT_EQ(FSaid, "begun|The build was cancelled.|");
}

TEST_F(Build, OtherProjectsAreBuiltFromUnsavedTextWithTheSameHost) {
    struct THost : IInterface {
        std::string Seen;
    };
    auto host = New<THost>();
    FHost.HostObjects["compile"] = host;
    // The same text is given for whatever path is asked, so lib/a.proj needs no file on disk.
    FHost.UnsavedText = [](const std::string&) {
        return Project("<Target Name='Make' Outputs='$(Config).exe'><Compile Mode='$(Config) $(Extra)'/></Target>");
    };
    RegisterTask("Compile", {[](TTaskContext& task) {
                     As<THost>(task.HostObject())->Seen += task.Text("mode") + ExtractFileName(task.ProjectDirectory());
                 }});
    auto body = R"x(
        <Target Name="T">
            <MSBuild Projects="lib\a.proj;lib/a.proj" Targets="Make" Properties="Extra=1">
                <Output TaskParameter="TargetOutputs" ItemName="Made"/>
            </MSBuild>
            <Say T="@(Made)"/>
        </Target>)x";
    EXPECT_TRUE(Run(body, "", "Config=Debug")) << FComplaints;
    // Both spellings name one project with the same properties, so Compile runs once. Config comes
    // down from the calling project, Extra from the task.
    EXPECT_EQ(host->Seen, "Debug 1lib");
    // The outputs are still listed once for each project named.
    EXPECT_EQ(FSaid, "Debug.exe;Debug.exe|");
}

TEST_F(Build, FileTasksAndTargetsThatAreUpToDate) {
    Write("a.txt", "one\n");
    auto body = R"x(
        <Target Name="Make" Inputs="a.txt" Outputs="out\a.txt">
            <Copy SourceFiles="a.txt" DestinationFolder="out"/>
            <WriteLinesToFile File="out\log" Lines="copied%3B;again"/>
        </Target>
        <Target Name="Clean">
            <ReadLinesFromFile File="out\log"><Output TaskParameter="Lines" ItemName="L"/></ReadLinesFromFile>
            <CreateItem Include="out\*.txt"><Output TaskParameter="Include" ItemName="Made"/></CreateItem>
            <Delete Files="@(Made);gone;A.TXT"><Output TaskParameter="DeletedFiles" ItemName="Gone"/></Delete>
            <Say T="@(L, ' ') @(Gone->'%(Filename)')"/>
            <RemoveDir Directories="out"/>
        </Target>)x";
    // The second run finds out/a.txt up to date and skips Make, so the log is not written again.
    EXPECT_TRUE(Run(body) && Run(body)) << FComplaints;
    // Makes the input just newer than its copy, so the third run has to build.
    FileSetAge(FFolder / "a.txt", FileAge(FFolder / "out/a.txt") + 1);
    EXPECT_TRUE(Run(body, "Make;Clean")) << FComplaints;
    // The log holds its two lines twice, from the first and third runs. Only out/a.txt is reported
    // deleted: "gone" does not exist, and A.TXT is not taken for a.txt.
    EXPECT_EQ(FSaid, "copied; again copied; again a|");
    EXPECT_FALSE(DirectoryExists(FFolder / "out"));
}

}  // namespace
