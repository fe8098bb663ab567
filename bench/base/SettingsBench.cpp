#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Settings.h"

namespace {

/// A user's settings as they grow over the years: tool windows, desktops, history lists, a key map's changes. So
/// many keys of ten values each.
std::string UserSettingsText(int64_t keys) {
    std::string text;
    for (int64_t key = 0; key < keys / 10; ++key) {
        text += Format("[Software\\Olvanta\\Orvo\\1.0\\Section%d\\Entry%d]\n", key % 40, key);
        for (int value = 0; value < 10; ++value)
            text += Format("\"Value%d\"=\"C:/some/path/of/a/file/%d/%d.pas\"\n", value, key, value);
        text += "\n";
    }
    return text;
}

/// A flush of one changed value into the user's settings file, as each closing of a dialog or window asks for, on
/// the settings' thread: the file that the store wrote last, or one that another IDE has written meanwhile and that
/// must be read again.
///
/// Last measured (debug build, load 31 to 36 on 16 processors), CPU time per flush (wall time, with the disk's sync,
/// in brackets): before, when each flush read, parsed and printed the whole file, 4,000 keys 44.2 ms (66.5) for a
/// file this store wrote last and 44.3 ms (57.2) after another's write; 1,000 keys 11.4 (19.2) and 12.0 (20.7). After,
/// the file kept parsed and printed in runs: 4,000 keys 7.2 ms (18.6) beside 29.5 (47.1) after another's write, which
/// still reads it; 1,000 keys 2.4 (11.0) beside 7.9 (15.3).
void FlushOneChange(benchmark::State& state) {
    const TTempDirectory folder;
    const std::string file = folder / "settings.ini";
    WriteFile(file, UserSettingsText(state.range(0)));
    TSettingsStore mine(file), other(file);
    mine.Load();
    const bool byAnother = state.range(1) != 0;
    int64_t change = 0;
    for (auto _ : state) {
        if (byAnother) {
            state.PauseTiming();
            other.Write("Software\\Olvanta\\Orvo\\1.0\\Other", "Value", TSettingValue::Integer(++change));
            other.Flush();
            state.ResumeTiming();
        }
        mine.Write("Software\\Olvanta\\Orvo\\1.0\\Section1\\Entry1", "Value0", TSettingValue::Integer(++change));
        mine.Flush();
    }
}
BENCHMARK(FlushOneChange)
    ->ArgNames({"keys", "byAnother"})
    ->ArgsProduct({{1'000, 4'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
