#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <functional>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "design-runtime/DescriptionCache.h"
#include "form-designer/DesignClasses.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/SfmDesigner.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace designer {
namespace {

/// The text of a form of that many controls in panels of 49: buttons, edits and labels with captions and handlers.
std::string FormOfControls(int controls) {
    std::string text = "object Form1: TForm1\r\n  Width = 1200\r\n  Height = 900\r\n";
    static const char* const kinds[] = {"TButton", "TEdit", "TLabel"};
    int number = 0;
    for (int panel = 0; number < controls; ++panel) {
        text += Format("  object Panel%d: TPanel\r\n    Left = %d\r\n    Top = %d\r\n    Width = 390\r\n"
                       "    Height = 290\r\n",
                       panel + 1, panel % 3 * 400, panel / 3 * 300);
        for (int index = 0; index < 49 && number < controls; ++index, ++number) {
            const char* kind = kinds[number % 3];
            text += Format("    object %s%d: %s\r\n      Left = %d\r\n      Top = %d\r\n      Width = 70\r\n"
                           "      Height = 22\r\n",
                           kind + 1, number + 1, kind, index % 5 * 76 + 4, index / 5 * 28 + 4);
            if (number % 3 != 1)
                text += Format("      Caption = 'Item %d'\r\n", number + 1);
            text += "      OnClick = Clicked\r\n    end\r\n";
        }
        text += "  end\r\n";
    }
    return text + "end\r\n";
}

/// The form designer over a design library of Tessel's own components, and the form file of a unit with a form of
/// 300 controls.
struct TDesignerBench {
    TDesignerBench() {
        SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        WaitForDesignLibrary(Environment);
        WriteFile(File, FormOfControls(294));
    }

    /// The form file of a form of that many controls, written once.
    std::string FileOf(int controls) {
        const std::string file = Temporary / Format("Controls%d.sfm", controls);
        if (!FileExists(file))
            WriteFile(file, FormOfControls(controls));
        return file;
    }

    TTempDirectory Temporary;
    TDesignEnvironment Environment{Temporary / "design", {StandardPackageUnit()}, FpcDesignLibrary()};
    Ref<IComponentDesigner> Sfm = New<TSfmDesigner>(Environment);
    const std::string File = Temporary / "Unit1.sfm";
};

/// What the calling thread has spent so far.
struct TThreadUsage {
    double CpuMs;
    long MinorFaults;
};
TThreadUsage ThreadUsage() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return {double(cpu.tv_sec) * 1000 + double(cpu.tv_nsec) / 1e6, usage.ru_minflt};
}

TDesignerBench& Bench() {
    static TDesignerBench bench;
    return bench;
}

