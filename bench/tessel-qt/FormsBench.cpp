// How fast programs with forms start, load their forms and answer a click.
#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/forms/FormStreams.h"
#include "bench/support/FailingAlone.h"
#include "bench/support/Screen.h"
#include "compiler/Ormic.h"
#include "pellam/source-model/project/SourceOutlineReader.h"

namespace {

using bench::TClock;
using bench::TScreen;
using TMilliSeconds = std::chrono::duration<double, std::milli>;

// Made on the first call and kept until the process ends, so the benchmarks that show windows
// share one screen. The offscreen one never asks for it.
TScreen& Screen() {
    static TScreen screen;
    return screen;
}

/// The text of a form of rows of a label, an edit, a button and a check box, in the places that the bare yardstick
/// gives its widgets.
std::string FormText(std::string_view name, int controls) {
    // The name serves as the object's name, its class and its caption. The caption matters beyond
    // looks: MillisecondsToShow waits for a window with that title.
    std::string text = Format("object %s: T%s\n  Caption = '%s'\n  ClientWidth = 840\n  ClientHeight = 620\n", name,
                              name, name);
    const struct {
        const char* Class;
        const char* Property;
        int Left, Top, Width, Height;
    } kinds[] = {{"TLabel", "Caption", 4, 4, 80, 20},
                 {"TEdit", "Text", 88, 2, 100, 22},
                 {"TButton", "Caption", 192, 2, 100, 22},
                 {"TCheckBox", "Caption", 296, 4, 100, 20}};
    for (int index = 0; index < controls; ++index) {
        // Four controls make a row and 25 rows a column 420 wide. Index 105 is row 26, so x is 420
        // and y is 24, and its kind, 105 % 4 = 1, is the edit, placed at 508, 26. The 840 by 620
        // client area holds two columns, which is 200 controls.
        const int row = index / 4, x = (row / 25) * 420, y = (row % 25) * 24;
        const auto& kind = kinds[index % 4];
        // Class + 1 skips the leading T, so control 105 is the object Edit105 of class TEdit. The
        // index keeps object names unique, while the text carries the row, "Edit 26", as the
        // yardstick's widgets do.
        text += Format("  object %s%d: %s\n    Left = %d\n    Top = %d\n    Width = %d\n    Height = %d\n"
                       "    %s = '%s %d'\n  end\n",
                       kind.Class + 1, index, kind.Class, x + kind.Left, y + kind.Top, kind.Width, kind.Height,
                       kind.Property, kind.Class + 1, row);
    }
    return text + "end\n";
}

std::string FormUnit(std::string_view name) {
    // The handler prints the monotonic clock in nanoseconds as a line of bare digits, which the
    // click benchmark looks for. Without the Flush the line could stay in the program's buffer
    // while the benchmark waits on the pipe.
    return Format("unit Unit%s;\ninterface\nuses Classes, SysUtils, Controls, Forms, StdCtrls;\ntype\n"
                  "  T%s = class(TForm)\n    Button1: TButton;\n    procedure Button1Click(Sender: TObject);\n"
                  "  end;\nvar\n  %s: T%s;\nimplementation\nuses UnixType, Linux;\n{$R *.sfm}\n"
                  "procedure T%s.Button1Click(Sender: TObject);\nvar\n  Now: timespec;\nbegin\n"
                  "  clock_gettime(CLOCK_MONOTONIC, @Now);\n"
                  "  WriteLn(Int64(Now.tv_sec) * 1000000000 + Now.tv_nsec);\n  Flush(Output);\nend;\nend.\n",
                  name, name, name, name, name);
}

/// A Tessel program with one form, compiled by the compiler layer as the IDE compiles it.
class TFormProgram {
public:
    // The body must bring its own "begin" and "end.", with any "var" before them. Throws with the
    // collected messages if the compilation gives no result.
    TFormProgram(std::string_view name, std::string formText, std::string_view body) {
        pellam::InitSourceOutlineReader();
        WriteFile(FFolder / Format("Unit%s.pas", name), FormUnit(name));
        // The unit's {$R *.sfm} takes in this file, so it must be there, already turned from text
        // into a resource, before the compiler runs.
        WriteFile(FFolder / Format("Unit%s.sfm", name), ObjectTextToResource(formText));
        const std::string main = FFolder / "Program1.spr";
        WriteFile(main, Format("program Program1;\nuses SysUtils, UnixType, Linux, Forms, Unit%s;\n%s\n", name, body));
        ForceDirectories(FFolder / "units");
        const auto result = FCompiler.Compile("-FUunits -O2", main, true);
        if (!result)
            throw Exception("The benchmark's program does not compile:\n" + Join(FMessages, "\n"));
        FExeFileName = result->ExeFileName;
    }
    const std::string& ExeFileName() const { return FExeFileName; }

private:
    // The executable lies in this temporary folder, so the object has to outlive each run of its
    // program.
    TTempDirectory FFolder;
    TStrings FMessages;
    // Declared above FCompiler because members are built in order and the compiler is built from
    // it. Msg captures this, so a copy of these callbacks would still add to this object's
    // messages.
    ormic::TCallbacks FCallbacks{
        .ReadFile =
            [](const std::string& name) { return FileExists(name) ? std::optional(ReadFile(name)) : std::nullopt; },
        .Msg = [this](const ormic::TMessage& message) { FMessages.push_back(message.Text); },
        .Progress = [](const ormic::TProgress&) { return false; },
        .ImplicitPackageBuild = [](const std::string&) { return true; }};
    ormic::TOrmic FCompiler{FCallbacks};
    std::string FExeFileName;
};

constexpr char RunTheForm[] = "begin\n  Application.Initialize;\n  Application.CreateForm(T%s, %s);\n"
                              "  Application.Run;\nend.";

std::string BuildFile(std::string_view name) {
    // From /build/bench/forms, the inner call gives /build/bench and the outer one /build/, to
    // which "bench/bare-form" is added.
    return ExtractFilePath(ExtractFileDir(ExecutablePath())) + std::string(name);
}

/// From the start of the program until its window shows with the title; then the program is ended.
double MillisecondsToShow(const TStrings& command, std::string_view title) {
    // The clock starts before the process is made, so launching and loading the program count too.
    const auto start = TClock::now();
    TChildProcess program({.Arguments = command, .Environment = Screen().Environment(EnvironmentBlock())});
    // The zero wait only polls. It ends the waiting when the program dies before showing its
    // window, which the exit code check below then reports.
    Screen().WaitFor([&] { return Screen().ShowsTitle(title) || program.Wait(TMilliseconds(0)); }, title);
    const double milliseconds = TMilliSeconds(TClock::now() - start).count();
    if (const auto exitCode = program.Wait(TMilliseconds(0)))
        throw Exception(Format("%s ended with %d", command.front(), *exitCode));
    program.Kill();
    program.Wait();
    // The next run looks for the same title, and a window still on the screen would end its wait
    // at once.
    Screen().WaitFor([&] { return !Screen().ShowsTitle(title); }, "the window's end");
    return milliseconds;
}

/// A form of 200 controls against a bare Qt program that makes the same widgets; "times" relates the two.
void ShowAFormOf200Controls(benchmark::State& state) {
    const TFormProgram form("Form200", FormText("Form200", 200), Format(RunTheForm, "Form200", "Form200"));
    MillisecondsToShow({form.ExeFileName()}, "Form200");
    double bare = 0, own = 0;
    for (auto _ : state) {
        // The two programs take turns within each run, so a change in the machine's load falls on
        // both rather than on one.
        bare += MillisecondsToShow({BuildFile("bench/bare-form")}, "Form200");
        const double milliseconds = MillisecondsToShow({form.ExeFileName()}, "Form200");
        own += milliseconds;
        state.SetIterationTime(milliseconds / 1000);
    }
    state.counters["bare_ms"] = benchmark::Counter(bare / state.iterations());
    // A ratio of the sums, not a mean of ratios: 3,600 ms against 1,800 ms gives 2.
    state.counters["times"] = benchmark::Counter(own / bare);
}
BENCHMARK_ALONE(ShowAFormOf200Controls)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The program times its own CreateForm of a form of 500 controls read from its resource, offscreen.
void LoadAFormOf500ControlsFromItsResource(benchmark::State& state) {
    // There is no Application.Run, so the program ends by itself after printing microseconds. From
    // 10 s 900,000,000 ns to 11 s 100,000,000 ns it prints 1,000,000 - 800,000 = 200,000.
    const TFormProgram form("Form500", FormText("Form500", 500),
                            "var\n  Before, After: timespec;\nbegin\n  Application.Initialize;\n"
                            "  clock_gettime(CLOCK_MONOTONIC, @Before);\n"
                            "  Application.CreateForm(TForm500, Form500);\n"
                            "  clock_gettime(CLOCK_MONOTONIC, @After);\n"
                            "  WriteLn((Int64(After.tv_sec) - Before.tv_sec) * 1000000 + "
                            "(After.tv_nsec - Before.tv_nsec) div 1000);\nend.");
    TStrings environment = EnvironmentBlock();
    // An inherited entry is removed first, so that the environment names one platform and not two.
    std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("QT_QPA_PLATFORM="); });
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    for (auto _ : state) {
        const auto run = RunProcess({.Arguments = {form.ExeFileName()}, .Environment = environment});
        const TStrings lines = SplitLines(Trim(run.Output));
        if (run.ExitCode != 0 || lines.empty())
            throw Exception("The form did not load: " + run.Output);
        // The time is the last line, after anything else the program printed; dividing by 1e6
        // turns microseconds into the seconds that SetIterationTime takes.
        state.SetIterationTime(std::stod(lines.back()) / 1e6);
    }
}
BENCHMARK_ALONE(LoadAFormOf500ControlsFromItsResource)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

