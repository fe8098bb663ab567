#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "edit-engine/Types.h"
#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

/// The text of a control as a list of lines, counted from 0. An index outside 0 to Count throws EEditorError.
class TEditStrings {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// The text of a line from 1, with its tabs expanded.
        std::function<std::string(int)> TextAtLine;
        /// Before the whole text is replaced.
        std::function<void()> CancelMouseActions;
        /// While set, the control does not repaint.
        bool& Updating;
    };

    explicit TEditStrings(THost host) : FHost(std::move(host)) {}

    int Count() const;
    std::string Get(int index) const;
    void Put(int index, std::string_view line);
    void Insert(int index, std::string_view line);
    void Add(std::string_view line) { Insert(Count(), line); }
    void Delete(int index);
    void Clear();
    std::string GetText() const;
    void SetText(std::string_view text);

    /// What is changed in between shows only at the end, and cannot be undone.
    void BeginUpdate();
    void EndUpdate();

private:
    void CheckIndex(int index) const;
    void Replace(qvreditu::TCharRange range, std::string_view text);
    void Changed();

    THost FHost;
    int FUpdateCount = 0;
};

}  // namespace tavrin
