#include <QApplication>

#include "base/Format.h"
#include "bench/tavrin/workbench/SearchWindows.h"
#include "tavrin/workbench/search/IDEInsightForm.h"
#include "tavrin/workbench/search/IDEInsightItems.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"
#include "ui/Actions.h"

namespace tavrin {
namespace {

using namespace search_windows;

constexpr int Commands = 1'500, Options = 1'500, Files = 1'500, Templates = 500;
constexpr int Items = Commands + Options + Files + Templates;

/// An option or a template: a title and a searchable description.
class TNamedItem : public TBaseIDEInsightItem {
public:
    TNamedItem(std::string title, std::string description, bool sticky)
        : FTitle(std::move(title)), FDescription(std::move(description)), FSticky(sticky) {}
    std::string GetTitle() override { return FTitle; }
    std::string GetDescription() override { return FDescription; }
    bool GetSticky() override { return FSticky; }

protected:
    bool Draw(QIcon&) override { return false; }

private:
    std::string FTitle, FDescription;
    bool FSticky;
};

/// The commands of a large menu, the option pages, open files and templates, as the IDE's search finds them.
class TBenchManager : public TBaseIDEInsightManager {
public:
    TBenchManager() {
        for (int command = 0; command < Commands; ++command)
            FActions.Add({.Name = Format("Command%d", command),
                          .Caption = Format("&%s %d...", command % 40 == 0 ? "Build Grid" : "Run Task", command),
                          .Category = Format("Menu%d", command % 12),
                          .Shortcut = command % 10 == 0 ? "Ctrl+Shift+F9" : ""});
        AddActionList(FActions, "", "");
        for (int option = 0; option < Options; ++option)
            AddItem(New<TNamedItem>(Format("Option %d %s", option, option % 40 == 0 ? "grid lines" : "value"),
                                    Format("Editor | Page %d", option % 30), true),
                    "Preferences");
    }
    std::string GetSettingsSection() override { return {}; }
    void NotifyLoading() override {
        TBaseIDEInsightManager::NotifyLoading();
        for (const auto& file : FFiles)
            AddItem(New<TFAIFile>(file), "Open Files");
        for (const auto& code : FTemplates)
            AddItem(New<TNamedItem>(code, "a template", false), "Code Templates");
    }

private:
    TActionList FActions;
    /// What a notifier would hand over; made once, so that the figures are the search's own.
    TStrings FFiles = Names(Files, [](int file) {
        return Format("/src/app%d/%s%d.pas", file / 100, file % 40 == 0 ? "DataGrid" : "Unit", file);
    });
    TStrings FTemplates =
        Names(Templates, [](int code) { return Format("tmpl%d%s", code, code % 40 == 0 ? "grid" : ""); });

    static TStrings Names(int count, const std::function<std::string(int)>& name) {
        TStrings names;
        for (int index = 0; index < count; ++index)
            names.push_back(name(index));
        return names;
    }
};

/// From the command to the window with its categories on screen: the items are asked for and filtered.
/// Each item's title and searchable description are read and lower-cased once as the list is gathered, not at each
/// key: in the IDE's own journey with the main menu's commands (release, alone, under a load of 52 to 58) the main
/// thread's work as the search opens fell from 31-34 ms of CPU to 10-12 ms, its longest stall from 57-346 ms to 33-75
/// ms, the rest of it queued for a processor (the README has the five runs of each).
void OpenIDEInsight(benchmark::State& state) {
    StartApplication();
    TBenchManager manager;
    for (auto _ : state) {
        TIDEInsightForm form(manager);
        form.show();
        QApplication::processEvents();
        if (form.DrawTree().RootNodeCount() != 4)
            state.SkipWithError("Not every category is listed");
        state.PauseTiming();
        form.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = Items;
}
BENCHMARK(OpenIDEInsight)->Unit(benchmark::kMillisecond);

/// From a key in the filter box, once its typing pause is over, to the narrowed matches on screen.
void IDEInsightResultsAfterAKey(benchmark::State& state) {
    StartApplication();
    TBenchManager manager;
    TIDEInsightForm form(manager);
    form.resize(400, 600);
    form.show();
    QApplication::processEvents();
    TFilterEdit& edit = form.FilterEdit();
    for (auto _ : state) {
        TypeTheLastKey(state, edit);
        constexpr int matches = (Commands + 39) / 40 + (Options + 39) / 40 + (Files + 39) / 40 + (Templates + 39) / 40;
        if (Rows(form.DrawTree()) != 4 + matches)
            state.SkipWithError("The matches are wrong");
    }
    state.counters["items"] = Items;
}
BENCHMARK(IDEInsightResultsAfterAKey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
