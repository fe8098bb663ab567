/*
 * Keeps marks in a hash table of vectors that own them, with an entry only for lines that have
 * marks.
 */
#include "tavrin/editor-core/marks/LineMarks.h"

namespace tavrin {

TCustomEditorLineMark* TEditorLineMarks::AddLineMark(int line, std::unique_ptr<TCustomEditorLineMark> mark) {
    // The address answered outlasts growth of the vector, which moves only the owning pointers.
    return FLines[line].emplace_back(std::move(mark)).get();
}

void TEditorLineMarks::RemoveLineMark(int line, const TCustomEditorLineMark* mark) {
    const auto found = FLines.find(line);
    if (found == FLines.end())
        return;
    std::erase_if(found->second, [&](const auto& each) { return each.get() == mark; });
    if (found->second.empty())
        FLines.erase(found);
}

TEditorLineMarks::TMarks TEditorLineMarks::MarksOf(int line) const {
    const auto found = FLines.find(line);
    // Found without operator[], which would add an empty entry for an unmarked line.
    return found == FLines.end() ? TMarks{} : TMarks{found->second};
}

}  // namespace tavrin
