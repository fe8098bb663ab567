#pragma once

#include <vector>

#include "base/Text.h"
#include "compiler/Callbacks.h"

namespace ormic {

/// A fault in a resource script, with its place.
struct TScriptError {
    TMessage Message;
};

struct TScriptToken {
    enum class TKind { Word, String, WideString, Symbol, End };

    bool Is(std::string_view text) const {
        return (Kind == TKind::Word || Kind == TKind::Symbol) && SameText(Text, text);
    }
    [[noreturn]] void Fail(std::string message) const;

    TKind Kind;
    /// Of a string: what stands between the quotes, with its escapes.
    std::string Text;
    std::string FileName;
    int Line;
};

/// A resource script and the files that it includes, as tokens with its directives carried out. Throws TScriptError.
class TResourceScript {
public:
    TResourceScript(const std::string& fileName, std::string_view options, const TCallbacks& callbacks);

    /// The last one is End.
    const std::vector<TScriptToken>& Tokens() const { return FTokens; }

    struct TFile {
        std::string Name, Bytes;
    };
    /// The file that a token names, beside the script or on the search path.
    TFile Read(const TScriptToken& name) const;

private:
    void Add(const TFile& file, int depth);
    void CarryOut(std::span<const TScriptToken> directive, int depth);
    void Emit(const TScriptToken& token, int depth);

    const TCallbacks& FCallbacks;
    TStrings FPath;
    std::string FCodePage;
    std::map<std::string, std::vector<TScriptToken>> FDefines;
    /// For each open conditional, whether its current branch counts.
    std::vector<bool> FBranches;
    std::vector<TScriptToken> FTokens;
};

}  // namespace ormic
