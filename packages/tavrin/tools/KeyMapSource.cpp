/*
 * Reads the text of a key mapping, with the files it includes, into lists of maps, bindings,
 * defines and menu commands. Each line is joined with its continuation lines, repeated for the
 * digits if it asks for that, cut at its separators and obeyed in order, so that later lines
 * replace earlier ones. FMap, the current map, decides where keys go and holds for one file. An
 * error gets its place once, in the innermost file.
 */
#include "tavrin/tools/KeyMapSource.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Utf8.h"

namespace tavrin::tools {
namespace {

constexpr int DeepestInclude = 16;

/// The trimmed texts before and after the first separator.
std::pair<std::string, std::string> Cut(std::string_view text, std::string_view separator) {
    const size_t at = text.find(separator);
    if (at == text.npos)
        return {Trim(text), {}};
    return {Trim(text.substr(0, at)), Trim(text.substr(at + separator.size()))};
}

TKeyCode ParseKey(const std::string& name) {
    if (name.size() >= 3 && name.front() == '\'' && name.back() == '\'')
        return DecodeUtf8(name, 1).Code;
    if (name.starts_with('$'))
        return StrToInt(name);
    // Key lists are split at spaces, so a name such as Num0 has to be written as one word and gets
    // its space back here.
    const TShortCut shortCut = TextToShortCut(ReplaceStr(name, "Num", "Num "));
    if (shortCut == 0)
        throw Exception(Format("Unknown key %s", name));
    return NormalizedKeyCode(ShortCutToKeyCode(shortCut));
}

// The text must not be empty. A word runs to the next space or bracket, and the clamp covers both
// ends: if(x gives 2, (x gives 1 instead of 0, and a text with no such character gives its whole
// length.
size_t TokenLength(std::string_view text) {
    if (text.front() == '"' || text.front() == '\'') {
        const size_t close = text.find(text.front(), 1);
        if (close == text.npos)
            throw Exception("Missing closing quote");
        return close + 1;
    }
    return std::clamp<size_t>(text.find_first_of(" (){}"), 1, text.size());
}

TStrings Tokenize(std::string_view text) {
    TStrings tokens;
    while (!(text = TrimView(text)).empty()) {
        tokens.emplace_back(text.substr(0, TokenLength(text)));
        text.remove_prefix(tokens.back().size());
    }
    return tokens;
}

/// A key of the editor hides that of the main menu, so for replacing the two maps count as one.
bool ShareKeys(const std::string& map, const std::string& other) {
    auto isGlobal = [](const std::string& name) { return IndexText(name, {"Editor", "System"}) >= 0; };
    return SameText(map, other) || (isGlobal(map) && isGlobal(other));
}

// Equal sequences count too. Ctrl+K and Ctrl+K B are such a pair, Ctrl+K B and Ctrl+K C are not.
bool OneBeginsTheOther(const TKeySequence& a, const TKeySequence& b) {
    const auto [restOfA, restOfB] = std::ranges::mismatch(a, b);
    return restOfA == a.end() || restOfB == b.end();
}

class TParser {
public:
    explicit TParser(const TSourceLoader& load) : FLoad(load) {}

    void ParseFile(const std::string& fileName) {
        const TScopedValue depth(FDepth, FDepth + 1);
        // An included file starts without a map, and the map of the including file is back when it
        // ends.
        const TScopedValue map(FMap, {});
        if (FDepth > DeepestInclude)
            throw Exception("The files include each other");

        const TStrings lines = SplitLines(FLoad(fileName));
        for (size_t next = 0; next < lines.size();) {
            const std::string place = Format("%s:%d", fileName, next + 1);
            std::string line = lines[next++];
            // The leading space is kept, so it parts the joined pieces. Such lines also carry on a
            // # comment.
            while (next < lines.size() && lines[next].starts_with(' '))
                line += lines[next++];
            try {
                ParseRepeated(Trim(line), place);
            } catch (const EKeyMapSourceError&) {
                // The error already has its place in an included file.
                throw;
            } catch (const Exception& error) {
                throw EKeyMapSourceError(place + ": " + error.Message());
            }
        }
    }

    TKeyMapSource Source;

private:
    void ParseRepeated(const std::string& line, const std::string& place) {
        if (line.empty() || line.starts_with('#'))
            return;
        if (!ContainsStr(line, "%d"))
            return ParseLine(line, place);
        for (int digit = 0; digit <= 9; ++digit)
            ParseLine(ReplaceStr(line, "%d", std::to_string(digit)), place);
    }

    // The items are cut off first, then the program, and both separators count only with spaces
    // around them. Defines are looked up when compiling, so the last one of a name also serves the
    // lines before it.
    void ParseLine(const std::string& line, const std::string& place) {
        const auto [binding, items] = Cut(line, " -> ");
        const auto [head, body] = Cut(binding, " = ");
        const auto [word, name] = Cut(head, " ");
        const TProgramText program{place, Tokenize(body)};
        if (word == "include")
            ParseFile(name);
        else if (word == "map")
            SelectMap(name);
        else if (word == "define")
            Source.Defines[name] = program;
        else if (word == "command")
            Source.MenuCommands[name] = program;
        else if (word == "unbind")
            Unbind(ParseKeys(name));
        else
            Bind({FMap, ParseKeys(head), program, SplitList(items, ',')});
    }

    void SelectMap(const std::string& name) {
        FMap = name;
        if (IndexText(name, Source.Maps) < 0)
            Source.Maps.push_back(name);
    }

    TKeySequence ParseKeys(const std::string& text) const {
        if (FMap.empty())
            throw Exception("A key needs a map line before it");
        TKeySequence keys;
        for (const std::string& name : SplitList(text, ' '))
            keys.push_back(ParseKey(name));
        return keys;
    }

    // A key cannot be both complete and a prefix: binding Ctrl+K removes Ctrl+K B, and the other
    // way round.
    void Unbind(const TKeySequence& keys) {
        std::erase_if(Source.Bindings, [&](const TSourceBinding& old) {
            return ShareKeys(old.Map, FMap) && OneBeginsTheOther(old.Keys, keys);
        });
    }

    void Bind(TSourceBinding binding) {
        if (binding.Program.Tokens.empty() && binding.MenuItems.empty())
            throw Exception("A key needs a program or a menu item");
        // One key without a program, two with one; the image has room for two codes per item.
        if (!binding.MenuItems.empty() && binding.Keys.size() > (binding.Program.Tokens.empty() ? 1 : 2))
            throw Exception("A menu item cannot have that many keys");
        // This comes before the new binding is added, or it would remove itself.
        Unbind(binding.Keys);
        Source.MenuItems.insert(binding.MenuItems.begin(), binding.MenuItems.end());
        Source.Bindings.push_back(std::move(binding));
    }

    const TSourceLoader& FLoad;
    std::string FMap;
    int FDepth = 0;
};

}  // namespace

TKeyMapSource ParseKeyMap(const std::string& fileName, const TSourceLoader& load) {
    TParser parser(load);
    parser.ParseFile(fileName);
    // A member is not moved by return on its own; without this the whole mapping would be copied.
    return std::move(parser.Source);
}

}  // namespace tavrin::tools
