#pragma once

/// The "Console" window, under View > Debug Windows: what the user's program prints, and a line to type its input.
/// It comes up as a program starts, with or without the debugger.
namespace drossel {

void InitConsoleView();
void DoneConsoleView();

}  // namespace drossel
