#pragma once

#include "pellam/source-model/scanner/PascalScanner.h"

namespace pellam {

/// Passes the statements of a block, from its first token to one of `closers` that no inner block holds, and stays
/// there, as SkipTo does for a body. When the scanner has an OnStatementError it also checks them, and hands it the
/// first syntax error of the block: after that error the rest of the block is only skipped. Answers false where
/// SkipTo does.
bool PassStatements(TPascalScanner& scanner, const TTokenSet& closers);

/// Passes a run of characters that no Pascal holds, such as "!!" typed after a declaration, and hands the scanner's
/// OnStatementError an error at the first, as the compiler stops there. Such an error stops no edit of the unit, for
/// it moves nothing that a parse finds. Answers whether there was one.
bool PassStrayCharacters(TPascalScanner& scanner);

}  // namespace pellam
