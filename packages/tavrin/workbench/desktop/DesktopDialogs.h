#pragma once

/// The three dialogs about layouts. Each answers whether it was accepted.
namespace tavrin {

bool SaveDesktopDialog();
bool RuntimeDesktopDialog();
bool DeleteDesktopDialog();

}  // namespace tavrin
