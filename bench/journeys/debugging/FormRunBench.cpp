// F9 on a program with a window, after an edit of its form's unit: from the key to the window, beside its peers in
// the same run, each after the same edit: plain fpc making the program and the program started by hand, and the
// program started by a bare `gdb -ex run`. The IDE is to reach fpc plus bare gdb's start plus 0.1 s.
//
// The program notes the monotonic clock as its form shows, and ends there; so each figure ends at the same moment of
// the program's life, read by no poll. The IDE's figure is also split: the build; from the build's end to the launch
// of the program; from there to the process that gdb made; and from there to the window.
//
// Last measured (release; 15 cores under the load of other builds, 23 to 30; 5 runs each, the peers in the same run):
// the key to the window 4,394 ms, against plain fpc's 2,784 ms and the bare `gdb -ex run` start's 1,495 ms, 4,279 ms
// together: 115 ms over them, where 100 ms is the limit (1.56 times fpc and the program started by hand, which shows
// its window in 28 ms). Of the IDE's figure: its build 2,439 ms, from the build's end to the launch 0.9 ms, from the
// launch to gdb's process 10 ms, and from there to the window 1,123 ms.
//
// Again (15 cores under a load of about 40): 3,801 ms against fpc's 2,363 ms and bare gdb's 1,231 ms, 207 ms over
// them. The IDE's build of the last run took 1,856 ms, less than plain fpc; its gdb, from the process to the window,
// 1,391 ms, 160 ms more than the bare one, where the rest lies.
//
// Of that, gdb's own start came after the build, and the start waited for each of its eighty settings and environment
// variables in turn. Now the IDE's gdb starts as the build begins, and the settings go without waiting for answers
// (15 cores under a load of 34 to 56, five runs each, the peers in the same run, four times): -36, -294, -420 and
// -245 ms over fpc and bare gdb, where fpc took 1.41 to 1.96 s and bare gdb's start 0.81 to 1.24 s; the IDE's gdb,
// from the process to the window, 0.79 to 0.96 s. Before, 148 ms over in the one run under a load of 12. What gdb
// still does that a bare one does not is the stop at the main program that the engine starts from and the breakpoint
// on fpc's exceptions, which has to be there before the units' first lines run: together about 45 ms of gdb's
// processor time, measured by hand.
//
// Again (15 cores under a load of 15 to 21; three runs of five, the peers in the same run): 218, 92 and -27 ms over
// fpc and bare gdb, where fpc took 2.15 to 2.38 s and bare gdb's start 0.79 to 1.20 s. In the IDE's gdb, logged
// once: from the build's end, reading the program's symbols 70 ms, the breakpoint on fpc's exceptions 17 ms, the run
// to the main program 550 ms, some 400 ms of it between the last library mapped and the threads' library, and from
// the stop at the main program to the run on 11 ms.
//
// Again (15 cores under a load of 23 to 25; two runs of five): -88 and -116 ms over fpc and bare gdb, within the
// limit; the IDE's build 2.4 and 2.9 s against plain fpc's 2.1 and 2.2 s, where what is over lies when it is. The
// IDE's gdb, logged once with a time on each line: from the run to the last library mapped 170 ms, to "Thread
// debugging using libthread_db enabled" 180 ms more, to the threads' library loaded 510 ms more, to the stop at the
// main program 70 ms more. The wait before and after the threads' library is gdb's own: a bare gdb run of a small
// program with cthreads over the same C library (its debug information installed) spends 190 to 230 ms from the last
// library to the message and 210 to 320 ms after it; without the C library's separate debug information gdb takes
// about 200 ms less of processor time (0.19 to 0.23 s against 0.39 to 0.56 s). Over Qt's libraries, the IDE's
// settings, the breakpoint on fpc's exceptions and the stop at the main program changed a bare run by less than the
// noise: 0.76 to 1.03 s of gdb's processor time with them or without.
//
// Again (debug; 15 cores under a load of 30 to 46; two runs of five, the peers in the same run): 236 and 161 ms over
// fpc and bare gdb. The IDE's build 1,752 and 1,971 ms against plain fpc's 1,628 and 1,921 ms, 124 and 50 ms more; its
// gdb, from the process to the window, 1,072 and 1,385 ms against bare gdb's 968 and 1,291 ms. The parts of the IDE's
// figure are now means over the runs, as the peers' are; before they were the last run's alone, which made a build
// look 0.8 s slower than fpc where it was not. Timed inside the build, step by step, in three runs of five under a
// load of 36 to 68: fpc itself takes what plain fpc takes under the same load (1.6 to 4.8 s). Before it the IDE spends
// 50 to 170 ms: its preparation on the main thread 13 to 25 ms, the project's evaluation up to the compiler's task 15
// to 24 ms, the compiler's command line 4 to 38 ms, the sources read 3 to 26 ms, and some ten visits of the compile
// thread to the main thread, 1 to 13 ms each (the command line's read of the compiler's environment is one visit now,
// in place of four). After it 20 to 90 ms: the program copied from the private mirror with its real directories named,
// and the record that it is up to date, each of which waited for the disk, 10 to 60 ms together; they no longer wait,
// and the copy takes 4 to 20 ms.
//
// With those cuts (debug; load 41 to 45, then 30 to 45; one run of five each): the build 2,303 ms against fpc's 1,654,
// 649 ms more, then 1,575 against 1,428, 147 ms more. Timed inside the second run: before fpc the IDE spends 40 to 55
// ms, after it 19 to 29 ms, and fpc itself takes 1,368 to 1,591 ms against plain fpc's 1,416 to 1,441 ms: what is over
// lies mostly in fpc's own run beside the IDE. Not yet told apart: the IDE's gdb, which starts at the same moment and
// reads the libraries' debug information, and what the mirror and the message switches give fpc that plain fpc lacks.
//
// Since the debug kernel's library loads as the first session is made (release; 15 cores under a load of 11 to 15;
// two runs of five, the build of before in turn, the peers in the same runs): 31 and 20 ms over fpc and bare gdb,
// where fpc took 1.27 and 1.29 s and bare gdb's start 0.43 and 0.40 s; the build before, -141 and 19 ms. Under a load
// of 36 the build before was 216 ms over. The first session's load of the library, with libdw and Zydis, costs 0.6 to
// 1.0 ms (five loads timed by hand, after the libraries that the IDE has already mapped).
//
// Again (release; 15 cores; one run of five each, the peers in the same run): under a load of 22 to 27, 149 ms over
// fpc and bare gdb (fpc 1.40 s, bare gdb's start 0.64 s), of it the IDE's build 90 ms over plain fpc and its gdb, from
// the process to the window, 56 ms over the bare one; under a load of 56 to 66, 596 ms over (fpc 3.25 s, bare gdb
// 1.95 s), of it the build 687 ms over plain fpc and gdb 108 ms under the bare one.
//
// Again (release; 15 cores under a load of 11 to 19; six runs of five, the peers in the same runs): -11, 0.2, 3.7, 9.8,
// 66 and 174 ms over fpc and bare gdb, 6.7 ms the median, where fpc took 0.84 to 0.99 s and bare gdb's start 0.27 to
// 0.47 s; of it the IDE's build 12 to 104 ms over plain fpc (19 ms the median), from its end to the launch 0.5 to
// 0.6 ms, from the launch to gdb's process 1.7 to 4.0 ms, and from there to the window -31 to 65 ms beside the bare
// gdb (-11 ms the median). Sampled once over a whole run of five: from gdb's start, which the key begins, to fpc's
// 11 ms, from fpc's end to the program's process 39 ms, which gdb's own workers fill reading the program's symbols.
// Beside the IDE's fpc and gdb, its own threads take processors that they compete for: in the first run, with no unit
// kept yet, the read-ahead of compiled units (ppudump and ppustore, about 1.5 processors for as long as fpc runs); in
// each run, as the program starts, the debugger's reading of the spellings that the compiler's sources declare (0.58 s
// of one processor from its cache, half of it growing its table), and the design library built again after the edit.
// That table is now made large enough at once (a read of the cache alone: 424 ms in place of 740, medians of five).
// Five runs of each in turn, under a load of 11 to 29: 39 ms over fpc and bare gdb before, 49 ms after (medians; -42
// to 149 and -268 to 162 ms), the IDE's gdb 24 and 30 ms under the bare one: the cut is within the noise of the load.
// Since reading ahead waits while a build's compiler runs (the ahead reader that runs is stopped) and the declared
// names are read at idle priority (release; 15 cores under a load of 31 to 78; three runs of five each in turn, the
// peers in the same runs): 13 ms over fpc and bare gdb after, 66 ms before (medians; -20 to 15 and -140 to 179 ms);
// the build over plain fpc 65 and 46 ms (36 to 152 and -89 to 179 ms); gdb from the process to the window 536 and
// 463 ms, where the bare gdb took 549 to 834 and 440 to 520 ms. The IDE's other processes and threads, sampled every
// 200 ms through their tasks' times over a whole run: the declared names 0.44 to 0.80 s of a processor, now at idle
// priority; ppustore 3.1 to 4.7 s in the first runs after, which now comes once the build has ended, beside gdb's
// start; the sampling misses what lives less than its period, so before it showed 0 to 0.74 s.
//
// With the stopped ahead reader's stop left out of its dumper's time limit (before, a unit whose reader was stopped
// for longer than the rest of the limit was given up and dumped again on request), the reader going on for a request
// that no worker is free for, the question whether the compiler is busy no longer taking its lock for a moment, and
// the declared names made ready at the usual priority (release; 15 cores under a load of 24 to 48; three runs of five
// each in turn with the build of before, the peers in the same runs): -10 ms over fpc and bare gdb after, -163 ms
// before (medians; -229 to 64 and -192 to 169 ms); the build over plain fpc 14 and 6 ms (-149 to 138 and -73 to
// 134 ms); gdb from the process to the window 84 and 124 ms under the bare one (-155 to 46 and -174 to 30 ms), where
// fpc took 1.28 to 1.84 and 1.14 to 1.58 s and bare gdb's start 0.54 to 0.94 and 0.61 to 0.73 s. The mends change
// what a build or a request waits for, not the run's own path: the two builds lie within the noise of the load, and
// within the limit in all runs but one of before's.
//
// Since the program's environment crosses as what differs from gdb's own (release; 15 cores under a load of 37 to
// 43; the debug kernel of before and after in turn, five runs each of five, the peers in the same runs): 82, 84, 41,
// 64 and 51 ms over fpc and bare gdb before, 64 the median, against 23, 30, 59, 98 and 68 after, 59 the median; the
// IDE's gdb, from the process to the window, 45, 59, 17, 42 and 30 ms over the bare one before (42 the median)
// against 13, 25, 19, 62 and 25 after (25). gdb reads its commands a byte at a time and writes its answers so too:
// the start sent some eighty environment commands, 4,000 bytes read and 1,200 answered a system call each, between
// the program's symbols and the breakpoint on fpc's exceptions; now it sends three (here the user's shell, and the
// screen's size that gdb adds, unset). Two runs before, under a load of 50 to 52, were 295 and 250 ms over, 214 and
// 112 ms of it the IDE's gdb beside the bare one. What is left beside the bare run is gdb's own: under the machine
// interface it writes its answers and notes a byte at a time, some 16,000 system calls over a start, most of them
// the notes of the sixty or so libraries that the program maps, where a bare run's output goes through a buffer; and
// the stop at the main program, where the engine reads the two units' line tables, the stack and the first
// instructions before the program runs on.
//
// Again (release; 15 cores under a load of 41 to 47, 28 to 33, 20 to 22 and 15 to 17; four runs of five, the peers in
// the same runs): 12, 108, 142 and 132 ms over fpc and bare gdb, where fpc took 1.94, 1.32, 1.29 and 1.28 s and bare
// gdb's start 0.86, 0.46, 0.41 and 0.42 s (the key to the window 2.81, 1.89, 1.85 and 1.84 s, 1.42 to 1.43 times fpc
// and the program started by hand); of it the IDE's build -52, 36, 52 and 60 ms over plain fpc, from its end to the
// launch 0.6 ms, from the launch to gdb's process 2.1 to 5.8 ms, and from there to the window 58, 69, 87 and 70 ms over
// the bare gdb. Over the limit in three runs of four, the last of them with nothing of ours beside it: the build and
// the IDE's gdb are each some 60 ms over their peers under a light load, where both were within the noise before.
//
// Again (release; 15 cores under a load of 2 to 7; three runs of five, the peers in the same runs): 30, -15 and -11 ms
// over fpc and bare gdb, where fpc took 1.34 to 1.38 s and bare gdb's start 0.39 s; the build 17, -14 and 0 ms over
// plain fpc, gdb from the process to the window 10, -5 and -14 ms beside the bare one. Split by hand in one run of five
// under a load of 10, with a clock on each line that the IDE and its gdb exchanged and on each fpc: the IDE's fpc
// 1,348 to 1,388 ms against plain fpc's 1,276 to 1,385 ms; from fpc's end to the first command to gdb 16 to 20 ms;
// gdb reading the program's symbols 36 to 52 ms, as the bare one does; from the run to the stop at the main program
// 326 to 488 ms; the engine at that stop 5 to 8 ms; from there to the window 17 to 28 ms. gdb alone on the program,
// by hand (medians of five to eight, under loads of 5 to 17): a bare run 380 to 669 ms; the breakpoint on fpc's
// exceptions 10 ms more, the stop at the main program 38 ms more, the IDE's start with both, in a batch run or over the
// machine interface with the IDE's commands, 23 to 70 ms more. What costs is gdb's index of the libraries' debug
// information (the C library's above all): a bare run makes it aside and never waits for it, where a name looked up, as
// both breakpoints of the start are, waits until it is whole, in every session again. gdb now keeps that index in the
// IDE's cache folder between sessions (the first session of a cache makes it, in the first run of each five here): over
// the machine interface with the IDE's commands 414 ms against 513 ms without and the bare run's 490 ms (load 15). In
// the bench, the debug kernel of before and after in turn (release; 15 cores under a load of 11 to 18; five runs of
// five each, the peers in the same runs): 165, 50, 85, 154 and -13 ms over fpc and bare gdb before (85 the median),
// 130, -10, 42, -26 and 18 after (18), where fpc took 1.37 to 1.44 s and bare gdb's start 0.40 to 0.59 s; the IDE's
// gdb, from the process to the window, 88, 28, 74, 101 and 15 ms over the bare one before (74), 69, 1, 3, -44 and -46
// after (1). Seven more runs of after under a load of 11 to 19: 16, 130, 152, -40, 67, -26 and 84 ms over, the IDE's
// gdb -45, 86, 91, -37, 5, -103 and -10 ms beside the bare one. The build is 7 to 89 ms over plain fpc under these
// loads: before fpc the IDE's preparation and its visits to the main thread, after it the program written from the
// private output folder with its directories named, the record that it is up to date and the line table that the
// editor's marks read.
//
// Since the compiler's version is kept in the compiled units' cache under the compiler's file and time (the debugger's
// declared names ran `fpc -iV` beside gdb as each program started), and changes of design packages made while the
// design library is built are built once after that build (release; 15 cores under a load of 20 to 30, with the
// designer's journeys running beside; six runs of five, the peers in the same runs, no build of before in turn): 26,
// 216, 81, 101, 121 and 253 ms over fpc and bare gdb (111 the median), where fpc took 1.32 to 1.61 s and bare gdb's
// start 0.45 to 0.92 s; the build 35 to 134 ms over plain fpc (87 the median); gdb from the process to the window -35
// to 114 ms beside the bare one (58 the median). Counted through the builder's own count in a debug run of five: the
// design library was built once, as the first session's form opened before its key, and in no run after an edit.
//
// Since the build's end is told before the program's line table is read, which is read aside for the editor's marks
// (the first read of a session also maps libdw), the program that fpc linked takes its place by a rename with its
// directories named in the linked file itself, where the whole program was copied, and reading compiled units ahead
// waits while the debugger starts the program as it does while a build's compiler runs (release; 15 cores under a
// load of 6 to 10; seven runs of five of the build of before and this one in turn, the peers in the same runs): 9,
// 8, 12, 5, -25, 9 and 21 ms over fpc and bare gdb before (9 the median), -22, 114, -32, -28, -28, -64 and -9 ms
// after (-28), where fpc took 1.25 to 1.36 s and bare gdb's start 0.37 to 0.43 s; the build over plain fpc 34 to 63
// ms before (54 the median) and -19 to 66 ms after (24); the IDE's gdb, from the process to the window, 48 and 47 ms
// under the bare one (medians), where the run of 114 ms over had its gdb 44 ms over the bare one. Two runs more each
// as the load rose from 13 to 30: 163 and -11 ms over before, 71 and 160 ms after, within what that load moves.
//
// Since the declared names of the installed sources are read at batch priority in place of idle, and the window's
// pixels made ahead stop once the first frame has painted them (release; 15 cores under a load of 21 to 39; five runs
// of five of the build of before and this one in turn, the peers in the same runs): -55, 6, 73, 13 and 3 ms over fpc
// and bare gdb before (6 the median), 63, 86, -8, 85 and -118 ms after (63), where fpc took 1.29 to 1.44 s and bare
// gdb's start 0.48 to 0.77 s; the build over plain fpc 27 to 129 ms before (52 the median) and 37 to 251 ms after
// (105); the IDE's gdb, from the process to the window, -126 to 16 ms beside the bare one before (-53) and -169 to
// -24 ms after (-116). The reader starts with the program's launch and competes with gdb alone, whose part is no
// slower; what is over lies in the build, before the launch, and within the noise. No run was over the limit. Once
// more each as the load fell to 9: -65 ms over before and -40 ms after, the build 11 and 15 ms over plain fpc, the
// IDE's gdb 79 and 58 ms under the bare one, where fpc took 1.29 and 1.26 s and bare gdb's start 0.42 and 0.38 s.
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "base/forms/FormStreams.h"
#include "bench/journeys/Figures.h"
#include "compiler/Compilation.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char FormText[] = R"(object Form1: TForm1
  Caption = 'Shown'
  ClientWidth = 300
  ClientHeight = 160
  OnShow = FormShow
