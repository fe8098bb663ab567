#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "sarvik/DeclaredNames.h"

namespace {

using namespace sarvik;

void Write(const std::string& path, std::string_view text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, text);
}

/// A library tree in small: a unit whose interface includes a header, and the header.
void MakeTree(const std::string& tree, std::string_view routine) {
    Write(tree + "/rtl/objpas/sysutils.pp", std::string("unit SysUtils;\ninterface\ntype TReplaceFlags = set of "
                                                        "Byte;\nfunction ") +
                                                std::string(routine) +
                                                "(Value: LongInt): string;\n{$ifdef FPC_HAS_FEATURE_ANSISTRINGS}\n"
                                                "procedure AnsiOnly;\n{$endif}\n{$i sysstrh.inc}\n"
                                                "implementation\n{$i sysstr.inc}\nprocedure "
                                                "HiddenHelper; begin end;\nend.\n");
    Write(tree + "/rtl/objpas/sysutils/sysstrh.inc", "function StrToInt(const S: string): LongInt;\n");
    Write(tree + "/rtl/objpas/sysutils/sysstr.inc", "function StrToIntDef(const S: string): LongInt;\n");
    Write(tree + "/rtl/embedded/arm/board.pp",
          "unit Board;\ninterface\ntype TTimer = record\n  CONTROLS: array[0..7] of LongWord;\nend;\n"
          "implementation\nend.\n");
    Write(tree + "/packages/univint/src/Controls.pas", "unit Controls;\ninterface\nimplementation\nend.\n");
    Write(tree + "/rtl/inc/compproc.inc",
          "procedure fpc_Raiseexception(Obj: TObject); compilerproc;\n"
          "// procedure fpc_Commented;\n");
    // The body names its symbol; another routine's alias, or one of another name, spells nothing.
    Write(tree + "/rtl/inc/except.inc",
          "procedure fpc_RaiseException(Obj: TObject);[Public, Alias : 'FPC_RAISEEXCEPTION']; compilerproc;\n"
          "begin\nend;\n"
          "procedure Renamed; [public, alias: 'FPC_OTHER'];\nbegin\nend;\n");
}

/// How the tree declares the name, or "-" where it does not.
std::string SpellingIn(const TDeclaredSpellings& names, const std::string& upper) {
    const auto found = names.find(upper);
    return found == names.end() ? std::string("-") : found->second;
}

/// The names of the tree that findTree names, once they are read to the end.
std::unique_ptr<TDeclaredNames> ReadToTheEnd(std::function<std::string()> findTree, std::string cacheFolder,
                                             TSourceLayout layout = TSourceLayout::CompilerSources) {
    // The reader may still be inside Set as the wait returns: the signal lives as long as the reader's call does.
    const auto ended = std::make_shared<TSignal>();
    auto names = std::make_unique<TDeclaredNames>(
        std::move(findTree), std::move(cacheFolder), [ended] { ended->Set(); }, layout);
    ended->Wait(Forever);
    return names;
}

