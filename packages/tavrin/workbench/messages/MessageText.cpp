/*
 * Flattens trees of messages into text depth first, each line directly ahead of its children.
 */
#include "tavrin/workbench/messages/MessageText.h"

namespace tavrin {

void AppendLineText(TStrings& text, const TLine& line, int level, bool withChildren) {
    // Level 2 gives four spaces.
    text.push_back(std::string(2 * level, ' ') + line.GetLineText());
    if (withChildren)
        for (const auto& child : line.Children())
            AppendLineText(text, *child, level + 1);
}

TStrings GetSaveStrings(IMessageGroup& group, int level) {
    TStrings text;
    for (const auto& line : group.GetLines())
        AppendLineText(text, *line, level);
    return text;
}

TStrings GetSaveStrings(std::span<const Ref<IMessageGroup>> groups) {
    TStrings text;
    for (const auto& group : groups) {
        // A doubled ampersand in a group name stands for one: "Find && Replace" is saved as "Find
        // & Replace".
        text.push_back(ReplaceStr(group->GetGroupName(), "&&", "&"));
        std::ranges::move(GetSaveStrings(*group, 1), std::back_inserter(text));
    }
    return text;
}

}  // namespace tavrin