end
)";

constexpr char UnitText[] = R"(unit Unit1;

interface

uses
  Classes, SysUtils, Controls, Forms;

type
  TForm1 = class(TForm)
    procedure FormShow(Sender: TObject);
  end;

var
  Form1: TForm1;

implementation

{$R *.sfm}

procedure TForm1.FormShow(Sender: TObject);
var
  Shown: TextFile;
begin
  AssignFile(Shown, ExtractFilePath(ParamStr(0)) + 'shown.txt');
  Rewrite(Shown);
  WriteLn(Shown, GetTickCount64);
  CloseFile(Shown);
  Application.Terminate;
end;

end.
)";

constexpr char ProgramText[] = R"(program Shown;

uses
  Forms, Unit1;

begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  Application.Run;
end.
)";

/// The monotonic clock in milliseconds, as the program's GetTickCount64 reads it.
double Now() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

class TFormRunJourney : public PascalProjects {
public:
    void TestBody() override {}

    TFormRunJourney() {
        // The peers show their window where the IDE's programs do.
        SetEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        Write("shown/Unit1.sfm", ObjectTextToResource(FormText));
        Write("shown/Unit1.pas", UnitText);
        Program = Write("shown/Shown.spr", ProgramText);
        SetCompiling("Show Compiler Progress", false);
        Run({"-NS", Program}, [&] {
            if (!Compile())
                throw Exception(BuildMessages());
            Write("shown/target", Project().GetTargetName());
        });
        // The IDE runs in a process of its own.
        Target = Read("shown/target");
    }

