#include <QApplication>

#include "base/Format.h"
#include "bench/tavrin/workbench/SearchWindows.h"
#include "tavrin/workbench/search/FileInsightItems.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"
#include "tavrin/workbench/search/PopupSearchForm.h"

namespace tavrin {
namespace {

using namespace search_windows;

constexpr int Units = 5'000;

/// The units of a large project group, one in fifty with "Grid" in its name.
class TUnitsManager : public TBaseIDEInsightManager {
public:
    std::string GetSettingsSection() override { return {}; }
    void NotifyLoading() override {
        for (int unit = 0; unit < Units; ++unit)
            AddItem(New<TFAIFile>(Format("/src/app%d/%s%d.pas", unit / 100, unit % 50 == 0 ? "DataGrid" : "Unit", unit)),
                    {});
    }
};

/// From the command to a window that shows all the items.
void OpenSearchWindow(benchmark::State& state) {
    StartApplication();
    TUnitsManager manager;
    for (auto _ : state) {
        TPopupSearchForm form(manager, "Search for units");
        form.show();
        QApplication::processEvents();
        if (Rows(form.DrawTree()) != Units)
            state.SkipWithError("Not all the units are listed");
        state.PauseTiming();
        form.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = Units;
}
BENCHMARK(OpenSearchWindow)->Unit(benchmark::kMillisecond);

/// From a key in the filter box, once its typing pause is over, to the matches on screen.
void FirstResultsAfterAKey(benchmark::State& state) {
    StartApplication();
    TUnitsManager manager;
    TPopupSearchForm form(manager, "Search for units");
    form.show();
    QApplication::processEvents();
    TFilterEdit& edit = form.FilterEdit();
    for (auto _ : state) {
        TypeTheLastKey(state, edit);
        if (Rows(form.DrawTree()) != Units / 50)
            state.SkipWithError("The matches are wrong");
    }
    state.counters["items"] = Units;
}
BENCHMARK(FirstResultsAfterAKey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
