#pragma once

#include <memory>
#include <span>
#include <vector>

#include "edit-engine/text/TextChange.h"
#include "edit-engine/text/TextStore.h"

namespace qvreditu {

class TTokenizer;

/// Keeps the tokenizer's line classes in a text. They are right for a leading part of it, which grows on demand.
class TLineClasses {
public:
    explicit TLineClasses(TTextStore& text) : FText(text) {}

    TTokenizer* Tokenizer() const { return FTokenizer.get(); }
    /// Forgets all classes, also when the tokenizer stays the same.
    void SetTokenizer(std::shared_ptr<TTokenizer> tokenizer);
    void Invalidate();

    /// The syntax codes of a line's first `length` bytes, valid until the next call. Those of a long line are kept
    /// until the text changes, so that painting it again does not read it again.
    std::span<const uint8_t> Tokenize(int line, size_t length);
    /// Answers whether the lines below the change may have other colours now.
    bool Follow(const TTextChange& change);

private:
    uint8_t ClassAfter(int line) const;
    uint8_t ClassOf(int line);

    TTextStore& FText;
    std::shared_ptr<TTokenizer> FTokenizer;
    int FKnownLines = 0;
    std::vector<uint8_t> FCodes;
    /// The long line whose codes FCodes holds, else 0.
    int FCodesLine = 0;
    /// Without a tokenizer, as many as the longest line asked for.
    std::vector<uint8_t> FPlainCodes;
};

}  // namespace qvreditu
