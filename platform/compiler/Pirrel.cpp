/*
 * Turns the tokens of a resource script into the bytes of a ".res" file. TResourceScript carries
 * out the directives first; TResourceCompiler then walks the finished token list once, adding
 * resources to a TResWriter as it reads them and holding strings back until the end. Errors in the
 * script are thrown where they are found and become messages in CompileResourceFile, before the
 * output is written. RcInitialize has to run first, because files and messages go through its
 * callbacks.
 */
#include "compiler/Pirrel.h"

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "compiler/ResWriter.h"
#include "compiler/ResourceScript.h"

namespace ormic {
namespace {

using enum TScriptToken::TKind;

// Null until RcInitialize, which CompileResourceFile checks before it uses them.
const TCallbacks* Callbacks = nullptr;

// An icon or cursor takes two types: one for each single image and one for the group that lists
// the images. A script's ICON and CURSOR mean the group.
enum : uint16_t { CursorImage = 1, Bitmap = 2, IconImage = 3, Strings = 6, CursorGroup = 12, IconGroup = 14 };

constexpr std::pair<std::string_view, uint16_t> StandardTypes[] = {
    {"BITMAP", Bitmap},  {"FONT", 8},       {"RCDATA", 10},  {"MESSAGETABLE", 11}, {"CURSOR", CursorGroup},
    {"ICON", IconGroup}, {"ANICURSOR", 21}, {"ANIICON", 22}, {"HTML", 23},
};

std::string Wide(std::string_view text) {
    return Encode(text, TEncoding::Utf16LE);
}
std::string Unescaped(std::string_view text) {
    // The two texts run in parallel, letter by letter. The length 5 is given because the zero
    // among the meanings would otherwise end the text there.
    constexpr std::string_view Letters = "nrt0\\", Meanings{"\n\r\t\0\\", 5};
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other letter, or at the very end, stays as it is: "\q" remains
        // two characters.
        const size_t escape = text[i] == '\\' && i + 1 < text.size() ? Letters.find(text[i + 1]) : Letters.npos;
        result += escape == Letters.npos ? text[i] : (++i, Meanings[escape]);
    }
    return result;
}

class TResourceCompiler {
public:
    explicit TResourceCompiler(const TResourceScript& script) : FScript(script), FToken(script.Tokens().data()) {}

