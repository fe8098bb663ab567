// The IDE on a generated unit, from its start until a typed key is saved. From outside, side by side in one run
// with two other editors on a private X server (launch until a typed character is saved, key to the screen's
// change, peak memory; 3 runs each), a unit of 1,000,000 lines is to be ready within 0.3 times the larger editor's
// time, a key within 0.6 times its time, and memory within 0.35 times the light editor's. Each run ends with
// SIGKILL, so the IDE's recovery folder is removed before each start: else the next start stops at the recovery
// dialog and the run fails.
// Measured on 15 cores under a load of 12 to 43 from other builds, so that keys vary most; each line one run:
//                         the IDE: ready   key      memory   the larger editor: ready   key      the light editor
//     debug, before       0.98 s           4.7 ms   536 MB   1.69 s                     5.3 ms   289 MB
//     debug, after        0.57 s           2.5 ms   513 MB   1.34 s                     3.9 ms   289 MB
//                         0.60 s           7.1 ms   504 MB   1.44 s                     7.8 ms   288 MB
//     release, after      0.61 s           4.0 ms   501 MB   1.59 s                     9.4 ms   289 MB
//                         0.35 s (0.25)    1.4 ms   486 MB   1.38 s                     4.2 ms   289 MB (1.68)
// The memory limit, some 100 MB, is far off: most of it is code insight's model of the unit (below).
// Measured again side by side (release, 3 starts each, the light editor 289 MB and ready in 4.3 s), before and after
// the libraries' relocations were given back once loaded and code insight's reading of the unit stopped growing and
// copying its list of symbols: peak 442 -> 397 MB (ready 0.28 / 0.25 s); with the start's functions side by side in
// each library too, 442 -> 392 MB in one run (1.36 times the light editor, limit 0.35; ready 0.33 / 0.32 s). Offscreen,
// without typing, the peak falls from 405 to 366 MB and the IDE settles at 260 MB. At the peak the reader holds, beside
// the model that it keeps (the symbols 48 MB, the routines' headings 70 MB), the IDE's own parse that the model is
// made from (the routines 53, their names 13, their parameters 12 MB), which goes once the model is made, and the
// tokens (36 MB). A save reads the whole text into the code manager's scanner, which keeps that third copy (18 MB).
// Measured again side by side in one run (release, 1 start each, the light editor 289 MB and ready in 4.3 s), before
// and after code insight's declarations kept their rarely written texts (comments, values, calling conventions,
// defaults) out of line, each file name once and a property's parts behind one pointer: peak 401 -> 365 MB (1.26
// times the light editor, limit 0.35; ready 0.52 -> 0.34 s under a load of 41). The model is now 184 bytes a symbol,
// 184 a routine's heading with its shared count and 120 a parameter: 31, 31 and 20 MB here.
// Measured again side by side in one run (release, 3 starts each under a load of 22 to 34, the light editor 289 MB and
// ready in 4.4 s), before and after the copy of the text that a save's parse kept was let go, code insight's parse and
// tokens read their text in place, blocks of a megabyte or more went back to the system once freed, and the tokens
// were cut only once the model was made and its parse gone: peak 369 -> 291 MB (1.01 times the light editor, limit
// 0.35); once settled, offscreen, 240-249 -> 220 MB; ready 0.38 -> 0.42 s and a key 1.2 -> 1.4 ms, the medians of 9
// starts each in two runs, within what the load moves them. What the peak still holds: code insight's own parse
// (85 MB) with the model being made from it (81 MB), the editor's text and code insight's copy (20 and 18 MB); once
// settled, the model, the tokens (34 MB), the two texts and some 60 MB that the IDE holds with any unit open.
// Measured again side by side in one run (release, 3 starts each under a load of about 20, the light editor 289 MB
// and ready in 4.2 s), before and after the type names and parameter names of code insight's model were kept once in
// one pool (160 bytes a symbol, 160 a routine's heading, 72 a parameter): peak 284 -> 268 MB (0.93 times the light
// editor, limit 0.35); offscreen, settled, 225 -> 210 MB; ready 0.33 -> 0.30 s and a key 3.6 -> 2.8 ms, within what
// the load moves them. What still stands above the limit: code insight's own parse with the model made from it at
// the peak, the model (some 65 MB) and the tokens (34 MB) once settled.
// Measured again side by side in one run (release, 3 starts each under a load of about 13, the light editor 289 MB
// and ready in 4.2 s), before and after code insight took its parse apart a batch of routines at a time as it made
// the model, packed its tokens in four bytes, made its routines' headings in one block, packed its declarations' small
// fields and name indexes, kept every 64th line's start, a parse's symbol tables made their index only when large
// and recovery stopped keeping a copy of each text it wrote: peak 268 -> 190 MB (0.66 times the light editor, limit
// 0.35); ready 0.22 / 0.23 s, a key 1.2 / 1.3 ms. Opened without typing: peak 265 -> 188 MB, settled 200 -> 170 MB.
// At 3,000 lines: 60 / 59 MB, ready 0.10 s both. What the peak holds now: the settled IDE and, while typing, the copy
// of the text that recovery writes (18 MB); settled, code insight's model (some 58 MB: symbols 25, headings 21,
// parameters 13), its copy of the text (18 MB) and its tokens (17 MB), the editor's text (20 MB) and some 55 MB of
// the IDE.
// Measured again side by side in one run (release, 3 starts each under a load of about 35-40, the light editor 288 MB
// and ready in 5.1 s), before and after code insight kept the tokens of plain code as their spans and made the model
// of each routine as soon as its parse had read it: peak 189 -> 172 MB (0.60 times the light editor, limit 0.35);
// ready 0.50 / 0.40 s, a key 1.3 / 4.7 ms; again with two starts of each: 188-189 -> 172-173 MB, a key 1.8 and 6.2 /
// 3.4 and 4.7 ms, within what the load moves it. Opened without typing, offscreen: peak 187 -> 162 MB, settled 174 ->
// 158 MB. Where the 1,000,000-line unit's peak was: code insight's own parse of it, 95 MB held whole before its model
// was made. What the peak holds now: the settled IDE and, some time after a key, the copy of the text that recovery
// writes (18 MB); settled, code insight's model (some 58 MB), its copy of the text (18 MB) and its tokens (7 MB), the
// editor's text (20 MB) and some 60 MB of the IDE.
// Measured again side by side in one run (release, 3 starts each, the light editor 289 MB and ready in 4.0 s), before
// and after recovery wrote an unsaved text from the editor's own pieces rather than a copy taken after each pause in
// typing: peak 171 -> 160 MB (0.55 times the light editor), ready 0.25 / 0.24 s, a key 4.3 / 1.9 ms. Again (the light
// editor 288 MB, ready in 4.4 s), before and after the editor's text was made of the bytes read ahead in place and
// shared with code insight's model as one block, so that the unit's text is held once: 170 -> 142 MB (0.49 times the
// light editor, limit 0.35), ready 0.40 / 0.39 s, a key 7.4 / 3.6 ms. Opened and typed in on a private X server:
// peak 176 -> 146 MB, settled 158 -> 137 MB. What is left, settled: code insight's model (some 58 MB), the text
// (18 MB), the tokens (7 MB) and some 55 MB of the IDE.
// Measured again side by side in one run (release, 3 starts each under a load of about 10, the light editor 288 MB
// and ready in 4.0-5.1 s), before and after code insight's declarations held a type written in place, a routine's
// locals and a type's definition behind one pointer each: peak 139 -> 130 MB; and after a routine's parameters that
// its heading writes plainly were read from the unit's text where they are asked, rather than kept beside it:
// 139 -> 121 MB (0.42 times the light editor, limit 0.35), ready 0.21 / 0.20 s and 0.43 / 0.31 s in two runs, a key
// 2.9 / 3.7 and 4.2 / 1.2 ms, within what the load moves them. At 3,000 lines: 53 / 52 MB. What is left, settled:
// the model's symbols (136 bytes each, 23 MB) and routines' headings (112 bytes each, 19 MB), most of whose fields a
// routine of this unit leaves empty, the text (18 MB), the tokens (7 MB) and some 50 MB of the IDE.
// Measured again side by side, interleaved in three runs of 3 starts each (release, under a load of 18 to 29, the light
// editor 288-289 MB and ready in 5.4-5.9 s), before and after a save's scan of the unit stopped joining the pieces of
// an edited text into a new block: that block stayed with the editor beside the old one, which code insight's
// declarations of the unit hold until the unit is read again, so that from the first save after a key on the text was
// held twice. Peak 117, 116, 129 -> 99, 99, 99 MB (0.34 times the light editor, limit 0.35); ready 0.67, 0.59, 1.03
// -> 0.62, 0.49, 0.64 s (limit 0.39); a key 5.5, 7.3, 9.5 -> 2.5, 6.1, 11.0 ms (limit 4.2; the bare window 1.7 ms in
// the first run), both within what the load moves them. Settled on a private X server, 108 MB: the text (18 MB), code
// insight's symbols and headings (15 and 11 MB resident), the editor's line ends (2 MB) and the IDE. The peak comes
// while code insight reads the unit, a second after the window shows; the save's scan still reads a copy of the text
// that it lets go at once (18 MB, about 55 ms of the main thread's 0.32 s to ready under the profiler, beside 27 ms for
// writing the file). Until the first frame the main thread mostly loads libraries and packages; opening the unit's
// page takes some 15 ms of it, and waits for the unit to be read ahead: read straight into the bytes that become the
// editor's text, rather than a megabyte piece at a time copied again, that took the reading thread 30-32 ms of CPU
// rather than 52-65 ms (three starts each, under a load of about 45). Again side by side then: peak 116 -> 99 MB, the
// light editor 288 MB; ready 0.81 -> 0.72 s, the light editor 6.0 s.
// Measured again side by side, interleaved in three runs of one start each (release, under a load of 22 to 30; the
// light editor 289 MB and ready in 5.4 s, the bare window's key 3.0, 1.9 and 10.1 ms), before and after a save's parse
// of the unit read its first lines rather than a copy of the whole edited text: peak 84, 85, 85 -> 68, 68, 67 MB (0.23
// times the light editor, limit 0.35); ready 0.30, 0.25, 0.27 -> 0.29, 0.28, 0.22 s (limit 0.39); a key 4.6, 4.5, 2.8
// -> 4.6, 3.7, 4.2 ms (limit 4.2), within what the load moves them. From the start until the save, six starts each,
// interleaved under a load of 25 to 27: median 0.75 -> 0.51 s. Under the profiler, from the start to the save, what
// the main thread did with the unit: opening its page some 15 ms, of which 3 ms checked that the whole text is UTF-8
// (since done on the reading thread as it reads ahead); each save's parse copied the text (some 33 ms, in fresh pages)
// and let the copy go (8 ms, its hash and its pages), beside 42 ms for writing the file. Nothing else before the first
// frame reads all the lines: no folds, marks or structure are made for a source this large, code insight reads it
// later on its own thread, and the tab and the painting read the visible lines and the header only. A key in it costs
// the main thread as much as in a unit of 3,000 lines (1.8 ms of CPU, 40 keys under the profiler: 291 against 287
// samples), so that its time to the screen follows the load rather than the unit's size. Again side by side, before
// and after both changes, in two runs of one start each under a load of 22 to 26 (the bare window's key 4.7 and 2.2
// ms): peak 83, 83 -> 68, 68 MB; ready 0.46, 0.54 -> 0.42, 0.51 s; a key 2.1, 6.7 -> 7.1, 5.8 ms. Under the profiler
// neither the copy nor the check of the whole text is left on the main thread; what stands between the start and the
// save is the IDE's own start and the writing of the file.
// Where a 1,000,000-line unit's memory lies (debug, heap profile): code insight's declarations of the unit about
// 280 MB (its routines' copied locals among them); its tokens 32 MB (88 MB of 12-byte tokens before, the list
// copied once as it grew); three copies of the text of 18 MB each (the editor's, code insight's, and that of the
// code manager's scanner, which keeps its memory for the next parse); the comments 3 MB, the line starts 4 MB. A save
// parses the unit's start on the main thread: it no longer finds every line's start (1,000,000 lines scanned byte
// by byte), reads the buffer in one piece rather than in 16 kB ones, and keeps the backup as a second name of the
// old file rather than a copy, which was read, written and synced again. The copy of unsaved text kept for recovery,
// taken on the main thread a few seconds after typing, takes a quarter of the time it took (about 150 against 620
// samples of the main thread over the typing of 40 keys, debug): its memory no longer grows as it is written.
// Again at 1,000,000 lines (release, five starts each, the build of before in the same run; 15 cores under a load of
// 14 to 16): ready in 0.14 s against the larger editor's 0.94 s (0.15 times), a key 1.0 ms against 6.0 ms (0.17
// times), 64 MB against the light editor's 289 MB (0.22 times); the build before 0.14 s, 0.8 ms and 67 MB.
// Again at 1,000,000 lines (release, five starts each, the two other editors in the same run; 15 cores): under a load
// of 17 to 27, ready in 0.09 s against the larger editor's 0.57 s (0.16 times), a key 1.1 ms against 2.0 ms (0.55
// times), 64 MB against the light editor's 289 MB (0.22 times). In four more runs under a load of 31 to 39: ready 0.17
// to 0.25 times, a key 0.20, 0.48 and 0.50 times and once 1.12 (4.7 ms against 4.2 ms, where ours took 1.1 to 1.3 ms
// at the median in every other run), 64 MB in each.
// What a key costs the main thread between its press and the flush of its pixels, counted under the profiler over 20
// keys (release, instructions per key): the key's handler took 155,000 at 3,000 lines and at 1,000,000 alike, of which
// 110,000 told the page, its module and the plug-ins' notifiers that the text changed, and the keystroke itself 27,000;
// the flush that followed 219,000 to 257,000, of which the status bar's caret label 75,000 and the edited line 63,000.
// The edit commands' state and the listeners now hear of a key after its picture is flushed and before the next key is
// read; the status bar still follows at once, as a message that the key starts must outlive the key's own report. At
// 1,000,000 lines the handler takes 44,000 and the flush 211,000: 255,000 against 374,000 (with the status bar after
// the paint too, 39,000 and about 105,000, but the caret's report then cleared code insight's message). The reports
// cost what they did (2,250,000 against 2,290,000 for 20 keys). Side by side at 1,000,000 lines, a key before -> after,
// with the larger editor in the same run (release, one start each, interleaved): under a load of 9 to 15, 1.4 -> 1.2 ms
// (2.4 ms), 1.4 -> 1.3 (2.4), 1.3 -> 1.4 (2.7), 0.50 to 0.54 times the larger editor's key where it was 0.48 to 0.58;
// with the status bar after the paint too, under a load of 10 to 23, 1.3 -> 1.0 (2.3), 1.3 -> 1.0 (4.4), 4.8 -> 1.6
// (5.6), 2.1 -> 1.3 (5.3), 1.5 -> 1.3 (4.5). Under a load of 35 to 53 the figures follow the load (4.3, 5.6, 4.4, 3.9
// -> 13.5, 3.9, 8.3, 1.3 ms against 17.4, 6.7, 5.3, 2.8). The screen's compare moves them in steps of about half a
// millisecond, about what is left to gain.
// The control's own listeners, those that follow each key (the completion list and its filter, the parameter hints,
// a sync run), hear of it again in its own turn, before its paint, and only the page, its module, the plug-ins'
// notifiers and the commands' state after it; with no list open none of the first listens. Side by side at 1,000,000
// lines (release, one start each, the larger editor in the same run), the build without the after-paint work ->
// with it: under a load of 30 to 39, 1.2, 2.9, 1.2 ms (4.8, 2.4, 4.4) -> 1.2, 1.2, 1.4 (5.1, 5.0, 7.6), 0.25 to 1.21
// times the larger editor's key -> 0.18 to 0.24 times; interleaved under a load of 46 to 51, 4.9, 9.9, 4.1 (14.4, 7.0,
// 8.1) -> 4.6, 1.4, 8.6 (17.4, 9.9, 5.4), 0.34 to 1.41 -> 0.14 to 1.59 times, where the load alone decides.
// The status bar's caret place waits for the frame of the key that moved it, where its label had been laid out and
// painted in that frame, and a key no longer looks code insight up among the IDE's services: what the main thread does
// from the key's event to its frame sent, 330,000-410,000 instructions -> 140,000-170,000
// (bench/tavrin/editor-control). Side by side at 1,000,000 lines from outside (release, the build before and the larger
// editor in the same runs, 40 keys of one start each), before / after / the larger editor: under a load of 15 to
// 37, 1.2 / 1.0 / 2.3 ms, 1.2 / 1.1 / 2.3, 1.1 / 1.0 / 2.2, 0.43 to 0.48 times the larger editor's key where the build
// before took 0.50 to 0.52 times. What is left between a key and its pixels is mostly the display's: each frame that
// paints over the last one first waits for the display server to answer a round trip, so that it does not write the
// shared image while the server reads it.
// Measured again side by side from outside at 1,000,000 lines (release, three runs of 3 starts each, under a load of
// 22 to 31, 20 to 22 and 16 to 17), the IDE / the larger editor / the light editor: ready 0.13 / 0.89 / 3.28 s,
// 0.16 / 0.88 / 3.25 s and 0.18 / 0.86 / 3.25 s (0.15, 0.18 and 0.21 times the larger editor, limit 0.3); a key
// 2.0 / 5.9 / 10.9 ms, 3.6 / 4.0 / 11.5 ms and 3.0 / 5.4 / 12.6 ms (0.34, 0.90 and 0.56 times the larger editor's,
// limit 0.6; the 95th percentile 9.3 / 9.0, 12.7 / 9.7 and 15.5 / 11.1 ms); peak 64 / 288 / 289 MB, 64 / 289 / 288 MB
// and 65 / 289 / 289 MB (0.22 times the light editor, limit 0.35). Other benches ran beside the first two runs, none
// beside the third. This bench, the IDE alone, minutes before (a load of 39 to 41, 3 starts): ready 215 ms, peak 64 MB.
// Measured again side by side from outside at 1,000,000 lines (release, three runs of 3 starts each under a load of
// 33 to 38), the IDE / the larger editor / the light editor: ready 0.24 / 1.19 / 3.74 s, 0.27 / 1.28 / 3.89 s and
// 0.34 / 1.55 / 4.09 s (0.20, 0.21 and 0.22 times the larger editor, limit 0.3); a key 2.7 / 7.0 / 10.2 ms, 1.3 / 10.6
// / 13.4 ms and 8.2 / 15.7 / 12.6 ms (0.39, 0.12 and 0.52 times the larger editor's, limit 0.6; the 95th percentile
// 12.1 / 34.6, 12.4 / 44.0 and 24.3 / 76.5 ms); peak 65 / 289 / 288 MB, 65 / 288 / 288 MB and 65 / 288 / 288 MB (0.23
// times the light editor, limit 0.35). The three limits are met. This bench, the IDE alone, between the runs (a load
// of 36, 3 starts): OpenTypeAndIdle/1000000 ready 281 ms, a key handled in 0.16 ms, peak 64 MB, 5.4 % of a core idle.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Text.h"
#include "bench/journeys/Figures.h"
#include "bench/support/OwnMemory.h"
#include "bench/support/StillestGap.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/journeys/Journey.h"
#include "tests/support/Gui.h"