    struct TFigures {
        double BuildMs = 0, BuildToLaunchMs = 0, LaunchToProcessMs = 0, KeyToWindowMs = 0;
    };

    /// In an IDE of its own, as a user has it: F9 after the edit, with the build's progress dialog.
    TFigures MeasureIde(int edit) {
        SetCompiling("Show Compiler Progress", true);
        Run({"-NS", Program}, [&] {
            Tolerate("ProgressForm");
            ExpectFileDialog({Path("shown/Unit1.pas")});
            Menu("FileOpenItem");
            TypeBefore("implementation", Edit(edit));
            Settle();
            std::optional<double> built, launched, created;
            const auto buildEnds = Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Add(
                [&](TCompileResult, const TBuildControl&) { built = Now(); });
            auto& debugger = *tavrin::DebugMgr;
            const auto launches = debugger.EvBeforeProgramLaunch.Add(nullptr, [&](auto&&...) { launched = Now(); });
            const auto creates = debugger.EvProcessCreated.Add(nullptr, [&](auto&&...) { created = Now(); });
            DeleteFile(Shown());
            const double key = Now();
            Press("F9");
            WaitFor([&] { return FileExists(Shown()); });
            WaitFor([] { return tavrin::DebugMgr->GetProcessCount() == 0; });
            Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Remove(buildEnds);
            debugger.EvBeforeProgramLaunch.Remove(launches);
            debugger.EvProcessCreated.Remove(creates);
            const double window = ShownAt();
            Menu("FileSaveAllItem");
            const double b = built.value_or(key), l = launched.value_or(b), c = created.value_or(l);
            Write("shown/result", Format("%s %s %s %s", FloatToStr(b - key), FloatToStr(l - b), FloatToStr(c - l),
                                         FloatToStr(window - key)));
        });
        const auto figures = bench::FiguresIn(Path("shown/result"), 4);
        return {figures[0], figures[1], figures[2], figures[3]};
    }

