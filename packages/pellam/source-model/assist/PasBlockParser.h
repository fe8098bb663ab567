#pragma once

#include "pellam/source-model/scanner/PascalScanner.h"

namespace pellam {

/// Finds the block that the cursor is in, and whether the routine or declaration around it lacks a closer.
class TPascalBlockParser {
public:
    /// The "begin" of a program, which is never completed.
    static constexpr TToken MainBlock = 146;

    /// Walks the text. An error in it ends the walk with what was found so far.
    TPascalBlockParser(std::string text, int cursorPos);

    /// Nothing when all blocks are closed, or the cursor lies in a comment or in code that a condition leaves out.
    std::optional<TBlockInfo> UnclosedBlock() const;

private:
    enum class TPlace { InBody, InDecl, InRecord, InInitFini };
    using TMode = TFlagSet<TPlace>;

    void MoveForward();
    /// Walks until the block that is open ends.
    void Collect(TMode mode);
    /// Each of these walks what starts at the token, and answers whether Collect goes on.
    bool CollectRoutine(TMode mode);
    bool CollectBlock(TMode mode);
    bool CollectEnd();
    bool CollectSection(TMode mode);
    void CollectType(TMode mode);

    void CollectMethod(TMode mode);
    /// From the routine's keyword to its declarations. False when it has no body.
    bool SkipHeading();
    bool ParseClassDecl();
    /// Forgets the blocks so far. False, which ends the walk, when the cursor has been passed.
    bool StartAfresh();
    /// Closes the innermost block if the closer fits it, and else gives up.
    void Close(bool fits, int position);
    TToken Innermost() const;

    TPascalScanner FScanner;
    TToken FLastTok = tk::EndOfFile;
    bool FInInterface = false;
};

}  // namespace pellam
