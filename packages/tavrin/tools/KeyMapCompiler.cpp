/*
 * Turns a parsed key mapping into one binary image. The generator compiles program tokens by
 * recursive descent; the writer builds a tree of keys for each map and lays the sections out
 * behind a header. Both number names in one shared table, and programs gather in one pool, so
 * whatever adds to these must run before they are written out. Offsets are 16-bit words, cut off
 * silently while the parts grow, and only the size check at the end makes them valid.
 */
#include "tavrin/tools/KeyMapCompiler.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Utf8.h"
#include "tavrin/editor-core/keymap/KeyMapImage.h"
#include "tavrin/tools/ImageBytes.h"

namespace tavrin::tools {
namespace {

// Eleven words make the header: image size, version, map count, then offset and count for each of
// four sections, so 11 * 2 = 22.
constexpr size_t Version = 3, HeaderSize = 22, LargestImage = 32767;
constexpr int DeepestDefine = 32;

using TTokens = std::span<const std::string>;

std::string Op(int code) {
    return {static_cast<char>(code)};
}

// The distance includes its own two bytes: over 5 bytes of code it is 2 + 5 = 7.
std::string JumpOver(TOpCode jump, const std::string& code) {
    return Op(jump) + Word(sizeof(int16_t) + code.size()) + code;
}

class TNameTable {
public:
    std::string IndexOf(const std::string& name) {
        const size_t index = std::ranges::find(FNames, name) - FNames.begin();
        if (index == FNames.size())
            FNames.push_back(name);
        return Word(index);
    }

    size_t Count() const { return FNames.size(); }

    // Offsets count from the start of the table. For ab and c they are 4, past the two offsets,
    // and 4 + 3 = 7, past ab and its zero byte.
    std::string Bytes() const {
        std::string offsets, texts;
        for (const std::string& name : FNames) {
            offsets += Word(FNames.size() * sizeof(int16_t) + texts.size());
            texts += name + '\0';
        }
        return offsets + texts;
    }

private:
    TStrings FNames;
};

/// Turns programs into byte code. Every function takes what it compiles off the front of its tokens.
class TCodeGenerator {
public:
    TCodeGenerator(const TKeyMapSource& source, const std::set<std::string>& commands, TNameTable& names)
        : FSource(source), FCommands(commands), FNames(names) {}

    // Errors get the place of the whole program, so one inside a define is reported at the line
    // that uses it. Only here is opEnd added, as blocks and defines must run on into what follows
    // them.
    std::string Generate(const TProgramText& program) {
        try {
            return Statements(program.Tokens) + Op(opEnd);
        } catch (const Exception& error) {
            throw EKeyMapSourceError(program.Place + ": " + error.Message());
        }
    }

private:
    static const std::string& Take(TTokens& tokens) {
        if (tokens.empty())
            throw Exception("The program ends too early");
        return std::exchange(tokens, tokens.subspan(1)).front();
    }

    static bool TakeIf(TTokens& tokens, std::string_view token) {
        const bool found = !tokens.empty() && tokens.front() == token;
        tokens = tokens.subspan(found);
        return found;
    }

    /// What lies between a pair of brackets, the first of which has been taken.
    static TTokens TakeUntilClosed(TTokens& tokens, std::string_view open, std::string_view close) {
        // Inner pairs are counted, and a missing bracket ends in the exception of Take. Of a ( b )
        // ) c, 1 token of 6 is left, so the answer is the first 6 - 1 - 1 = 4.
        const TTokens start = tokens;
        for (int depth = 1; depth > 0;) {
            const std::string& token = Take(tokens);
            depth += (token == open) - (token == close);
        }
        return start.first(start.size() - tokens.size() - 1);
    }

    // The numbers 0 to 9 fit into the operation, so 7 takes one byte, while 10 or -1 takes five.
    // This needs the codes from opPush0 on to be consecutive.
    static std::string Push(const std::string& token) {
        if (token.starts_with('"'))
            return Op(opPushText) + DequotedStr(token, '"') + '\0';
        const int value = token.starts_with('\'') ? DecodeUtf8(token, 1).Code : StrToInt(token);
        return value >= 0 && value <= 9 ? Op(opPush0 + value) : Op(opPushNumber) + Long(value);
    }

