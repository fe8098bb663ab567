#include <benchmark/benchmark.h>

#include <time.h>

#include <QApplication>
#include <QKeyEvent>

#include <chrono>
#include <tuple>

#include "base/Environment.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "bench/pellam/SampleUnit.h"
#include "pellam/personality/explorer/PasClassExplorer.h"
#include "pellam/personality/explorer/PasExplorer.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/workbench/options/ModExplorerOptions.h"
#include "tests/support/TextModule.h"
#include "tests/tavrin/structure/TestStructure.h"

namespace pellam {
namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

/// The time that this thread ran: on a busy machine a turn's wall time also holds the time it waited for a core.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

/// The longest of the turns measured, by the clock and by the thread's own time.
struct TLongestTurn {
    double Wall = 0;
    double Own = 0;

    template <class F>
    void Measure(F&& turn) {
        const auto start = TClock::now();
        const double ran = ThreadMilliseconds();
        turn();
        Wall = std::max(Wall, MillisecondsSince(start));
        Own = std::max(Own, ThreadMilliseconds() - ran);
    }
    /// As the counters "<name>_ms" and "<name>_cpu_ms".
    void Report(benchmark::State& state, const std::string& name) const {
        state.counters[name + "_ms"] = Wall;
        state.counters[name + "_cpu_ms"] = Own;
    }
};

/// The rows of a tree's top level and of its open folders.
int OpenRows(TVirtualTree& tree) {
    int rows = tree.RootNodeCount();
    for (int i = 0; const auto* row = tree.Child(nullptr, i); ++i)
        rows += row->Expanded() ? tree.ChildCount(row) : 0;
    return rows;
}

/// The explorer's model of the unit once its first fill is done.
template <class TModel = TPasExplorerModel>
Ref<TModel> Filled(const Ref<ISource>& module) {
    auto model = New<TModel>();
    model->SetSource(module);
    {
        const TParseLock lock;
        model->Parse();
    }
    do
        ProcessPostedCalls();
    while (model->Applying());
    return model;
}

/// Every node, as a view that shows the whole tree expanded asks for it.
int ShowAll(IOTAStructureNode& node) {
    int count = 1;
    for (int i = 0; i < node.GetChildCount(); ++i)
        count += ShowAll(*node.GetChild(i));
    return count;
}

/// A pause after typing a field into a unit: the parser thread's part (reading the unit) and the main thread's part
/// (rebinding the tree to what it found, in slices). The main thread waits for one slice at a time.
///
/// Last measured (release; 15 cores, a load of 35 to 39, the tree before in turn): the main thread's rebind after a
/// pause took 1.8 ms in all at 3,000 lines (2.1 before), 8.1 at 10,000 (11.9) and 20.7 at 76,000 (32.2), each turn
/// of it 4 ms at most. Where it went, counted in the IDE itself (callgrind, release, the main thread from one key
/// typed in a unit of 76,000 lines to the settled window after its pause, on a private X server, a load of 60 to 70):
/// 406 million instructions, of them the rebind 293 (a method's node looked for the tree's settings with a cast of
/// every node above it, twice: 195) and the Structure window's rebuild, in one turn, 51 (a look-up of the IDE's
/// services for each row 28, telling each row that it was not selected 17); now 141 million, the rebind 81 and the
/// rebuild 5.7. At 3,000 lines, 48.2 million -> 36.6 (the rebind 11.6 -> 3.2, the rebuild 2.0 -> 0.24); 16.9 million
/// of either is the input method's table of compose sequences, which Qt reads at the first key of a session.
/// The first fill, as at open, came in one turn: 104 to 107 ms at 400,000 lines (144,000 nodes) and 169 to 171 ms at
/// 700,000 (15.9 MB, 252,000 nodes; release, two runs, a load of 3 to 4). A folder of many symbols now makes its
/// children in slices and shows them once they are all made, so the longest turn is 4.2 to 4.8 ms at 400,000 lines
/// and 4.3 to 6.6 ms at 700,000 (two runs, a load of 13); the whole fill takes 116 to 124 ms and 183 to 200 ms, a
/// tenth more than in one piece. After typing the longest turn stays 4.5 and 4.7 ms (4.0 and 6.8 to 7.6 before).
void StructureAfterTyping(benchmark::State& state) {
    auto module = New<TTextModule>(UnitOf(state.range(0)));
    const double megabytes = static_cast<double>(module->Text.size()) / (1 << 20);
    auto model = New<TPasExplorerModel>();
    model->SetSource(module);
    const auto pause = [&] {
        model->Modified();
        const auto start = TClock::now();
        {
            const TParseLock lock;
            model->Parse();
        }
        const double parsed = MillisecondsSince(start);
        // The apply comes in slices, one to a turn of the event loop: the main thread is held for the longest turn.
        const auto applying = TClock::now();
        TLongestTurn turns;
        do
            turns.Measure(ProcessPostedCalls);
        while (model->Applying());
        return std::tuple(parsed, MillisecondsSince(applying), turns.Wall, turns.Own);
    };
    // The first fill, as at open: every node is new.
    const auto [firstParsed, firstApplied, firstTurn, firstRun] = pause();
    std::ignore = firstParsed;
    const int nodes = ShowAll(*model->GetRootNode(0));

    double worstTotal = 0, worstMain = 0, sumMain = 0, sumApplied = 0, worstRun = 0;
    int typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string field = Format("    FTyped%d: Integer;\n", typed++);
        module->Text = ReplaceStr(module->Text, "    FName, FPath: string;\n", "    FName, FPath: string;\n" + field);
        state.ResumeTiming();
        const auto [parsed, applied, longestTurn, longestRun] = pause();
        worstRun = std::max(worstRun, longestRun);
        worstTotal = std::max(worstTotal, parsed + applied);
        worstMain = std::max(worstMain, longestTurn);
        sumMain += longestTurn;
        sumApplied += applied;
    }
    state.counters["mean_main_thread_ms"] = sumMain / std::max(typed, 1);
    state.counters["mean_apply_ms"] = sumApplied / std::max(typed, 1);
    state.counters["nodes"] = nodes;
    state.counters["first_fill_ms"] = firstApplied;
    state.counters["first_fill_main_thread_ms"] = firstTurn;
    state.counters["first_fill_main_thread_cpu_ms"] = firstRun;
    state.counters["megabytes"] = megabytes;
    state.counters["worst_total_ms"] = worstTotal;
    state.counters["worst_main_thread_ms"] = worstMain;
    state.counters["worst_main_thread_cpu_ms"] = worstRun;
}