/// From the form file to the form on the design surface, painted.
void OpeningAFormOf300ControlsOnTheDesignSurface(benchmark::State& state) {
    auto& bench = Bench();
    for (auto _ : state) {
        const auto root = bench.Sfm->LoadRoot(nullptr, bench.File, "");
        QWidget* surface = root->GetDesigner()->GetSurface();
        surface->resize(1300, 1000);
        surface->show();
        QApplication::processEvents();
        state.PauseTiming();
        root->Close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OpeningAFormOf300ControlsOnTheDesignSurface)->Unit(benchmark::kMillisecond);

/// From the form file to the form on the design surface, painted, for forms of 1,000 and 5,000 controls: the time
/// grows as the controls do. Last measured (release; 15 cores under a load of about 37): 308 ms and 1,049 ms of wall
/// time, 180 and 610 ms of the processor (3.4 times for 5 times the controls); closing them, below, 33.6 and 180 ms
/// (20.5 and 124 ms of the processor, 6 times).
/// Again (release; 15 cores under a load of 32 to 49): 156 ms and 557 ms (96 and 516 ms of the processor, 5.4 times);
/// closing them 16.4 and 136 ms (10.7 and 62 ms of the processor, 5.8 times).
/// Again (release; 15 cores under a load of 10, 18 and 23 to 27; three runs): 49 to 55 ms at 1,000 controls and 274
/// to 302 ms at 5,000, 5.1 to 5.6 times; closing them 6.3 to 8.8 ms, 14.6 to 19.8 ms at 2,000 and 46.5 to 54.9 ms at
/// 5,000: 2.2 to 2.3 times from 1,000 to 2,000 and 6.2 to 7.3 times from 1,000 to 5,000, a close that grows a little
/// faster than its controls, where the opening grows as they do.
/// Again on 2027-01-03 (release; 15 cores shared with other builds and tests under a load of 37 to 45; three runs
/// among the other figures of a round): 98 to 128 ms at 1,000 controls and 510 to 666 ms at 5,000, 5.2 to 5.9 times;
/// closing them 9.9 to 12.7 ms, 21.0 to 27.3 ms at 2,000 and 62.0 to 73.5 ms at 5,000, 5.8 to 6.2 times from 1,000
/// to 5,000.
void OpeningAFormOnTheDesignSurface(benchmark::State& state) {
    auto& bench = Bench();
    const std::string file = bench.FileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto root = bench.Sfm->LoadRoot(nullptr, file, "");
        QWidget* surface = root->GetDesigner()->GetSurface();
        surface->resize(1300, 1000);
        surface->show();
        QApplication::processEvents();
        state.PauseTiming();
        root->Close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(OpeningAFormOnTheDesignSurface)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

/// Closing a form shown on the design surface, for forms of 1,000 and 5,000 controls.
void ClosingAFormOnTheDesignSurface(benchmark::State& state) {
    auto& bench = Bench();
    const std::string file = bench.FileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const auto root = bench.Sfm->LoadRoot(nullptr, file, "");
        QWidget* surface = root->GetDesigner()->GetSurface();
        surface->resize(1300, 1000);
        surface->show();
        QApplication::processEvents();
        state.ResumeTiming();
        root->Close();
        QApplication::processEvents();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ClosingAFormOnTheDesignSurface)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

/// A control dropped on the form: made, placed, named, selected, and the surface painted. Last measured (release; 15
/// cores under a load of about 38, three runs interleaved with the libraries from before): 23.5, 26.3, 21.0 ms of wall
/// time, now that the form is written once for the drop; 25.9, 32.8, 25.5 ms when it was written twice.
void DroppingAControlOnAFormOf300Controls(benchmark::State& state) {
    auto& bench = Bench();
    const auto root = bench.Sfm->LoadRoot(nullptr, bench.File, "");
    const auto designer = root->GetDesigner();
    QWidget* surface = designer->GetSurface();
    surface->resize(1300, 1000);
    surface->show();
    QApplication::processEvents();
    for (auto _ : state) {
        const auto made = designer->CreateComponent("TButton", nullptr, TRect{500, 700, 75, 25});
        QApplication::processEvents();
        state.PauseTiming();
        designer->EditAction(TEditAction::Delete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    root->Close();
}
BENCHMARK(DroppingAControlOnAFormOf300Controls)->Unit(benchmark::kMillisecond);

/// A move of a control taken back and made again on a form of 300 controls: the form read anew from its stream
/// each time, the surface painted.
void TakingAMoveBackAndMakingItAgainOnAFormOf300Controls(benchmark::State& state) {
    auto& bench = Bench();
    const auto root = bench.Sfm->LoadRoot(nullptr, bench.File, "");
    const auto designer = root->GetDesigner();
    QWidget* surface = designer->GetSurface();
    surface->resize(1300, 1000);
    surface->show();
    designer->FindComponent("Button1")->SetPropValue("Left", "40");
    designer->Modified();
    QApplication::processEvents();
    for (auto _ : state) {
        designer->EditAction(TEditAction::Undo);
        QApplication::processEvents();
        designer->EditAction(TEditAction::Redo);
        QApplication::processEvents();
    }
    root->Close();
}
BENCHMARK(TakingAMoveBackAndMakingItAgainOnAFormOf300Controls)->Unit(benchmark::kMillisecond);

/// A form whose label holds a caption of that many megabytes, in lines as a user pastes them.
std::string FormWithALargeCaption(int64_t megabytes) {
    std::string text = "object Form1: TForm1\r\n  object Label1: TLabel\r\n    Caption = ";
    text.reserve((size_t(megabytes) << 20) + 100);
    for (int line = 0; text.size() < size_t(megabytes) << 20; ++line)
        text += Format("'Line %d of a long note, with a letter \u00e9.'#13#10", line);
    return text + "\r\n  end\r\nend\r\n";
}

/// The form whose label holds a caption of the state's megabytes, written once and loaded.
Ref<IRoot> OpenFormWithALargeCaption(const benchmark::State& state) {
    auto& bench = Bench();
    const std::string file = bench.Temporary / Format("Large%d.sfm", int(state.range(0)));
    if (!FileExists(file))
        WriteFile(file, FormWithALargeCaption(state.range(0)));
    return bench.Sfm->LoadRoot(nullptr, file, "");
}

/// Times each change with the main thread's processor time and minor page faults, and takes it back out of the time,
/// so that the history does not hold a copy of the form for each.
void MeasureEachTakenBack(benchmark::State& state, IDesigner& designer, const std::function<void()>& change) {
    double cpu = 0, faults = 0;
    for (auto _ : state) {
        const TThreadUsage before = ThreadUsage();
        change();
        const TThreadUsage after = ThreadUsage();
        cpu += after.CpuMs - before.CpuMs;
        faults += double(after.MinorFaults - before.MinorFaults);
        state.PauseTiming();
        designer.EditAction(TEditAction::Undo);
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["minor_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

/// An edit of the Object Inspector on a form whose label holds a caption of many megabytes: a property of the label
/// set and the change ended, with the main thread's processor time and minor page faults for each. The edit is taken
/// back between two, out of the time, so that the history does not hold a copy of the form for each.
void EditAPropertyOfALargeForm(benchmark::State& state, bool toTheValueItHas) {
    const auto root = OpenFormWithALargeCaption(state);
    const auto designer = root->GetDesigner();
    const auto label = designer->FindComponent("Label1");
    if (!label || label->GetPropValue("Caption").size() < size_t(state.range(0) - 2) << 20)
        return state.SkipWithError("The form does not hold the large caption");
    MeasureEachTakenBack(state, *designer, [&] {
        label->SetPropValue("Left", toTheValueItHas ? label->GetPropValue("Left") : "24");
        designer->Modified();
    });
    root->Close();
}
/// A value that changes is a step to take back: the form is written once, for the state before it. Last measured
/// (release; 15 cores under a load of about 20, three interleaved runs, a 14.9 MB caption): 1.8, 2.2, 2.0 ms of the
/// main thread's processor for each edit; before, when the form was written again after each edit to tell whether it
/// had changed, 3.9, 4.3, 3.9 ms. Here the heap hands the same pages back for each copy (0.2 page faults an edit);
/// in the IDE each copy of a 17 MB form took some 4,400.
void EditingAPropertyOfAFormWithALargeCaption(benchmark::State& state) {
    EditAPropertyOfALargeForm(state, false);
}
BENCHMARK(EditingAPropertyOfAFormWithALargeCaption)->Arg(16)->Iterations(10)->Unit(benchmark::kMillisecond);
/// Its peer: a value set to the one it has may still have changed the form elsewhere, which the form written again
/// after it tells; the edit then costs two writes of the form, as every edit did before: 3.8, 5.9, 4.4 ms in the same
/// runs (5.0, 4.0, 3.7 before).
void SettingAPropertyOfAFormWithALargeCaptionToTheValueItHas(benchmark::State& state) {
    EditAPropertyOfALargeForm(state, true);
}
BENCHMARK(SettingAPropertyOfAFormWithALargeCaptionToTheValueItHas)
    ->Arg(16)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

/// A button dropped on a form whose label holds a caption of many megabytes, as the palette drops one: made, placed,
/// named and the change ended, with the main thread's processor time and minor page faults for each; taken back
/// between two, out of the time. The form is written once, for the state before the drop, which the form's change
/// mark tells was changed; before, it was written again after the drop to tell, as a value set to the one it had
/// still is (SettingAPropertyOfAFormWithALargeCaptionToTheValueItHas, its peer). Last measured (release; 15 cores
/// under a load of about 35, three runs interleaved with the libraries from before, a 14.9 MB caption): 2.3, 2.3,
/// 2.4 ms of the main thread's processor for each drop; before, 4.4, 4.6, 4.7 ms; its peer 4.6 to 4.9 ms.
void DroppingAControlOnAFormWithALargeCaption(benchmark::State& state) {
    const auto root = OpenFormWithALargeCaption(state);
    const auto designer = root->GetDesigner();
    MeasureEachTakenBack(state, *designer,
                         [&] { designer->CreateComponent("TButton", nullptr, TRect{300, 200, 75, 25}); });
    root->Close();
}
BENCHMARK(DroppingAControlOnAFormWithALargeCaption)->Arg(16)->Iterations(10)->Unit(benchmark::kMillisecond);

/// The binary stream of a form whose label holds a caption of many megabytes, as View as Text and the Save of a binary
/// form write it on the main thread, with the main thread's processor time and minor page faults for each. The heap
/// gives its free pages back between two, out of the time, as the IDE's does between two of them, so that each stream
/// is written into memory that is new to the process. Last measured (release; 15 cores under a load of about
/// 20, five runs each, a 14.9 MB caption): 5.1 to 5.6 ms of the main thread's processor and 3,630 minor page faults a
/// write; before, when the designer copied the joined stream once more to hand it on, 11.2 to 12.6 ms and 7,260.
void WritingTheStreamOfAFormWithALargeCaption(benchmark::State& state) {
    const auto root = OpenFormWithALargeCaption(state);
    double cpu = 0, faults = 0;
    for (auto _ : state) {
        const TThreadUsage before = ThreadUsage();
        std::string stream = root->GetStream(false);
        const TThreadUsage after = ThreadUsage();
        cpu += after.CpuMs - before.CpuMs;
        faults += double(after.MinorFaults - before.MinorFaults);
        state.PauseTiming();
        if (stream.size() < size_t(state.range(0) - 2) << 20)
            return state.SkipWithError("The stream does not hold the large caption");
        stream = {};
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["minor_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    root->Close();
}
BENCHMARK(WritingTheStreamOfAFormWithALargeCaption)->Arg(16)->Iterations(10)->Unit(benchmark::kMillisecond);

/// A form whose label holds a caption of many megabytes, loaded and then saved, each with what the unit's module then
/// notes of the file on the main thread, for a later look to tell a rewrite in place by: the hash of its bytes, which
/// the reader and the writer noted as they held them, or, for its peer, the file read once more and hashed, as the
/// module did before. Each with the main thread's processor time.
void LoadAndSaveAFormWithALargeCaption(benchmark::State& state, bool readAgain) {
    const auto note = [readAgain](const std::string& file) {
        const auto signature = SignatureOf(GetInfoOfFileAsItWillBe(file));
        if (readAgain)
            benchmark::DoNotOptimize(ContentHash(ReadFile(file)));
        else
            benchmark::DoNotOptimize(WithContent(signature, file, RunAside));
    };
    double load = 0, save = 0, noted = 0;
    const auto timed = [](const std::function<void()>& step) {
        const TThreadUsage before = ThreadUsage();
        step();
        return ThreadUsage().CpuMs - before.CpuMs;
    };
    for (auto _ : state) {
        Ref<IRoot> root;
        load += timed([&] { root = OpenFormWithALargeCaption(state); });
        noted += timed([&] { note(root->GetFileName()); });
        save += timed([&] { root->Save(); });
        noted += timed([&] { note(root->GetFileName()); });
        state.PauseTiming();
        root->Close();
        FinishWritesAside();
        state.ResumeTiming();
    }
    state.counters["load_cpu_ms"] = benchmark::Counter(load, benchmark::Counter::kAvgIterations);
    state.counters["save_cpu_ms"] = benchmark::Counter(save, benchmark::Counter::kAvgIterations);
    state.counters["notes_cpu_ms"] = benchmark::Counter(noted, benchmark::Counter::kAvgIterations);
}
/// Last measured (debug; 15 cores under a load of about 15 to 25, two runs each, alternating, a 64 MB caption): the
/// two notes 0.10, 0.11 ms of the main thread's processor; read again, 109, 112 ms. The load itself 2.10, 2.08 s
/// (2.06, 2.03 s with its peer), the save 1.67, 1.48 s (1.62, 1.51 s).
void LoadingAndSavingAFormWithALargeCaption(benchmark::State& state) {
    LoadAndSaveAFormWithALargeCaption(state, false);
}
BENCHMARK(LoadingAndSavingAFormWithALargeCaption)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond);
/// Its peer: the file read once more after each, as before.
void LoadingAndSavingAFormWithALargeCaptionReadAgain(benchmark::State& state) {
    LoadAndSaveAFormWithALargeCaption(state, true);
}
BENCHMARK(LoadingAndSavingAFormWithALargeCaptionReadAgain)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond);

/// The main thread's time to take up a design library whose description is cached, with the designer's classes made
/// of it: the call that asks for it and the turn in which it takes over, not the wait between them. Made aside, the
/// description is read and parsed on a worker; its peer, below, read and parsed it in the turn, as the IDE did.
/// Last measured (release; 15 cores under a load of about 48, three runs): 1.0 to 1.7 ms aside, 5.9 to 8.4 ms in the
/// turn, for the classes of Tessel's standard package.
void TakeUpACachedLibrary(benchmark::State& state, bool aside) {
    auto& bench = Bench();
    const std::string path = bench.Environment.Runtime().Library().Path();
    const std::string cache = JoinPath(bench.Temporary / "design", "descriptions");
    if (!bench.Environment.Runtime().CachedDescription(path))
        bench.Environment.Runtime().Description();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        design::TDesignRuntime runtime(cache);
        bool ended = false;
        std::string failure;
        Ref<IDesignClasses> classes;
        const auto start = Clock::now();
        if (aside)
            runtime.UseWhenDescribed(path, [&](const std::string& error) {
                failure = error;
                ended = true;
            },
                                     [](const std::string&, const std::string& description) -> std::function<void()> {
                                         Ref<IDesignClasses> made = New<TDesignClasses>(description);
                                         return [made] {};
                                     });
        else
            runtime.UseWhenDescribed(path, [&](const std::string& error) {
                if (error.empty())
                    classes = New<TDesignClasses>(runtime.Description());
                failure = error;
                ended = true;
            });
        auto spent = Clock::now() - start;
        while (!ended) {
            const auto turn = Clock::now();
            ProcessPostedCalls();
            if (ended)
                spent += Clock::now() - turn;
        }
        if (!failure.empty())
            return state.SkipWithError(failure.c_str());
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
}
void TakingUpACachedLibraryWithItsClassesMadeAside(benchmark::State& state) {
    TakeUpACachedLibrary(state, true);
}
BENCHMARK(TakingUpACachedLibraryWithItsClassesMadeAside)->UseManualTime()->Unit(benchmark::kMillisecond);
void TakingUpACachedLibraryWithItsClassesMadeInTheTurn(benchmark::State& state) {
    TakeUpACachedLibrary(state, false);
}
BENCHMARK(TakingUpACachedLibraryWithItsClassesMadeInTheTurn)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The main thread's part of a package's load that asks which unit declares a class that none of that many libraries
/// kept from before holds, as a component new to the session: what the worker that mapped the package read ahead is
/// kept, and the class is looked for. The libraries are copies of the bench's, each described as it is.
/// Last measured (release; 15 cores under a load of about 18): 0.007 ms at 4 libraries and 0.027 ms at 16, where the
/// main thread parsed all but the newest: 3.7 and 20.2 ms.
void AskingForAClassThatNoKeptLibraryHolds(benchmark::State& state) {
    auto& bench = Bench();
    const std::string built = bench.Environment.Runtime().Library().Path();
    const std::string description = bench.Environment.Runtime().Description();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const TTempDirectory cache;
        const design::TDescriptionCache descriptions(cache / "descriptions");
        for (int kept = 0; kept < state.range(0); ++kept) {
            const std::string copy = cache / Format("library-%.16d/libdesign-copy.so", kept);
            ForceDirectories(ExtractFileDir(copy));
            WriteFile(copy, ReadFile(built));
            FileSetAge(copy, Now() - kept * 60 * NanosecondsPerSecond);
            descriptions.Store(copy, description);
        }
        TDesignEnvironment later(cache.Path(), {StandardPackageUnit()}, FpcDesignLibrary());
        const auto ahead = later.KnownClassesAhead();
        std::function<void()> keep;
        std::thread([&] { keep = ahead ? ahead() : nullptr; }).join();
        const auto start = Clock::now();
        if (keep)
            keep();
        if (later.KnownClass("TNoSuchClass"))
            return state.SkipWithError("A class that no library holds was found");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(AskingForAClassThatNoKeptLibraryHolds)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace designer
