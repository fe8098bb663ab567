#include <benchmark/benchmark.h>

#include "base/DateTime.h"
#include "base/Event.h"
#include "plugin-api/Services.h"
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

BENCHMARK(FileAgeThroughTheService)->Arg(0)->Arg(80);
BENCHMARK(FileAgeThroughAGlobal);

}  // namespace
