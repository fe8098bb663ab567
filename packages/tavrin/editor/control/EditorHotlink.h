#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tavrin/editor-core/kernel/EK.h"

namespace tavrin {

class TEditorPageState;
class TEditorPainter;

/// The identifier of an editor control's page that Ctrl and the mouse have made a link, which the painter
/// underlines and a click follows.
class TEditorHotlink {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        /// Keeps the link, to paint it.
        TEditorPainter& Painter;
        const TEditorPageState& PageState;
        /// Repaints the control after the link moved.
        std::function<void()> RefreshOne;
    };

    explicit TEditorHotlink(THost host) : FHost(std::move(host)) {}

    /// A position in the identifier; nothing without a link.
    const std::optional<TEdPos>& Get() const;
    void Set(std::optional<TEdPos> pos);
    /// The whole identifier; empty without a link.
    std::string Text() const;

private:
    THost FHost;
};

}  // namespace tavrin
