#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <utility>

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

template <class T>
std::string_view BytesOf(const T& value, size_t size = sizeof(T)) {
    return {reinterpret_cast<const char*>(&value), size};
}

bool IsNameChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' || static_cast<uint8_t>(c) >= 0x80;
}

class TBinaryWriter {
public:
    explicit TBinaryWriter(std::string_view text, TFormProgress progress = {})
        : FText(text), FPos(text.starts_with(Utf8Mark) ? Utf8Mark.size() : 0), FProgress(std::move(progress)) {}

    std::string Convert() {
        // The stream is never much longer than its text.
        FBytes.reserve(FText.size() + 64);
        FBytes = Signature;
        Object();
        // Whatever followed would be lost.
        if (Peek(); FPos < FText.size())
            Fail("End of file expected");
        return std::move(FBytes);
    }

    std::string_view RootClass() const { return FRootClass; }

private:
    /// At the place given, else at the current one.
    [[noreturn]] void Fail(std::string_view reason, size_t at = std::string_view::npos) const {
        const std::string_view before =
            FText.substr(0, std::min(at == std::string_view::npos ? FPos : at, FText.size()));
        const size_t lineStart = before.find_last_of('\n') + 1;
        std::string where = Join(FPath, ".");
        if (!FProperty.empty())
            where += (where.empty() ? "" : ".") + FProperty;
        throw EFormError(reason, where, 1 + static_cast<int>(std::ranges::count(before, '\n')),
                         1 + static_cast<int>(CharCount(before.substr(lineStart))));
    }

    char Current() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

    std::string_view TakeWhile(auto accepts) {
        const size_t start = FPos;
        while (FPos < FText.size() && accepts(FText[FPos]))
            ++FPos;
        return FText.substr(start, FPos - start);
    }

    /// The first character of the next token.
    char Peek() {
        TakeWhile(IsBlank);
        return Current();
    }

    bool Accept(char symbol) {
        const bool found = Peek() == symbol;
        FPos += found;
        return found;
    }

    void Expect(char symbol) {
        if (!Accept(symbol))
            Fail(Format("'%s' expected", symbol));
    }

    std::string_view Name() {
        if (!IsNameChar(Peek()))
            Fail("Identifier expected");
        return TakeWhile(IsNameChar);
    }

    /// Whether one of the words comes next, other than as the name of a property.
    bool AtKeyword(std::initializer_list<std::string_view> words) {
        Peek();
        const TScopedValue lookingAhead(FPos, FPos);
        return IndexText(TakeWhile(IsNameChar), words) >= 0 && Peek() != '=';
    }

    bool AtObject() { return AtKeyword({"object", "inherited", "inline"}); }

    TScopedValue<int> Nested() {
        if (FDepth >= MaxNesting)
            Fail("Nesting too deep");
        return {FDepth, FDepth + 1};
    }

    void Put(TValueType type, std::string_view data = {}) { FBytes.append(BytesOf(type)).append(data); }
    void EndList() { Put(TValueType::Null); }

    void PutShort(std::string_view text) {
        if (text.size() > UINT8_MAX)
            Fail("Identifier too long");
        FBytes.append(1, static_cast<char>(text.size())).append(text);
    }

    void PutLong(TValueType type, size_t count, std::string_view data) {
        Put(type, BytesOf(static_cast<uint32_t>(count)));
        FBytes += data;
    }

    void PutInteger(int64_t value) {
        using enum TValueType;
        if (std::in_range<int8_t>(value))
            Put(Int8, BytesOf(value, 1));
        else if (std::in_range<int16_t>(value))
            Put(Int16, BytesOf(value, 2));
        else if (std::in_range<int32_t>(value))
            Put(Int32, BytesOf(value, 4));
        else
            Put(Int64, BytesOf(value));
    }

    std::optional<int> Position() {
        if (!Accept('['))
            return {};
        const int position = Parse<int>(Name());
        Expect(']');
        return position;
    }