    std::string Compile() {
        while (FToken->Kind != End) {
            if (Skip("LANGUAGE"))
                ReadLanguage();
            else if (Skip("STRINGTABLE"))
                ReadStringTable();
            else
                ReadResource();
        }
        // Strings of one block may come from several STRINGTABLEs, so blocks are written only when
        // all tokens are read. Each of the 16 places gets its length in UTF-16 units and then its
        // text; a number that was not given leaves a length of zero, which keeps the later strings
        // in their places.
        for (const auto& [key, strings] : FStringBlocks) {
            std::string block;
            for (const auto& text : strings)
                block += Packed(uint16_t(text.size() / 2)) + text;
            FOutput.Language = key.first;
            FOutput.Add(Strings, key.second, block);
        }
        return FOutput.Bytes();
    }

private:
    // Never steps past the End token, which is what keeps FToken inside the list.
    const TScriptToken& Take() {
        if (FToken->Kind == End)
            FToken->Fail("Unexpected end of file");
        return *FToken++;
    }
    bool Skip(std::string_view text) { return FToken->Is(text) && (++FToken, true); }
    bool SkipBegin() { return Skip("BEGIN") || Skip("{"); }
    bool SkipEnd() { return Skip("END") || Skip("}"); }
    void SkipMemoryFlags() {
        while (FToken->Kind == Word &&
               IndexText(FToken->Text, {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE", "PURE"}) >= 0)
            ++FToken;
    }

    static uint16_t WordOf(const TScriptToken& token) {
        // Negative numbers down to -32768 are taken too and wrap into 16 bits, so -1 becomes
        // 65535.
        const auto number = TryStrToInt64(token.Text);
        if (!number || *number < INT16_MIN || *number > UINT16_MAX)
            token.Fail(Format("A number up to 65535 expected, but '%s' found", token.Text));
        return static_cast<uint16_t>(*number);
    }
    static TResId IdOf(const TScriptToken& token) {
        if (token.Kind == Symbol)
            token.Fail(Format("A name expected, but '%s' found", token.Text));
        // Only an unquoted number is an ordinal; a quoted "5" stays a name. Names are put in upper
        // case, so two spellings that differ only in case count as duplicates.
        return token.Kind == Word && TryStrToInt64(token.Text) ? TResId(WordOf(token)) : TResId(UpperCase(token.Text));
    }
    static TResId TypeOf(const TScriptToken& token) {
        for (const auto& [name, ordinal] : StandardTypes)
            if (token.Is(name))
                return ordinal;
        if (IndexText(token.Text, {"DIALOG", "DIALOGEX", "MENU", "MENUEX", "ACCELERATORS", "VERSIONINFO"}) >= 0)
            token.Fail(Format("Resources of type %s are not supported", token.Text));
        return IdOf(token);
    }

    void ReadLanguage() {
        const uint16_t primary = WordOf(Take());
        Skip(",");
        // The sublanguage stands above the ten bits of the primary language: 9 and 1 give 9 | 1 <<
        // 10, which is 0x0409. It holds for what follows, until the next LANGUAGE.
        FOutput.Language = primary | WordOf(Take()) << 10;
    }

    void ReadStringTable() {
        SkipMemoryFlags();
        if (!SkipBegin())
            FToken->Fail("BEGIN expected");
        while (!SkipEnd()) {
            const uint16_t id = WordOf(Take());
            Skip(",");
            const TScriptToken& text = Take();
            if (text.Kind != String && text.Kind != WideString)
                text.Fail("A string expected");
            // Blocks count from 1: string 17 goes to block 2, place 1. The language is part of the
            // key, as it may have changed by the time the blocks are written. A number given again
            // in the same language replaces the earlier text.
            FStringBlocks[{FOutput.Language, uint16_t(id / 16 + 1)}][id % 16] = Wide(Unescaped(text.Text));
        }
    }

    void ReadResource() {
        const TScriptToken& nameToken = Take();
        const TResId name = IdOf(nameToken), type = TypeOf(Take());
        SkipMemoryFlags();
        // The data is read before Add runs, so the images of an icon or cursor come before their
        // group in the output. A duplicate has already been appended when Add answers false; the
        // exception then discards the whole output.
        if (!FOutput.Add(type, name, SkipBegin() ? ReadData() : ReadFile(Take(), type)))
            nameToken.Fail(Format("Duplicate resource '%s'", nameToken.Text));
    }

    std::string ReadData() {
        std::string data;
        while (!SkipEnd()) {
            const TScriptToken& item = Take();
            if (item.Kind == String)
                data += Unescaped(item.Text);
            else if (item.Kind == WideString)
                data += Wide(Unescaped(item.Text));
            else if (const auto number = TryStrToInt(item.Text.substr(0, item.Text.size() - 1));
                     number && EndsText(item.Text, "L"))
                data += Packed(*number);
            else if (!item.Is(","))
                data += Packed(WordOf(item));
        }
        return data;
    }

    std::string ReadFile(const TScriptToken& file, const TResId& type) {
        std::string bytes = FScript.Read(file).Bytes;
        if (type == TResId(Bitmap)) {
            constexpr size_t FileHeaderSize = 14;
            if (!bytes.starts_with("BM") || bytes.size() <= FileHeaderSize)
                file.Fail(Format("'%s' is not a bitmap", file.Text));
            // A bitmap resource starts at the information header, so the 14 bytes of the file
            // header are dropped.
            return bytes.substr(FileHeaderSize);
        }
        const bool cursor = type == TResId(CursorGroup);
        if (!cursor && type != TResId(IconGroup))
            return bytes;
        try {
            return AddImages(bytes, cursor);
        } catch (const EStreamError&) {
            // The stream errors thrown in AddImages carry no text; here the token gives them the
            // file's name and the place in the script.
            file.Fail(Format(cursor ? "'%s' is not a cursor" : "'%s' is not an icon", file.Text));
        }
    }

    /// Each image of an icon or cursor file becomes a resource. Answers the group that lists them.
    std::string AddImages(const std::string& file, bool cursor) {
        // Both structures mirror the file byte for byte, 6 and 16 bytes without padding, so their
        // fields must keep their order and sizes. The group starts with the same header, which is
        // why it is copied whole.
        struct THeader {
            uint16_t Reserved, Kind, Count;
        };
        struct TEntry {
            uint8_t Width, Height, Colors, Reserved;
            /// In a cursor these two are the hot spot.
            uint16_t Planes, Bits;
            uint32_t Size, Offset;
        };
        TMemoryStream stream(file);
        const auto header = stream.ReadValue<THeader>();
        if (header.Reserved != 0 || header.Kind != (cursor ? 2 : 1) || header.Count == 0)
            throw EStreamError("");
        std::string group = Packed(header);
        for (int i = 0; i < header.Count; ++i) {
            const auto entry = stream.ReadValue<TEntry>();
            // Added in 64 bits, since an offset near 4 GB plus a size would wrap in 32 bits and
            // pass the test.
            if (uint64_t{entry.Offset} + entry.Size > file.size())
                throw EStreamError("");
            // A cursor's hot spot moves from the directory entry to the front of its image, so the
            // size given in the group counts these 4 bytes too.
            const std::string image =
                (cursor ? Packed(entry.Planes, entry.Bits) : "") + file.substr(entry.Offset, entry.Size);
            FOutput.Add(cursor ? CursorImage : IconImage, ++FLastImage, image);
            // A cursor's group entry has 16-bit sizes, and its height covers both the picture and
            // its mask: 32 by 32 is listed as 32 by 64. For both kinds the entry ends with the
            // number of the image resource, where the file has an offset.
            group += cursor ? Packed(uint16_t{entry.Width}, uint16_t(entry.Height * 2), uint16_t{1}, uint16_t{1})
                            : Packed(entry.Width, entry.Height, entry.Colors, entry.Reserved, entry.Planes, entry.Bits);
            group += Packed(uint32_t(image.size()), FLastImage);
        }
        return group;
    }

    const TResourceScript& FScript;
    const TScriptToken* FToken;
    TResWriter FOutput;
    // Counts on through all icon and cursor files of the script, so that their images do not take
    // each other's numbers.
    uint16_t FLastImage = 0;
    /// By language and number. Sixteen strings make one resource.
    std::map<std::pair<uint16_t, uint16_t>, std::array<std::string, 16>> FStringBlocks;
};

}  // namespace

void RcInitialize(const TCallbacks& callbacks) {
    Callbacks = &callbacks;
}

bool CompileResourceFile(const std::string& script, const std::string& output, std::string_view options) {
    if (!Callbacks)
        throw EInvalidOperation("The resource compiler has not been initialized");
    try {
        // The script is a temporary that the compiler only refers to; it lives until the end of
        // this statement, so Compile has to be called within it.
        const std::string bytes = TResourceCompiler(TResourceScript(script, options, *Callbacks)).Compile();
        Callbacks->WriteFile(output, bytes);
        return true;
    } catch (const TScriptError& error) {
        Callbacks->Msg(error.Message);
    } catch (const Exception& error) {
        Callbacks->Msg({TMessageKind::Fatal, 0, error.Message(), script});
    }
    return false;
}

}  // namespace ormic
