#pragma once

#include <string>
#include <vector>

#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/services/ui/TokenWindow.h"

/// What a user sees of code completion: its list with the rows it offers, and the hints of a call's parameters.
struct CompletionWindows {
    static tavrin::TCodeCompletionManager& Manager() { return *tavrin::CodeCompletionManager(); }
    static bool ListShown() { return Manager().Viewer() && Manager().Viewer()->isVisible(); }
    static bool HintsShown() { return Manager().TokenWindow() && Manager().TokenWindow()->isVisible(); }
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; ListShown() && i < Manager().Viewer()->ItemCount(); ++i)
            rows.push_back(Manager().GetSymbolText(i));
        return rows;
    }
};
