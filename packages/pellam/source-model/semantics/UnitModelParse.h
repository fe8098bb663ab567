#pragma once

#include <memory>
#include <string>

#include "pellam/source-model/semantics/ParsedUnit.h"

namespace pellam {
struct TUnitParse;
}

namespace pellam::semantics {

/// Reads a unit, program or library with the IDE's own parser (`TUnitManager`) into completion's model
/// (`ModelOfUnitSymbol`), and answers it with the tokens of the text, the routines that
/// have a body, where the implementation and a main block stand, and the first syntax error of the parse. Given a
/// parse of this same text that another reader made, such as the editor's, the model is made from that one instead.
/// Never throws but for lack of memory.
TParsedUnit ParseUnitModel(std::string text, const std::string& fileName, const TUnitParse* parse = nullptr);
/// The same, sharing the text, which nobody changes, with whoever gave it, such as the editor whose text it is: the
/// tokens hold it rather than a copy.
TParsedUnit ParseUnitModel(std::shared_ptr<const std::string> text, const std::string& fileName,
                           const TUnitParse* parse = nullptr);

/// Reads a unit again after an edit of the text that `previous` was read from, as `ParseUnitModel` would: where the
/// edit stays inside the statements of one body and `previous` alone holds its model, the model is kept, moved with
/// the text (`KeepAfterEdit`); any other edit, or a model that another holds, has the whole text read again, or its
/// model made from `parse`.
TParsedUnit ParseUnitModelAfterEdit(const TParsedUnit& previous, std::shared_ptr<const std::string> text,
                                    const std::string& fileName, const TUnitParse* parse = nullptr);
TParsedUnit ParseUnitModelAfterEdit(const TParsedUnit& previous, std::string text, const std::string& fileName,
                                    const TUnitParse* parse = nullptr);

}  // namespace pellam::semantics
