#include <benchmark/benchmark.h>

#include <functional>
#include <string_view>

#include "base/DateTime.h"
#include "base/Event.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"

using namespace tavrin;

namespace {

/// One of the services that the IDE offers besides; it answers none of the questions asked here.
struct TOtherService : IInterface {};

void AnswerTheAge(std::string&, TTimeStamp& age) {
    age = 1;
}

/// Asking for a file's age through the compile events service, as the compiler's callbacks do for each file that
/// they read, with that many other services offered before it, as the IDE offers about eighty.
void FileAgeThroughTheService(benchmark::State& state) {
    InitPersonalityServices();
    for (int64_t index = 0; index < state.range(); ++index)
        AddOTAExtension(New<TOtherService>());
    InitCompileEvents();
    Service<ICompileEvents>()->EvFileAgeEvent.Add(AnswerTheAge);
    std::string name = "/project/Unit1.pas";
    for (auto _ : state) {
        TTimeStamp age = NoTime;
        if (const auto events = Service<ICompileEvents>())
            events->EvFileAgeEvent.Send(name, age);
        benchmark::DoNotOptimize(age);
    }
    DoneCompileEvents();
    DonePersonalityServices();
}

/// The peer: the same question as a global event, as it was asked before the service.
TEvent<std::string&, TTimeStamp&> GlobalFileAge;

void FileAgeThroughAGlobal(benchmark::State& state) {
    const auto answer = GlobalFileAge.Add(AnswerTheAge);
    std::string name = "/project/Unit1.pas";
    for (auto _ : state) {
        TTimeStamp age = NoTime;
        GlobalFileAge.Send(name, age);
        benchmark::DoNotOptimize(age);
    }
    GlobalFileAge.Remove(answer);
}

/// Telling the main window that a source changed, as each change to a module does, through the module events that
/// the documents keep a reference to, with that many other services offered before them: none is looked up.
void SourceModifiedThroughTheKeptEvents(benchmark::State& state) {
    InitPersonalityServices();
    for (int64_t index = 0; index < state.range(); ++index)
        AddOTAExtension(New<TOtherService>());
    InitModuleEvents();
    int64_t heard = 0;
    Service<IModuleEvents>()->EvSourceModified.Add([&heard] { ++heard; });
    for (auto _ : state)
        SourceModified("/project/Unit1.pas");
    benchmark::DoNotOptimize(heard);
    DoneModuleEvents();
    DonePersonalityServices();
}

/// The peer: the global hook that the main window set before the service.
std::function<void(std::string_view)> GlobalSourceModified;

void SourceModifiedThroughAGlobalHook(benchmark::State& state) {
    int64_t heard = 0;
    GlobalSourceModified = [&heard](std::string_view) { ++heard; };
    for (auto _ : state)
        if (GlobalSourceModified)
            GlobalSourceModified("/project/Unit1.pas");
    benchmark::DoNotOptimize(heard);
    GlobalSourceModified = nullptr;
}

/// Telling that an edited buffer was evaluated again, as the edit engine does after each of its calls that leaves the
/// buffer changed, from any thread: through the buffers' events that the buffers keep a reference to, which is taken
/// under a lock, with that many other services offered before them.
void BufferModifiedThroughTheKeptEvents(benchmark::State& state) {
    InitPersonalityServices();
    for (int64_t index = 0; index < state.range(); ++index)
        AddOTAExtension(New<TOtherService>());
    InitEditBufferEvents();
    int64_t heard = 0;
    Service<IEditBufferEvents>()->EvEditBufferModified.Add([&heard] { ++heard; });
    for (auto _ : state)
        SendEditBufferModified();
    benchmark::DoNotOptimize(heard);
    DoneEditBufferEvents();
    DonePersonalityServices();
}

/// The peer: the global event that the engine sent before the service.
TEvent<> GlobalBufferModified;

void BufferModifiedThroughAGlobal(benchmark::State& state) {
    int64_t heard = 0;
    const auto handler = GlobalBufferModified.Add([&heard] { ++heard; });
    for (auto _ : state)
        GlobalBufferModified.Send();
    benchmark::DoNotOptimize(heard);
    GlobalBufferModified.Remove(handler);
}

// Last measured (debug; a load of 22 to 26 from other builds; three runs each, interleaved), with 80 services offered:
// 12.6 µs of CPU (15.5 to 22.5 µs of wall time) where each offered service was asked for its interfaces, 4.2 µs (4.7 to
// 6.6) where the registry knows which of them has the interface and asks only the delegates of those before it; with
// none offered 1.2 to 1.3 µs (1.5 to 2.5), and the peer, the global event, 0.3 µs (0.35 to 0.46).
BENCHMARK(FileAgeThroughTheService)->Arg(0)->Arg(80);
BENCHMARK(FileAgeThroughAGlobal);
BENCHMARK(SourceModifiedThroughTheKeptEvents)->Arg(0)->Arg(80);
BENCHMARK(SourceModifiedThroughAGlobalHook);
BENCHMARK(BufferModifiedThroughTheKeptEvents)->Arg(0)->Arg(80);
BENCHMARK(BufferModifiedThroughAGlobal);

}  // namespace