    /// fpc after the same edit, as the IDE has it run, then the program on its own.
    std::pair<double, double> MeasureFpcAndStart(int edit) {
        Edited(edit);
        const double start = Now();
        const auto compiled = RunProcess({FpcArguments(), Path("shown")});
        const double built = Now();
        if (compiled.ExitCode != 0)
            throw Exception(compiled.Output);
        const std::string plain = Path("shown/plain/Shown");
        DeleteFile(Shown(plain));
        RunProcess({{plain}});
        return {built - start, ShownAt(plain) - built};
    }

    /// The program that the IDE made, started by gdb with nothing asked of it but to run.
    double MeasureBareGdb() {
        DeleteFile(Shown());
        const double start = Now();
        RunProcess({{"gdb", "-nx", "-batch", "-ex", "run", Target}});
        return ShownAt() - start;
    }

private:
    static std::string Edit(int edit) { return Format("{ Edit %d }\n", edit); }
    void Edited(int edit) const {
        std::string text = UnitText;
        Write("shown/Unit1.pas", text.insert(text.find("implementation"), Edit(edit)));
    }
    /// The program notes the time beside itself: by default the one that the IDE makes.
    std::string Shown(std::string_view program = {}) const {
        return JoinPath(ExtractFileDir(program.empty() ? Target : program), "shown.txt");
    }
    double ShownAt(std::string_view program = {}) const {
        if (!FileExists(Shown(program)))
            throw Exception("The program's window did not show");
        return bench::FigureOf(ReadFile(Shown(program)), Shown(program));
    }