    std::string Statements(TTokens tokens) {
        std::string code;
        while (!tokens.empty())
            code += TakeIf(tokens, "if") ? Condition(tokens) : Call(tokens);
        return code;
    }

    std::string Block(TTokens& tokens) {
        if (!TakeIf(tokens, "{"))
            throw Exception("A { is missing");
        return Statements(TakeUntilClosed(tokens, "{", "}"));
    }

    std::string Condition(TTokens& tokens) {
        const TOpCode skip = TakeIf(tokens, "not") ? opJumpIfTrue : opJumpIfFalse;
        const std::string inquiry = Call(tokens);
        const std::string then = Block(tokens);
        if (!TakeIf(tokens, "else"))
            return inquiry + JumpOver(skip, then);
        // With an else, the first jump must also clear the three-byte jump that closes the then
        // part: for parts of 4 and 6 bytes, the distances are 2 + 4 + 3 = 9 and 2 + 6 = 8.
        const std::string otherwise = TakeIf(tokens, "if") ? Condition(tokens) : Block(tokens);
        return inquiry + JumpOver(skip, then + Op(opJump) + Word(sizeof(int16_t) + otherwise.size())) + otherwise;
    }

    std::string Call(TTokens& tokens) {
        const std::string& name = Take(tokens);
        const TTokens arguments = TakeIf(tokens, "(") ? TakeUntilClosed(tokens, "(", ")") : TTokens();
        if (auto define = FSource.Defines.find(name); define != FSource.Defines.end())
            return Expand(define->second.Tokens, arguments);
        if (!FCommands.contains(name))
            throw Exception(Format("Unknown command %s", name));

        // The number of arguments is pushed after them, hence one opPop more than there are
        // arguments: f(1 2) pushes 1, 2 and 2, and pops three times.
        std::string code;
        for (const std::string& argument : arguments)
            code += Push(argument);
        code += Push(std::to_string(arguments.size())) + Op(opCall) + FNames.IndexOf(name);
        return code.append(arguments.size() + 1, opPop);
    }

    // Each $ becomes all the argument tokens, or nothing when there are none; inside a quoted text
    // it stays, being only part of a token. FDepth counts the defines under way, so 32 may nest,
    // and falls back when the scope ends.
    std::string Expand(TTokens body, TTokens argument) {
        const TScopedValue depth(FDepth, FDepth + 1);
        if (FDepth > DeepestDefine)
            throw Exception("A define uses itself");
        TStrings expanded;
        for (const std::string& token : body)
            std::ranges::copy(token == "$" ? argument : TTokens(&token, 1), std::back_inserter(expanded));
        return Statements(expanded);
    }

    const TKeyMapSource& FSource;
    const std::set<std::string>& FCommands;
    TNameTable& FNames;
    int FDepth = 0;
};

// Generated code holds at least opEnd, so an empty Code cannot come from a real program.
struct TKeyNode {
    /// Empty for a prefix key.
    std::string Code;
    std::map<TKeyCode, TKeyNode> Next;
};

/// After a prefix, a letter also counts in lower case and with Ctrl, unless those have bindings of their own.
void AddLetterVariants(TKeyNode& prefix) {
    // Deeper tables go first, so that the copies made below already hold their variants.
    for (auto& [code, node] : prefix.Next)
        AddLetterVariants(node);
    for (TKeyCode letter = 'A'; letter <= 'Z'; ++letter) {
        if (auto found = prefix.Next.find(letter); found != prefix.Next.end()) {
            prefix.Next.try_emplace(AsciiLower(static_cast<char>(letter)), found->second);
            prefix.Next.try_emplace(NormalizedKeyCode(letter - ControlCharacterOffset), found->second);
        }
    }
}

class TImageWriter {
public:
    TImageWriter(const TKeyMapSource& source, const std::set<std::string>& commands)
        : FSource(source), FGenerator(source, commands, FNames) {}