TEST(DeclaredNames, InterfacesTellHowTheirNamesAreDeclared) {
    TTempDirectory dir;
    const std::string tree = dir.Path() + "/fpcsrc";
    MakeTree(tree, "IntToStr");
    const TDeclaredSpellings names = ReadDeclaredSpellings(tree);
    const auto spelling = [&](const std::string& upper) { return SpellingIn(names, upper); };
    EXPECT_EQ(spelling("SYSUTILS"), "SysUtils");
    EXPECT_EQ(spelling("SYSUTILS.SYSUTILS"), "SysUtils");
    // A field of a board's registers is read before the unit of that name; the unit's own name is the unit's.
    EXPECT_EQ(spelling("CONTROLS"), "CONTROLS");
    EXPECT_EQ(spelling("CONTROLS.CONTROLS"), "Controls");
    EXPECT_EQ(spelling("SYSUTILS.INTTOSTR"), "IntToStr");
    EXPECT_EQ(spelling("INTTOSTR"), "IntToStr");
    EXPECT_EQ(spelling("SYSUTILS.TREPLACEFLAGS"), "TReplaceFlags");
    // What the interface includes belongs to the unit; what the implementation includes does not.
    EXPECT_EQ(spelling("SYSUTILS.STRTOINT"), "StrToInt");
    EXPECT_EQ(spelling("SYSUTILS.STRTOINTDEF"), "-");
    // What the library is built with is seen, whatever the feature.
    EXPECT_EQ(spelling("SYSUTILS.ANSIONLY"), "AnsiOnly");
    EXPECT_EQ(spelling("FPC_RAISEEXCEPTION"), "fpc_RaiseException");
    EXPECT_EQ(spelling("FPC_OTHER"), "-");
    // Neither the implementation nor a comment declares.
    EXPECT_EQ(spelling("HIDDENHELPER"), "-");
    EXPECT_EQ(spelling("FPC_COMMENTED"), "-");
}

TEST(DeclaredNames, AClassLibraryTellsItsClassesMethodsFieldsAndEnumerationValues) {
    TTempDirectory dir;
    const std::string tree = dir.Path() + "/tessel";
    Write(tree + "/Controls.pas",
          "unit Controls;\ninterface\ntype\n  TAlign = (alNone, alTop);\n  TAnchors = set of (akLeft, akTop = 3);\n"
          "  TControl = class\n  private\n    FLeft, FTop: Integer;\n"
          "    FOnClick: TNotifyEvent;\n  public\n    procedure Click; virtual;\n"
          "    procedure SetBounds(aLeft, aTop: Integer);\n    property Left: Integer read FLeft;\n  end;\n"
          "var\n  DefaultCursor: Integer;\n"
          "implementation\ntype THidden = record FInside: Integer; end;\n"
          "procedure ControlEvent(Context: Pointer); cdecl;\nvar\n  Local: Integer;\nbegin end;\n"
          "procedure TControl.Click; begin end;\nend.\n");
    // A class library keeps its units in its own folder, not in the compiler's "rtl" and "packages".
    EXPECT_TRUE(ReadDeclaredSpellings(tree).empty());
    const TDeclaredSpellings names = ReadDeclaredSpellings(tree, nullptr, TSourceLayout::ClassLibrary);
    const auto spelling = [&](const std::string& upper) { return SpellingIn(names, upper); };
    EXPECT_EQ(spelling("CONTROLS"), "Controls");
    EXPECT_EQ(spelling("CONTROLS.TCONTROL"), "TControl");
    EXPECT_EQ(spelling("CONTROLS.CLICK"), "Click");
    // Every field of a list, properties and variables; not the parameters of a heading, nor the implementation.
    const struct {
        const char *Upper, *Declared;
    } cases[] = {{"FLEFT", "FLeft"},
                 {"CONTROLS.FTOP", "FTop"},
                 {"FONCLICK", "FOnClick"},
                 {"LEFT", "Left"},
                 {"DEFAULTCURSOR", "DefaultCursor"},
                 {"ALEFT", "-"},
                 {"ATOP", "-"},
                 {"FINSIDE", "-"},
                 // The routines that calls pass through inside the unit, not what they hold.
                 {"CONTROLS.CONTROLEVENT", "ControlEvent"},
                 {"LOCAL", "-"},
                 {"CONTEXT", "-"},
                 // The values of an enumeration, and of one that a set is declared of.
                 {"ALNONE", "alNone"},
                 {"CONTROLS.ALTOP", "alTop"},
                 {"AKLEFT", "akLeft"},
                 {"AKTOP", "akTop"}};
    for (const auto& [upper, declared] : cases)
        EXPECT_EQ(spelling(upper), declared) << upper;
}