BENCHMARK(StructureAfterTyping)
    ->ArgName("lines")
    ->Arg(3'000)
    ->Arg(10'000)
    ->Arg(76'000)
    ->Arg(400'000)
    ->Arg(700'000)  // just under the largest text that the parser thread reads
    ->Unit(benchmark::kMillisecond);

/// Going from a method's declaration to its body and Class Completion, once the text has changed since the commands'
/// manager last read it, as after any key typed. A unit that belongs to no editor, as here, has no parse of its module
/// to share: each command parses the whole unit on the main thread before it answers, as both did in every unit before.
///
/// Last measured (release, a load of 24 to 28, at 76,000 lines): going to the body 20.0 to 22.0 ms, Class Completion,
/// which parses before and after it writes, 43.2 to 52.6 ms; at 3,000 lines 4.8 and 5.5 ms.
void StructureCommandsAfterTyping(benchmark::State& state) {
    auto module = New<TTextModule>(UnitOf(state.range(0)));
    const std::string original = module->Text;
    auto model = Filled(module);
    const std::string middle = Format("  TItem%0:d = class", static_cast<int>(state.range(0) / 40));
    TLongestTurn navigate, complete;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        module->Text = original;
        ManagerCache().Clear();
        const int declaration = static_cast<int>(module->Text.find("procedure SetName", module->Text.find(middle)));
        state.ResumeTiming();
        TEditorPosition target;
        navigate.Measure([&] {
            const TParseLock lock;
            target = model->Navigate(*module, declaration + 12);
        });
        if (!target.Caret)
            state.SkipWithError("no body found for the declaration");

        state.PauseTiming();
        const size_t place = module->Text.find("  public\n", module->Text.find(middle));
        module->Text.insert(place, Format("    procedure Added%0:d;\n", added++));
        ManagerCache().Clear();
        state.ResumeTiming();
        complete.Measure([&] {
            const TParseLock lock;
            target = model->CompleteClass(*module, static_cast<int>(place) + 6);
        });
        if (!target.Caret)
            state.SkipWithError("Class Completion made no body");
    }
    navigate.Report(state, "navigate");
    complete.Report(state, "complete_class");
}

BENCHMARK(StructureCommandsAfterTyping)->ArgName("lines")->Arg(3'000)->Arg(76'000)->Unit(benchmark::kMillisecond);

/// A Structure window of the test's own, shown and exposed, so that a timed repaint lays the rows out and paints
/// them as the window would; the parser thread frees the units of the models that have gone, as in the IDE.
tavrin::TTestStructureForm* ShownStructureWindow(tavrin::TTestStructureService& service) {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    if (!ParseThread) {
        InitParserThread();
        ParseThread->Resume();
    }
    auto* form = new tavrin::TTestStructureForm(service);
    service.Form = form;
    form->resize(300, 800);
    form->show();
    Application().ProcessMessages();
    return form;
}

/// The Structure window's turn once a first fill is done: its rows made anew from the tree, the folder of classes open
/// as the options have it, and painted. The fill itself comes in slices before. Then the longest turns of a rebuild
/// for other options and of closing the unit's editor.
///
/// Last measured (release, two runs, a load of 13 to 14): the window's turn 2.2 to 3.1 ms at 400,000 lines (16,000
/// rows) and 4.8 to 7.5 ms at 700,000 (28,000 rows). A rebuild's longest turn 4.2 to 5.8 ms at either; with the new
/// tree filled in slices but the old one dropped in one piece it was 35 and 58 ms, and before that the whole new
/// tree was also made in that turn. Closing: 22 to 32 ms and 42 to 56 ms (three runs, a load of 8 to 14), where the
/// model took its tree and its unit with it in one turn of 59 to 66 ms and 120 ms; now the tree goes in slices and
/// the unit's symbols on the parser thread; what is left is the model's own going, with its unit manager, which
/// holds the parse of the text and stops listening to its module on the main thread.
void StructureWindowAfterTheFirstFill(benchmark::State& state) {
    auto service = New<tavrin::TTestStructureService>();
    auto* form = ShownStructureWindow(*service);
    const auto module = New<TTextModule>(UnitOf(state.range(0)));
    TLongestTurn window;
    double rebuild = 0, close = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = Filled(module);
        state.ResumeTiming();
        window.Measure([&] {
            service->SetStructureContext(model);
            form->Tree().repaint();
        });
        auto& tree = form->Tree();
        rows = OpenRows(tree);
        service->SetStructureContext(nullptr);
        // A rebuild for other options: the old tree goes and a new one fills, in slices; the longest turn counts.
        auto turn = TClock::now();
        model->Rebuild();
        rebuild = std::max(rebuild, MillisecondsSince(turn));
        while (model->Applying()) {
            turn = TClock::now();
            ProcessPostedCalls();
            rebuild = std::max(rebuild, MillisecondsSince(turn));
        }
        // Its editor closed: the model goes, and its tree after it in slices, whose top stands for the unit to the
        // last.
        const auto top = Supports<INode>(model->GetRootNode(0));
        turn = TClock::now();
        model = nullptr;
        close = std::max(close, MillisecondsSince(turn));
        while (top->GetNode()->AsSymbolNode()->Symbol()) {
            turn = TClock::now();
            ProcessPostedCalls();
            close = std::max(close, MillisecondsSince(turn));
        }
    }
    state.counters["rebuild_turn_ms"] = rebuild;
    state.counters["close_turn_ms"] = close;
    window.Report(state, "window_turn");
    state.counters["rows"] = rows;
    delete form;
}

BENCHMARK(StructureWindowAfterTheFirstFill)
    ->ArgName("lines")
    ->Arg(76'000)
    ->Arg(400'000)
    ->Arg(700'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// The first fill of a unit that is one great class, and of one whose folder of routines holds a great many names
/// out of order, shown in alphabetical order: the longest turn of the main thread, and the whole fill.
///
/// Last measured (release, a load of 14 to 20): a class of 50,000 fields fills in 19 ms, its longest turn 6.6 ms, and
/// a view showing the whole tree takes 1.2 ms; a folder of 200,000 routines sorted fills in 384 ms, its longest turn
/// 149 ms, where the folder's children were put in alphabetical order in one piece. Sorted in slices, the longest
/// turn was 74 to 137 ms (three runs, a load of 32), but not the fill's: with no parser thread here the units of the
/// run before were freed on the main thread in one turn of the next fill. Freed on the parser thread, as in the IDE,
/// but beside the fill, they still held turns of 45 to 95 ms (mostly the fill's own slices, waiting on the memory
/// that the other thread gave back); once they are gone, the longest turn of the fill is 15 to 20 ms, the last one,
/// which puts the sorted children in place and links them (release, three runs, a load of 16 to 18). They are put
/// in place and linked aside in slices now, but for the kept ones, which keep their links until the swap: the longest
/// turn is 6.0 to 6.6 ms at a load of 16 and 6.3 to 9.1 ms at a load of 27; the whole fill 205 to 237 ms.
void FirstFillOfOneGreatFolder(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool members = state.range(1) == 0;
    std::string text = "unit Unit1;\ninterface\n";
    if (members) {
        text += "type\n  TGreat = class\n";
        for (int i = 0; i < count; ++i)
            text += Format("    F%d: Integer;\n", i);
        text += "  end;\n";
    } else {
        // Names that the source has in another order than the alphabet's.
        for (int i = 0; i < count; ++i)
            text += Format("procedure P%d;\n", static_cast<int>((int64_t{i} * 7919) % count));
    }
    text += "implementation\nend.\n";
    const auto module = New<TTextModule>(std::move(text));
    // The parser thread frees the units of a model that has gone, as in the IDE, where they went in the next fill's
    // turns.
    if (!ParseThread) {
        InitParserThread();
        ParseThread->Resume();
    }
    tavrin::InitModExplorerOptions();
    tavrin::ModExplorerOpts->Sorting.Set(
        static_cast<int>(members ? tavrin::TExplorerSorting::Source : tavrin::TExplorerSorting::Alphabetical));
    double longest = 0, whole = 0, expand = 0;
    int nodes = 0;
    for (auto _ : state) {
        auto model = New<TPasExplorerModel>();
        model->SetSource(module);
        {
            const TParseLock lock;
            model->Parse();
        }
        const auto start = TClock::now();
        do {
            const auto turn = TClock::now();
            ProcessPostedCalls();
            longest = std::max(longest, MillisecondsSince(turn));
        } while (model->Applying());
        whole = std::max(whole, MillisecondsSince(start));
        // A view that shows the whole tree, as one that opens the class does.
        const auto shown = TClock::now();
        nodes = ShowAll(*model->GetRootNode(0));
        expand = std::max(expand, MillisecondsSince(shown));
        // The tree goes in slices, whose top stands for the unit to the last, and then the unit on the parser thread,
        // before the next fill: a free of 200,000 symbols beside it holds its turns up to 95 ms.
        const auto top = Supports<INode>(model->GetRootNode(0));
        model = nullptr;
        while (top->GetNode()->AsSymbolNode()->Symbol())
            ProcessPostedCalls();
        ParseThread->StartTask(false, [](IParserTask&) {})->WaitFor(Forever);
    }
    tavrin::DoneModExplorerOptions();
    state.counters["longest_turn_ms"] = longest;
    state.counters["fill_ms"] = whole;
    state.counters["show_all_ms"] = expand;
    state.counters["nodes"] = nodes;
}

BENCHMARK(FirstFillOfOneGreatFolder)
    ->ArgNames({"names", "sorted"})
    ->Args({50'000, 0})
    ->Args({200'000, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

/// A unit of one folder of routines, whose names the source has in another order than the alphabet's.
Ref<TTextModule> UnitOfOneGreatFolder(int count) {
    std::string text = "unit Unit1;\ninterface\n";
    for (int i = 0; i < count; ++i)
        text += Format("procedure P%d;\n", static_cast<int>((int64_t{i} * 7919) % count));
    text += "implementation\nend.\n";
    return New<TTextModule>(std::move(text));
}

/// The explorer's model of the unit once its first fill is done, its folders open as the user left them.
template <class TModel = TPasExplorerModel>
Ref<TModel> FilledWithFoldersOpen(const Ref<TTextModule>& module) {
    auto model = Filled<TModel>(module);
    const auto top = model->GetRootNode(0);
    for (int i = 0; i < top->GetChildCount(); ++i)
        top->GetChild(i)->SetExpanded(true);
    return model;
}

/// The Structure window's turn once the first fill of a folder of 200,000 routines in alphabetical order is done, the
/// folder open as the user left it: its rows made anew from the tree, and painted.
///
/// Last measured (release, the window shown and exposed before the timed turn, against the limit of 50 ms): 25 to
/// 33 ms (25 to 27 ms of the main thread's CPU) in five runs at a load of 24, where it was 124 to 130 ms (124 to
/// 130 ms) in three runs at a load of 10 when the tree initialised every row of a folder that opened, each asking
/// its node for its children, whether it is open and its selection, and the rebuild walked them all to give them
/// their nodes' states. Now only the rows in view are initialised, and the rows far below whose nodes are selected
/// or focused in the turns after; what is left is the tree making its 200,000 rows (about 15 ms, most of it the
/// first touch of fresh memory) and the view laying them out (about 11 ms). Run after the other fills of this
/// program, on memory that they freed, as a rebuild in the IDE runs on the memory of the tree before: 11.7 to
/// 16.7 ms in four runs at a load of 15 to 17.
void StructureWindowOfOneGreatFolder(benchmark::State& state) {
    const auto module = UnitOfOneGreatFolder(static_cast<int>(state.range(0)));
    tavrin::InitModExplorerOptions();
    tavrin::ModExplorerOpts->Sorting.Set(static_cast<int>(tavrin::TExplorerSorting::Alphabetical));
    auto service = New<tavrin::TTestStructureService>();
    auto* form = ShownStructureWindow(*service);
    TLongestTurn window;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = FilledWithFoldersOpen(module);
        state.ResumeTiming();
        window.Measure([&] {
            service->SetStructureContext(model);
            form->Tree().repaint();
        });
        auto& tree = form->Tree();
        rows = OpenRows(tree);
        service->SetStructureContext(nullptr);
        model = nullptr;
        ProcessPostedCalls();
    }
    tavrin::DoneModExplorerOptions();
    window.Report(state, "window_turn");
    state.counters["rows"] = rows;
    delete form;
}

BENCHMARK(StructureWindowOfOneGreatFolder)
    ->ArgName("names")
    ->Arg(200'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// Ctrl+A in the Structure window over the folder of 200,000 routines left open, in a tree that allows many selected:
/// the turn of the key and its repaint, the longest of the turns of posted calls after it, and then the turn of a click
/// that chooses one row; also under a context's rule of selecting only siblings (`rule` 1) or only rows of one level
/// (2), and with a rebuild of the tree after the first of the turns after (`rebuild` 1), beside a rebuild once every
/// node is told.
///
/// Last measured (release, a load of 30, `rebuild` 1 run alone three times, interleaved with the build before), since a
/// rebuild in the turns after selects the rows not reached again a run at a time, leaves their nodes to be told in the
/// turns after, and keeps the nodes told: the rebuild 22.8 to 25.3 ms (CPU 22.2 to 22.6), where the build before took
/// 106.9 to 121.6 ms (CPU 106.8 to 115.7); beside it a rebuild once every node was told, 19.8 to 23.0 ms against 47.7
/// to 53.0 ms, which no longer lets go of the nodes told either. A row chosen right after a rebuild 2.7 to 3.3 ms
/// against 45.1 to 61.8 ms, as after the turns after Select All; the turns after at most 8.9 to 11.8 ms against 10.1 to
/// 13.9 ms, and the key's turn 25.3 to 29.0 ms against 23.5 to 27.5 ms. Without the rebuild, run once each beside the
/// build before: the key's turn 25.1 to 45.6 ms against 24.2 to 45.4 ms, the turns after 14.3 to 27.3 ms against 11.0
/// to 27.3 ms, at this load.
///
/// Last measured (release, a load of 5 to 6, each figure run alone, interleaved, three runs each): without a rule the
/// key's turn 22.5 to 22.8 ms and the turns after at most 10.0 to 10.1 ms; under the siblings' rule 22.0 to 25.3 ms
/// and 10.1 ms; under the level's rule 22.0 to 23.1 ms and 10.0 to 10.7 ms. The rules walk no selected row in the
/// key's turn: of that turn the window's own part, the rules' included, is about 1.4 ms; the rest is the view's Select
/// All going over the rows it shows. Run after the program's other figures the rules' key's turn was 35 to 54 ms, as
/// the plain one is on memory freed by others. A rebuild after the first of the turns after: 94.6 to 113.3 ms
/// (94.6 to 113.3 of CPU), over the limit of 50 ms, beside 42.8 to 44.6 ms for a rebuild once every node was told and
/// 22.7 to 24.1 ms for the key's turn; of the rebuild's turn (a profile of 498 samples) 282 went in telling every node
/// left at once, 120 in letting go of the nodes told, 75 in giving the new rows their nodes' selection. A row chosen
/// right after that rebuild took 43.2 to 48.8 ms, where it takes 2.8 to 2.9 ms after the turns after Select All: it
/// first goes through the rebuild's selection in its own turn.
///
/// Last measured (release, a load of 24 to 26, seven runs, the CPU of the main thread in brackets), since every
/// selected node is told of it in tree order in the slices, also those of rows never shown: run alone, the key's turn
/// 22.7 to 29.6 ms (22.7 to 28.6), the turns after it at most 10.1 to 13.0 ms (10.1 to 13.0), a row chosen after it
/// 10.2 to 12.1 ms (10.2 to 12.1); run after the program's other fills of the great folder, 34.7 to 76.5 ms (33.4 to
/// 35.8), 16.3 to 21.8 ms (15.3 to 19.3) and 22.4 to 25.3 ms (22.4 to 24.7); three runs more beside a run of journeys,
/// at a load of 21 to 25, 56.7 to 95.7 ms (33.1 to 36.0), 48.0 to 92.0 ms and 26.5 to 50.6 ms, queued. The tree before
/// these changes took 296 to 404 ms in the key's turn, when the window asked the tree for every selected row, which
/// initialised each, and gave each node its selection in that turn. The row chosen after, once its turn leaves the
/// nodes told of Select All to be looked at in the slices after, 2.95 to 7.25 ms (2.93 to 3.35) run alone at a load of
/// 55, seven runs, beside a key's turn of 27.7 to 37.7 ms (23.0 to 25.2) and turns after it of at most 11.8 to 14.0 ms
/// (8.7 to 10.1); it took 10.2 to 25.3 ms when it went once over all 200,000 of them in its own turn (26 of 44 samples
/// of its profile in that walk, 16 in the nodes' answer whether they are selected), and 3.4 to 4.9 ms in the form that
/// told only the nodes of the rows shown. Earlier forms of this build: the nodes given their selection in the key's
/// turn, 67 to 69 ms; taken from all of them in the turn of the row chosen after, 99 ms.
///
/// Last measured (release, a load of 25 to 26, the build before beside it, interleaved, the CPU of the main thread in
/// brackets): another unit's structure shown after the first of the turns after the key (`rebuild` 2) took 70.6 to
/// 84.3 ms (67.1 to 78.3) run alone, three runs, and 214.3 ms (135.1) run after the rebuild's figure, when it told
/// every node left to the context that went in its own turn; since they are left to the turns after, told to that
/// context while the new one shows, 9.5 to 12.5 ms (9.5 to 11.3) alone, three runs, and the turns after it at most 8.0
/// to 8.8 ms; after the rebuild's figure, five runs under a load of 25 to 45, 36.7 to 71.1 ms (36.7 to 67.9), three of
/// them over the limit, the turns after at most 15.6 to 28.8 ms. What the switch's turn still does is the tree letting
/// go of the 200,000 rows and the new context's rebuild; after the other figures it runs on memory that they freed.
void SelectAllInOneGreatFolder(benchmark::State& state) {
    const auto module = UnitOfOneGreatFolder(static_cast<int>(state.range(0)));
    // The explorer's model under a rule of selecting only siblings, or only rows of one level, as another context's.
    struct TRuledModel : TPasExplorerModel {
        unsigned GetTreeOptions() override {
            return TPasExplorerModel::GetTreeOptions() | unsigned(TOTAStructureTreeOption::MultiSelect) | Rule;
        }
        unsigned Rule = 0;
    };
    const unsigned rules[] = {0, unsigned(TOTAStructureTreeOption::SiblingSelectConstraint),
                              unsigned(TOTAStructureTreeOption::LevelSelectConstraint)};
    const unsigned rule = rules[state.range(1)];
    const bool rebuildBetween = state.range(2) == 1;
    // Another unit's structure shown after the first of the turns after, in place of the rebuild.
    const bool switchBetween = state.range(2) == 2;
    const auto otherModule = UnitOfOneGreatFolder(10);
    tavrin::InitModExplorerOptions();
    tavrin::ModExplorerOpts->Sorting.Set(static_cast<int>(tavrin::TExplorerSorting::Alphabetical));
    auto service = New<tavrin::TTestStructureService>();
    auto* form = ShownStructureWindow(*service);
    TVirtualTree& tree = form->Tree();
    TLongestTurn key, after, one, rebuild, rebuildThrough, switched, switchedAfter;
    int selected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = FilledWithFoldersOpen<TRuledModel>(module);
        model->Rule = rule;
        service->SetStructureContext(model);
        tree.SetMultiSelect(true);
        // The rules keep the rows of the focused one's parent, or of its level: the routines, the top rows left out.
        if (rule)
            tree.SetFocusedNode(tree.Child(tree.Child(nullptr, 0), 1));
        tree.setFocus();
        tree.repaint();
        Application().ProcessMessages();
        state.ResumeTiming();
        key.Measure([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "a");
            QApplication::sendEvent(&tree, &press);
            tree.repaint();
        });
        // A rebuild of the tree after the first of the turns after, while the nodes are still being told.
        if (rebuildBetween) {
            after.Measure(ProcessPostedCalls);
            rebuild.Measure([&] {
                service->StructureChanged(false);
                tree.repaint();
            });
        }
        if (switchBetween) {
            after.Measure(ProcessPostedCalls);
            auto other = FilledWithFoldersOpen<TRuledModel>(otherModule);
            switched.Measure([&] {
                service->SetStructureContext(other);
                tree.repaint();
            });
            for (int turns = 0; turns < 100; ++turns)
                switchedAfter.Measure(ProcessPostedCalls);
            service->SetStructureContext(nullptr);
            model = nullptr;
            ProcessPostedCalls();
            continue;
        }
        for (int turns = 0; turns < 100; ++turns)
            after.Measure(ProcessPostedCalls);
        // Beside it, a rebuild once they are all told.
        if (rebuildBetween)
            rebuildThrough.Measure([&] {
                service->StructureChanged(false);
                tree.repaint();
            });
        selected = service->GetSelectedCount();
        const int rows = OpenRows(tree) - (rule ? tree.RootNodeCount() : 0);
        if (selected != rows)
            state.SkipWithError("Select All left rows out of the count");
        // Then one row chosen, which takes the selection from all the others.
        one.Measure([&] {
            tree.SelectOnly(tree.Child(tree.Child(nullptr, 0), 3));
            tree.repaint();
        });
        if (service->GetSelectedCount() != 1)
            state.SkipWithError("choosing one row left others selected");
        service->SetStructureContext(nullptr);
        model = nullptr;
        ProcessPostedCalls();
    }
    tavrin::DoneModExplorerOptions();
    key.Report(state, "key_turn");
    after.Report(state, "later_turns");
    if (switchBetween) {
        switched.Report(state, "switch_between");
        switchedAfter.Report(state, "turns_after_switch");
    }
    one.Report(state, "one_row_after");
    if (rebuildBetween) {
        rebuild.Report(state, "rebuild_between");
        rebuildThrough.Report(state, "rebuild_through");
    }
    state.counters["selected"] = selected;
    delete form;
}

BENCHMARK(SelectAllInOneGreatFolder)
    ->ArgNames({"names", "rule", "rebuild"})
    ->Args({200'000, 0, 0})
    ->Args({200'000, 1, 0})
    ->Args({200'000, 2, 0})
    ->Args({200'000, 0, 1})
    ->Args({200'000, 0, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// An editor of one open unit, as the explorer sees it.
class TUnitEditor : public IExplorerEditor {
public:
    explicit TUnitEditor(Ref<ISource> source) : FSource(std::move(source)) {}
    Ref<ISource> GetExplorerSource() override { return FSource; }
    int GetCurrentPos() override { return 0; }
    void ShowPosition(int, int) override {}

private:
    Ref<ISource> FSource;
};

/// The class tree of so many open units of about 1,450 lines each, as a program of 135,000 lines in 93 units has
/// them: about 45 classes a unit, most derived from another class of the unit. The tree is built anew once the last
/// unit is read, on the main thread, as far as a view shows it: the classes at the top, and whether each has more.
/// Last measured (release; 15 cores, two runs, under a load of 14 to 24 and of 110 to 290): the main thread's CPU
/// 0.30 and 0.38 ms at 10 units (1,700 classes), 1.88 and 3.13 ms at 60 (10,200) and 2.93 and 4.10 ms at 93
/// (15,810), as the classes grow; the wall time 0.34, 2.40 and 3.41 ms in the first run.
void ClassTreeOfOpenUnits(benchmark::State& state) {
    if (!ParseThread)
        InitParserThread();
    const int count = static_cast<int>(state.range(0));
    auto controller = New<TPasExplorerController>();
    std::vector<Ref<TTextModule>> modules;
    for (int unit = 0; unit < count; ++unit) {
        std::string text = ReplaceStr(UnitOf(1'450), "TItem", Format("TU%dItem", unit));
        text = ReplaceStr(text, "unit Unit1;", Format("unit Unit%d;", unit));
        for (int item = 1; item < 48; ++item)
            text = ReplaceStr(text, Format("TU%dItem%d = class(TPersistent)", unit, item),
                              Format("TU%dItem%d = class(TU%dItem%d)", unit, item, unit, item / 2));
        modules.push_back(New<TTextModule>(text, Format("/project/Unit%d.pas", unit)));
        controller->ModuleChanged(New<TUnitEditor>(modules.back()));
    }
    {
        const TParseLock lock;
        TModuleExplorer::ParseAll();
    }
    ProcessPostedCalls();
    auto& classes = controller->ClassExplorer();
    double cpu = 0, made = 0;
    int turns = 0;
    for (auto _ : state) {
        const double ran = ThreadMilliseconds();
        classes.Repopulate();
        made += ThreadMilliseconds() - ran;
        auto top = classes.GetRootNode(0);
        for (int i = 0; i < top->GetChildCount(); ++i)
            benchmark::DoNotOptimize(top->GetChild(i)->GetChildCount());
        cpu += ThreadMilliseconds() - ran;
        ++turns;
    }
    state.counters["classes"] = ShowAll(*classes.GetRootNode(0)) - 1;
    state.counters["main_thread_cpu_ms"] = cpu / std::max(turns, 1);
    state.counters["top_level_cpu_ms"] = made / std::max(turns, 1);
}

BENCHMARK(ClassTreeOfOpenUnits)->ArgName("units")->Arg(10)->Arg(60)->Arg(93)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
