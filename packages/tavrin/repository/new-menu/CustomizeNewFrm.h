#pragma once

namespace tavrin {

/// The dialog in which the user arranges the New menus, and picks the default application.
void CustomizeNewMenu();

}  // namespace tavrin
