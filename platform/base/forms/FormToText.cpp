#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/Encodings.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormValues.h"

inline namespace tessel {
namespace {

using namespace forms;

/// The fewest digits that read back as the same number.
template <class T>
std::optional<std::string> FloatText(T value) {
    if (!std::isfinite(value))
        return {};
    char digits[64];
    return std::string{digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr};
}

bool IsControl(char c) {
    return static_cast<uint8_t>(c) < ' ' || c == '\x7F';
}

/// Reads a binary form from its start; a read past its end, or of what cannot stand where it is, throws EFormError
/// at the byte, naming the objects and the property read so far.
class TBinaryReader {
protected:
    explicit TBinaryReader(std::string_view binary) : FRest(binary), FSize(binary.size()) {}

    [[noreturn]] void InvalidStream() const {
        std::string where = Join(FPath, ".");
        if (!FProperty.empty())
            where += (where.empty() ? "" : ".") + FProperty;
        throw EFormError("Invalid stream format", where, 0, static_cast<int>(FSize - FRest.size()));
    }

    void TakeSignature() {
        if (Take(Signature.size()) != Signature)
            InvalidStream();
    }

    std::string_view Take(uint64_t count) {
        if (count > FRest.size())
            InvalidStream();
        const std::string_view taken = FRest.substr(0, count);
        FRest.remove_prefix(count);
        return taken;
    }

    template <class T>
    T Read(size_t size = sizeof(T)) {
        T value{};
        std::memcpy(&value, Take(size).data(), size);
        return value;
    }

    uint8_t Peek() const {
        if (FRest.empty())
            InvalidStream();
        return FRest.front();
    }

    bool TakeListEnd() { return Peek() == 0 && !Take(1).empty(); }
    std::string_view ShortString() { return Take(Read<uint8_t>()); }
    std::string_view LongString() { return Take(Read<uint32_t>()); }

    /// The filer flags of the object that starts here, 0 when it has none.
    uint8_t ObjectFlags() { return (Peek() & FlagsPrefix) == FlagsPrefix ? Read<uint8_t>() : 0; }

    TScopedValue<int> Nested() {
        if (FDepth >= MaxNesting)
            InvalidStream();
        return {FDepth, FDepth + 1};
    }

    int64_t Integer(TValueType type) {
        switch (type) {
            case TValueType::Int8: return Read<int8_t>();
            case TValueType::Int16: return Read<int16_t>();
            case TValueType::Int32: return Read<int32_t>();
            case TValueType::Int64: return Read<int64_t>();
            default: InvalidStream();
        }
    }

    std::string_view FRest;
    const size_t FSize;
    int FDepth = 0;
    /// Of the objects being read, and the property of the innermost one.
    TStrings FPath;
    std::string FProperty;
};

class TTextWriter : TBinaryReader {
public:
    explicit TTextWriter(std::string_view binary, TFormProgress progress = {})
        : TBinaryReader(binary), FProgress(std::move(progress)) {}

    std::string Convert() {
        TakeSignature();
        // A text is longer than its stream, by its quotes and cut lines; growing past this would take twice as much.
        FText.reserve(FSize + FSize / 2 + 64);
        Object();
        return std::move(FText);
    }

    /// Several objects one after the other behind one signature.
    std::string ConvertAll() {
        TakeSignature();
        do
            Object();
        while (!FRest.empty());
        return std::move(FText);
    }

    std::string RootClass() {
        TakeSignature();
        if (ObjectFlags() & HasChildPos)
            Integer(Read<TValueType>());
        return std::string(ShortString());
    }
    std::string RootName() {
        RootClass();
        return std::string(ShortString());
    }

private:
    static constexpr size_t CharsPerLine = 64, BytesPerLine = 32;
    static constexpr size_t ReportEvery = size_t{1} << 20;

    void NewLine() { FText.append(CRLF).append(2 * FDepth, ' '); }

    /// Tells how far the reading has come, a piece of the stream at a time; `unwritten` of what was read is not
    /// written yet, as the rest of a long string.
    void Report(size_t unwritten = 0) {
        const size_t read = FSize - FRest.size() - unwritten;
        if (!FProgress || read < FNextReport)
            return;
        FNextReport = read + ReportEvery;
        if (!FProgress(read))
            throw EAbort();
    }

    void Object() {
        const uint8_t flags = ObjectFlags();
        const std::string position = flags & HasChildPos ? Position() : "";
        const std::string_view className = ShortString(), name = ShortString();
        FText += flags & IsInherited ? "inherited " : flags & IsInline ? "inline " : "object ";
        FText += Concat({name, name.empty() ? "" : ": ", className, position});
        FPath.emplace_back(name.empty() ? className : name);
        {
            const auto nested = Nested();
            Properties();
            FProperty.clear();
            while (!TakeListEnd()) {
                NewLine();
                Object();
            }
        }
        NewLine();
        FText += "end";
        if (FDepth == 0)
            FText += CRLF;
        FPath.pop_back();
    }

    std::string Position() { return Format(" [%d]", Integer(Read<TValueType>())); }

    void Properties() {
        while (!TakeListEnd()) {
            NewLine();
            FProperty = ShortString();
            FText.append(FProperty).append(" = ");
            Value();
        }
    }

    void Value() {
        using enum TValueType;
        Report();
        // clang-format off
        switch (const auto type = Read<TValueType>()) {
        case Null:       FText += "Null"; break;
        case False:      FText += "False"; break;
        case True:       FText += "True"; break;
        case Nil:        FText += "nil"; break;
        case Ident:      FText += ShortString(); break;
        case QWord:      FText += std::to_string(Read<uint64_t>()); break;
        case Single:     FText += Finite(Read<float>()) + 's'; break;
        case Currency:   FText += std::to_string(Read<int64_t>()) + 'c'; break;
        case Date:       FText += Finite(Read<double>()) + 'd'; break;
        case Extended:   ExtendedValue(); break;
        case String:     NarrowString(ShortString()); break;
        case LString:
        case Utf8String: NarrowString(LongString()); break;
        case WString:
        case UString:    WideString(Take(2 * uint64_t{Read<uint32_t>()})); break;
        case Binary:     BinaryValue(LongString()); break;
        case Set:        SetValue(); break;
        case List:       ListValue(); break;
        case Collection: CollectionValue(); break;
        default:         FText += std::to_string(Integer(type));
        }
        // clang-format on
    }

    template <class T>
    std::string Finite(T value) const {
        const auto text = FloatText(value);
        if (!text)
            InvalidStream();
        return *text;
    }

    void ExtendedValue() {
        const std::string text = Finite(Read<long double>(ExtendedSize));
        FText += text.find_first_of(".e") == text.npos ? text + ".0" : text;
    }

    /// fpc writes UTF-8; bytes that are not are taken as the ANSI code page.
    void NarrowString(std::string_view bytes) {
        if (IsValidUtf8(bytes))
            return Utf8String(bytes);
        Utf8String(Decode(bytes, TEncoding::Ansi));
    }

    void WideString(std::string_view utf16) { Utf8String(Decode(utf16, TEncoding::Utf16LE)); }

    /// A long string goes on lines of its own, in pieces of whole characters.
    void Utf8String(std::string_view text) {
        // Counted no further than a line: a string of many megabytes is walked once, piece by piece.
        if (LeftChars(text, CharsPerLine).size() == text.size())
            return StringPiece(text);
        const auto nested = Nested();
        for (bool first = true; !text.empty(); first = false) {
            Report(text.size());
            const std::string_view piece = LeftChars(text, CharsPerLine);
            FText += first ? "" : " +";
            NewLine();
            StringPiece(piece);
            text.remove_prefix(piece.size());
        }
    }

    void StringPiece(std::string_view text) {
        bool quoted = false;
        for (size_t at = 0; at < text.size();) {
            const char c = text[at];
            const bool plain = !IsControl(c);
            if (std::exchange(quoted, plain) != plain)
                FText += '\'';
            if (!plain) {
                FText.append("#").append(std::to_string(static_cast<uint8_t>(c)));
                ++at;
                continue;
            }
            // A run of plain characters goes in whole; a quote in it is doubled.
            size_t end = at;
            while (end < text.size() && !IsControl(text[end]) && text[end] != '\'')
                ++end;
            FText.append(text.substr(at, end - at));
            if (end < text.size() && text[end] == '\'') {
                FText += "''";
                ++end;
            }
            at = end;
        }
        FText += text.empty() ? "''" : quoted ? "'" : "";
    }

    void BinaryValue(std::string_view bytes) {
        const auto nested = Nested();
        FText += '{';
        for (size_t start = 0; start < bytes.size(); start += BytesPerLine) {
            NewLine();
            FText += BytesToHex(bytes.substr(start, BytesPerLine));
        }
        FText += '}';
    }

    void SetValue() {
        TStrings members;
        while (!TakeListEnd())
            members.emplace_back(ShortString());
        FText += Concat({"[", Join(members, ", "), "]"});
    }

    void ListValue() {
        const auto nested = Nested();
        FText += '(';
        while (!TakeListEnd()) {
            NewLine();
            Value();
        }
        FText += ')';
    }

    void CollectionValue() {
        const auto nested = Nested();
        FText += '<';
        while (!TakeListEnd()) {
            NewLine();
            FText += "item";
            if (TValueType{Peek()} != TValueType::List)
                FText += Position();
            if (Read<TValueType>() != TValueType::List)
                InvalidStream();
            {
                const auto inItem = Nested();
                Properties();
            }
            NewLine();
            FText += "end";
        }
        FText += '>';
    }

    std::string FText;
    TFormProgress FProgress;
    size_t FNextReport = ReportEvery;
};

/// Walks a binary form without writing it, for the classes of the inline objects it places: a form of many megabytes
/// costs a pass over its bytes, its strings skipped whole.
class TInlineClassFinder : TBinaryReader {
public:
    explicit TInlineClassFinder(std::string_view binary) : TBinaryReader(binary) {}

    TStrings Find() {
        TakeSignature();
        Object();
        return std::move(FClasses);
    }

private:
    void Object() {
        const uint8_t flags = ObjectFlags();
        if (flags & HasChildPos)
            Integer(Read<TValueType>());
        const std::string_view className = ShortString(), name = ShortString();
        if (flags & IsInline && IndexText(className, FClasses) < 0)
            FClasses.emplace_back(className);
        FPath.emplace_back(name.empty() ? className : name);
        const auto nested = Nested();
        Properties();
        FProperty.clear();
        while (!TakeListEnd())
            Object();
        FPath.pop_back();
    }

    void Properties() {
        while (!TakeListEnd()) {
            FProperty = ShortString();
            Value();
        }
    }

    void Value() {
        using enum TValueType;
        // clang-format off
        switch (const auto type = Read<TValueType>()) {
        case Null: case False: case True: case Nil: break;
        case Ident: case String:                    ShortString(); break;
        case QWord: case Currency: case Date:       Take(sizeof(uint64_t)); break;
        case Single:                                Take(sizeof(float)); break;
        case Extended:                              Take(ExtendedSize); break;
        case LString: case Utf8String: case Binary: LongString(); break;
        case WString: case UString:                 Take(2 * uint64_t{Read<uint32_t>()}); break;
        case Set:                                   while (!TakeListEnd()) ShortString(); break;
        case List:                                  ListValue(); break;
        case Collection:                            CollectionValue(); break;
        default:                                    Integer(type);
        }
        // clang-format on
    }

    void ListValue() {
        const auto nested = Nested();
        while (!TakeListEnd())
            Value();
    }

    void CollectionValue() {
        const auto nested = Nested();
        while (!TakeListEnd()) {
            if (TValueType{Peek()} != TValueType::List)
                Integer(Read<TValueType>());
            if (Read<TValueType>() != TValueType::List)
                InvalidStream();
            Properties();
        }
    }

    TStrings FClasses;
};

}  // namespace

std::string_view BinaryWithoutHeader(std::string_view resource) {
    if (!resource.starts_with(ResourceStart))
        return resource;
    constexpr size_t afterName = 1 + sizeof ResourceFlags + sizeof(uint32_t);
    const size_t nameEnd = resource.find('\0', ResourceStart.size());
    if (nameEnd == resource.npos || resource.size() - nameEnd < afterName)
        throw EFormError("Invalid stream format", "", 0, static_cast<int>(resource.size()));
    return resource.substr(nameEnd + afterName);
}

TStreamOriginalFormat TestStreamFormat(std::string_view start) {
    if (start.starts_with(Signature) || start.starts_with(ResourceStart))
        return TStreamOriginalFormat::Binary;
    const bool marked = start.starts_with(Utf8Mark);
    start = TrimView(start.substr(marked ? Utf8Mark.size() : 0));
    const std::string_view word = start.substr(0, start.find_first_of(" \t\r\n"));
    if (IndexText(word, {"object", "inherited", "inline"}) < 0)
        return TStreamOriginalFormat::Unknown;
    return marked ? TStreamOriginalFormat::Utf8Text : TStreamOriginalFormat::Text;
}

bool FormTextPlacesInline(std::string_view text) {
    // A long string goes on over lines that begin with a quote or a character code, so no text of a value is taken
    // for one; and since the lines are found by their ends, a caption of many megabytes costs a scan of its bytes,
    // not a comparison of each of its letters.
    constexpr std::string_view Keyword = "inline ";
    for (size_t at = 0; at < text.size();) {
        const size_t word = text.find_first_not_of(" \t", at);
        if (word == std::string_view::npos)
            return false;
        if (StartsText(text.substr(word, Keyword.size()), Keyword))
            return true;
        const size_t end = text.find('\n', word);
        if (end == std::string_view::npos)
            return false;
        at = end + 1;
    }
    return false;
}

bool BinaryMayPlaceInline(std::string_view binary) {
    // An inline object's filer flags are one of $F4 to $F7. The bytes are compared as bytes: a search for such
    // characters as chars finds none in an optimised build.
    return std::ranges::any_of(binary, [](char c) { return (static_cast<unsigned char>(c) & 0xFC) == 0xF4; });
}

TStrings InlineClassNames(std::string_view binary) {
    return TInlineClassFinder(BinaryWithoutHeader(binary)).Find();
}

bool FormStreamMayPlaceInline(std::string_view stream) {
    return TestStreamFormat(stream.substr(0, 64)) == TStreamOriginalFormat::Binary ? BinaryMayPlaceInline(stream)
                                                                                   : FormTextPlacesInline(stream);
}

std::string ObjectBinaryToText(std::string_view binary) {
    return TTextWriter(binary).Convert();
}

std::string ObjectBinaryToText(std::string_view binary, const TFormProgress& progress) {
    return TTextWriter(binary, progress).Convert();
}

std::string ObjectsBinaryToText(std::string_view binary) {
    return TTextWriter(binary).ConvertAll();
}

std::string ObjectResourceToText(std::string_view resource) {
    return ObjectBinaryToText(BinaryWithoutHeader(resource));
}

std::string FormStreamToBinary(std::string_view stream) {
    switch (TestStreamFormat(stream.substr(0, 256))) {
        case TStreamOriginalFormat::Binary: return std::string(BinaryWithoutHeader(stream));
        case TStreamOriginalFormat::Text:
        case TStreamOriginalFormat::Utf8Text: return ObjectTextToBinary(stream);
        case TStreamOriginalFormat::Unknown: break;
    }
    throw EFormError("This is no form file", "", 0, 0);
}

std::string FormClassName(std::string_view binary) {
    return TTextWriter(BinaryWithoutHeader(binary)).RootClass();
}

std::string FormRootName(std::string_view binary) {
    return TTextWriter(BinaryWithoutHeader(binary)).RootName();
}

EFormError::EFormError(std::string_view reason, std::string_view where, int line, int column)
    : EConvertError(Concat({reason, where.empty() ? "" : " in ", where,
                            line ? Format(" on line %d, column %d", line, column) : Format(" at byte %d", column)})),
      Reason(reason),
      Where(where),
      Line(line),
      Column(column) {}

}  // namespace tessel
