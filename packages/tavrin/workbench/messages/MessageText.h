#pragma once

#include <span>

#include "base/Text.h"
#include "tavrin/editor-core/messages/MsgLinesIntf.h"

/// Messages as they are copied and saved: a line of text for each, indented by two spaces a level.
namespace tavrin {

void AppendLineText(TStrings& text, const TLine& line, int level, bool withChildren = true);
TStrings GetSaveStrings(IMessageGroup& group, int level = 0);
/// Each group under its name.
TStrings GetSaveStrings(std::span<const Ref<IMessageGroup>> groups);

}  // namespace tavrin