    void Object() {
        const auto nested = Nested();
        if (!AtObject())
            Fail("'object' expected");
        const std::string_view keyword = Name();
        std::string_view name, className = Name();
        if (Accept(':'))
            name = std::exchange(className, Name());
        if (FRootClass.empty())
            FRootClass = className;
        const std::optional<int> position = Position();

        const int flags = (SameText(keyword, "inherited") ? IsInherited : 0) |
                          (SameText(keyword, "inline") ? IsInline : 0) | (position ? HasChildPos : 0);
        if (flags)
            FBytes += static_cast<char>(FlagsPrefix | flags);
        if (position)
            PutInteger(*position);
        PutShort(className);
        PutShort(name);
        FPath.emplace_back(name.empty() ? className : name);
        while (!AtObject() && !AtKeyword({"end"}))
            Property();
        FProperty.clear();
        EndList();
        while (AtObject())
            Object();
        End();
        FPath.pop_back();
    }

    void End() {
        if (!SameText(Name(), "end"))
            Fail("'end' expected");
        EndList();
    }

    void Property() {
        const std::string_view name = Name();
        FProperty = name;
        PutShort(name);
        Expect('=');
        Value();
    }

    /// Tells how far the reading has come, a piece of the text at a time.
    void Report() {
        if (!FProgress || FPos < FNextReport)
            return;
        FNextReport = FPos + ReportEvery;
        if (!FProgress(FPos))
            throw EAbort();
    }

    void Value() {
        const auto nested = Nested();
        Report();
        const char first = Peek();
        FValueStart = FPos;
        if (first == '\'' || first == '#')
            StringValue();
        else if (IsDigit(first) || first == '-' || first == '$')
            NumberValue();
        else if (Accept('['))
            SetValue();
        else if (Accept('('))
            ListValue();
        else if (Accept('{'))
            BinaryValue();
        else if (Accept('<'))
            CollectionValue();
        else if (IsNameChar(first))
            IdentValue(Name());
        else
            Fail("Invalid property value");
    }

    void IdentValue(std::string_view name) {
        using enum TValueType;
        constexpr TValueType types[] = {Ident, False, True, Nil, Null};
        const TValueType type = types[IndexText(name, {"False", "True", "nil", "Null"}) + 1];
        Put(type);
        if (type == Ident)
            PutShort(name);
    }

