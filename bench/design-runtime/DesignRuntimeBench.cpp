#include <QCoreApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace design {
namespace {

/// One design library of Tessel's own components for all the measurements, built once.
struct TBench {
    TBench() {
        SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        Runtime.Use(Builder.Build(std::vector<ormic::TDesignUnit>{StandardPackageUnit()}));
    }
    TTempDirectory Temporary;
    ormic::TDesignLibraryBuilder Builder{Temporary / "design"};
    TDesignRuntime Runtime{Temporary / "cache"};
};

TBench& Bench() {
    static TBench bench;
    return bench;
}

void Describing(benchmark::State& state) {
    const auto& library = Bench().Runtime.Library();
    for (auto _ : state)
        benchmark::DoNotOptimize(library.Describe());
}
BENCHMARK(Describing)->Unit(benchmark::kMillisecond);

/// A form of 500 controls (or so many): panels holding buttons, edits and labels, each with a caption and a handler.
std::string LargeForm(TDesignRuntime& runtime, QWidget& host, int controls = 500) {
    const auto form = runtime.CreateRoot("TForm", "TForm1", &host);
    const auto& library = runtime.Library();
    THandle panel = form->Handle();
    for (int i = 0; i < controls; ++i) {
        if (i % 50 == 0) {
            panel = library.CreateComponent(form->Handle(), "TPanel");
            ++i;
        }
        static const char* const kinds[] = {"TButton", "TEdit", "TLabel"};
        const THandle control = library.CreateComponent(panel, kinds[i % 3]);
        library.SetProperty(control, "Left", std::to_string(i % 10 * 30));
        library.SetProperty(control, "Top", std::to_string(i % 50 / 10 * 25));
        if (i % 3 != 1)
            library.SetProperty(control, "Caption", "Item " + std::to_string(i));
        library.SetProperty(control, "OnClick", "Clicked");
    }
    std::string stream = form->Save();
    runtime.Close(*form);
    return stream;
}

/// Delivers what Qt posted while a form was made, each new widget's polish request among it, as the event loop does
/// before a user can close the form or delete from it. Left queued, the queue grows with the form, and each widget
/// that is destroyed searches all of it for its own.
void Settle() {
    QCoreApplication::sendPostedEvents();
}

/// The sizes of form that loading, closing and deleting are timed at, to read how their time grows with the form.
void OverFormSizes(benchmark::internal::Benchmark* family) {
    family->ArgName("controls")->Arg(1'000)->Arg(2'000)->Arg(5'000)->Unit(benchmark::kMillisecond);
}

void LoadingAFormOf500Controls(benchmark::State& state) {
    auto& runtime = Bench().Runtime;
    QWidget host;
    const std::string stream = LargeForm(runtime, host);
    for (auto _ : state) {
        const auto form = runtime.LoadRoot("TForm", stream, &host);
        state.PauseTiming();
        runtime.Close(*form);
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(stream.size());
}
BENCHMARK(LoadingAFormOf500Controls)->Unit(benchmark::kMillisecond);

/// A form read from its stream and closed again: both are to grow as the form does, no faster. What the loading posted
/// is delivered between the two, outside either time.
void LoadingAndClosingAFormOf(benchmark::State& state) {
    auto& runtime = Bench().Runtime;
    QWidget host;
    const std::string stream = LargeForm(runtime, host, static_cast<int>(state.range(0)));
    using TClock = std::chrono::steady_clock;
    double loading = 0, closing = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = TClock::now();
        const auto form = runtime.LoadRoot("TForm", stream, &host);
        const auto loaded = TClock::now();
        Settle();
        const auto settled = TClock::now();
        runtime.Close(*form);
        loading += std::chrono::duration<double, std::milli>(loaded - start).count();
        closing += std::chrono::duration<double, std::milli>(TClock::now() - settled).count();
        ++rounds;
    }
    state.counters["load ms"] = loading / rounds;
    state.counters["close ms"] = closing / rounds;
}
BENCHMARK(LoadingAndClosingAFormOf)->Apply(OverFormSizes);

/// Closing alone, the form read anew before each round outside the time.
void ClosingAFormOf(benchmark::State& state) {
    auto& runtime = Bench().Runtime;
    QWidget host;
    const std::string stream = LargeForm(runtime, host, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const auto form = runtime.LoadRoot("TForm", stream, &host);
        Settle();
        state.ResumeTiming();
        runtime.Close(*form);
    }
}
BENCHMARK(ClosingAFormOf)->Apply(OverFormSizes);

/// Deleting so many selected controls one by one, as Delete or Cut does with all of a large form selected; the form is
/// built anew before each round outside the time. To grow as the count does, no faster.
void DeletingSelectedControlsOf(benchmark::State& state) {
    auto& runtime = Bench().Runtime;
    const auto& library = runtime.Library();
    QWidget host;
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const auto form = runtime.CreateRoot("TForm", "TForm1", &host);
        std::vector<THandle> selected;
        selected.reserve(count);
        for (int i = 0; i < count; ++i)
            selected.push_back(library.CreateComponent(form->Handle(), i % 2 ? "TButton" : "TLabel"));
        Settle();
        state.ResumeTiming();
        for (const THandle control : selected)
            library.Free(control);
        state.PauseTiming();
        runtime.Close(*form);
        state.ResumeTiming();
    }
}
BENCHMARK(DeletingSelectedControlsOf)->Apply(OverFormSizes);

/// So many controls dropped one by one onto one panel of a new form, and the form freed with them, each timed apart.
/// Both are to grow as the count does, no faster; what the making posted is delivered between the two. Last measured
/// (release; 15 cores under a load of 8 before, 13 after): making 92 ms at 1,000 and 2,300 ms at 5,000 before, when
/// each control was named by reading every name of the form and put into the tab chain by linking all its parent's
/// controls again; 16 and 72 ms now. Freeing 3.7 and 30 ms before, 2.5 and 25 to 29 ms now.
/// Again, freeing at 1,000, 2,000 and 5,000 (release; 15 cores under a load of 19 to 21, medians of three): 4.6, 9.8
/// and 36 ms before, when the panel took its controls off its lists one by one, last to first, so that the form
/// searched all it owns for each, and the tab order was searched for each label; 2.1, 5.0 and 20 ms now. What is left
/// above the line is the form's own list of what it owns, from which the runtime library takes each with a shift.
void CreatingAndFreeingControlsOnOnePanelOf(benchmark::State& state) {
    auto& runtime = Bench().Runtime;
    const auto& library = runtime.Library();
    QWidget host;
    const int count = static_cast<int>(state.range(0));
    using TClock = std::chrono::steady_clock;
    double creating = 0, freeing = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = TClock::now();
        const auto form = runtime.CreateRoot("TForm", "TForm1", &host);
        const THandle panel = library.CreateComponent(form->Handle(), "TPanel");
        for (int i = 0; i < count; ++i)
            library.CreateComponent(panel, i % 2 ? "TButton" : "TLabel");
        const auto created = TClock::now();
        Settle();
        const auto settled = TClock::now();
        runtime.Close(*form);
        creating += std::chrono::duration<double, std::milli>(created - start).count();
        freeing += std::chrono::duration<double, std::milli>(TClock::now() - settled).count();
        ++rounds;
    }
    state.counters["create ms"] = creating / rounds;
    state.counters["free ms"] = freeing / rounds;
}
BENCHMARK(CreatingAndFreeingControlsOnOnePanelOf)
    ->ArgName("controls")
    ->Arg(1'000)
    ->Arg(2'000)
    ->Arg(5'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

/// A design package of one gauge control, as a user writes it; `version` changes its code between builds.
void WriteGaugePackage(const std::string& folder, int version) {
    WriteFile(JoinPath(folder, "Gauges2.pas"), Format(R"(unit Gauges2;
interface
uses Classes, Controls;
type
  TGauge2 = class(TGraphicControl)
  private
    FProgress: Integer;
  published
    property Progress: Integer read FProgress write FProgress default %d;
  end;
procedure Register;
implementation
procedure Register;
begin
  RegisterComponents('Samples', [TGauge2]);
end;
end.
)", version));
}

/// A rebuild of one design package with two forms open: from the end of the build until both forms are back on the
/// new library. The build itself is the compiler's time and is left out.
void ReloadingOnePackageWithTwoFormsOpen(benchmark::State& state) {
    NeedApplication();
    TTempDirectory temporary;
    const std::string packages = temporary / "packages";
    ForceDirectories(packages);
    WriteGaugePackage(packages, 0);
    const std::vector<ormic::TDesignUnit> units{{.Name = "Gauges2", .Directory = packages}};
    ormic::TDesignLibraryBuilder builder(temporary / "design");
    TDesignRuntime runtime(temporary / "cache");
    runtime.Use(builder.Build(units));
    QWidget first, second;
    std::vector<TDesignRootRef> forms;
    for (QWidget* host : {&first, &second}) {
        const auto form = runtime.CreateRoot("TForm", "TForm1", host);
        for (int i = 0; i < 20; ++i)
            runtime.Library().CreateComponent(form->Handle(), i % 2 ? "TGauge2" : "TButton");
        forms.push_back(form);
    }
    int version = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteGaugePackage(packages, ++version);
        const std::string library = builder.Build(units);
        state.ResumeTiming();
        runtime.Use(library);
    }
    for (const auto& form : forms)
        runtime.Close(*form);
}
BENCHMARK(ReloadingOnePackageWithTwoFormsOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace design
