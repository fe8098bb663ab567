/*
 * Builds one project whose settings, resources and folder names are chosen so that an option that
 * gets lost or split shows in what the program prints. The fixture writes the project's files
 * before the test body runs. The test then goes through one session in a fixed order: check, make,
 * rebuild, save and restore the compiler's state, run build targets. Later steps rely on what
 * earlier ones left.
 */
#include "base/Packages.h"
#include "pellam/personality/compiler/PasCodeDomExports.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "tests/journeys/pascal/PascalProjects.h"

using namespace testing;

namespace {

// Config defaults to Debug, which sets Cfg_1 and Base and so switches on the options group. There
// "out dir\$(Config)" becomes "out dir/Debug", the folder in which the fixture expects the
// program. The search path holds a folder called "lib -dWRONG": split at its space, it would
// define WRONG.
constexpr char ProjectFile[] = R"xml(<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <PropertyGroup>
    <ProjectGuid>{7B1D3C52-6A0E-4F41-9C27-0D5E8A3B6F10}</ProjectGuid>
    <MainSource>App.spr</MainSource>
    <ProjectVersion>12.3</ProjectVersion>
    <Config Condition="'$(Config)'==''">Debug</Config>
  </PropertyGroup>
  <PropertyGroup Condition="'$(Config)'=='Base' or '$(Base)'!=''"><Base>true</Base></PropertyGroup>
  <PropertyGroup Condition="'$(Config)'=='Debug' or '$(Cfg_1)'!=''">
    <Cfg_1>true</Cfg_1><CfgParent>Base</CfgParent><Base>true</Base>
  </PropertyGroup>
  <PropertyGroup Condition="'$(Base)'!=''">
    <ORMIC_ExeOutput>out dir\$(Config)</ORMIC_ExeOutput>
    <ORMIC_ScuOutput>units</ORMIC_ScuOutput>
    <ORMIC_UnitSearchPath>lib -dWRONG;$(ORMIC_UnitSearchPath)</ORMIC_UnitSearchPath>
    <ORMIC_Define>LOUD;$(ORMIC_Define)</ORMIC_Define>
    <ORMIC_RangeChecking>true</ORMIC_RangeChecking>
    <ORMIC_USE_BEFORE_DEF>false</ORMIC_USE_BEFORE_DEF>
  </PropertyGroup>
  <ItemGroup>
    <SarvikCompile Include="$(MainSource)"><MainSource>MainSource</MainSource></SarvikCompile>
    <RcCompile Include="Texts.rc"/>
    <RcItem Include="art\logo.png"><ResourceType>RCDATA</ResourceType><ResourceId>LOUD</ResourceId></RcItem>
    <BuildConfiguration Include="Base"><Key>Base</Key></BuildConfiguration>
    <BuildConfiguration Include="Debug"><Key>Cfg_1</Key><CfgParent>Base</CfgParent></BuildConfiguration>
  </ItemGroup>
  <Import Project="$(ORVO)\Bin\Mirtane.Sarvik.Targets"/>
  <ProjectExtensions>
    <Quorvel.Personality>Sarvik.Personality</Quorvel.Personality>
    <ProjectFileVersion>12</ProjectFileVersion>
  </ProjectExtensions>
</Project>)xml";

// Each part of the output stands for one setting: "Hello" for the search path, "!" for the LOUD
// define, " checked " for range checking, then 5 and 3 for the sizes of logo.png ("12345") and
// Note ("abc"). Together they give "Hello! checked 53"; a "?" would mean that WRONG got defined.
constexpr char AppSource[] = R"(program App;
{$R 'Texts.res' 'Texts.rc'}
{$R *.sres}
uses
  Words;
begin
  Write(Greeting, {$IFDEF LOUD}'!',{$ENDIF} {$IFDEF WRONG}'?',{$ENDIF} {$IFOPT R+}' checked ',{$ENDIF}
    SizeofResource(HInstance, FindResource(HInstance, 'LOUD', RT_RCDATA)),
    SizeofResource(HInstance, FindResource(HInstance, 'NOTE', RT_RCDATA)));
end.
)";

