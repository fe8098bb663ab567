/*
 * Reads a form's text straight from its characters into a tree of objects, properties and values,
 * noting where each stands in the text. The functions at the end make a reader for a single call;
 * Object takes a header, the properties and then the children by calling itself, while Value picks
 * a reading method by the first character. The methods share FPos, which moves forward except
 * where AtKeyword looks ahead and puts it back. FPath and FProperty tell Fail what was being read,
 * and FDepth limits the recursion. An error leaves as an exception, so no partial tree is
 * returned.
 */
#include <algorithm>
#include <charconv>
#include <utility>

#include "base/Encodings.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "base/forms/FormTree.h"
#include "base/forms/FormValues.h"

inline namespace tessel {
namespace forms {
namespace {

// A dot counts, so "Font.Height" is one name, and so does any byte of a multi-byte UTF-8
// character. A digit may even come first, which Position needs to read its number through Name.
bool IsNameChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' || static_cast<uint8_t>(c) >= 0x80;
}

/// The longest name the binary form can hold.
constexpr size_t LongestName = UINT8_MAX;

// Serves one read: it keeps a view of the text and a position that is not reset, so the text must
// outlive it.
class TTextReader {
public:
    // A UTF-8 mark is stepped over, not cut off, so spans are byte offsets into the text as it was
    // given.
    TTextReader(std::string_view text, const TFormProgress& progress)
        : FText(text), FPos(text.starts_with(Utf8Mark) ? Utf8Mark.size() : 0), FProgress(progress) {}

    TFormObject ReadOne() {
        TFormObject object = Object();
        AtEnd();
        return object;
    }

    std::vector<TFormObject> ReadAll() {
        std::vector<TFormObject> objects;
        // The body runs before the test, so a text of nothing but blanks fails with "'object'
        // expected" and does not give an empty list.
        do
            objects.push_back(Object());
        while (Peek(), FPos < FText.size());
        return objects;
    }

    // Stops after the header and does not call AtEnd, so whatever follows the header is not
    // checked.
    TFormObject ReadHeader() {
        TFormObject object;
        Header(object);
        return object;
    }

    TFormValue ReadValue() {
        TFormValue value = Value();
        AtEnd();
        return value;
    }

private:
    static constexpr size_t ReportEvery = size_t{1} << 20;

    /// Whatever followed would be lost.
    void AtEnd() {
        if (Peek(); FPos < FText.size())
            Fail("End of file expected");
    }

    /// At the place given, else at the current one.
    [[noreturn]] void Fail(std::string_view reason, size_t at = std::string_view::npos) const {
        const std::string_view before =
            FText.substr(0, std::min(at == std::string_view::npos ? FPos : at, FText.size()));
        // On the first line find_last_of gives npos, and npos + 1 wraps to 0, the start of the
        // text.
        const size_t lineStart = before.find_last_of('\n') + 1;
        std::string where = Join(FPath, ".");
        if (!FProperty.empty())
            where += (where.empty() ? "" : ".") + FProperty;
        throw EFormError(reason, where, 1 + static_cast<int>(std::ranges::count(before, '\n')),
                         1 + static_cast<int>(CharCount(before.substr(lineStart))));
    }

    /// Tells how far the reading has come, a piece of the text at a time.
    void Report() {
        // FNextReport starts at 0, so the first value read reports at once; after that at least
        // ReportEvery bytes lie between two calls.
        if (!FProgress || FPos < FNextReport)
            return;
        FNextReport = FPos + ReportEvery;
        if (!FProgress(FPos))
            throw EAbort();
    }

    // The end of the text shows as '\0', which no token starts with, so callers need no bounds
    // check of their own.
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

    // Blanks are skipped even when the symbol is not there; only the symbol itself is left unread.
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
        const std::string_view name = TakeWhile(IsNameChar);
        if (name.size() > LongestName)
            Fail("Identifier too long");
        return name;
    }

    /// Whether one of the words comes next, other than as the name of a property.
    bool AtKeyword(std::initializer_list<std::string_view> words) {
        // Skipped before the position is saved, so FPos stays on the first letter of the word;
        // Header and the spans count on that.
        Peek();
        // Puts FPos back on return, after the result has been worked out.
        const TScopedValue lookingAhead(FPos, FPos);
        // The test for '=' lets a property be called "End" or "Object": "End = 5" is a property, a
        // bare "end" closes the object.
        return IndexText(TakeWhile(IsNameChar), words) >= 0 && Peek() != '=';
    }

    bool AtObject() { return AtKeyword({"object", "inherited", "inline"}); }

    // The caller must keep the result in a variable, since the depth drops again when it is
    // destroyed. Objects and values count together, so the limit bounds the recursion however the
    // two are mixed.
    TScopedValue<int> Nested() {
        if (FDepth >= MaxNesting)
            Fail("Nesting too deep");
        return {FDepth, FDepth + 1};
    }

    std::optional<int> Position() {
        if (!Accept('['))
            return {};
        // A minus sign is no name character, so "[-1]" is refused with "Identifier expected".
        const int position = Parse<int>(Name());
        Expect(']');
        return position;
    }

    /// "object Name: TClass [n]", or "inherited" or "inline" in place of "object".
    void Header(TFormObject& object) {
        if (!AtObject())
            Fail("'object' expected");
        object.Span.Start = object.Header.Start = FPos;
        // In the order of the words looked up below, since the index of the word picks the kind.
        constexpr TFormObjectKind kinds[] = {TFormObjectKind::Object, TFormObjectKind::Inherited,
                                             TFormObjectKind::Inline};
        object.Kind = kinds[IndexText(Name(), {"object", "inherited", "inline"})];
        // The first name is taken for the class until a ':' shows otherwise. "Button1: TButton"
        // first sets className to "Button1", then moves that to name and puts "TButton" in its
        // place; "TButton" alone leaves the name empty.
        std::string_view name, className = Name();
        if (Accept(':'))
            name = std::exchange(className, Name());
        object.Name = name;
        object.ClassName = className;
        // Set before Position is tried, because looking for '[' skips blanks that do not belong to
        // the header.
        object.Header.End = FPos;
        if ((object.Position = Position()))
            object.Header.End = FPos;
    }

    TFormObject Object() {
        const auto nested = Nested();
        TFormObject object;
        Header(object);
        FPath.emplace_back(object.Name.empty() ? object.ClassName : object.Name);
        // At the end of the text neither test holds, so a missing "end" fails in Property with
        // "Identifier expected".
        while (!AtObject() && !AtKeyword({"end"}))
            object.Properties.push_back(Property());
        // Otherwise an error in a child would be reported under the last property of its parent.
        FProperty.clear();
        // Once a child has been read, only children or "end" may follow; a property there fails
        // with "'end' expected".
        while (AtObject())
            object.Children.push_back(Object());
        End();
        object.Span.End = FPos;
        FPath.pop_back();
        return object;
    }

    void End() {
        if (!SameText(Name(), "end"))
            Fail("'end' expected");
    }

    TFormProperty Property() {
        TFormProperty property;
        Peek();
        property.Span.Start = FPos;
        property.Name = Name();
        FProperty = property.Name;
        Expect('=');
        property.Value = Value();
        property.Span.End = property.Value.Span.End;
        return property;
    }

    TFormValue Value() {
        const auto nested = Nested();
        Report();
        const char first = Peek();
        // Parse reports a bad number here, at the start of the value, as FPos is already past the
        // digits by then.
        FValueStart = FPos;
        TFormValue value;
        value.Span.Start = FPos;
        if (first == '\'' || first == '#')
            StringValue(value);
        else if (IsDigit(first) || first == '-' || first == '$')
            NumberValue(value);
        else if (Accept('['))
            SetValue(value);
        else if (Accept('('))
            ListValue(value);
        else if (Accept('{'))
            BinaryValue(value);
        else if (Accept('<'))
            CollectionValue(value);
        else if (IsNameChar(first))
            IdentValue(value, Name());
        else
            Fail("Invalid property value");
        // A string looks past the blanks that follow it for a '+'.
        value.Span.End = FPos;
        while (value.Span.End > value.Span.Start && IsBlank(FText[value.Span.End - 1]))
            --value.Span.End;
        return value;
    }

    void IdentValue(TFormValue& value, std::string_view name) {
        using enum TFormValueKind;
        constexpr TFormValueKind kinds[] = {Ident, False, True, Nil, Null};
        // IndexText gives -1 for any other word, and the + 1 turns that into Ident at 0; "True"
        // has index 1 and picks kinds[2].
        value.Kind = kinds[IndexText(name, {"False", "True", "nil", "Null"}) + 1];
        if (value.Kind == Ident)
            value.Text = name;
    }

    // The whole text must be used up: an empty text, trailing characters such as in "1-2", or a
    // number too large for T all fail.
    template <class T>
    T Parse(std::string_view text, auto... base) const {
        T value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base...);
        if (error != std::errc() || end != text.data() + text.size())
            Fail("Invalid number", FValueStart);
        return value;
    }

    void NumberValue(TFormValue& value) {
        using enum TFormValueKind;
        if (Accept('$')) {
            const auto bits = Parse<uint64_t>(TakeWhile(IsHexDigit), 16);
            value.Kind = Integer;
            // Up to eight significant hex digits are taken as a signed 32-bit number, so $FFFFFFFF
            // is -1, while $1FFFFFFFF is 8589934591.
            value.Integer = bits <= UINT32_MAX ? static_cast<int32_t>(bits) : static_cast<int64_t>(bits);
            return;
        }
        // Takes a generous run and leaves the checking to Parse. The exponent's 'e' belongs to the
        // run, so "1.5e3s" splits into "1.5e3" and the suffix "s". Without a suffix, a '.' or an
        // exponent makes it Extended, and 9223372036854775808, one above INT64_MAX, becomes a
        // QWord.
        const std::string_view text =
            TakeWhile([](char c) { return IsDigit(c) || (c && ContainsStr("+-.eE", {&c, 1})); });
        const std::string suffix = LowerCase(TakeWhile(IsAsciiLetter));
        if (suffix == "s")
            value.Kind = Single, value.Float = Parse<float>(text);
        else if (suffix == "d")
            value.Kind = Date, value.Float = Parse<double>(text);
        else if (suffix == "c")
            value.Kind = Currency, value.Integer = Parse<int64_t>(text);
        else if (!suffix.empty())
            Fail("Invalid number", FValueStart);
        else if (text.find_first_of(".eE") != text.npos)
            value.Kind = Extended, value.Float = Parse<long double>(text);
        else if (text.front() != '-' && Parse<uint64_t>(text) > INT64_MAX)
            value.Kind = QWord, value.Unsigned = Parse<uint64_t>(text);
        else
            value.Kind = Integer, value.Integer = Parse<int64_t>(text);
    }

    /// Appends a quoted piece as UTF-8; bytes that are not UTF-8 are taken as the ANSI code page.
    void Quoted(std::string& text) {
        // Only what this piece adds is checked and decoded below; the text before it is already
        // UTF-8.
        const size_t start = text.size();
        while (true) {
            // Steps over the opening quote, or in later rounds over the second quote of a doubled
            // one. So 'it''s' adds "it", a quote and "s".
            ++FPos;
            // Found at once, not a character at a time: a string may hold many megabytes.
            const size_t end = std::min(FText.find_first_of("'\r\n", FPos), FText.size());
            text += FText.substr(FPos, end - FPos);
            FPos = end;
            // A line end or the end of the text came before the closing quote; a string goes on
            // over lines only by '+'.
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
    void StringValue(TFormValue& value) {
        constexpr char32_t replacement = 0xFFFD;
        const auto isFirstHalf = [](char32_t code) { return code >= 0xD800 && code <= 0xDBFF; };
        const auto isSecondHalf = [](char32_t code) { return code >= 0xDC00 && code <= 0xDFFF; };
        value.Kind = TFormValueKind::String;
        std::string& text = value.Text;
        // Declared outside the loops so that a pair still joins when a '+' stands between its
        // halves.
        std::optional<char32_t> firstHalf;
        const auto endPair = [&] {
            if (std::exchange(firstHalf, std::nullopt))
                text += EncodeUtf8(replacement);
        };
        do {
            if (Peek() != '\'' && Peek() != '#')
                Fail("String expected");
            // Current, not Peek: a blank ends the run, so ('a' 'b') is a list of two strings and
            // only a '+' joins them.
            while (Current() == '\'' || Current() == '#') {
                Report();
                if (Current() == '\'') {
                    endPair();
                    Quoted(text);
                    continue;
                }
                const char32_t code = NumberedChar();
                if (firstHalf && isSecondHalf(code)) {
                    // For #55357#56832, which are D83D and DE00, this is 10000 + F400 + 200 =
                    // 1F600 in hexadecimal, one character.
                    text += EncodeUtf8(0x10000 + ((*firstHalf - 0xD800) << 10) + (code - 0xDC00));
                    firstHalf.reset();
                    continue;
                }
                // Comes before the new code is looked at, so of two first halves in a row the
                // earlier becomes a replacement character and the later waits for its partner.
                endPair();
                if (isFirstHalf(code))
                    firstHalf = code;
                else
                    text += EncodeUtf8(isSecondHalf(code) ? replacement : code);
            }
        } while (Accept('+'));
        endPair();
    }

    void SetValue(TFormValue& value) {
        value.Kind = TFormValueKind::Set;
        if (Accept(']'))
            return;
        do
            value.Members.emplace_back(Name());
        while (Accept(','));
        Expect(']');
    }

    void ListValue(TFormValue& value) {
        value.Kind = TFormValueKind::List;
        while (!Accept(')')) {
            // It would end the list.
            if (AtKeyword({"Null"}))
                Fail("Invalid property value");
            value.Items.push_back(Value());
        }
    }

    void BinaryValue(TFormValue& value) {
        std::string hex;
        // The digits are gathered over blanks and line ends before they are converted, so a byte
        // may be split between two lines.
        while (IsHexDigit(Peek()))
            hex += TakeWhile(IsHexDigit);
        std::optional<std::string> bytes = HexToBytes(hex);
        if (!bytes || !Accept('}'))
            Fail("Invalid binary value");
        value.Kind = TFormValueKind::Binary;
        value.Text = std::move(*bytes);
    }

    void CollectionValue(TFormValue& value) {
        value.Kind = TFormValueKind::Collection;
        while (!Accept('>')) {
            TFormItem item;
            Peek();
            item.Span.Start = FPos;
            if (!SameText(Name(), "item"))
                Fail("'item' expected");
            // Left empty when the item has no "[n]"; the binary writer then writes no index.
            item.Index = Position();
            while (!AtKeyword({"end"}))
                item.Properties.push_back(Property());
            End();
            item.Span.End = FPos;
            value.CollectionItems.push_back(std::move(item));
        }
    }

    std::string_view FText;
    size_t FPos;
    // A reference, so the function must outlive the reader. The `{}` passed below lives to the end
    // of its full expression, which is as long as the reader there does.
    const TFormProgress& FProgress;
    size_t FNextReport = 0;
    int FDepth = 0;
    size_t FValueStart = 0;
    /// Of the objects being read, and the property of the innermost one.
    TStrings FPath;
    std::string FProperty;
};

}  // namespace

// The first match wins. The pointer leads into Properties and is good only until that vector
// changes.
const TFormProperty* TFormObject::FindProperty(std::string_view name) const {
    const auto found =
        std::ranges::find_if(Properties, [&](const TFormProperty& property) { return SameText(property.Name, name); });
    return found == Properties.end() ? nullptr : &*found;
}

// Searches depth first: a child's whole subtree comes before its next sibling, and the object
// itself is not compared. Of several objects with the same name, the first in the order of the
// text is found.
const TFormObject* TFormObject::FindObject(std::string_view name) const {
    for (const TFormObject& child : Children) {
        if (SameText(child.Name, name))
            return &child;
        if (const TFormObject* found = child.FindObject(name))
            return found;
    }
    return nullptr;
}

TFormObject ReadFormText(std::string_view text, const TFormProgress& progress) {
    return TTextReader(text, progress).ReadOne();
}

std::vector<TFormObject> ReadFormObjects(std::string_view text) {
    return TTextReader(text, {}).ReadAll();
}

TFormObject ReadFormHeader(std::string_view text) {
    return TTextReader(text, {}).ReadHeader();
}

TFormValue ReadFormValue(std::string_view text) {
    return TTextReader(text, {}).ReadValue();
}

}  // namespace forms
}  // namespace tessel
