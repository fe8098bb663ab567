#pragma once

#include "base/Interfaces.h"

class QIcon;
inline namespace kiriv {
struct TCellStyle;
}
inline namespace tessel {
class TImageList;
}

/// How the project manager's nodes look, for the OnGetStyle and OnGetImage of any tree that shows them.
namespace tavrin {

/// Bold for what is active, and in the node's own colour.
void StyleProjectItem(const Ref<IInterface>& item, TCellStyle& style);
/// The item's image with its overlay, faded unless the item is open. Null for an item without an IIndexObject.
QIcon ProjectItemIcon(const Ref<IInterface>& item, const TImageList& images);

}  // namespace tavrin