constexpr char Words[] = R"(unit Words;
interface
function Greeting: string;
implementation
function Greeting: string;
var Unset: Integer;
begin
  Result := 'Hello';
  if Unset = Unset + 1 then Halt;
end;
end.
)";

class Compiling : public PascalProjects {
protected:
    Compiling() {
        Write("Größe 1/App.spr", AppSource);
        Write("Größe 1/Texts.rc", "Note RCDATA { \"abc\" }");
        Write("Größe 1/art/logo.png", "12345");
    }

    // These initializers run before the constructor's body, so the project and the unit are
    // written first and the other sources after them. Program is just a path; a build has to
    // create the file.
    const std::string Sproj = Write("Größe 1/App.sproj", ProjectFile),
                      Unit = Write("Größe 1/lib -dWRONG/Words.pas", Words),
                      Program = Path("Größe 1/out dir/Debug/App");
};

TEST_F(Compiling, OptionsAndResourcesReachTheProgram) {
    Run({"-NS", Sproj}, [&] {
        const auto project = MainProjectGroup().GetActiveProject();
        ASSERT_TRUE(Compile("ProjectSyntaxItem")) << BuildMessages();
        EXPECT_FALSE(FileExists(Program));

        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_THAT(BuildMessages(), Not(HasSubstr("Unset")));
        EXPECT_EQ(Output(), "Hello! checked 53");
        EXPECT_EQ(Project().GetTargetName(), Program);
        EXPECT_FALSE(project->GetIsModified());

        const auto compiler = Compiler(project->GetPersonality(), cLinux64Platform);
        EXPECT_FALSE(compiler->ShouldCompile({project}, {}));
        // The lines with code are read aside once the build has ended.
        const auto lines = [&] { return compiler->GetSrcLines({compiler->GetFileIndex(Unit), 8}); };
        WaitFor([&] { return !lines().empty(); });
        EXPECT_THAT(lines(), IsSupersetOf({8, 10}));
        const TTimeStamp built = FileAge(Program);
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_EQ(FileAge(Program), built);
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_NE(FileAge(Program), built);

        Tolerate("SymbolsProgressForm");
        // A round trip: clearing the states makes a compile due again, and loading the saved file
        // alone must settle that without a build.
        compiler->SaveCompState(Path("App.ssm"));
        compiler->ClearAllStates();
        EXPECT_TRUE(compiler->ShouldCompile({project}, {}));
        compiler->LoadCompState(Path("App.ssm"), "");
        EXPECT_FALSE(compiler->ShouldCompile({project}, {}));
        EXPECT_THROW(compiler->LoadCompState(Unit, ""), pellam::EReadingSymbols);

        std::string options;
        int state = 0;
        // The function is looked up by name at run time, and the cast is unchecked. Taking the
        // type from the declaration keeps the call in step with the header.
        void* exported = FindLoadedPackage("Pellam.qpl")->FindSymbol("GetCompilerOptions");
        reinterpret_cast<decltype(&pellam::GetCompilerOptions)>(exported)(Sproj.c_str(), options, state);
        EXPECT_THAT(options, HasSubstr(" \"-U" + Path("Größe 1/")));

        // As the IDE's own commands run targets: on the compile thread, the window going on meanwhile.
        const auto runTargets = [&](std::string_view targets, std::string_view properties) {
            // The callbacks hold references to locals of this call, so it must not return before
            // the outcome has arrived; the wait below sees to that.
            std::optional<TCompileResult> result;
            BuildThen([&] { return InvokeMSBuild(project, targets, properties, {.Silent = true})
                                       ? TCompileResult::Background : TCompileResult::Failed; },
                      [&](TCompileResult outcome) { result = outcome; });
            WaitFor([&] { return result.has_value(); });
            return result != TCompileResult::Failed;
        };
        EXPECT_TRUE(runTargets("Clean", "Config=Debug")) << BuildMessages();
        EXPECT_FALSE(FileExists(Program) || FileExists(Path("Größe 1/App.sres")));
        EXPECT_TRUE(runTargets("CompileFile", "FileToCompile=lib -dWRONG/Words.pas")) << BuildMessages();
        EXPECT_TRUE(FileExists(Path("Größe 1/units/Words.ppu")));
    });
}

}  // namespace
