#pragma once

/// The main window's own toolbars, on the window the IDE answers for. Packages add buttons to them, and toolbars beside them.
namespace tavrin {
struct IQuorvelIDE;
}

namespace host {

/// Makes them, still empty.
void AddToolBars(tavrin::IQuorvelIDE& ide);
/// Once the packages have brought their commands: adds the buttons, then applies what the user has changed.
void LoadToolBars(tavrin::IQuorvelIDE& ide);
/// Opens the customize window over them. What the user changes is stored, and Reset puts back what LoadToolBars made.
void CustomizeToolBars(tavrin::IQuorvelIDE& ide);

}  // namespace host
