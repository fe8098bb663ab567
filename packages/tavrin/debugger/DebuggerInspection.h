#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/Debugger.h"

namespace tavrin {

/// Inspecting an expression's value in its own window, which the active debugger does when it can.
class TDebuggerInspection {
public:
    /// What it asks of the debugger manager. The hooks are read when called, so they may be set later.
    struct THost {
        std::function<std::vector<Ref<IOTADebugger>>()> Debuggers;
        std::function<Ref<IOTADebugger>()> Current;
        std::function<Ref<IOTAProcess>()> CurrentProcess;
        /// Whether some part of the IDE offers inspection; none while it is empty.
        const std::function<bool()>& CanInspectQuery;
        /// Asks the user for an expression; nothing when the user cancels, or while it is empty.
        const std::function<std::optional<std::string>()>& AskExpression;
    };

    explicit TDebuggerInspection(THost host) : FHost(std::move(host)) {}

    /// Somebody offers inspection, and a debugger can do it.
    bool Supported() const;
    /// The current process stands still.
    bool Possible() const;
    /// With a file name in the scope of its line. Without an expression the user is asked for one.
    void Inspect(std::string_view expression, std::string_view fileName, int line) const;

private:
    THost FHost;
};

}  // namespace tavrin