    /// What the IDE's compiler passes for a program with windows, with debug information and its units kept.
    TStrings FpcArguments() const {
        const std::string libraries = JoinPath(InstallDirectory(), "lib");
        ForceDirectories(Path("shown/plain/units"));
        TStrings arguments{"fpc", "-Sd", "-gw2", "-Cg"};
        for (const auto& folder : ormic::InstalledUnitFolders())
            arguments.push_back("-Fu" + folder);
        for (const std::string& argument :
             {"-Fl" + libraries, "-k-rpath=" + libraries, "-FC" + JoinPath(InstallDirectory(), "bin/sfmres"),
              std::string("-Facthreads,cwstring"), "-FU" + Path("shown/plain/units"), "-FE" + Path("shown/plain"),
              Path("shown/Shown.spr")})
            arguments.push_back(argument);
        return arguments;
    }

    std::string Program, Target;
};

void FormProgramRunAfterAnEdit(benchmark::State& state) {
    TFormRunJourney journey;
    journey.MeasureFpcAndStart(0);
    int edit = 0;
    double ide = 0, fpc = 0, alone = 0, gdb = 0;
    // The parts of the IDE's figure are means over the runs too, so that they compare with the peers' means.
    double build = 0, buildToLaunch = 0, launchToProcess = 0;
    for (auto _ : state) {
        const auto figures = journey.MeasureIde(++edit);
        const auto [compiled, started] = journey.MeasureFpcAndStart(edit);
        const double underGdb = journey.MeasureBareGdb();
        state.SetIterationTime(figures.KeyToWindowMs / 1000);
        build += figures.BuildMs;
        buildToLaunch += figures.BuildToLaunchMs;
        launchToProcess += figures.LaunchToProcessMs;
        ide += figures.KeyToWindowMs;
        fpc += compiled;
        alone += started;
        gdb += underGdb;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["build_ms"] = build / runs;
    state.counters["build_end_to_launch_ms"] = buildToLaunch / runs;
    state.counters["launch_to_process_ms"] = launchToProcess / runs;
    state.counters["process_to_window_ms"] = (ide - build - buildToLaunch - launchToProcess) / runs;
    state.counters["build_over_fpc_ms"] = (build - fpc) / runs;
    state.counters["key_to_window_ms"] = ide / runs;
    state.counters["fpc_ms"] = fpc / runs;
    state.counters["program_alone_ms"] = alone / runs;
    state.counters["bare_gdb_run_ms"] = gdb / runs;
    state.counters["vs_fpc_and_start"] = ide / (fpc + alone);
    state.counters["over_fpc_and_bare_gdb_ms"] = (ide - fpc - gdb) / runs;
}
JOURNEY_BENCHMARK(FormProgramRunAfterAnEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