    template <class T>
    T Parse(std::string_view text, auto... base) const {
        T value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base...);
        if (error != std::errc() || end != text.data() + text.size())
            Fail("Invalid number", FValueStart);
        return value;
    }

    void NumberValue() {
        if (Accept('$')) {
            const auto bits = Parse<uint64_t>(TakeWhile(IsHexDigit), 16);
            return PutInteger(bits <= UINT32_MAX ? static_cast<int32_t>(bits) : static_cast<int64_t>(bits));
        }
        const std::string_view text =
            TakeWhile([](char c) { return IsDigit(c) || (c && ContainsStr("+-.eE", {&c, 1})); });
        const std::string suffix = LowerCase(TakeWhile(IsAsciiLetter));
        if (suffix == "s")
            Put(TValueType::Single, BytesOf(Parse<float>(text)));
        else if (suffix == "d")
            Put(TValueType::Date, BytesOf(Parse<double>(text)));
        else if (suffix == "c")
            Put(TValueType::Currency, BytesOf(Parse<int64_t>(text)));
        else if (!suffix.empty())
            Fail("Invalid number", FValueStart);
        else if (text.find_first_of(".eE") != text.npos)
            Put(TValueType::Extended, BytesOf(Parse<long double>(text), ExtendedSize));
        else if (text.front() != '-' && Parse<uint64_t>(text) > INT64_MAX)
            Put(TValueType::QWord, BytesOf(Parse<uint64_t>(text)));
        else
            PutInteger(Parse<int64_t>(text));
    }

    /// Appends a quoted piece as UTF-8; bytes that are not UTF-8 are taken as the ANSI code page.
    void Quoted(std::string& text) {
        const size_t start = text.size();
        while (true) {
            ++FPos;
            // Found at once, not a character at a time: a string may hold many megabytes.
            const size_t end = std::min(FText.find_first_of("'\r\n", FPos), FText.size());
            text += FText.substr(FPos, end - FPos);
            FPos = end;
            if (Current() != '\'')
                Fail("Invalid string constant");
            if (++FPos; Current() != '\'')
                break;
            text += '\'';
        }
        if (const std::string_view piece = std::string_view(text).substr(start); !IsValidUtf8(piece)) {
            std::string decoded = Decode(piece, TEncoding::Ansi);
            text.resize(start);
            text += decoded;
        }
    }

    /// A character by its number, which in UTF-16 may be half of a pair.
    char32_t NumberedChar() {
        ++FPos;
        const auto code =
            Accept('$') ? Parse<uint32_t>(TakeWhile(IsHexDigit), 16) : Parse<uint32_t>(TakeWhile(IsDigit));
        if (code > 0x10FFFF)
            Fail("Invalid string constant");
        return code;
    }

    /// The pieces of a string are joined as they come, in UTF-8, so that a long one is never held in UTF-16: a
    /// character beyond 16 bits given as two numbered halves becomes one, and a half without its other one becomes
    /// the replacement character.
    void StringValue() {
        constexpr char32_t replacement = 0xFFFD;
        const auto isFirstHalf = [](char32_t code) { return code >= 0xD800 && code <= 0xDBFF; };
        const auto isSecondHalf = [](char32_t code) { return code >= 0xDC00 && code <= 0xDFFF; };
        std::string text;
        std::optional<char32_t> firstHalf;
        const auto endPair = [&] {
            if (std::exchange(firstHalf, std::nullopt))
                text += EncodeUtf8(replacement);
        };
        do {
            if (Peek() != '\'' && Peek() != '#')
                Fail("String expected");
            while (Current() == '\'' || Current() == '#') {
                Report();
                if (Current() == '\'') {
                    endPair();
                    Quoted(text);
                    continue;
                }
                const char32_t code = NumberedChar();
                if (firstHalf && isSecondHalf(code)) {
                    text += EncodeUtf8(0x10000 + ((*firstHalf - 0xD800) << 10) + (code - 0xDC00));
                    firstHalf.reset();
                    continue;
                }
                endPair();
                if (isFirstHalf(code))
                    firstHalf = code;
                else
                    text += EncodeUtf8(isSecondHalf(code) ? replacement : code);
            }
        } while (Accept('+'));
        endPair();

        // As fpc writes a string: its UTF-8 bytes.
        if (text.size() > UINT8_MAX)
            return PutLong(TValueType::LString, text.size(), text);
        Put(TValueType::String);
        PutShort(text);
    }

    void SetValue() {
        Put(TValueType::Set);
        if (!Accept(']')) {
            do
                PutShort(Name());
            while (Accept(','));
            Expect(']');
        }
        EndList();
    }

    void ListValue() {
        Put(TValueType::List);
        while (!Accept(')')) {
            // It would end the list.
            if (AtKeyword({"Null"}))
                Fail("Invalid property value");
            Value();
        }
        EndList();
    }

    void BinaryValue() {
        std::string hex;
        while (IsHexDigit(Peek()))
            hex += TakeWhile(IsHexDigit);
        const std::optional<std::string> bytes = HexToBytes(hex);
        if (!bytes || !Accept('}'))
            Fail("Invalid binary value");
        PutLong(TValueType::Binary, bytes->size(), *bytes);
    }

    void CollectionValue() {
        Put(TValueType::Collection);
        while (!Accept('>')) {
            if (!SameText(Name(), "item"))
                Fail("'item' expected");
            if (const auto position = Position())
                PutInteger(*position);
            Put(TValueType::List);
            while (!AtKeyword({"end"}))
                Property();
            End();
        }
        EndList();
    }

    static constexpr size_t ReportEvery = size_t{1} << 20;

    std::string_view FText;
    size_t FPos;
    TFormProgress FProgress;
    size_t FNextReport = 0;
    std::string FBytes;
    std::string_view FRootClass;
    int FDepth = 0;
    size_t FValueStart = 0;
    /// Of the objects being read, and the property of the innermost one.
    TStrings FPath;
    std::string FProperty;
};

}  // namespace

std::string ObjectTextToBinary(std::string_view text) {
    return TBinaryWriter(text).Convert();
}

std::string ObjectTextToBinary(std::string_view text, const TFormProgress& progress) {
    return TBinaryWriter(text, progress).Convert();
}

std::string ObjectTextToResource(std::string_view text) {
    TBinaryWriter writer(text);
    const std::string form = writer.Convert();
    return Concat({ResourceStart,
                   UpperCase(writer.RootClass()),
                   {"\0", 1},
                   BytesOf(ResourceFlags),
                   BytesOf(static_cast<uint32_t>(form.size())),
                   form});
}

}  // namespace tessel
