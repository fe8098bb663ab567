#include <benchmark/benchmark.h>

#include "base/Format.h"
#include "pellam/source-model/project/ProjectCodeManager.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

/// A main source of about 60 bytes a line, nearly all of it comments, as a large generated one has.
std::string SourceOfComments(std::string_view head, std::string_view tail, int lines) {
    std::string source(head);
    source.reserve(size_t(lines) * 64);
    for (int line = 0; line < lines; ++line)
        source += Format("{ A comment that takes up room and says nothing more: %06d }\n", line);
    return source + std::string(tail);
}

void ParseRepeatedly(benchmark::State& state, const Ref<TTextModule>& module, TPascalProjectCodeManager& manager) {
    for (auto _ : state) {
        manager.Modified();
        manager.CheckParsed();
    }
    if (!manager.SourceIsValid())
        state.SkipWithError("The main source did not parse");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(module->Text.size()));
}

/// The parse that opening a project runs on its main source: about 20 MB at 340,000 lines.
void ParseProgramSource(benchmark::State& state) {
    const auto module = New<TTextModule>(SourceOfComments("program Big;\n\nuses\n  SysUtils;\n\n{$R *.res}\n\n",
                                                          "begin\nend.\n", int(state.range(0))),
                                         "/project/Big.spr");
    ParseRepeatedly(state, module, *New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown));
}

void ParsePackageSource(benchmark::State& state) {
    const auto module = New<TTextModule>(
        SourceOfComments("package Huge;\n\n{$R *.res}\n", "requires\n  rtl;\n\nend.\n", int(state.range(0))),
        "/project/Huge.spk");
    ParseRepeatedly(state, module, *New<TPascalPackageCodeManager>(module, TModuleTarget::Package));
}

BENCHMARK(ParseProgramSource)->ArgName("lines")->Arg(340'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePackageSource)->ArgName("lines")->Arg(340'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
