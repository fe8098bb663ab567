#pragma once

#include <functional>
#include <memory>

#include "edit-engine/Commands.h"
#include "edit-engine/EditorBuffer.h"
#include "edit-engine/PaintContext.h"
#include "edit-engine/Tokenizer.h"
#include "edit-engine/View.h"

namespace qvreditu {

/// The syntax ids that are never handed out.
enum TSyntaxLang : uint8_t { slNone = 0, slCpp = 1, slPascal = 2, slSQL = 3, slIDL = 5, slCSharp = 6 };

/// The edit engine: it makes buffers, runs commands on their views and gives their lines to be painted. It takes no
/// lock; a client with several threads overrides the five virtual entries. It must outlive its buffers.
class TEkInstance {
public:
    virtual ~TEkInstance() = default;

    /// Gives a view an empty buffer. False if it has one already.
    virtual bool EkNew(TEkView& view);
    /// Ends the view's buffer: every view of the ring is left alone and without one.
    virtual void EkEnd(TEkView& view);
    virtual TEdResult EkEval(TEkView& view, TEdCmdList commands);
    virtual void EkBeginPaint(TEkView& view, TPaintContext& context, bool tabsToSpaces);
    /// A line that does not exist is empty. With `foldContext`, a folded block shows as its description.
    virtual void EkGetLineContents(TEkView& view, int line, TPaintContext& context, bool foldContext);

    /// Buffers meet it when their syntax id is next set.
    TTokenizer& EkRegisterTokenizer(uint8_t syntaxLang, std::shared_ptr<TTokenizer> tokenizer) {
        return FTokenizers.Register(syntaxLang, std::move(tokenizer));
    }
    bool EkTokenizerIsRegistered(uint8_t syntaxLang) const { return FTokenizers.IsRegistered(syntaxLang); }
    /// Null when none is registered.
    std::shared_ptr<TTokenizer> FindTokenizer(uint8_t syntaxLang) const { return FTokenizers.Find(syntaxLang); }
    void EkEnumRegisteredTokenizers(const std::function<void(uint8_t syntaxLang, TTokenizer&)>& visit) const {
        FTokenizers.ForEach(visit);
    }
    /// Throws when all ids are taken.
    uint8_t EkMakeSyntaxID();

private:
    TTokenizers FTokenizers;
    uint8_t FLastSyntaxId = slCSharp;
};

}  // namespace qvreditu
