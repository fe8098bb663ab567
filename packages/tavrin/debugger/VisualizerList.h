#pragma once

#include <optional>

#include "base/Event.h"
#include "plugin-api/DebugProcess.h"
#include "plugin-api/DebugVisualizers.h"

namespace tavrin {

/// The registered visualizers. Among those that are enabled, a type has at most one value replacer and one custom
/// inspector: a second one is disabled. Whether one is enabled is stored.
class TVisualizerList {
public:
    using TVisualizer = Ref<IOTADebuggerVisualizer>;

    void Add(TVisualizer visualizer);
    void Remove(const TVisualizer& visualizer);
    /// In the order of adding.
    std::vector<TVisualizer> Items() const;
    bool GetEnabled(const TVisualizer& visualizer) const;
    void SetEnabled(const TVisualizer& visualizer, bool enabled);
    /// Disables before it enables, so that one may take over the types of another in one go.
    void SetStates(const std::vector<std::pair<TVisualizer, bool>>& states);

    /// Only a thread can tell which types descend from which; it may be empty. A type that any visualizer names
    /// inherits no replacer and no inspector.
    Ref<IOTADebuggerVisualizerValueReplacer> FindReplacer(std::string_view type, const Ref<IOTAThread>& thread) const;
    Ref<IOTADebuggerVisualizerCustomInspector> FindInspector(std::string_view type,
                                                             const Ref<IOTAThread>& thread) const;
    /// Its own come before those that it inherits.
    std::vector<Ref<IOTADebuggerVisualizerExternalViewer>> FindViewers(std::string_view type,
                                                                       const Ref<IOTAThread>& thread) const;

    TEvent<> Changed;

private:
    struct TItem {
        TVisualizer Visualizer;
        std::vector<TOTAVisualizedType> Types;
        bool Enabled = false;
    };

    void Enable(TItem& item, bool enabled);
    bool Conflicts(const TItem& item) const;
    template <class I>
    std::vector<Ref<I>> OfType(std::string_view type) const;
    template <class I>
    std::vector<Ref<I>> Inherited(std::string_view type, const Ref<IOTAThread>& thread) const;
    template <class I>
    Ref<I> FindOnly(std::string_view type, const Ref<IOTAThread>& thread) const;

    std::vector<TItem> FLinearList;
};

/// The inspector to show a value with: the one that the custom inspector enabled for the value's type makes, when it
/// makes one, else the debugger's own `inspector`. Only a ready inspector tells the type; result is that of the
/// inspector answered.
Ref<IOTAExpressionInspector> UseCustomInspector(const TVisualizerList& visualizers, std::string_view expression,
                                                Ref<IOTAExpressionInspector> inspector, TOTAEvaluateResult& result);

/// Among the visualizers to be enabled, two of one kind that claim one type: the message that names them both.
std::optional<std::string> FindVisualizerConflict(const std::vector<Ref<IOTADebuggerVisualizer>>& enabled);

}  // namespace tavrin
