/*
 * Adds the module explorer's options page and takes it away again.
 */
#pragma once

namespace tavrin {

void InitModExplorerPage();
void DoneModExplorerPage();

}  // namespace tavrin
