/*
 * Keeps the open blocks as a stack during a scan. ActiveBlock follows the innermost one only while
 * the positions passed in lie before CursorPos, so it stays as it was once the scan goes beyond
 * the cursor.
 */
#include "pellam/source-model/scanner/BlockStack.h"

namespace pellam {

void TBlockStack::Push(const TBlockInfo& block) {
    if (!Enabled)
        return;
    FBlocks.push_back(block);
    if (block.Pos < CursorPos)
        ActiveBlock = block;
}

void TBlockStack::Pop(int position) {
    if (!Enabled || FBlocks.empty())
        return;
    FBlocks.pop_back();
    if (position < CursorPos)
        ActiveBlock = FBlocks.empty() ? TBlockInfo{} : FBlocks.back();
}

void TBlockStack::SetIntermediateSeen() {
    // Needs an open block: back() of an empty vector is undefined.
    FBlocks.back().IntermediateSeen = true;
    ActiveBlock = FBlocks.back();
}

void TBlockStack::Reset() {
    FBlocks.clear();
    ActiveBlock = {};
    Enabled = true;
}

}  // namespace pellam
