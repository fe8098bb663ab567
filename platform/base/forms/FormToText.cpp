#include <charconv>
#include <cmath>
#include <cstring>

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

[[noreturn]] void InvalidStream() {
    throw EConvertError("Invalid stream format");
}

/// The fewest digits that read back as the same number.
template <class T>
std::string FloatText(T value) {
    if (!std::isfinite(value))
        InvalidStream();
    char digits[64];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr};
}

class TTextWriter {
public:
    explicit TTextWriter(std::string_view binary) : FRest(binary) {}

    std::string Convert() {
        if (Take(Signature.size()) != Signature)
            InvalidStream();
        Object();
        return std::move(FText);
    }

private:
    static constexpr size_t CharsPerLine = 64, BytesPerLine = 32;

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

    void NewLine() { FText.append(CRLF).append(2 * FDepth, ' '); }

    TScopedValue<int> Nested() {
        if (FDepth >= MaxNesting)
            InvalidStream();
        return {FDepth, FDepth + 1};
    }

    void Object() {
        const uint8_t flags = (Peek() & FlagsPrefix) == FlagsPrefix ? Read<uint8_t>() : 0;
        const std::string position = flags & HasChildPos ? Position() : "";
        const std::string_view className = ShortString(), name = ShortString();
        FText += flags & IsInherited ? "inherited " : flags & IsInline ? "inline " : "object ";
        FText += Concat({name, name.empty() ? "" : ": ", className, position});
        {
            const auto nested = Nested();
            Properties();
            while (!TakeListEnd()) {
                NewLine();
                Object();
            }
        }
        NewLine();
        FText += "end";
        if (FDepth == 0)
            FText += CRLF;
    }

    std::string Position() { return Format(" [%d]", Integer(Read<TValueType>())); }

    void Properties() {
        while (!TakeListEnd()) {
            NewLine();
            FText.append(ShortString()).append(" = ");
            Value();
        }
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

    void Value() {
        using enum TValueType;
        // clang-format off
        switch (const auto type = Read<TValueType>()) {
        case Null:       FText += "Null"; break;
        case False:      FText += "False"; break;
        case True:       FText += "True"; break;
        case Nil:        FText += "nil"; break;
        case Ident:      FText += ShortString(); break;
        case QWord:      FText += std::to_string(Read<uint64_t>()); break;
        case Single:     FText += FloatText(Read<float>()) + 's'; break;
        case Currency:   FText += std::to_string(Read<int64_t>()) + 'c'; break;
        case Date:       FText += FloatText(Read<double>()) + 'd'; break;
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

    void ExtendedValue() {
        const std::string text = FloatText(Read<long double>(ExtendedSize));
        FText += text.find_first_of(".e") == text.npos ? text + ".0" : text;
    }

    void NarrowString(std::string_view bytes) {
        WideString(IsValidUtf8(bytes) ? Encode(bytes, TEncoding::Utf16LE)
                                      : Encode(Decode(bytes, TEncoding::Ansi), TEncoding::Utf16LE));
    }

    void WideString(std::string_view utf16) {
        if (utf16.size() <= 2 * CharsPerLine)
            return StringPiece(utf16);
        const auto nested = Nested();
        for (size_t start = 0; start < utf16.size(); start += 2 * CharsPerLine) {
            FText += start ? " +" : "";
            NewLine();
            StringPiece(utf16.substr(start, 2 * CharsPerLine));
        }
    }

    void StringPiece(std::string_view utf16) {
        bool quoted = false;
        for (size_t at = 0; at < utf16.size(); at += 2) {
            const int unit = static_cast<uint8_t>(utf16[at]) | static_cast<uint8_t>(utf16[at + 1]) << 8;
            const bool plain = unit >= ' ' && unit < 0x7F && unit != '\'';
            if (std::exchange(quoted, plain) != plain)
                FText += '\'';
            FText += plain ? std::string(1, static_cast<char>(unit)) : Format("#%d", unit);
        }
        FText += utf16.empty() ? "''" : quoted ? "'" : "";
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

    std::string_view FRest;
    std::string FText;
    int FDepth = 0;
};

}  // namespace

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

std::string ObjectBinaryToText(std::string_view binary) {
    return TTextWriter(binary).Convert();
}

std::string ObjectResourceToText(std::string_view resource) {
    if (!resource.starts_with(ResourceStart))
        return ObjectBinaryToText(resource);
    constexpr size_t afterName = 1 + sizeof ResourceFlags + sizeof(uint32_t);
    const size_t nameEnd = resource.find('\0', ResourceStart.size());
    if (nameEnd == resource.npos || resource.size() - nameEnd < afterName)
        InvalidStream();
    return ObjectBinaryToText(resource.substr(nameEnd + afterName));
}

}  // namespace tessel
