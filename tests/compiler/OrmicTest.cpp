#include "base/Environment.h"
#include "base/Packages.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "compiler/CompilerModes.h"
#include "compiler/FpcOutput.h"
#include "compiler/Options.h"
#include "compiler/Stage.h"
#include "tests/compiler/Workshop.h"
#include "tests/support/Undo.h"

namespace ormic {
namespace {

using namespace testing;

std::string Unit(std::string_view name, std::string_view value, std::string_view uses = "") {
    return Format(
        "unit %s;\ninterface %s\nfunction %0:sText: string;\nimplementation\nfunction %0:sText: string;\n"
        "begin\n  Result := %2:s;\nend;\nend.\n",
        name, uses, value);
}

class Ormic : public Workshop {
protected:
    void SetUp() override {
        Write("Demo.spr",
              "program Demo;\n{$APPTYPE CONSOLE}\nuses SysUtils, Near in 'sub\\NEAR.pas', other;\n"
              "begin\n  Writeln(NearText, OtherText, IntToStr(1));\nend.\n");
        Write("sub/Near.pas", Unit("Near", "{$I Word}"));
        Write("sub/word.inc", "'a'");
        Write("OtHer.pas", Unit("Other", "'b'"));
    }

    /// Reads what fpc prints as a compile of the main source reads it, its messages going to the fixture's.
    struct TOutputOf {
        TOutputOf(Ormic& test, std::string_view mainSource)
            : Sources(test.Path(mainSource), TOptions("", test.Folder), test.Callbacks),
              Output(Sources, Stage, test.Callbacks) {
            Stage.Fill(Sources);
        }
        const TSourceSet Sources;
        TStage Stage;
        TFpcOutput Output;
    };
};

/// The modes and the -Sd switch, as a message file holds them among its messages and its other help lines.
TEST(CompilerModes, AreReadFromTheHelpLinesThatTheirMarksOpen) {
    const std::string help =
        "**2Mfpc_Free Pascal dialect (default)\r\n"
        "option_info=11024_[\n"
        "  general_text=a message that speaks of **2Mnotamode_in its text\n"
        "\t**2Mobjfpc_FPC mode with Object Pascal support \r"
        "**1S_ **2Mmacpas_Macintosh Pascal dialects compatibility mode\n"
        "**2Miso_ISO 7185 mode\r\n"
        "**2Sd_Same as -Mmacpas";
    const TCompilerModes modes = TCompilerModes::FromHelp(help);
    std::vector<std::string> names;
    for (const TCompilerMode& mode : modes.Modes())
        names.push_back(mode.Name);
    EXPECT_THAT(names, ElementsAre("fpc", "objfpc", "iso"));
    ASSERT_NE(modes.Find("objfpc"), nullptr);
    EXPECT_THAT(modes.Find("objfpc")->Symbols, ElementsAre("FPC_OBJFPC"));
    // The mode that the switch names is not listed here, so the switch selects none.
    EXPECT_EQ(modes.SelectedBy('d'), nullptr);
    EXPECT_THAT(TCompilerModes::FromHelp(help + "\n**2Mmacpas_Mac Pascal mode").SelectedBy('d')->Symbols,
                ElementsAre("FPC_MACPAS"));
}

TEST(CommandLine, KeepsAnyArgumentWhole) {
    const TStrings arguments{"-Fu/a b/ -dX", "-d\"quoted\"", "plain", "-Fi\\x\\"};
    EXPECT_EQ(SplitArguments(JoinArguments(arguments)), arguments);

    const TOptions options("-U\"a b;/c;\" -Ur -Rintel -LUOne;Two; -FEout\\bin", "/base");
    EXPECT_THAT(options.UnitPath, ElementsAre("/base/a b", "/c"));
    EXPECT_THAT(options.Switches, ElementsAre("-Ur", "-Rintel"));
    EXPECT_THAT(options.Packages, ElementsAre("One", "Two"));
    EXPECT_EQ(options.OutputDir, "/base/out/bin");
}

TEST_F(Ormic, RecompilesExactlyWhatChangedHoweverSoon) {
    EXPECT_EQ(CompileAndRun("Demo.spr"), "ab1");
    EXPECT_THAT(Messages, IsEmpty());
    EXPECT_FALSE(Compiler.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
    const auto unchanged = Compile("Demo.spr");
    EXPECT_THAT(Compiled, IsEmpty());
    EXPECT_GT(unchanged->CodeSize, 0);

    Write("sub/word.inc", "'c'");
    EXPECT_TRUE(Compiler.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
    EXPECT_EQ(CompileAndRun("Demo.spr"), "cb1");
    EXPECT_THAT(Compiled, ElementsAre("Demo.spr", "Near.pas"));

    DeleteFile(Path("Demo"));
    Compiler.ClearAllStates();
    EXPECT_EQ(CompileAndRun("Demo.spr"), "cb1");
    EXPECT_THAT(Compiled, ElementsAre("Demo.spr"));

    for (const char* options : {"-gw2 -FUunits -dNEW", "-gw2 -FUunits -dNEW -B"}) {
        Compile("Demo.spr", options);
        EXPECT_THAT(Compiled, SizeIs(3)) << options;
    }
    EXPECT_TRUE(Compiler.Clean("-FUunits", Path("Demo.spr")));
    EXPECT_FALSE(FileExists(Path("Demo")));
    EXPECT_THAT(ListDirectory(Path("units")), IsEmpty());
}

/// A Make reads only what the host holds and what changed a moment ago, which may change again within the same tick of
/// the clock, in place and to the same size.
TEST_F(Ormic, AMakeWithNothingChangedReadsOnlyWhatTheHostHoldsOrJustChanged) {
    for (const char* name : {"Demo.spr", "sub/Near.pas", "OtHer.pas", "sub", "."})
        FileSetAge(Path(name), Now() - 3600 * NanosecondsPerSecond);
    Unsaved[Path("OtHer.pas")] = Unit("Other", "'b'");
    ASSERT_TRUE(Compile("Demo.spr"));
    Reads.clear();
    ASSERT_TRUE(Compile("Demo.spr"));
    EXPECT_THAT(Compiled, IsEmpty());
    EXPECT_THAT(Reads, UnorderedElementsAre(Path("OtHer.pas"), Path("sub/word.inc")));

    Unsaved[Path("OtHer.pas")] = Unit("Other", "'d'");
    EXPECT_EQ(CompileAndRun("Demo.spr"), "ad1");
    EXPECT_THAT(Compiled, ElementsAre("Demo.spr", "OtHer.pas"));

    // The same size and the same time: only the contents tell.
    const std::string include = Path("sub/word.inc");
    const TTimeStamp time = FileAge(include);
    TFileStream(include, TFileStream::TMode::Create).Write("'e'");
    FileSetAge(include, time);
    EXPECT_EQ(CompileAndRun("Demo.spr"), "ed1");
    EXPECT_THAT(Compiled, ElementsAre("Demo.spr", "Near.pas"));

    // The unit's file as the program names it, where only one in another case was.
    Write("sub/NEAR.pas", Unit("Near", "'g'"));
    EXPECT_EQ(CompileAndRun("Demo.spr"), "gd1");
    Compile("Demo.spr");
    EXPECT_THAT(Compiled, IsEmpty());
}

/// The next run of the IDE reads the main source, to find its target, and nothing else, unless what the last run kept
/// is damaged.
TEST_F(Ormic, TheNextRunTellsUnchangedSourcesWithoutReadingThem) {
    for (const char* name : {"Demo.spr", "sub/Near.pas", "sub/word.inc", "OtHer.pas", "sub", "."})
        FileSetAge(Path(name), Now() - 3600 * NanosecondsPerSecond);
    ASSERT_TRUE(Compile("Demo.spr"));
    for (const bool damaged : {false, true}) {
        TOrmic later(Callbacks);
        Reads.clear();
        Compiled.clear();
        ASSERT_TRUE(later.Compile("-gw2 -FUunits", Path("Demo.spr"), true));
        EXPECT_THAT(Compiled, IsEmpty());
        if (damaged)
            EXPECT_THAT(Reads, Contains(Path("sub/word.inc")));
        else
            EXPECT_THAT(Reads, ElementsAre(Path("Demo.spr")));
        Write("units/Demo.made", ReplaceStr(ReadFile(Path("units/Demo.made")), "\nGI", "\nGIz"));
    }
}

TEST_F(Ormic, CompilesUnsavedTextAndNamesTheRealFile) {
    Unsaved[Path("OtHer.pas")] = "\xEF\xBB\xBF" + Unit("Other", "'é'");
    EXPECT_EQ(CompileAndRun("Demo.spr", "-FUunits -Fusub"), "aé1");

    Unsaved[Path("OtHer.pas")] = Unit("Other", "Missing + Absent");
    EXPECT_EQ(CompileAndRun("Demo.spr"),
              "E OtHer.pas(7,13) Undeclared identifier: 'Missing'\nE OtHer.pas(7,23) Undeclared identifier: 'Absent'");
    EXPECT_EQ(ReadFile(Path("OtHer.pas")), Unit("Other", "'b'"));
    EXPECT_EQ(Trim(RunProcess({{Path("Demo")}}).Output), "aé1");

    Unsaved = {{Path("new/New.spr"), "program New; uses Fresh in 'Fresh.pas'; begin Write(FreshText) end."},
               {Path("new/Fresh.pas"), Unit("Fresh", "'never saved'")}};
    EXPECT_EQ(CompileAndRun("new/New.spr", ""), "never saved");
}

TEST_F(Ormic, DebugInformationNamesTheRealFiles) {
    Write("../lib/Far.pas", Unit("Far", "'far'"));
    for (const char* uses : {"", "uses Far;"}) {
        Unsaved[Path("OtHer.pas")] = Unit("Other", "'b'", uses);
        ASSERT_TRUE(Compile("Demo.spr", "-gw2 -FUunits -Fu../lib"));
        EXPECT_THAT(ReadFile(Path("Demo")), Not(HasSubstr("orvo-stage")));
        EXPECT_THAT(Compiler.GetSrcLines(Compiler.GetFileIndex(Path("OtHer.pas"))), ElementsAre(6, 7, 8));
        const auto gdb = RunProcess(
            {{"gdb", "-batch", "-nx", "-ex", "break OtHer.pas:7", "-ex", "run", "-ex", "info source", Path("Demo")}});
        EXPECT_THAT(gdb.Output, HasSubstr("Located in " + Path("OtHer.pas")));
    }
}

TEST_F(Ormic, TheLinesWithCodeAreThoseOfTheLastOutput) {
    const auto linesOfOther = [&] { return Compiler.GetSrcLines(Compiler.GetFileIndex(Path("OtHer.pas"))); };
    ASSERT_TRUE(Compile("Demo.spr"));
    EXPECT_THAT(linesOfOther(), ElementsAre(6, 7, 8));
    // A Make that leaves the output as it was keeps its lines; one that moves them shows them where they now are.
    ASSERT_TRUE(Compile("Demo.spr"));
    EXPECT_THAT(linesOfOther(), ElementsAre(6, 7, 8));
    Unsaved[Path("OtHer.pas")] = "\n\n" + Unit("Other", "'b'");
    ASSERT_TRUE(Compile("Demo.spr"));
    EXPECT_THAT(linesOfOther(), ElementsAre(8, 9, 10));
    Compiler.FreeCompile();
    EXPECT_THAT(linesOfOther(), ElementsAre(8, 9, 10));
}

TEST_F(Ormic, AStateOutlivesTheCompilerInASymbolFile) {
    ASSERT_TRUE(Compile("Demo.spr"));
    ASSERT_TRUE(Compiler.SaveCompState(Path("Demo.ssm")));
    TOrmic later(Callbacks);
    ASSERT_TRUE(later.LoadCompState(Path("Demo.ssm")));
    EXPECT_FALSE(later.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
    EXPECT_THAT(later.GetSrcLines(later.GetFileIndex("Near.pas")), Contains(7));
    later.SetCompState(1);
    EXPECT_EQ(later.GetFileCount(), 0);

    const std::string symbols = ReadFile(Path("Demo.ssm"));
    Write("Demo.ssm", symbols.substr(0, symbols.size() - 9));
    EXPECT_FALSE(later.LoadCompState(Path("Demo.ssm")));
}

/// The editor asks for the lines on the main thread as it paints: the line table of a state loaded from a symbol file
/// is read aside, where the main thread read all of it and mapped the reader, and the host is told once it is in.
TEST_F(Ormic, TheLinesOfALoadedStateAreReadAsideForTheMainThread) {
    ASSERT_TRUE(Compile("Demo.spr"));
    ASSERT_TRUE(Compiler.SaveCompState(Path("Demo.ssm")));
    int told = 0;
    TCallbacks callbacks = Callbacks;
    callbacks.LinesRead = [&] { ++told; };
    TOrmic later(callbacks);
    ASSERT_TRUE(later.LoadCompState(Path("Demo.ssm")));
    const int near = later.GetFileIndex("Near.pas");
    EXPECT_THAT(later.GetSrcLines(near), IsEmpty());
    for (int round = 0; round < 1000 && told == 0; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ProcessPostedCalls();
    }
    ASSERT_EQ(told, 1);
    EXPECT_THAT(later.GetSrcLines(near), Contains(7));
    EXPECT_THAT(later.GetSrcLines(later.GetFileIndex("OtHer.pas")), ElementsAre(6, 7, 8));
    ProcessPostedCalls();
    EXPECT_EQ(told, 1);

    // Another thread, as the one that compiles, reads it where it asks.
    TOrmic elsewhere(callbacks);
    ASSERT_TRUE(elsewhere.LoadCompState(Path("Demo.ssm")));
    std::vector<int> lines;
    std::thread([&] { lines = elsewhere.GetSrcLines(elsewhere.GetFileIndex("Near.pas")); }).join();
    EXPECT_THAT(lines, Contains(7));
}

/// A host that is told when the lines come has a build's line table read aside: the build ends, and the program may be
/// started, before the table of all its units is read.
TEST_F(Ormic, ABuildsLinesAreReadAsideForAHostThatIsTold) {
    int told = 0;
    TCallbacks callbacks = Callbacks;
    callbacks.LinesRead = [&] { ++told; };
    TOrmic compiler(callbacks);
    ASSERT_TRUE(compiler.Compile("-gw2 -FUunits", Path("Demo.spr"), true));
    EXPECT_EQ(told, 0);
    for (int round = 0; round < 1000 && told == 0; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ProcessPostedCalls();
    }
    ASSERT_EQ(told, 1);
    const auto linesOfOther = [&] { return compiler.GetSrcLines(compiler.GetFileIndex("OtHer.pas")); };
    EXPECT_THAT(compiler.GetSrcLines(compiler.GetFileIndex("Near.pas")), Contains(7));
    EXPECT_THAT(linesOfOther(), ElementsAre(6, 7, 8));

    // The editor's marks stay as they were built until the lines of the next output are in, but those of a source
    // changed since: its lines were numbered in the text before, and would mark other lines of the text built now.
    Unsaved[Path("OtHer.pas")] = "\n\n" + Unit("Other", "'b'");
    ASSERT_TRUE(compiler.Compile("-gw2 -FUunits", Path("Demo.spr"), true));
    EXPECT_THAT(linesOfOther(), AnyOf(IsEmpty(), ElementsAre(8, 9, 10)));
    EXPECT_THAT(compiler.GetSrcLines(compiler.GetFileIndex("Near.pas")), Contains(7));
    for (int round = 0; round < 1000 && told == 1; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ProcessPostedCalls();
    }
    ASSERT_EQ(told, 2);
    EXPECT_THAT(linesOfOther(), ElementsAre(8, 9, 10));
}

/// The next run of the IDE knows what the last one made, as long as nothing that went into it changed since.
TEST_F(Ormic, WhatIsUpToDateOutlivesTheCompiler) {
    ASSERT_TRUE(Compile("Demo.spr"));
    {
        TOrmic later(Callbacks);
        EXPECT_FALSE(later.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
        EXPECT_TRUE(later.ShouldCompile("-gw2 -FUunits -O2", Path("Demo.spr")));
        Compiled.clear();
        EXPECT_TRUE(later.Compile("-gw2 -FUunits", Path("Demo.spr"), true));
        EXPECT_THAT(Compiled, IsEmpty());
    }
    // A file changed while no IDE ran.
    Write("sub/word.inc", "'c'");
    {
        TOrmic later(Callbacks);
        EXPECT_TRUE(later.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
        Compiled.clear();
        const auto result = later.Compile("-gw2 -FUunits", Path("Demo.spr"), true);
        ASSERT_TRUE(result);
        EXPECT_THAT(Compiled, ElementsAre("Demo.spr", "Near.pas"));
        EXPECT_EQ(Trim(RunProcess({{result->ExeFileName}}).Output), "cb1");
        // Told to forget, it forgets for the next run too.
        later.ClearUnitCache();
    }
    TOrmic later(Callbacks);
    EXPECT_TRUE(later.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
    EXPECT_TRUE(later.Clean("-FUunits", Path("Demo.spr")));
    EXPECT_THAT(ListDirectory(Path("units")), IsEmpty());
}

/// Building all makes what a Make would, so the Make after it, in this run or the next, has nothing to do; a cleared
/// compiler no longer leans on the last run, but on a symbol file it is told to read.
TEST_F(Ormic, ABuildLeavesTheOutputUpToDate) {
    ASSERT_TRUE(Compile("Demo.spr", "-gw2 -FUunits -B"));
    EXPECT_FALSE(Compiler.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
    ASSERT_TRUE(Compiler.SaveCompState(Path("Demo.ssm")));
    TOrmic later(Callbacks);
    EXPECT_FALSE(later.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
    later.ClearAllStates();
    EXPECT_TRUE(later.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
    ASSERT_TRUE(later.LoadCompState(Path("Demo.ssm")));
    EXPECT_FALSE(later.ShouldCompile("-gw2 -FUunits", Path("Demo.spr")));
    EXPECT_TRUE(later.ShouldCompile("-gw2 -FUunits -Fu/elsewhere", Path("Demo.spr")));
}

TEST_F(Ormic, SaysWhyItFailed) {
    const std::pair<const char*, const char*> cases[] = {
        {"uses Nowhere; begin end.", "F Bad.spr(1,6) Can't find unit Nowhere"},
        {"{$I gone.inc} begin end.", "Cannot open include file \"gone.inc\""},
        {"{$R gone.res} begin end.", "gone.res"},
        {"procedure P; external name 'nowhere'; begin P end.", "undefined reference to `nowhere'"},
    };
    for (const auto& [source, message] : cases) {
        Write("Bad.spr", source);
        EXPECT_THAT(CompileAndRun("Bad.spr"), AllOf(HasSubstr(message), Not(HasSubstr("orvo-stage"))));
    }
    EXPECT_THAT(CompileAndRun("Gone.spr"), StartsWith("F (0,0) File not found"));

    ASSERT_TRUE(Compile("Demo.spr"));
    RenameFile(Path("sub/Near.pas"), Path("Near.old"));
    EXPECT_THAT(CompileAndRun("Demo.spr"), HasSubstr("Can't find unit Near"));
    RenameFile(Path("Near.old"), Path("sub/Near.pas"));
    DeleteFile(Path("Demo"));

    Stop = true;
    EXPECT_EQ(CompileAndRun("Demo.spr"), "");
    EXPECT_FALSE(FileExists(Path("Demo")));

    const TScopedEnvironmentVariable noCompiler("PATH", Folder);
    EXPECT_FALSE(Compile("Demo.spr"));
    EXPECT_THAT(Messages, ElementsAre(HasSubstr("Install Free Pascal")));
}

TEST_F(Ormic, ACallOfARoutineThatIsNowhereLeadsToItsLineInSavedAndUnsavedText) {
    const char* source = "program Bad;\nprocedure P; external name 'nowhere';\nbegin\n  P\nend.\n";
    const char* unsaved = "program Bad;\nprocedure P; external name 'nowhere';\nbegin\n  Writeln;\n  P\nend.\n";
    const std::pair<std::string, int> cases[] = {{"", 4}, {unsaved, 5}};
    for (const auto& [text, line] : cases) {
        Write("sub/Bad.spr", source);
        if (!text.empty())
            Unsaved[Path("sub/Bad.spr")] = text;
        EXPECT_THAT(CompileAndRun("sub/Bad.spr"),
                    HasSubstr(Format("E sub/Bad.spr(%d,0) undefined reference to `nowhere'", line)));
    }
}

/// A unit that fpc compiles again, as one that a unit it uses uses in turn, counts once while fpc runs; fpc's own count
/// stands at its end.
TEST_F(Ormic, TheLinesCompiledCountEachSourceOnceAndEndAsFpcCountsThem) {
    Write("Circle.spr", "program Circle;\nuses First;\nbegin\nend.\n");
    Write("First.pas", "unit First;\ninterface\nuses Second;\nimplementation\nend.\n");
    Write("Second.pas", "unit Second;\ninterface\nimplementation\nuses First;\nend.\n");
    TOutputOf read(*this, "Circle.spr");
    TFpcOutput& output = read.Output;
    for (const char* file : {"Circle.spr", "First.pas", "Second.pas", "First.pas"})
        output.ReadLine(Concat({"(3104) Compiling ", read.Stage.RelativeName(Path(file))}));
    EXPECT_EQ(output.TotalLines(), 4 + 5 + 5);
    EXPECT_THAT(output.OtherSources(), IsEmpty());
    output.ReadLine("(9015) Linking Circle");
    output.ReadLine("(1008) 17 lines compiled, 0.1 sec");
    EXPECT_EQ(output.TotalLines(), 17);

    // fpc counts the two lines of First that it read before it turned to Second again.
    const auto result = Compile("Circle.spr", "-FUunits");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    EXPECT_EQ(result->TotalLines, 4 + 5 + 5 + 2);
}

/// fpc compiles a form's resource with its unit, among the units; what it compiles next is still compiling, and only
/// the program's gathered resources lead to the linker.
TEST_F(Ormic, TheUnitsAfterAFormsResourceAreCompiledAndThenTheProgramIsLinked) {
    TOutputOf read(*this, "Demo.spr");
    TFpcOutput& output = read.Output;
    const auto compiling = [&](const char* file) {
        output.ReadLine(Concat({"(3104) Compiling ", read.Stage.RelativeName(Path(file))}));
    };
    compiling("Demo.spr");
    compiling("sub/Near.pas");
    output.ReadLine(Concat({"(9022) Compiling resource ", Path("sub/Near.sfm")}));
    compiling("OtHer.pas");
    EXPECT_THAT(Compiled, UnorderedElementsAre("Demo.spr", "Near.pas", "OtHer.pas"));

    Compiled.clear();
    output.ReadLine(Concat({"(9022) Compiling resource ", Path("units/Demo.or")}));
    compiling("OtHer.pas");
    EXPECT_THAT(Compiled, ElementsAre("OtHer.pas")) << "a compile after the linker's turn is a compile again";
}

TEST_F(Ormic, AMessageWithANegativeColumnStaysOnItsLine) {
    Write("Bad.spr", "begin end.");
    TOutputOf read(*this, "Bad.spr");
    read.Output.ReadLine("Bad.spr(3,-1) Warning: (4035) Mixing signed expressions");
    read.Output.ReadLine("Bad.spr(-2,-7) Error: (3000) Nowhere");
    EXPECT_THAT(Messages, ElementsAre("W Bad.spr(3,0) Mixing signed expressions", "E Bad.spr(0,0) Nowhere"));
}

TEST_F(Ormic, ASyntaxCheckWritesNothing) {
    EXPECT_TRUE(Compiler.Compile("-FUunits", Path("Demo.spr"), false));
    EXPECT_THAT(ListDirectory(Folder), SizeIs(3));
}

TEST_F(Ormic, TheUnitFolderKeepsNoCopyOfTheMainSourcesResources) {
    // An empty resource file: the entry that opens every one.
    const std::string empty = std::string("\0\0\0\0\x20\0\0\0\xff\xff\0\0\xff\xff\0\0", 16) + std::string(16, '\0');
    Write("Pack.res", empty);
    Write("Pack.spk", "package Pack;\n{$R *.res}\nrequires rtl;\ncontains Other;\nend.");
    Write("Broken.res", empty);
    // It fails as it links, once its resources are compiled.
    Write("Broken.spr",
          "program Broken;\n{$R *.res}\nprocedure Missing; external 'nosuchlibrary';\nbegin\n  Missing;\nend.");
    for (const auto& [source, builds] : {std::pair{"Pack.spk", true}, {"Broken.spr", false}}) {
        EXPECT_EQ(Compile(source, "-FUunits --package-dir=out").has_value(), builds) << source;
        EXPECT_THAT(ListDirectory(Path("units"), ChangeFileExt(source, ".res.*")), IsEmpty()) << source;
    }
    EXPECT_TRUE(FileExists(Path("Pack.res")));
}

TEST_F(Ormic, BuildsALibraryThatAProgramLoads) {
    Write("Maths.spr",
          "library Maths;\n{$LIBSUFFIX '2'}\nuses SysUtils, Other;\n"
          "function Twice(N: Integer): Integer; cdecl; begin Result := 2 * N end;\nexports Twice;\nend.");
    const auto library = Compile("Maths.spr", "-FUunits -FEbin --version=1 -Xm");
    ASSERT_TRUE(library) << Join(Messages, "\n");
    EXPECT_EQ(library->ExeFileName, Path("bin/libMaths2.so.1"));
    EXPECT_THAT(ListDirectory(Path("bin"), "*.map"), SizeIs(1));

    Write("User.spr",
          "uses Dynlibs;\n{$E run}\nvar F: function(N: Integer): Integer; cdecl; begin\n"
          "F := GetProcAddress(LoadLibrary(" +
              QuotedStr(library->ExeFileName) + "), 'Twice'); Write(F(21)) end.");
    EXPECT_EQ(CompileAndRun("User.spr"), "42");
    EXPECT_TRUE(FileExists(Path("User.run")));
    EXPECT_THAT(Messages, Not(Contains(HasSubstr("Illegal compiler directive"))));
}

TEST_F(Ormic, BuildsPackagesAsLibrariesWithTheirInformation) {
    Write("a/First.spk",
          "package First;\n{$ALIGN 8}\n{$REFERENCEINFO ON}\n{$IMAGEBASE $400000}\n{$RUNONLY}\n"
          "{$DESCRIPTION 'It''s first'}\n{$IMPLICITBUILD OFF}\nrequires\n  rtl;\ncontains\n"
          "  Near in '..\\sub\\Near.pas';\nend.");
    Write("b/Second.spk", "package Second;\nrequires\n  rtl,\n  First;\ncontains Top in 'Top.pas';\nend.");
    Write("b/Top.pas", Unit("Top", "NearText", "uses Near;"));
    Write("Empty.spk", "package Empty; requires rtl; end.");
    const char* options = "--package-dir=../out";

    EXPECT_FALSE(Compile("b/Second.spk", options));
    EXPECT_THAT(Messages, ElementsAre("E b/Second.spk(4,0) Required package 'First' not found"));
    for (const char* package : {"Empty.spk", "a/First.spk", "b/Second.spk"}) {
        EXPECT_TRUE(Compile(package, options));
        EXPECT_THAT(Messages, IsEmpty());
    }
    const auto first = ReadPackageInformation(Path("out/First.qpl"));
    EXPECT_EQ(first.Description, "It's first");
    // Marked as this IDE's, and without the start-up table of a package written in C++.
    EXPECT_EQ(first.Flags, (3 << 26) | 5);
    EXPECT_FALSE(HasPackageTable(Path("out/First.qpl")));
    EXPECT_THAT(first.Contains, ElementsAre(Field(&TPackageInformation::TContainedUnit::Name, "Near")));
    EXPECT_THAT(LoadPackage(Path("out/Second.qpl")).Information().Requires, ElementsAre("First"));
    EXPECT_THAT(Compiler.GetPackagesUsed("Second"), ElementsAre("First"));
}

}  // namespace
}  // namespace ormic
