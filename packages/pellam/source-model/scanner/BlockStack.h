#pragma once

#include <vector>

#include "plugin-api/PascalSymbols.h"

namespace pellam {

struct TBlockInfo {
    /// What opened it; EndOfFile stands for no block.
    TToken Token = tk::EndOfFile;
    /// Of the text of the token that opened it.
    char FirstChar = 0, LastChar = 0;
    /// An "except" or "finally" of this "try" lies before the cursor.
    bool IntermediateSeen = false;
    int Pos = 0;
};

/// The blocks that are open at the point that a scan has reached, and the one that encloses the cursor.
class TBlockStack {
public:
    /// Both do nothing while the stack is disabled.
    void Push(const TBlockInfo& block);
    void Pop(int position);
    void Reset();
    /// For the innermost block.
    void SetIntermediateSeen();

    int Count() const { return static_cast<int>(FBlocks.size()); }
    /// The innermost is 0.
    const TBlockInfo& Block(int index) const { return FBlocks.at(Count() - 1 - index); }

    int CursorPos = 0;
    bool Enabled = true;
    /// The innermost block that opened before the cursor and was not closed before it.
    TBlockInfo ActiveBlock;

private:
    std::vector<TBlockInfo> FBlocks;
};

}  // namespace pellam