TEST(DeclaredNames, ATreeIsReadOnceUntilItsFolderChanges) {
    TTempDirectory dir;
    const std::string tree = dir.Path() + "/fpcsrc", cache = dir.Path() + "/cache";
    MakeTree(tree, "IntToStr");
    const auto read = [&] {
        TSignal ended;
        TDeclaredNames names([&] { return tree; }, cache, [&] { ended.Set(); });
        // The reading goes on meanwhile, so each answer is checked against what the other could have seen: once
        // ready, a spelling is there; one that is there came from a finished read, which stays ready.
        const bool readyBefore = names.Ready();
        const std::string early = names.Spelling("SYSUTILS.INTTOSTR");
        if (readyBefore)
            EXPECT_FALSE(early.empty());
        if (!early.empty())
            EXPECT_TRUE(names.Ready());
        ended.Wait(Forever);
        EXPECT_TRUE(names.Ready());
        return names.Spelling("SYSUTILS.INTTOSTR");
    };
    EXPECT_EQ(read(), "IntToStr");
    // A file deep in the tree changes, the tree's folder does not: the kept names still hold.
    MakeTree(tree, "INTTOSTR");
    const auto folderTime = std::filesystem::last_write_time(tree);
    std::filesystem::last_write_time(tree, folderTime);
    EXPECT_EQ(read(), "IntToStr");
    std::filesystem::last_write_time(tree, folderTime + std::chrono::seconds(5));
    EXPECT_EQ(read(), "INTTOSTR");

    const auto none = ReadToTheEnd([] { return std::string(); }, cache);
    EXPECT_FALSE(none->Ready());
    EXPECT_EQ(none->Spelling("SYSUTILS.INTTOSTR"), "");
}

TEST(DeclaredNames, ACopyThatCannotBeKeptLeavesNothingBehind) {
    TTempDirectory dir;
    const std::string tree = dir.Path() + "/fpcsrc", cache = dir.Path() + "/cache";
    MakeTree(tree, "IntToStr");
    const auto read = [&] { return ReadToTheEnd([&] { return tree; }, cache)->Spelling("SYSUTILS.INTTOSTR"); };
    EXPECT_EQ(read(), "IntToStr");
    // The copy's name is taken by a folder, which the written copy cannot be renamed onto.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    std::filesystem::remove(kept[0]);
    std::filesystem::create_directories(kept[0] / "taken");
    EXPECT_EQ(read(), "IntToStr");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{kept[0].filename().string()});
}

TEST(DeclaredNames, TheyAreReadYieldingToOtherThreadsAndWhatWaitsForThemHearsOfThemOnTheMainThread) {
    TTempDirectory dir;
    const std::string tree = dir.Path() + "/fpcsrc";
    MakeTree(tree, "IntToStr");
    TSignal release, ended;
    std::atomic<int> policy = -1, policyWhenRead = -1;
    TDeclaredNames names(
        [&] {
            policy = sched_getscheduler(0);
            release.Wait(Forever);
            return tree;
        },
        {},
        [&] {
            policyWhenRead = sched_getscheduler(0);
            ended.Set();
        });
    TStrings heard;
    TObject waiter;
    auto gone = std::make_unique<TObject>();
    EXPECT_TRUE(names.PostWhenReady(&waiter, [&] { heard.push_back(names.Spelling("SYSUTILS.INTTOSTR")); }));
    EXPECT_TRUE(names.PostWhenReady(gone.get(), [&] { heard.push_back("gone"); }));
    gone.reset();
    ProcessPostedCalls();
    EXPECT_TRUE(heard.empty());

    release.Set();
    ended.Wait(Forever);
    // Read as the program being debugged starts, they yield to gdb and the build, but never at idle priority: the
    // reader allocates in the arenas that the main thread shares, and an idle thread that was preempted holding an
    // arena's lock keeps the main thread waiting until the processors are idle.
    EXPECT_EQ(policy, SCHED_BATCH);
    // Those who wait are answered under a lock that the main thread asks for too: at the usual priority.
    EXPECT_EQ(policyWhenRead, SCHED_OTHER);
    ProcessPostedCalls();
    EXPECT_EQ(heard, TStrings{"IntToStr"});
    // Once they are read there is nothing to wait for.
    EXPECT_FALSE(names.PostWhenReady(&waiter, [&] { heard.push_back("late"); }));
    ProcessPostedCalls();
    EXPECT_EQ(heard, TStrings{"IntToStr"});
}

