#include <benchmark/benchmark.h>

#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <chrono>
#include <csignal>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/forms/FormStreams.h"
#include "bench/journeys/Figures.h"
#include "bench/support/OwnMemory.h"
#include "bench/support/StillestGap.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tests/journeys/Journey.h"
#include "ui/Components.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

/// A unit whose form's label holds a string of that many megabytes, in lines as a user pastes them.
class TLargeForm : Journey {
public:
    explicit TLargeForm(int64_t megabytes) {
        Write("Notes.pas",
              "unit Notes;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
              "  TNoteForm = class(TForm)\n    Label1: TLabel;\n  end;\n\nvar\n  NoteForm: TNoteForm;\n\n"
              "implementation\n\n{$R *.sfm}\n\nend.\n");
        std::string text = "object NoteForm: TNoteForm\r\n  object Label1: TLabel\r\n    Caption = ";
        text.reserve((size_t(megabytes) << 20) + 100);
        for (int line = 0; text.size() < size_t(megabytes) << 20; ++line)
            text += Format("'Line %d of a long note, with a quote '' and a letter \u00e9.'#13#10", line);
        Write("Notes.sfm", ObjectBinaryToText(ObjectTextToBinary(text + "\r\n  end\r\nend\r\n")));
    }

    /// Seconds until the unit shows, until its form shows in the designer and until the form shows as text; the
    /// longest stillness of the main thread throughout, and while the unit and its form open; the megabytes beyond what the IDE held before, at their peak;
    /// and the seconds from a SIGTERM, once the form is open, until the process has ended.
    std::vector<double> Measure() {
        Tolerate("LoadingDialog");
        Run({"-NS"}, [&] {
            const double before = bench::OwnMegabytes("VmRSS:");
            bench::TStillestGap still;
            ExpectFileDialog({Path("Notes.pas")});
            const Clock::time_point start = still.Start();
            Menu("FileOpenItem");
            WaitFor([&] {
                const auto view = tavrin::FindTopEditView();
                return view && view->GetEditBuffer()->FileName() == Path("Notes.pas");
            });
            const double opened = Seconds(Clock::now() - start);
            // The Design tab of the unit's window.
            auto& tabs = Get<QTabBar>("ViewBar");
            for (int index = 0; index < tabs.count(); ++index)
                if (tabs.tabText(index) == "Design")
                    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center());
            Ref<IDesigner> designer;
            WaitFor([&] {
                const auto root = Supports<IRoot>(tavrin::FindDocModule(Path("Notes.pas")));
                return root && (designer = root->GetDesigner()) && designer->FindComponent("Label1") &&
                       ActiveDesigner() == designer;
            });
            Settle();
            const double designed = Seconds(Clock::now() - start);
            const Clock::duration stillestOpening = still.Longest();
            QMenu menu;
            designer->FillLocalMenu(menu);
            auto* asText = FindComponent<QAction>(&menu, "ViewAsTextItem");
            if (!asText)
                throw Exception("The designer offers no View as Text");
            asText->trigger();
            // A large form's text is written behind progress, and shows once it is whole.
            WaitFor([&] {
                const auto view = tavrin::FindTopEditView();
                return view && view->GetEditBuffer()->FileName() == Path("Notes.sfm");
            });
            if (!tavrin::FindTopEditView()->GetEditBuffer()->GetText().starts_with("object NoteForm"))
                throw Exception("The form does not show as text");
            const double asTextShown = Seconds(Clock::now() - start);
            const Clock::duration stillest = still.Stop();
            Write("figures", Format("%s %s %s %s %s %s", FloatToStr(opened), FloatToStr(designed),
                                    FloatToStr(asTextShown), FloatToStr(Seconds(stillest)),
                                    FloatToStr(bench::OwnMegabytes("VmHWM:") - before),
                                    FloatToStr(Seconds(stillestOpening))));
            // As the system ends the session: the IDE goes without asking, and the process ends.
            Write("terminated", std::to_string(Clock::now().time_since_epoch().count()));
            kill(getpid(), SIGTERM);
            WaitFor([] { return !MainWindow().isVisible(); });
        });
        const auto stamp = TryStrToInt64(Trim(bench::ResultIn(Path("terminated"))));
        if (!stamp)
            throw Exception("The IDE's result \"terminated\" holds no time");
        const Clock::time_point terminated{Clock::duration(*stamp)};
        std::vector<double> figures = bench::FiguresIn(Path("figures"), 6);
        figures.push_back(Seconds(Clock::now() - terminated));
        return figures;
    }

