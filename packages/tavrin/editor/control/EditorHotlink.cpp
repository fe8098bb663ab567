/*
 * Keeps the link in the painter alone, so that what is painted and what Get returns cannot differ,
 * and repaints only when the position changes.
 */
#include "tavrin/editor/control/EditorHotlink.h"

#include <algorithm>

#include "base/Text.h"
#include "tavrin/editor/control/EditorPageState.h"
#include "tavrin/editor/control/paint/EditorPainter.h"

namespace tavrin {

const std::optional<TEdPos>& TEditorHotlink::Get() const {
    return FHost.Painter.Hotlink();
}

void TEditorHotlink::Set(std::optional<TEdPos> pos) {
    if (pos == Get())
        return;
    FHost.Painter.SetHotlink(pos);
    FHost.RefreshOne();
}

// Grows the name both ways from the link: column 6 of "x = foo.bar" gives "foo". Bytes from 0x80
// count as part of a name.
std::string TEditorHotlink::Text() const {
    const std::optional<TEdPos>& link = Get();
    if (!link)
        return {};
    const std::string text = FHost.PageState.TextAtLine(link->LineNum);
    const auto inName = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_' || (c & 0x80); };
    const auto at = text.begin() + std::min<ptrdiff_t>(link->Col - 1, std::ssize(text));
    return {std::find_if_not(std::reverse_iterator(at), text.rend(), inName).base(),
            std::find_if_not(at, text.end(), inName)};
}

}  // namespace tavrin