TEST(DeclaredNames, AReaderThatSomebodyWaitsForGoesOnAtTheUsualPriority) {
    TTempDirectory dir;
    const std::string tree = dir.Path() + "/fpcsrc";
    MakeTree(tree, "IntToStr");
    {
        // A window asks for a name while the reader yields, and shows the compiler's upper case.
        TSignal reading, release, ended;
        std::atomic<pid_t> reader = 0;
        TDeclaredNames names(
            [&] {
                reader = gettid();
                reading.Set();
                release.Wait(Forever);
                return tree;
            },
            {}, [&] { ended.Set(); });
        reading.Wait(Forever);
        EXPECT_EQ(sched_getscheduler(reader), SCHED_BATCH);
        EXPECT_EQ(names.Spelling("SYSUTILS.INTTOSTR"), "");
        EXPECT_EQ(sched_getscheduler(reader), SCHED_OTHER);
        release.Set();
        ended.Wait(Forever);
        EXPECT_EQ(names.Spelling("SYSUTILS.INTTOSTR"), "IntToStr");
    }
    // Waited for as soon as it starts, perhaps before it could be raised from outside: it raises itself.
    TSignal asked, ended;
    std::atomic<int> policy = -1;
    TDeclaredNames names(
        [&] {
            asked.Wait(Forever);
            policy = sched_getscheduler(0);
            return tree;
        },
        {}, [&] { ended.Set(); });
    names.Hasten();
    asked.Set();
    ended.Wait(Forever);
    EXPECT_EQ(policy, SCHED_OTHER);
}

TEST(DeclaredNames, TheClassLibrarySpellsItsClassesAndFields) {
    const auto names = ReadToTheEnd([] { return std::string(LINTERA_SOURCE_DIR "/platform/tessel"); }, {},
                                    TSourceLayout::ClassLibrary);
    ASSERT_TRUE(names->Ready());
    EXPECT_EQ(names->Spelling("CONTROLS.TCONTROL"), "TControl");
    EXPECT_EQ(names->Spelling("STDCTRLS.TCUSTOMBUTTON"), "TCustomButton");
    EXPECT_EQ(names->Spelling("CONTROLS.CLICK"), "Click");
    EXPECT_EQ(names->Spelling("CONTROLS.CONTROLEVENT"), "ControlEvent");
}

TEST(DeclaredNames, TheInstalledLibrarySpellsItsRoutines) {
    const std::string tree = "/usr/share/fpcsrc/3.2.2";
    if (!DirectoryExists(tree))
        GTEST_SKIP() << "no compiler sources here";
    const TDeclaredSpellings names = ReadDeclaredSpellings(tree);
    const auto spelling = [&](const std::string& upper) { return SpellingIn(names, upper); };
    EXPECT_EQ(spelling("SYSUTILS.INTTOSTR"), "IntToStr");
    // This system's unit, as it is declared, not another system's.
    EXPECT_EQ(spelling("SYSUTILS"), "sysutils");
    EXPECT_EQ(spelling("BASEUNIX"), "BaseUnix");
    EXPECT_EQ(spelling("CLASSES.CLASSES"), "Classes");
    EXPECT_EQ(spelling("CLASSES.TSTRINGLIST"), "TStringList");
    EXPECT_EQ(spelling("CLASSES.FOBSERVERS"), "FObservers");
    // As the routine's body spells it, where the program runs, not as the header of the compiler's routines does.
    EXPECT_EQ(spelling("FPC_RAISEEXCEPTION"), "fpc_RaiseException");
}

}  // namespace
