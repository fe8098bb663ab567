#pragma once

namespace tavrin {

/// Offers IOTAProjectManager, from when the IDE's services are created until they end. While it is offered, the
/// menu creators that plug-ins add through it put their items into the project manager's custom menus.
void InitProjectManagerServices();
void DoneProjectManagerServices();

}  // namespace tavrin
