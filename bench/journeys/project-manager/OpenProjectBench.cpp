#include <benchmark/benchmark.h>

#include <fstream>

#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tests/journeys/Journey.h"

namespace {

using namespace tavrin;

/// A Pascal program whose units lie in fifty directories.
class TLargeProgram : Journey {
public:
    explicit TLargeProgram(int64_t units) {
        TStrings uses;
        for (int64_t index = 0; index < units; ++index) {
            const std::string name = Format("Unit%d", index * 7919 % 100003);
            const std::string file = Format("src/d%d/%s.pas", index % 50, name);
            ForceDirectories(ExtractFileDir(Path(file)));
            std::ofstream(Path(file)) << "unit " << name << ";\ninterface\nimplementation\nend.\n";
            uses.push_back(Format("  %s in '%s'", name, file));
        }
        const std::string source =
            Write("Large.spr", "program Large;\nuses\n" + Join(uses, ",\n") + ";\nbegin\nend.\n");
        Run({"-NS", source});
    }

    /// In a running IDE, until the tree is painted with every row open.
    double SecondsToOpen() {
        Run({"-NS"}, [&] {
            const auto start = std::chrono::steady_clock::now();
            CallDefaultOpenProc(Path("Large.sproj"), true);
            auto& tree = Get<TProjectTree>("ProjectTree2");
            tree.FullExpand();
            tree.viewport()->repaint();
            Write("seconds",
                  FloatToStr(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
        });
        return TryStrToFloat(Read("seconds")).value();
    }

private:
    void TestBody() override {}
};

void OpenAProjectAndShowItsTree(benchmark::State& state) {
    TLargeProgram program(state.range(0));
    for (auto _ : state)
        state.SetIterationTime(program.SecondsToOpen());
}

BENCHMARK(OpenAProjectAndShowItsTree)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
