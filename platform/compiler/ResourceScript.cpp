/*
 * Reads a resource script into one flat list of tokens, with directives carried out, defines
 * replaced and an End token last. The constructor takes the options and then calls Add for the
 * script; Add splits a file into tokens and hands each directive line to CarryOut, which calls Add
 * again for an include. Other tokens pass through Emit, unless a branch is switched off. Defines
 * and open branches are shared by all files of the script, so the order of reading matters.
 */
#include "compiler/ResourceScript.h"

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "compiler/Options.h"

namespace ormic {
namespace {

using enum TScriptToken::TKind;

// Limits both nested includes and defines within defines, either of which could otherwise go on
// without end.
constexpr int MaxDepth = 16;

/// Takes a string off the text, which starts after its opening quote. A quote inside it is doubled.
std::optional<std::string> TakeString(std::string_view& text) {
    // A string has to close on its own line. If it does not, the text is left as it was and
    // nothing is answered.
    for (size_t i = 0; i < text.size() && text[i] != '\n'; ++i) {
        if (text[i] != '"')
            continue;
        if (text.substr(i).starts_with("\"\"")) {
            // Steps over the second quote of a pair, so that it is not taken for the end: from
            // a""b" c comes a"b, and the text goes on after the closing quote.
            ++i;
            continue;
        }
        std::string contents = ReplaceStr(text.substr(0, i), "\"\"", "\"");
        text.remove_prefix(i + 1);
        return contents;
    }
    return {};
}

std::vector<TScriptToken> Tokenize(std::string_view text, const std::string& fileName) {
    std::vector<TScriptToken> tokens;
    int line = 1;
    // Takes characters off the front and keeps the line count in step. A count beyond the end,
    // such as npos from a failed find, takes all that is left.
    const auto take = [&](size_t count) {
        const std::string_view taken = text.substr(0, count);
        line += static_cast<int>(std::ranges::count(taken, '\n'));
        text.remove_prefix(taken.size());
        return std::string(taken);
    };
    while (!text.empty()) {
        if (IsBlank(text[0])) {
            take(1);
        } else if (text.starts_with("//") || text[0] == ';') {
            take(text.find('\n'));
        } else if (text.starts_with("/*")) {
            take(text.find("*/", 2));
            take(2);
        } else if (text[0] == '"' || text.starts_with("L\"")) {
            const bool wide = take(text.find('"') + 1).size() > 1;
            // Added before its contents are read, so that an unterminated string is reported at
            // the line where it starts.
            TScriptToken& token = tokens.emplace_back(wide ? WideString : String, "", fileName, line);
            const auto contents = TakeString(text);
            if (!contents)
                token.Fail("Unterminated string");
            token.Text = *contents;
        } else if (ContainsStr("#,{}", text.substr(0, 1))) {
            tokens.push_back({Symbol, take(1), fileName, line});
        } else {
            // The branches above have dealt with all characters that end a word, so at least one
            // is taken here and the loop moves on. Slashes do not end a word, which keeps a path,
            // or even "a//b", in one piece.
            const auto end =
                std::ranges::find_if(text, [](char c) { return IsBlank(c) || ContainsStr("\",{};", {&c, 1}); });
            tokens.push_back({Word, take(end - text.begin()), fileName, line});
        }
    }
    return tokens;
}

}  // namespace

void TScriptToken::Fail(std::string message) const {
    throw TScriptError{{.Text = std::move(message), .FileName = FileName, .Line = Line}};
}

TResourceScript::TResourceScript(const std::string& fileName, std::string_view options, const TCallbacks& callbacks)
    : FCallbacks(callbacks) {
    for (const std::string& argument : SplitArguments(options)) {
        // An argument shorter than two characters gives an empty value instead of an exception
        // from substr.
        const std::string value = argument.substr(std::min<size_t>(2, argument.size()));
        const size_t equals = value.find('=');
        if (argument.starts_with("-i"))
            FPath.push_back(ExpandFileName(value, ExtractFileDir(fileName)));
        else if (argument.starts_with("-c"))
            FCodePage = value;
        else if (argument.starts_with("-d"))
            FDefines[value.substr(0, equals)] = Tokenize(equals == value.npos ? "1" : value.substr(equals + 1), {});
    }
    TScriptToken end{End, "", fileName, 0};
    auto bytes = callbacks.ReadFile(fileName);
    if (!bytes)
        end.Fail(Format("File not found: '%s'", fileName));
    Add({fileName, std::move(*bytes)}, 0);
    end.Line = FTokens.empty() ? 1 : FTokens.back().Line;
    if (!FBranches.empty())
        end.Fail("#endif expected");
    FTokens.push_back(end);
}

TResourceScript::TFile TResourceScript::Read(const TScriptToken& name) const {
    // The directory of the file that holds the name comes first, then those of "-i" in the order
    // given.
    TStrings path{ExtractFileDir(name.FileName)};
    path.insert(path.end(), FPath.begin(), FPath.end());
    for (const auto& directory : path) {
        const std::string fileName = FindPathIgnoringCase(ExpandFileName(name.Text, directory));
        if (auto bytes = FCallbacks.ReadFile(fileName))
            return {fileName, std::move(*bytes)};
    }
    name.Fail(Format("File not found: '%s'", name.Text));
}

void TResourceScript::Add(const TFile& file, int depth) {
    // The code page is only for files that do not tell their own encoding by a preamble; the rest,
    // and code page 65001, go through DecodeText.
    const bool byCodePage = !FCodePage.empty() && FCodePage != "65001" && !DetectPreamble(file.Bytes);
    const auto tokens =
        Tokenize(byCodePage ? Transcode(file.Bytes, "CP" + FCodePage, "UTF-8") : DecodeText(file.Bytes), file.Name);
    for (auto token = tokens.begin(); token != tokens.end();) {
        if (token->Is("#")) {
            // A directive is all that follows the "#" on its line. A "#" alone is passed over.
            const auto end =
                std::find_if(token, tokens.end(), [&](const auto& next) { return next.Line != token->Line; });
            if (end - token > 1)
                CarryOut({token + 1, end}, depth);
            token = end;
        } else {
            // One switched-off branch at any level is enough to drop the token.
            if (std::ranges::count(FBranches, false) == 0)
                Emit(*token, 0);
            ++token;
        }
    }
}

void TResourceScript::CarryOut(std::span<const TScriptToken> directive, int depth) {
    const TScriptToken& name = directive[0];
    const auto argument = [&]() -> const TScriptToken& {
        if (directive.size() < 2)
            name.Fail(Format("#%s needs a name", name.Text));
        return directive[1];
    };
    if (name.Is("ifdef") || name.Is("ifndef")) {
        // Branches are tracked inside switched-off text too, so that each #endif closes its own
        // #ifdef. The comparison turns the answer round for #ifndef.
        FBranches.push_back(FDefines.contains(argument().Text) == name.Is("ifdef"));
    } else if (name.Is("else") || name.Is("endif")) {
        if (FBranches.empty())
            name.Fail(Format("#%s without #ifdef", name.Text));
        if (name.Is("else"))
            FBranches.back().flip();
        else
            FBranches.pop_back();
    } else if (name.Is("if") || name.Is("elif")) {
        name.Fail(Format("#%s is not supported", name.Text));
    } else if (std::ranges::count(FBranches, false) > 0 || name.Is("pragma")) {
        return;
    } else if (name.Is("define")) {
        auto& value = FDefines[argument().Text];
        // The call of argument() has made sure of two tokens, so the start lies within the
        // directive. "#define X" gives an empty list: #ifdef finds X, and X in the script yields
        // no tokens.
        value.assign(directive.begin() + 2, directive.end());
    } else if (name.Is("undef")) {
        FDefines.erase(argument().Text);
    } else if (name.Is("include")) {
        if (depth == MaxDepth)
            name.Fail("Files are included too deeply");
        // A copy, so that the angle brackets can be removed. It keeps its file name, from which
        // Read takes the first directory.
        TScriptToken file = argument();
        if (file.Kind == Word && file.Text.starts_with('<') && file.Text.ends_with('>'))
            file.Text = file.Text.substr(1, file.Text.size() - 2);
        Add(Read(file), depth + 1);
    } else {
        name.Fail(Format("#%s is not supported", name.Text));
    }
}

// Replaces defines where they are used, not where they are made: with A defined as B and B later
// as 5, A gives 5. Only words are looked up, so quoted strings stay as they are. Each part takes
// the place of the word it replaces, so that errors point to the use.
void TResourceScript::Emit(const TScriptToken& token, int depth) {
    const auto define = token.Kind == Word ? FDefines.find(token.Text) : FDefines.end();
    if (define == FDefines.end())
        return FTokens.push_back(token);
    if (depth == MaxDepth)
        token.Fail(Format("'%s' is defined by itself", token.Text));
    for (const auto& part : define->second)
        Emit({part.Kind, part.Text, token.FileName, token.Line}, depth + 1);
}

}  // namespace ormic
