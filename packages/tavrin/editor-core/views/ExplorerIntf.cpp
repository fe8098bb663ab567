/*
 * Turns an editor position into one call on the source: indented, with a top line, or caret only.
 */
#include "tavrin/editor-core/views/ExplorerIntf.h"

#include "tavrin/editor-core/buffer/Source.h"

namespace tavrin {

void MoveEditor(ISource& source, const TEditorPosition& position) {
    if (position.Caret == 0)
        return;
    // An unset top is passed as -1 here, not 0.
    if (position.Columns > 0)
        source.ShowTextIndented(position.Top != 0 ? position.Top : -1, position.Caret, position.Columns);
    else if (position.Top != 0)
        source.ShowText(position.Top, position.Caret);
    else
        source.ShowSource(position.Caret);
}

}  // namespace tavrin
