#pragma once

namespace tavrin {

/// Registers the container creator "DefaultTool", which gives a plain node to a file that names it.
void InitDefaultTool();
void DoneDefaultTool();

}  // namespace tavrin