private:
    void TestBody() override {}
};

/// Opening a form whose label holds a string of that many megabytes, designing it and viewing it as text.
void OpenAFormWithALargeString(benchmark::State& state) {
    TLargeForm form(state.range(0));
    for (auto _ : state) {
        const std::vector<double> figures = form.Measure();
        state.SetIterationTime(figures[2]);
        state.counters["unit_s"] = figures[0];
        state.counters["designer_s"] = figures[1];
        state.counters["stillest_ms"] = figures[3] * 1000;
        state.counters["beyond_mb"] = figures[4];
        state.counters["beyond_x_size"] = figures[4] / static_cast<double>(state.range(0));
        state.counters["opening_stillest_ms"] = figures[5] * 1000;
        state.counters["sigterm_to_end_ms"] = figures[6] * 1000;
    }
}

// Last measured (release; 15 cores under a load of 25 to 29), side by side, before and after View as Text wrote a large
// form's text on a thread of its own behind progress, and the frames of a large form were named on the reading thread:
//                                   before                 after
//   this bench, 16 MB: stillest     252, 494 ms            155, 139 ms       (opening alone 101-133 ms in both)
//                      peak beyond  111 MB                 125 MB            the stream held till the text was in
//   the stream let go once its text is written (load 44 to 46): stillest 91, 121 ms; peak beyond 110 MB
// The stall meter's longest stall of each journey, interleaved runs:
//   LargeForm.ViewAsText...         350, 326, 344 ms       106, 106, 99 ms   in Press(Alt+F12)
//   AncestorOnPath.ALargeForm...    191-338 ms (opening)   65-88 ms
//   LargeForm.Opens...              99, 119 ms             78, 74 ms         opening, or waiting for the Design tab
// View as Form back from the 17 MB text, made on a worker behind progress (debug build, load 20 to 32, interleaved):
//   LargeForm.ViewAsText... and back 1120, 1209 ms         260, 287 ms       the longest is now View as Text's own
// What View as Text still does on the main thread, each some 70 to 100 ms of CPU and 13,000 to 17,000 page faults:
// the design library writing the form's stream as the command is chosen, and the editor taking the text into its
// buffer once it is whole, copied twice on the way. Showing the design takes 12,700 page faults (50 MB), most of
// them inside the design library's own code.
// Before and after the design library handed a form's stream over in pieces, a long string where its property holds
// it (it wrote the string into a stream that doubled as it grew, copied again by the IDE), and View as Form read the
// text's stream where it lay and told that nothing changed by that stream rather than by writing the form again
// (release, 15 cores under a load of 45 to 51, interleaved): the stall meter's longest stall, the main thread's CPU
// over it and its page faults
//                                   before                               after
//   LargeForm.Opens...              209, 63, 117 ms; 62, 53, 53 ms CPU   60, 81, 101 ms; 30, 30, 18 ms CPU
//                                   12,701 faults (a property changed)   4,500 (the open itself, its one copy), 563
//   LargeForm.ViewAsText...         319, 300, 182 ms; 102, 94, 67 ms     117, 60, 99 ms; 17, 17, 25 ms CPU
//                                   17,000 to 25,700 faults (as Form)    324 to 636: the longest is now opening
//   this bench, 16 MB: stillest     107, 99, 60 ms                       59, 101, 77 ms    (the load's, mostly)
//                      peak beyond  81, 84, 84 MB                        80, 83, 80 MB
// What reading the 17 MB form still does on the main thread: the one copy of the caption that fpc's reader makes
// into the label's string (4,350 page faults, 8,700 when View as Form reads it), and the label's widget taking it.
// Measured again around View as Form's read (release, load 20 to 25): the state that it leaves behind to take back
// is written in under 0.1 ms with 1 page fault (the design that reads the text does not hold the 17 MB form), and the
// read itself takes 4,353 faults and 16 to 17 ms of the processor; the stall meter's longest stall in the step back
// to the form has 4,355 to 4,511 faults in three runs, as opening has: the second copy is no longer there.
JOURNEY_BENCHMARK(OpenAFormWithALargeString)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