    std::string Write() {
        const std::string maps = Maps();
        const auto [hotKeys, hotKeyCount] = HotKeys();
        const std::string menuCommands = MenuCommands();

        std::string header = Word(Version) + Word(FSource.Maps.size()), body = maps;
        auto addSection = [&](const std::string& bytes, size_t count) {
            header += Word(HeaderSize + body.size()) + Word(count);
            body += bytes;
        };
        addSection(FPrograms, FPrograms.size());
        addSection(FNames.Bytes(), FNames.Count());
        addSection(hotKeys, hotKeyCount);
        addSection(menuCommands, FSource.MenuCommands.size());
        // No part is longer than the whole, so passing this proves that no offset or count was cut
        // off.
        if (HeaderSize + body.size() > LargestImage)
            throw EKeyMapSourceError("The key mapping is too large");
        return Word(HeaderSize + body.size()) + header + body;
    }

private:
    /// Equal programs are stored once.
    std::string ProgramOffset(const std::string& code) {
        const auto [place, isNew] = FOffsets.try_emplace(code, FPrograms.size());
        if (isNew)
            FPrograms += code;
        return Word(place->second);
    }

    // The parser lets no binding of a map begin another, so a node has either code or further
    // keys. The first key of a sequence gets no letter variants.
    TKeyNode KeysOf(const std::string& map) {
        TKeyNode root;
        for (const TSourceBinding& binding : FSource.Bindings) {
            if (!SameText(binding.Map, map) || binding.Program.Tokens.empty())
                continue;
            TKeyNode* node = &root;
            for (const TKeyCode key : binding.Keys)
                node = &node->Next[key];
            node->Code = FGenerator.Generate(binding.Program);
        }
        for (auto& [code, node] : root.Next)
            AddLetterVariants(node);
        return root;
    }

    // A prefix entry in the image does not say which table it leads to, so this order, depth first
    // by key code, is the only link.
    static void CollectTables(const TKeyNode& table, std::vector<const TKeyNode*>& tables) {
        tables.push_back(&table);
        for (const auto& [code, node] : table.Next)
            if (node.Code.empty())
                CollectTables(node, tables);
    }

    // Offsets count from the start of the map's data. With two tables the list takes (2 + 1) * 4 =
    // 12 bytes, the closing zero included; if the first has 3 keys of 6 bytes, the second starts
    // at 12 + 18 = 30.
    std::string MapData(const TKeyNode& root) {
        std::vector<const TKeyNode*> tables;
        CollectTables(root, tables);
        std::string list, keys;
        for (const TKeyNode* table : tables) {
            list += Word((tables.size() + 1) * sizeof(uint32_t) + keys.size()) + Word(table->Next.size());
            for (const auto& [code, node] : table->Next)
                keys += Long(code) + ProgramOffset(node.Code.empty() ? Op(opPrefixKey) : node.Code);
        }
        return list + Long(0) + keys;
    }

    std::string Maps() {
        std::string directory, data;
        for (const std::string& map : FSource.Maps) {
            directory += FNames.IndexOf(map) + Word(FSource.Maps.size() * sizeof(uint32_t) + data.size());
            data += MapData(KeysOf(map));
        }
        return directory + data;
    }

    /// An item has the keys of the last line that names it.
    std::pair<std::string, size_t> HotKeys() {
        TTextMap<TKeySequence> items;
        for (const TSourceBinding& binding : FSource.Bindings)
            for (const std::string& item : binding.MenuItems)
                items[item] = binding.Keys;
        for (const std::string& item : FSource.MenuItems)
            items.try_emplace(item);

        std::string bytes;
        for (auto& [item, keys] : items) {
            // The parser allows a menu item two keys at most, so this only pads with 0, fully so
            // for items that lost their key.
            keys.resize(2);
            bytes += FNames.IndexOf(item) + Long(keys[0]) + Long(keys[1]);
        }
        return {bytes, items.size()};
    }

    std::string MenuCommands() {
        std::string bytes;
        for (const auto& [name, program] : FSource.MenuCommands) {
            bytes += FNames.IndexOf(name);
            bytes += ProgramOffset(FGenerator.Generate(program));
        }
        return bytes;
    }

    const TKeyMapSource& FSource;
    TNameTable FNames;
    TCodeGenerator FGenerator;
    std::string FPrograms;
    std::map<std::string, size_t> FOffsets;
};

}  // namespace

std::string CompileKeyMap(const TKeyMapSource& source, const std::set<std::string>& commands) {
    return TImageWriter(source, commands).Write();
}

}  // namespace tavrin::tools
