#pragma once

#include <string>

#include "plugin-api/Breakpoints.h"

namespace tavrin {

class TDesktopParser;

/// How a breakpoint's properties and enabled state stand in a line of the desktop file, after what places it (a file
/// and line, or an address): the expression, pass count, enabled flag, group, the actions, log and evaluation,
/// groups to enable and disable, the frames to log and the thread condition.
std::string BreakpointPropertiesLine(const TOTABreakpointProperties& properties, bool enabled);

/// Reads what BreakpointPropertiesLine wrote, from where the parser stands.
TOTABreakpointProperties ReadBreakpointProperties(TDesktopParser& parser, bool& enabled);

}  // namespace tavrin
