#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include "base/Environment.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"

/// What the benchmarks of the search windows share: an application without a screen, and the typing of a key.
namespace tavrin::search_windows {

inline void StartApplication() {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    if (!HasAppIniFile())
        InitAppIniFile();
}

inline int Rows(TVirtualTree& tree) {
    int rows = 0;
    for (TVirtualNode* node = tree.First(); node; node = tree.Next(node))
        ++rows;
    return rows;
}

/// Untimed, the filter box comes to "gri" with its matches on screen; then, timed, the key "d" is typed and its
/// typing pause is over, up to the narrowed matches on screen.
inline void TypeTheLastKey(benchmark::State& state, TFilterEdit& edit) {
    state.PauseTiming();
    edit.clear();
    edit.Flush();
    edit.setText("gri");
    edit.Flush();
    QApplication::processEvents();
    state.ResumeTiming();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(&edit, &press);
    edit.Flush();
    QApplication::processEvents();
}

}  // namespace tavrin::search_windows
