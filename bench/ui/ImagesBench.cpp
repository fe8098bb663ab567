#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStandardPaths>
#include <thread>

#include "base/Environment.h"
#include "base/Files.h"
#include "tests/support/Gui.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace {

/// The names of icons that the theme has, each handed out once: an icon's file is looked up once in a process.
class TFreshNames {
public:
    TFreshNames() {
        const std::string folder = FromQt(QStandardPaths::locate(
            QStandardPaths::GenericDataLocation, "icons/breeze/actions/16", QStandardPaths::LocateDirectory));
        for (const TFileInfo& file : ListDirectory(folder, "*.svg"))
            FNames.push_back(file.Name.substr(0, file.Name.size() - 4));
    }
    std::vector<std::string> Take(size_t count) {
        std::vector<std::string> taken;
        for (; count > 0 && FNext < FNames.size(); --count)
            taken.push_back(FNames[FNext++]);
        return taken;
    }

private:
    std::vector<std::string> FNames;
    size_t FNext = 0;
};

TFreshNames& FreshNames() {
    static TFreshNames names;
    return names;
}

/// The names of a menu's icons that no menu before had, 40 of them; none, with the benchmark told why, where the theme
/// has too few left.
std::vector<std::string> FreshMenuNames(benchmark::State& state) {
    constexpr size_t MenuIcons = 40;
    std::vector<std::string> names = FreshNames().Take(MenuIcons);
    if (names.size() < MenuIcons) {
        state.SkipWithError("The theme has too few icons");
        names.clear();
    }
    return names;
}

void UseOffscreenDisplay() {
    static const TTempDirectory home;
    SetProcessEnvironmentVariable("XDG_CACHE_HOME", home / "cache");
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
}

/// A menu's icons are made as it is built, and it is shown a moment later, as the main menus are after the start.
std::vector<QIcon> BuildAMenu(const std::vector<std::string>& names) {
    std::vector<QIcon> icons;
    for (const std::string& name : names)
        icons.push_back(ThemeIcon(name));
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return icons;
}

/// What the first showing of a menu of 40 icons asks of the icons' files.
// Last measured (release, offscreen, 15 cores under a load of 6 to 8), the build before and after the files of icons
// made were looked up on a thread of their own as they were made: 205 us -> 42.1, 47.6 us, a look at the disk or more
// for each icon before, none after.
void FindTheFilesOfAMenusIcons(benchmark::State& state) {
    UseOffscreenDisplay();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::string> names = FreshMenuNames(state);
        if (names.empty())
            break;
        const std::vector<QIcon> icons = BuildAMenu(names);
        state.ResumeTiming();
        for (const std::string& name : names)
            benchmark::DoNotOptimize(ThemeIconExists(name));
    }
}
BENCHMARK(FindTheFilesOfAMenusIcons)->Iterations(20)->Unit(benchmark::kMicrosecond);

/// The first showing of a menu of 40 icons, drawn from their files: the cache of drawn pictures is empty.
// Last measured as above: 777, 803 us -> 789, 831 us: drawing the pictures from their files is the most of it.
void ShowAMenuFirst(benchmark::State& state) {
    UseOffscreenDisplay();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::string> names = FreshMenuNames(state);
        if (names.empty())
            break;
        QMenu menu;
        const std::vector<QIcon> icons = BuildAMenu(names);
        for (size_t item = 0; item < names.size(); ++item)
            menu.addAction(icons[item], ToQt(names[item]));
        state.ResumeTiming();
        menu.popup({0, 0});
        menu.repaint();
        state.PauseTiming();
        menu.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(ShowAMenuFirst)->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
