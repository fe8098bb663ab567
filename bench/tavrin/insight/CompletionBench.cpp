// The completion list's own costs, with a language whose answers cost next to nothing: Ctrl+Space until the list is
// painted, and a key that narrows it. What a real language spends finding its symbols comes on top.
#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "base/Format.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tests/tavrin/insight/FakeInsight.h"
#include "tests/tavrin/keyboard/Keyboards.h"

namespace {

using namespace tavrin;

void UseTemporaryHome() {
    static const TTempDirectory home;
    SetEnvironmentVariable("XDG_CONFIG_HOME", home / "config");
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
}

/// An editor at "L.", in a language that offers count members.
struct TMembers : TKeyboardTest {
    explicit TMembers(int count) {
        for (int index = 0; index < count; ++index)
            Language->Symbols.push_back({Format("Member%d", index), "Integer", "property"});
        Language->Extension = ".txt";
        Manager->AddCodeInsightManager(Language);
        Control->OnCodeCompletion.Add(Manager.Get(), [this](char32_t key, bool automatic) {
            Manager->Invoke(*Control, key, automatic);
        });
        Show("L.|");
        QApplication::processEvents();
    }
    ~TMembers() override {
        Manager->CancelCodeInsightProcessing();
        delete Manager->Viewer();
    }
    bool ListShown() const { return Manager->Viewer() && Manager->Viewer()->isVisible(); }
    void TestBody() override {}

    Ref<TCodeCompletionManager> Manager = New<TCodeCompletionManager>();
    Ref<TFakeInsightManager> Language = New<TFakeInsightManager>(*Manager);
};

void OpenTheList(benchmark::State& state) {
    UseTemporaryHome();
    TMembers members(static_cast<int>(state.range()));
    for (auto _ : state) {
        TMembers::Press("Ctrl+Space");
        if (!members.ListShown())
            state.SkipWithError("The list did not open");
        state.PauseTiming();
        TMembers::Press("Escape");
        state.ResumeTiming();
    }
}

/// A letter narrows the list, and taking it back widens it again.
void NarrowTheList(benchmark::State& state) {
    UseTemporaryHome();
    TMembers members(static_cast<int>(state.range()));
    TMembers::Press("Ctrl+Space");
    const char* keys[] = {"'M'", "Backspace"};
    int turn = 1;  // so that the letter comes first
    for (auto _ : state)
        TMembers::Press(keys[turn ^= 1]);
    if (!members.ListShown())
        state.SkipWithError("The list closed");
}

BENCHMARK(OpenTheList)->Arg(100)->Arg(5'000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(NarrowTheList)->Arg(100)->Arg(5'000)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
