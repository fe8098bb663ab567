#pragma once

#include "drossel/cpu/DisView.h"

namespace tavrin {
class TEditView;
}

namespace drossel {

class TCPUDisassemblyView;
class TCPUMemoryView;
class TCPURegistersView;
class TCPUStackView;

/// The panes that any of the registered engine debuggers offers; the CPU windows' commands are there for these.
TCPUPaneTypes SupportedCPUPanes();

/// Asks for an address, proposing the expression at the page's caret, and shows it: its source line when it has
/// one, else its code.
void GotoAddress(tavrin::TEditView* page = nullptr);
/// The code of the page's caret line, or of the execution point when that line has none.
void ViewCPUAtCaret(tavrin::TEditView& page);

/// The windows of the panes that have been made; null until then, and before the commands start and after they end.
TCPUDisassemblyView* FindDisassemblyWindow();
TCPURegistersView* FindRegistersWindow();
TCPUStackView* FindCPUStackWindow();
/// From 1 to 4.
TCPUMemoryView* FindMemoryDumpWindow(int number);

/// The CPU view's commands in the View, Run and Search menus and in the editor's local menu, once the main window
/// exists; the CPU page's class for desktops; the windows of the panes.
void InitVornDebugCmds();
void DoneVornDebugCmds();

}  // namespace drossel
