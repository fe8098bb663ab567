#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tests/support/Gui.h"
#include "tests/support/Sanitized.h"
#include "ui/Hints.h"

#include <QApplication>

/// What a user sees of code completion: its list with the rows it offers, and the hints of a call's parameters.
struct CompletionWindows {
    static tavrin::TCodeCompletionManager& Manager() { return *tavrin::CodeCompletionManager(); }
    static bool ListShown() { return Manager().Viewer() && Manager().Viewer()->isVisible(); }
    static bool HintsShown() { return Manager().TokenWindow() && Manager().TokenWindow()->isVisible(); }
    /// How long a run may take when it waits for the compiler's units: reading them costs a sanitized build on a busy
    /// machine minutes.
    static constexpr unsigned RunLimitSeconds = Sanitized ? 900 : 150;
    /// Waits until `ready`, for as long as `reading` tells that the compiled units it needs are still on their way,
    /// however long that takes within the run's limit; apart from the reading, for no longer than a step's wait, or
    /// in a sanitized build, where what follows the reading runs some ten times slower, ten of them. Answers `ready()`.
    static bool WaitWhileUnitsAreRead(const std::function<bool()>& ready, const std::function<bool()>& reading) {
        using Clock = std::chrono::steady_clock;
        auto waitingSince = Clock::now();
        bool gaveUp = false;
        WaitUntil(
            [&] {
                if (ready())
                    return true;
                if (reading())
                    waitingSince = Clock::now();
                gaveUp = Clock::now() - waitingSince > std::chrono::seconds(Sanitized ? 600 : 60);
                return gaveUp;
            },
            std::chrono::seconds(RunLimitSeconds));
        return ready();
    }
    /// What the hint that shows tells: the declaration's description, or the plain hint where there is none.
    static std::string ShownHint() {
        THintWindow* hint = tessel::CurrentHintWindow();
        if (!hint || !hint->isVisible())
            return {};
        if (auto* help = dynamic_cast<tavrin::THelpInsightWindow*>(hint))
            return help->Browser().Page();
        return hint->text().toStdString();
    }
    /// The window of the View menu's Help Insight, while it shows; null when none does.
    static tavrin::THelpInsightWindow* HelpInsightShown() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<tavrin::THelpInsightWindow*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; ListShown() && i < Manager().Viewer()->ItemCount(); ++i)
            rows.push_back(Manager().GetSymbolText(i));
        return rows;
    }
};