// Opening a generated unit of functions and typing in it (OpenTypeAndIdle), and opening a large unit from the File
// menu (OpenLargeUnit).
//
// A 1,000,000-line unit, debug build, one run each (15 cores under a load of about 6): code insight's model of the open
// unit held, for each of its 166,666 routines, a scope of its own with copies of its parameter and its Result, though
// none declares anything. A routine now keeps only what its body declares, and its parameters, Result and Self are
// made from its heading where its scope is asked:
//                                                        before     after
//     from outside, launch until a typed key is saved    541 MB     425 MB     peak resident size; ready 0.73 / 0.71 s,
//                                                                              key to pixel 2.6 / 2.4 ms
//     OpenTypeAndIdle/1000000 (peak at the end)          283 MB     266 MB     ready 177 / 163 ms
// This bench reads its figures before code insight has read the unit behind (the idle load stays near one core).
namespace {

using Clock = std::chrono::steady_clock;

/// A unit of functions, six lines each.
std::string PascalUnit(int64_t lines) {
    std::string body;
    for (int64_t index = 0; index < lines / 6; ++index)
        body += Format(
            "function F%d(A: Integer): string;\nbegin\n  // step %d\n"
            "  Result := 'value ' + IntToStr(A * %d);\nend;\n\n",
            index, index, index);
    return "\nunit Sample;\ninterface\nimplementation\nuses SysUtils;\n" + body + "end.\n";
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The IDE with one generated unit, from the start of its process until a typed key is saved.
class TUnitEditor : Journey {
public:
    explicit TUnitEditor(int64_t lines) : FSource(Write("Sample.pas", PascalUnit(lines))) {}

    /// Ready, key to pixel and idle load of one run.
    std::vector<double> Measure() {
        const Clock::time_point start = Clock::now();
        // A large unit is read behind progress.
        Tolerate("LoadingDialog");
        Run({"-NS", FSource}, [&] {
            Type("z");
            Press("Ctrl+S");
            const double ready = Seconds(Clock::now() - start);

            QWidget* editor = QApplication::focusWidget();
            std::vector<double> keys;
            for (int key = 0; key < 40; ++key) {
                const Clock::time_point pressed = Clock::now();
                QTest::keyClick(editor, key % 2 ? Qt::Key_Backspace : Qt::Key_Z);
                QApplication::processEvents();
                keys.push_back(Seconds(Clock::now() - pressed));
            }
            std::ranges::sort(keys);
            Press("Ctrl+S");

            // Idle: the event loop runs with nothing to do.
            const double cpu = CpuSeconds();
            const Clock::time_point idleStart = Clock::now();
            QEventLoop idle;
            QTimer::singleShot(3000, &idle, &QEventLoop::quit);
            idle.exec();
            const double load = (CpuSeconds() - cpu) / Seconds(Clock::now() - idleStart);

            Write("figures", Format("%s %s %s %s", FloatToStr(ready), FloatToStr(keys[keys.size() / 2]),
                                    FloatToStr(load), FloatToStr(bench::OwnMegabytes("VmHWM:"))));
        });
        return bench::FiguresIn(Path("figures"), 4);
    }

private:
    void TestBody() override {}

    std::string FSource;
};

void OpenTypeAndIdle(benchmark::State& state) {
    TUnitEditor editor(state.range(0));
    editor.Measure();  // Warms the caches and the settings.
    for (auto _ : state) {
        const std::vector<double> figures = editor.Measure();
        state.SetIterationTime(figures[0]);
        state.counters["key_ms"] = figures[1] * 1000;
        state.counters["idle_cpu_%"] = figures[2] * 100;
        state.counters["peak_mb"] = figures[3];
    }
}

JOURNEY_BENCHMARK(OpenTypeAndIdle)
    ->Arg(3'000)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// A unit of about that many bytes, of lines such as a program has; its interface declares routines in about
/// `declared` bytes.
std::string LargeUnit(int64_t bytes, int64_t declared = 0) {
    std::string text = "unit Large;\ninterface\n";
    text.reserve(bytes + 100);
    for (int index = 0; static_cast<int64_t>(text.size()) < declared; ++index)
        text += Format("procedure P%d;\n", index);
    text += "implementation\n";
    for (int64_t index = 0; static_cast<int64_t>(text.size()) < bytes; ++index)
        text += Format("procedure P%d;\nbegin\n  Total := Total + %d; // step\nend;\n\n", index, index);
    return text + "end.\n";
}

/// Whether a thread of that name runs in this process. One that ends while they are listed has no name to read.
bool ThreadRuns(std::string_view name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        if (std::getline(comm, text) && text == name)
            return true;
    }
    return false;
}

/// The IDE opening a large unit from the File menu, while a timer notes the longest time between its ticks.
class TLargeFileOpener : Journey {
public:
    explicit TLargeFileOpener(int64_t bytes) : FSource(Write("Large.pas", LargeUnit(bytes))) {}

    /// Seconds to open, the longest stillness in seconds, and the megabytes beyond what the IDE held before: at their
    /// peak until the file showed, and until the parser thread's pass over it had ended.
    std::vector<double> Measure() {
        Run({"-NS"}, [&] {
            const double before = bench::OwnMegabytes("VmRSS:");
            bench::TStillestGap still;
            ExpectFileDialog({FSource});
            Tolerate("LoadingDialog");
            const Clock::time_point start = still.Start();
            Menu("FileOpenItem");
            // A large file is read behind progress, and opens from the event loop.
            WaitFor([] { return tavrin::FindTopEditView() != nullptr; });
            Settle();
            const double opened = Seconds(Clock::now() - start);
            const Clock::duration stillest = still.Stop();
            const double openedPeak = bench::OwnMegabytes("VmHWM:") - before;
            // The folds, error marks and structure that follow are part of what opening costs.
            if (!tavrin::ParseThread->WaitForParse(true, std::chrono::minutes(5)))
                throw Exception("The parse did not end");
            // So do the declarations that code insight reads behind once the IDE is idle, where it has not yet.
            WaitUntil([] { return ThreadRuns("Declarations"); }, TMilliseconds(5'000));
            WaitUntil([] { return !ThreadRuns("Declarations"); }, TMilliseconds(300'000));
            Settle();
            Write("figures", Format("%s %s %s %s", FloatToStr(opened), FloatToStr(Seconds(stillest)),
                                    FloatToStr(openedPeak), FloatToStr(bench::OwnMegabytes("VmHWM:") - before)));
            tavrin::FindTopEditView()->GetEditBuffer()->SetModified(false);
        });
        return bench::FiguresIn(Path("figures"), 4);
    }

private:
    void TestBody() override {}

    std::string FSource;
};

void OpenLargeUnit(benchmark::State& state) {
    TLargeFileOpener opener(state.range(0) << 20);
    for (auto _ : state) {
        const std::vector<double> figures = opener.Measure();
        state.SetIterationTime(figures[0]);
        state.counters["stillest_ms"] = figures[1] * 1000;
        state.counters["beyond_mb"] = figures[2];
        state.counters["beyond_x_size"] = figures[2] / static_cast<double>(state.range(0));
        state.counters["parsed_beyond_mb"] = figures[3];
        state.counters["parsed_beyond_x_size"] = figures[3] / static_cast<double>(state.range(0));
    }
}

// 12 MB is about 1,000,000 lines, within what the parser thread reads for folding and error insight. Until code
// insight has read the unit's declarations behind, beyond what the IDE held before, when code insight parsed the unit
// a second time beside the parser thread's parse, and since it makes its model from that parse:
//     release, four runs     505 to 606 MB (547, 606, 586, 505)     505 MB each time
//     debug, two runs        675 MB                                  517 MB
// The opening itself takes as long either way (0.7 to 0.8 s release, 6.8 to 7.9 s debug).
JOURNEY_BENCHMARK(OpenLargeUnit)
    ->Arg(12)
    ->Arg(20)
    ->Arg(40)
    ->Arg(200)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The IDE on a large unit once it is open and parsed, as just opened: the caret to its end, back to its start, to the
/// end again and a page up, each key until the IDE is idle, while a timer notes the longest time between its ticks.
class TLargeUnitJumps : Journey {
public:
    explicit TLargeUnitJumps(int64_t bytes) : FSource(Write("Large.pas", LargeUnit(bytes))) {}

    /// The longest stillness in seconds for each key, in their order.
    std::vector<double> Measure() {
        Tolerate("LoadingDialog");
        Run({"-NS", FSource}, [&] {
            WaitFor([] { return tavrin::FindTopEditView() != nullptr; });
            if (!tavrin::ParseThread->WaitForParse(true, std::chrono::minutes(5)))
                throw Exception("The parse did not end");
            Settle();
            std::string figures, lines;
            for (const char* key : Keys) {
                bench::TStillestGap still;
                still.Start();
                Press(key);
                Settle();
                figures += FloatToStr(Seconds(still.Stop())) + " ";
                lines += Format("%s:%d ", key, tavrin::FindTopEditView()->EkView.Cursor.LineNum);
            }
            Write("figures", figures);
            Write("lines", lines);
        });
        Lines = ReadFile(Path("lines"));
        return bench::FiguresIn(Path("figures"), std::size(Keys));
    }

    /// Where the caret was after each key.
    std::string Lines;
    static constexpr const char* Keys[] = {"Ctrl+End", "Ctrl+Home", "Ctrl+End", "PgUp"};

private:
    void TestBody() override {}

    std::string FSource;
};

void JumpsInALargeUnit(benchmark::State& state) {
    TLargeUnitJumps jumps(state.range(0) << 20);
    for (auto _ : state) {
        const std::vector<double> figures = jumps.Measure();
        state.SetIterationTime(*std::ranges::max_element(figures));
        for (size_t key = 0; key < figures.size(); ++key)
            state.counters[Format("%d_%s_ms", key + 1, TLargeUnitJumps::Keys[key])] = figures[key] * 1000;
        state.SetLabel(jumps.Lines);
    }
}

// Last measured (offscreen, 15 cores under a load of 14 to 17), a unit of 20 MB and 1,605,590 lines, the longest gap
// of the four keys, the build before and after the lines far below the last one classed were painted from a guess:
// release 9.7, 10.4 ms -> 9.8, 10.0 ms; debug 8.0 ms after. Each key's gap is 6.5 to 10.4 ms either way: here the IDE's
// frames at the end cost no more than elsewhere, and the editor control's bench (EndOfAnOpenedUnitUntilPainted) holds
// the figure of the frame that classed every line above it.
JOURNEY_BENCHMARK(JumpsInALargeUnit)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The encodings that SaveLargeUnit saves a unit in: the first is the peer, whose text is stored as it is.
constexpr TEncoding SavedEncodings[] = {TEncoding::Utf8, TEncoding::Ansi, TEncoding::Utf16LE};

/// The IDE saving a large unit in its own encoding from the File menu, while a timer notes the longest time between
/// its ticks, until the unit shows as saved.
class TLargeFileSaver : Journey {
public:
    /// With `declared`, its interface declares routines in that many bytes, and the blank typed before its heading
    /// keeps the unit valid for the parse that the save runs, which then reads on to the implementation.
    TLargeFileSaver(int64_t bytes, TEncoding encoding, int64_t declared = 0) : FDeclared(declared) {
        const std::string text = LargeUnit(bytes, declared) + "// caf\u00E9\n";
        const std::string_view mark = encoding == TEncoding::Utf8 ? "" : Preamble(encoding);
        FSource = Write("Large.pas", Concat({mark, Encode(text, encoding)}));
    }

    /// Seconds until the unit shows as saved, the longest stillness in seconds, and the megabytes beyond what the IDE
    /// held before the save, at their peak until then.
    std::vector<double> Measure() {
        Tolerate("LoadingDialog");
        Run({"-NS", FSource}, [&] {
            WaitFor([] { return tavrin::FindTopEditView() != nullptr; });
            tavrin::TDocModule* module = tavrin::FindDocModule(FSource);
            if (!module)
                throw Exception("The unit did not open");
            Type(FDeclared ? " " : "z");
            Settle();
            bench::ResetOwnPeak();
            const double before = bench::OwnMegabytes("VmRSS:");
            bench::TStillestGap still;
            const Clock::time_point start = still.Start();
            Menu("FileSaveItem");
            WaitFor([&] { return !module->GetModified(); });
            const double saved = Seconds(Clock::now() - start);
            const Clock::duration stillest = still.Stop();
            Write("figures", Format("%s %s %s", FloatToStr(saved), FloatToStr(Seconds(stillest)),
                                    FloatToStr(bench::OwnMegabytes("VmHWM:") - before)));
        });
        return bench::FiguresIn(Path("figures"), 3);
    }

private:
    void TestBody() override {}

    int64_t FDeclared;
    std::string FSource;
};

void SaveLargeUnit(benchmark::State& state) {
    TLargeFileSaver saver(state.range(0) << 20, SavedEncodings[state.range(1)], state.range(2) << 10);
    for (auto _ : state) {
        const std::vector<double> figures = saver.Measure();
        state.SetIterationTime(figures[0]);
        state.counters["stillest_ms"] = figures[1] * 1000;
        state.counters["beyond_mb"] = figures[2];
    }
}

// The main thread's longest stillness over a Save from the File menu until the unit shows as saved, a unit of 20 MB
// saved in UTF-8 (the peer), Latin-1 and UTF-16 (the second argument: 0, 1, 2). Release, 15 cores under a load of
// 24 to 29, interleaved, the mean of 3 saves each, before and after the text in another encoding was converted and
// written on the thread that writes aside rather than on the main thread:
//                    stillest, before       after          saved after, before / after
//     UTF-8 (peer)   25.6, 12.9 ms          16.7, 25.8 ms  55-82 / 51-87 ms
//     Latin-1        80.6, 108.4 ms         10.0, 11.2 ms  108-193 / 98-191 ms
//     UTF-16         274.3, 344.1 ms        6.2, 7.2 ms    334-419 / 346-361 ms
// The conversion still takes as long, on the other thread; the peer's stillness is the writing of its bytes, which
// the main thread still does for a file stored as its text is.
// The last row: a unit of 12 MB (about 1,000,000 lines) whose interface declares routines in 400 kB, past the first
// lines that a save's parse reads, saved in UTF-8 after a blank typed before its heading. Debug, under a load of 14 to
// 22, three and four runs of 3 saves each, before and after the parse read a few times as many first lines rather than
// a copy of the whole text: peak beyond what the IDE held before the save 19.6, 21.6, 20.7 -> 10.6, 9.3, 4.4, 7.2 MB;
// the main thread's CPU over the save's stall 62 to 68 -> 56 to 61 ms, its minor page faults 3,206 to 3,229 -> 390 to
// 469; saved after 84 to 119 -> 87 to 459 ms and stillest 62 to 150 -> 60 to 241 ms, both as the load moves them.
JOURNEY_BENCHMARK(SaveLargeUnit)
    ->Args({20, 0, 0})
    ->Args({20, 1, 0})
    ->Args({20, 2, 0})
    ->Args({12, 0, 400})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The IDE with a unit whose one long line holds many matches, replaced all at once from the Replace dialog.
class TLongLineReplace : Journey {
public:
    explicit TLongLineReplace(int64_t matches)
        : FSource(Write("Line.pas", "unit Line;\ninterface\nconst S = '" + Repeated("ab ", matches) +
                                        "';\nimplementation\nend.\n")),
          FMatches(matches) {}

    /// How long the Replace All took, from the dialog's button until its edits are on the screen.
    double Measure() {
        Run({"-NS", FSource}, [&] {
            Clock::time_point start;
            ExpectDialog("RplcDialog", [&](QWidget&) {
                Fill("SearchText", "ab");
                Fill("ReplaceText", "cd");
                // Whatever the last run left in the settings.
                if (auto* prompt = qobject_cast<QAbstractButton*>(&Get("PromptOnReplace")); prompt->isChecked())
                    Click("PromptOnReplace");
                Click("EntireScope");
                start = Clock::now();
                Click("ChangeAll");
            });
            Menu("SearchReplaceItem");
            QApplication::processEvents();
            Write("figures", FloatToStr(Seconds(Clock::now() - start)));
            Press("Ctrl+S");
        });
        const std::string text = ReadFile(FSource);
        if (text.find("ab") != std::string::npos || text.find(Repeated("cd ", FMatches)) == std::string::npos)
            throw Exception("The Replace All left matches behind");
        Write("Line.pas", ReplaceStr(text, "cd", "ab"));
        return bench::FiguresIn(Path("figures"), 1)[0];
    }

private:
    void TestBody() override {}

    static std::string Repeated(std::string_view piece, int64_t count) {
        std::string text;
        text.reserve(piece.size() * static_cast<size_t>(count));
        for (int64_t index = 0; index < count; ++index)
            text += piece;
        return text;
    }

    std::string FSource;
    int64_t FMatches;
};

// Each change that a Replace All makes is told to the recovery watch, which asked for the name of the desktop file
// that keeps the bookmarks on every one of them: the settings' folder looked up and made anew each time. It now asks
// once until the next snapshot or until a project opens, closes or has its desktop read or written. Debug, 100,000
// matches, 3 runs each under a load of 46 to 60: 6887, 6595 -> 4027, 4010, 4232 ms.
void ReplaceAllOnALongLine(benchmark::State& state) {
    TLongLineReplace editor(state.range(0));
    editor.Measure();  // Warms the caches and the settings.
    for (auto _ : state)
        state.SetIterationTime(editor.Measure());
}

JOURNEY_BENCHMARK(ReplaceAllOnALongLine)->Arg(100'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
