#pragma once

#include "pellam/source-model/scanner/PascalScanner.h"

namespace pellam {

/// Passes the statements of a block, from its first token to one of `closers` that no inner block holds, and stays
/// there, as SkipTo does for a body. When the scanner has an OnStatementError it also checks them, and hands it the
/// first syntax error of the block: after that error the rest of the block is only skipped. Answers false where
/// SkipTo does.
bool PassStatements(TPascalScanner& scanner, const TTokenSet& closers);

}  // namespace pellam
