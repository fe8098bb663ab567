#include <malloc.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include "bench/support/OwnMemory.h"
#include "pellam/source-model/managers/PascalClassManager.h"
#include "pellam/source-model/updaters/FormUpdater.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tests/support/TextModule.h"

// What the designer asks of a form unit of 1,000,000 lines whose text lies in pieces, as an edited buffer's does, on
// the main thread: showing an event handler, and looking for the form's resource directive and its other files, each
// with the peak of the process's memory above what it held before (`peak_mb`). The unit's text is 18 MB.
// Before and after (debug, 15 cores under a load of about 10 to 13, two runs each): showing a handler 36-43 ms / 0.01
// ms, peak 49 MB / none, since it copied the whole text to look at one line; the directive 39-53 / 0.7-0.9 ms and its
// other files 39-42 / 0.7 ms, peak 49 / 1 MB each, since the look for a directive joined the pieces into one block and
// the scan for it copied the whole text, where it now reads the pieces one at a time and the scan the first lines.
// Then, with the look for a directive at the pieces in place (the same load): a unit without a form 3.5 / 0.9 ms,
// peak 1.2 / 0 MB; the directive 0.8-3.1 / 0.3-1.6 ms, peak 1.0 / 0.3 MB.
namespace pellam {
namespace {

/// Shares no block, and joins its pieces into a new one when asked for the whole text, as an edited buffer does.
class TPiecedModule : public TTextModule {
public:
    using TTextModule::TTextModule;
    std::shared_ptr<const std::string> SharedText() override { return std::make_shared<const std::string>(Text); }
    std::shared_ptr<const std::string> SharedBlock() override { return nullptr; }
    bool VisitText(const std::function<void(std::string_view)>& visit) override {
        for (size_t at = 0; at < Text.size(); at += PieceSize)
            visit(std::string_view(Text).substr(at, PieceSize));
        return true;
    }

private:
    static constexpr size_t PieceSize = 64 << 10;
};

/// Without its form, the same unit.
Ref<TPiecedModule> LargeFormUnit(int64_t lines, bool withForm = true) {
    std::string text =
        "unit Unit1;\ninterface\ntype\n  TForm1 = class(TForm)\n    procedure AClick(Sender: TObject);\n  end;\n"
        "var\n  Form1: TForm1;\nimplementation\n" + std::string(withForm ? "{$R *.sfm} {*.mfm}" : "") + "\nuses B;\n"
        "procedure TForm1.AClick(Sender: TObject);\nbegin\n\nend;\n";
    for (int64_t line = 0; line < lines; ++line)
        text += "  // line of text\n";
    return New<TPiecedModule>(text + "end.\n");
}

template <class TLook>
void Measure(benchmark::State& state, TLook look) {
    for (auto _ : state) {
        malloc_trim(0);
        const double before = bench::OwnMegabytes("VmRSS:");
        bench::ResetOwnPeak();
        const auto start = std::chrono::steady_clock::now();
        look();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["peak_mb"] = bench::OwnMegabytes("VmHWM:") - before;
    }
}

void ShowAHandlerOfALargeFormUnit(benchmark::State& state) {
    const auto module = LargeFormUnit(state.range(0));
    const auto updater = New<TPascalFormUpdater>(ManagerCache().GetClassManager(module), "Form1");
    if (!updater->MethodExists("AClick"))
        return state.SkipWithError("The unit did not parse");
    Measure(state, [&] { updater->ShowMethod("AClick"); });
}

void FindTheFormOfALargeFormUnit(benchmark::State& state) {
    const auto module = LargeFormUnit(state.range(0));
    const auto manager = New<TPascalCodeManager>(module, TModuleTarget::Unit);
    Measure(state, [&] {
        if (state.range(1) ? manager->GetAdditionalFileExt().empty() : manager->HasForm(TStrings{"sfm"}).empty())
            state.SkipWithError("The directive was not found");
    });
}

/// A unit without a form is looked at whole, for its resource directive.
void FindNoFormInALargeUnit(benchmark::State& state) {
    const auto module = LargeFormUnit(state.range(0), false);
    const auto manager = New<TPascalCodeManager>(module, TModuleTarget::Unit);
    Measure(state, [&] {
        if (!manager->HasForm(TStrings{"sfm"}).empty())
            state.SkipWithError("A directive was found");
    });
}

BENCHMARK(ShowAHandlerOfALargeFormUnit)->Arg(1'000'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FindTheFormOfALargeFormUnit)
    ->ArgNames({"lines", "other_files"})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FindNoFormInALargeUnit)->Arg(1'000'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
