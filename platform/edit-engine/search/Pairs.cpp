/*
 * Finds the other half of a bracket, comment mark or quote. FindPartner looks up which pair of the
 * buffer's table starts at the position, then sends equal halves to FindQuote and the others to
 * TPartnerScan. The scan walks line by line away from its origin, counts nested pairs and compares
 * only text of the same kind as the origin. In a quiet buffer it gives up after a set distance.
 */
#include "edit-engine/search/Pairs.h"

#include <algorithm>

#include "edit-engine/EditorBuffer.h"
#include "edit-engine/Tokenizer.h"

namespace qvreditu {
namespace {

/// A quiet caret looks for a partner only to highlight it, at every repaint; so it must not read a huge text.
constexpr int QuietLineReach = 5000;
constexpr size_t QuietByteReach = 256 << 10;

enum class TTextKind { Code, Comment, String };

TTextKind KindOf(uint8_t code) {
    switch (code) {
        case scComment:
        case scPreprocessor: return TTextKind::Comment;
        case scString:
        case scCharacter: return TTextKind::String;
        default: return TTextKind::Code;
    }
}

std::string Opener(const TPairDesc& pair) {
    return pair.TwoChars ? std::string{pair.StartFirst, pair.StartSecond} : std::string{pair.StartFirst};
}

std::string Closer(const TPairDesc& pair) {
    // A pair of single characters has its closer in EndSecond, not in EndFirst.
    return pair.TwoChars ? std::string{pair.EndFirst, pair.EndSecond} : std::string{pair.EndSecond};
}

/// Quotes pair up from the start of their line: the first opens, the second closes.
std::optional<TCharPos> FindQuote(std::string_view text, TCharPos pos, char quote, bool forward) {
    // An even number of quotes before this one means that it opens. In a line with quotes at 2 and
    // 4, the one at 2 has none before it and opens, and the one at 4 has one and closes. Asking in
    // the other direction finds nothing. A closing quote has another before it, so the index below
    // cannot fall under 0.
    bool opens = std::ranges::count(text.substr(0, pos.Index), quote) % 2 == 0;
    if (opens != forward)
        return {};
    size_t partner = forward ? text.find(quote, pos.Index + 1) : text.rfind(quote, pos.Index - 1);
    return partner == text.npos ? std::nullopt : std::optional(TCharPos{static_cast<int>(partner), pos.LineNum});
}

/// Walks away from one half of a pair until the other closes it.
class TPartnerScan {
public:
    TPartnerScan(TEditorBuffer& buffer, std::string own, std::string partner, bool forward, bool nests)
        : FBuffer(buffer), FOwn(std::move(own)), FPartner(std::move(partner)), FStep(forward ? 1 : -1), FNests(nests) {}

    std::optional<TCharPos> From(TCharPos origin) {
        bool quiet = FBuffer.Has(TEdMode::Quiet);
        size_t bytesRead = 0;
        for (int line = origin.LineNum; FBuffer.Text().HasLine(line); line += FStep) {
            std::string_view text = FBuffer.Text().Line(line);
            bytesRead += text.size();
            if (quiet && (std::abs(line - origin.LineNum) > QuietLineReach || bytesRead > QuietByteReach))
                break;
            // Lines with neither half are passed over before the costlier tokenizing. The origin's
            // line always holds its own half, so the kind is set before any other line is
            // compared.
            if (text.find(FOwn) == text.npos && text.find(FPartner) == text.npos)
                continue;
            FCodes = FBuffer.Classes().Tokenize(line, text.size());
            int index = FStep > 0 ? 0 : static_cast<int>(text.size()) - 1;
            if (line == origin.LineNum) {
                FKind = KindOf(FCodes[origin.Index]);
                // Starts clear of the origin's own characters. Going back from a two-character
                // closer at 10, the first place tried is 8, since an opener at 9 would share a
                // character with it.
                index = origin.Index + FStep * static_cast<int>(FOwn.size());
            }
            if (std::optional<int> found = InLine(text, index))
                return TCharPos{*found, line};
        }
        return {};
    }

private:
    std::optional<int> InLine(std::string_view text, int index) {
        for (; index >= 0 && index < std::ssize(text); index += FStep) {
            if (KindOf(FCodes[index]) != FKind)
                continue;
            std::string_view rest = text.substr(index);
            // The depth drops only when a partner is met. In "(a(b)c)" from index 0, the "(" at 2
            // raises it to 1, the ")" at 4 lowers it to 0 and the ")" at 6 is the answer. Without
            // nesting it stays 0 and the first partner wins.
            if (rest.starts_with(FPartner) && FDepth-- == 0)
                return index;
            if (FNests && rest.starts_with(FOwn))
                ++FDepth;
        }
        return {};
    }

    TEditorBuffer& FBuffer;
    std::string FOwn, FPartner;
    int FStep;
    bool FNests;
    int FDepth = 0;
    TTextKind FKind = TTextKind::Code;
    std::span<const uint8_t> FCodes;
};

}  // namespace

std::optional<TCharPos> FindPartner(TEditorBuffer& buffer, TCharPos pos, bool forward, bool nestedComments) {
    std::string_view text = buffer.Text().Line(pos.LineNum);
    if (pos.Index >= std::ssize(text))
        return {};
    for (const TPairDesc& pair : buffer.PairTable) {
        std::string opener = Opener(pair), closer = Closer(pair);
        bool atOpener = text.substr(pos.Index).starts_with(opener);
        if (!atOpener && !text.substr(pos.Index).starts_with(closer))
            continue;
        // Only quotes heed the direction asked for; other pairs show by their half which way to
        // go.
        if (opener == closer)
            return FindQuote(text, pos, opener.front(), forward);
        // A Nestable of 1 always nests, and 2 nests only if the caller wants nested comments.
        bool nests = pair.Nestable == 1 || (pair.Nestable == 2 && nestedComments);
        return atOpener ? TPartnerScan(buffer, opener, closer, true, nests).From(pos)
                        : TPartnerScan(buffer, closer, opener, false, nests).From(pos);
    }
    return {};
}

}  // namespace qvreditu
