#pragma once

#include "plugin-api/DebugVisualizers.h"

inline namespace tessel {
class TMenu;
}

/// The windows that external viewers open on a value, kept up to date while the program stops and runs.
namespace tavrin {

struct TViewedValue {
    TOTAVisualizedValue Value;
    int Left = 0, Top = 0;
};

/// A command for each viewer that applies to the value's type, the viewers of the type itself first.
void PopulateMenuWithExternalViewers(TMenu& menu, const TViewedValue& value);

/// Opens the viewer on the value, which is then evaluated again on the current thread whenever the program stops.
/// The viewer learns that the value is unavailable while the program runs or when it is out of scope, and is closed
/// when its thread ends.
void ShowExternalViewer(const Ref<IOTADebuggerVisualizerExternalViewer>& viewer, const TViewedValue& value);

/// How many viewers are open.
size_t OpenExternalViewerCount();
/// When debugging ends for good.
void CloseExternalViewers();

}  // namespace tavrin