/// From the mouse button's release, sent to the window, to the first line of the button's handler.
void AClickToTheHandlersFirstLine(benchmark::State& state) {
    const TFormProgram form("Clicker", "object Clicker: TClicker\n  Caption = 'Clicker'\n  ClientWidth = 300\n"
                                       "  ClientHeight = 100\n  object Button1: TButton\n    Left = 16\n    Top = 16\n"
                                       "    Width = 120\n    Height = 32\n    Caption = 'Click'\n"
                                       "    OnClick = Button1Click\n  end\nend\n",
                            Format(RunTheForm, "Clicker", "Clicker"));
    // The synthetic clicks reach the program as core events.
    TStrings environment = Screen().Environment(EnvironmentBlock());
    environment.push_back("QT_XCB_NO_XI2=1");
    TChildProcess program({.Arguments = {form.ExeFileName()}, .Environment = environment});
    std::optional<Window> window;
    Screen().WaitFor([&] { return (window = Screen().FindTitled("Clicker")).has_value(); }, "the clicker");
    Display* display = Screen().Connection();
    // The point 76, 32 is the middle of the button: 16 + 120 / 2 and 16 + 32 / 2. The root
    // coordinates are asked of the server, as they depend on where the window was placed.
    const auto send = [&](int type, unsigned state) {
        XEvent event{};
        event.xbutton = {.type = type, .display = display, .window = *window, .root = DefaultRootWindow(display),
                         .time = CurrentTime, .x = 76, .y = 32, .state = state, .button = Button1, .same_screen = True};
        Window child;
        XTranslateCoordinates(display, *window, event.xbutton.root, 76, 32, &event.xbutton.x_root,
                              &event.xbutton.y_root, &child);
        XSendEvent(display, *window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    };
    // Kept across runs, as one read may end within a line or bring more than one.
    std::string pending;
    for (auto _ : state) {
        send(ButtonPress, 0);
        // The round trip makes the server take the press before the clock starts, so that only the
        // release is timed.
        XSync(display, False);
        const auto start = TClock::now();
        send(ButtonRelease, Button1Mask);
        // Without this the release could stay in Xlib's buffer while the loop below waits for the
        // answer.
        XFlush(display);
        // Standard error shares the pipe: what Qt remarks on is not the handler's line.
        std::string line;
        while (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
            while (pending.find('\n') == std::string::npos) {
                const auto more = program.Read(std::chrono::seconds(10));
                if (!more || more->empty())
                    throw Exception("The handler did not say when it ran: " + pending);
                pending += *more;
            }
            line = pending.substr(0, pending.find('\n'));
            // The 1 is the line break: "123\n45" yields "123" and leaves "45" for the next read.
            pending.erase(0, line.size() + 1);
        }
        // The subtraction holds only while TClock counts from the same start as CLOCK_MONOTONIC,
        // which the handler reads.
        const auto ran = TClock::time_point(std::chrono::nanoseconds(std::stoll(line)));
        state.SetIterationTime(std::chrono::duration<double>(ran - start).count());
    }
    program.Kill();
    program.Wait();
}
BENCHMARK_ALONE(AClickToTheHandlersFirstLine)->Iterations(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
