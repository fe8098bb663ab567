/*
 * Parses JSON with a pull reader and builds value trees from its tokens. Bytes come through Peek
 * and Take, which refill the current chunk as needed; Next combines the state left by the last
 * token with a stack of open containers to decide what may follow, and leaves names, strings and
 * number literals in FToken. ReadValue turns tokens into a TJsonValue, while SkipValue and
 * SkipRest only consume them. Numbers stay as literals until a caller converts them. A grammar
 * error leaves through Fail as an exception carrying the place reached.
 */
#include "base/Json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/Format.h"
#include "base/Text.h"
#include "base/Utf8.h"

inline namespace tessel {

namespace {

// Lookups that miss return a reference to this shared null, so chains such as value["a"]["b"] work
// even when "a" is absent.
const TJsonValue NullValue;

// Peek answers bytes as 0 to 255, so -1 can't be mistaken for one, not even for byte 0xFF.
constexpr int EndOfText = -1;

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Bytes outside printable ASCII are shown by their number, so a control character or a lone piece
// of a UTF-8 sequence doesn't end up in the message.
std::string Describe(int c) {
    if (c == EndOfText)
        return "the end of the text";
    if (c < 0x20 || c >= 0x7F)
        return Format("byte %.2x", c);
    return Format("\"%s\"", static_cast<char>(c));
}

}  // namespace

EJsonError::EJsonError(std::string_view problem, size_t line, size_t column)
    : Exception(Format("JSON text, line %d, column %d: %s", line, column, problem)), FLine(line), FColumn(column) {}

// --- values ---

TJsonValue TJsonValue::Boolean(bool value) {
    TJsonValue result;
    result.FKind = TJsonKind::Boolean;
    result.FBoolean = value;
    return result;
}

// Keeping the literal loses no digits: a large integer stays exact for AsInteger, where a double
// would round it.
TJsonValue TJsonValue::Number(std::string literal) {
    TJsonValue result;
    result.FKind = TJsonKind::Number;
    result.FText = std::move(literal);
    return result;
}

TJsonValue TJsonValue::String(std::string text) {
    TJsonValue result;
    result.FKind = TJsonKind::String;
    result.FText = std::move(text);
    return result;
}

TJsonValue TJsonValue::Array() {
    TJsonValue result;
    result.FKind = TJsonKind::Array;
    return result;
}

TJsonValue TJsonValue::Object() {
    TJsonValue result;
    result.FKind = TJsonKind::Object;
    return result;
}

// Nothing is converted: the number 1 and the string "true" both give `otherwise`.
bool TJsonValue::AsBoolean(bool otherwise) const {
    return FKind == TJsonKind::Boolean ? FBoolean : otherwise;
}

std::optional<int64_t> TJsonValue::AsInteger() const {
    if (FKind != TJsonKind::Number)
        return std::nullopt;
    int64_t value = 0;
    const char* end = FText.data() + FText.size();
    auto [stop, error] = std::from_chars(FText.data(), end, value);
    // The whole literal must be consumed: "12.0" stops at the point and "1e3" at the "e", so both
    // give nothing, as does a value beyond 64 bits.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

double TJsonValue::AsNumber() const {
    if (FKind != TJsonKind::Number)
        return std::numeric_limits<double>::quiet_NaN();
    std::string_view text = FText;
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    // A letter after the optional sign means one of the words that ReadWord lets through: "nan",
    // "inf" or "infinity". The sign of a NaN is dropped.
    if (!text.empty() && IsLetter(text[0])) {
        if (SameText(text, "nan"))
            return std::numeric_limits<double>::quiet_NaN();
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    double value = 0;
    // Converts from FText, minus sign included; the trimmed view serves only the tests around this
    // call.
    auto [stop, error] = std::from_chars(FText.data(), FText.data() + FText.size(), value);
    if (error == std::errc::result_out_of_range) {  // from_chars leaves it unset
        const double magnitude = text.find("e-") != text.npos || text.find("E-") != text.npos
                                     ? 0.0
                                     : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    return error == std::errc() ? value : std::numeric_limits<double>::quiet_NaN();
}

// A linear scan in which FNames[i] belongs to FItems[i]. An array has no names, so it needs no
// check of the kind. The pointer holds only until the next Add to this object, which may move the
// items.
const TJsonValue* TJsonValue::Find(std::string_view name) const {
    for (size_t i = 0; i < FNames.size(); ++i)
        if (FNames[i] == name)
            return &FItems[i];
    return nullptr;
}

const TJsonValue& TJsonValue::operator[](std::string_view name) const {
    const TJsonValue* value = Find(name);
    return value ? *value : NullValue;
}

const TJsonValue& TJsonValue::At(size_t index) const {
    return index < FItems.size() ? FItems[index] : NullValue;
}

// The reference is good until the next Add to the same array, which may reallocate its items.
TJsonValue& TJsonValue::Add(TJsonValue item) {
    if (FKind != TJsonKind::Array)
        throw EInvalidOperation("Only an array takes items");
    return FItems.emplace_back(std::move(item));
}

TJsonValue& TJsonValue::Add(std::string name, TJsonValue value) {
    if (FKind != TJsonKind::Object)
        throw EInvalidOperation("Only an object takes members");
    // Names and items must grow together, as Find pairs them by index. A repeated name is
    // appended, not replaced.
    FNames.push_back(std::move(name));
    return FItems.emplace_back(std::move(value));
}

// --- reading ---

TJsonReader::TJsonReader(std::string_view text, TJsonOptions options)
    : FOptions(options), FText(text), FSourceEnded(true) {}

// FText starts empty and FSourceEnded false, so the source is first called when the first byte is
// wanted.
TJsonReader::TJsonReader(TSource source, TJsonOptions options) : FOptions(options), FSource(std::move(source)) {}

void TJsonReader::Fail(std::string_view problem) const {
    throw EJsonError(problem, Line(), Column());
}

// Loops because a source may hand over empty chunks, which don't mean the end. Line and position
// counts are left alone, so they run on across chunks. A reader over a plain string starts with
// FSourceEnded set and never calls FSource.
bool TJsonReader::Fill() {
    while (FIndex == FText.size()) {
        if (FSourceEnded)
            return false;
        std::optional<std::string> chunk = FSource();
        if (!chunk) {
            FSourceEnded = true;
            return false;
        }
        FChunk = std::move(*chunk);
        // FText views FChunk and must be set again after each move. The former chunk's bytes are
        // gone by then, which is why tokens are gathered in FToken instead of being viewed in
        // place.
        FText = FChunk;
        FIndex = 0;
    }
    return true;
}

int TJsonReader::Peek() {
    if (FIndex == FText.size() && !Fill())
        return EndOfText;
    return static_cast<unsigned char>(FText[FIndex]);
}

int TJsonReader::Take() {
    const int c = Peek();
    if (c == EndOfText)
        return c;
    ++FIndex;
    ++FPosition;
    // FPosition has already passed the line break, so the next byte gets column 1.
    if (c == '\n') {
        ++FLine;
        FLineStart = FPosition;
    }
    return c;
}

void TJsonReader::SkipBlanks() {
    for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek())
        Take();
}

TJsonReader::TToken TJsonReader::Next() {
    SkipBlanks();
    // Once the outermost value is complete, only blanks may follow. FDone stays set, so further
    // calls come here again.
    if (FStack.empty() && FDone) {
        if (Peek() != EndOfText)
            Fail("more text follows the value");
        return TToken::End;
    }
    const int c = Peek();
    switch (FState) {
        // A closer is accepted here only straight after its opener. After a comma the state
        // differs, so "[]" passes, but in "[1,]" the "]" reaches ReadValueStart and fails.
        case TState::Opened:
            if (c == (FStack.back() ? '}' : ']'))
                return Pop(static_cast<char>(c));
            break;
        // The stack can't be empty here: a value that ends outside all containers sets FDone, and
        // that case has returned above. Either closer goes to Pop, which checks that it matches.
        case TState::AfterValue:
            if (c == '}' || c == ']')
                return Pop(static_cast<char>(c));
            if (c != ',')
                Fail(Format("expected \",\" or \"%s\", found %s", FStack.back() ? '}' : ']', Describe(c)));
            Take();
            SkipBlanks();
            FState = FStack.back() ? TState::ExpectName : TState::ExpectValue;
            break;
        case TState::ExpectName:
        case TState::ExpectValue: break;
    }
    // Inside an object a name is due unless ReadName has just taken one with its colon; only then
    // is the state ExpectValue.
    if (!FStack.empty() && FStack.back() && FState != TState::ExpectValue) {
        ReadName();
        return TToken::Name;
    }
    return ReadValueStart();
}

TJsonReader::TToken TJsonReader::Push(bool object) {
    // Checked before the bracket is taken, so the error points at it. With MaxDepth 256 the 257th
    // nested opener fails. The limit also bounds the recursion with which a tree of values is
    // destroyed.
    if (FStack.size() >= FOptions.MaxDepth)
        Fail(Format("arrays and objects nest deeper than %d levels", FOptions.MaxDepth));
    Take();
    FStack.push_back(object);
    FState = TState::Opened;
    return object ? TToken::BeginObject : TToken::BeginArray;
}

TJsonReader::TToken TJsonReader::Pop(char closer) {
    const bool object = FStack.back();
    if (closer != (object ? '}' : ']'))
        Fail(Format("expected \"%s\", found \"%s\"", object ? '}' : ']', closer));
    Take();
    FStack.pop_back();
    // Must come after the pop: EndScalar tells from the empty stack that the outermost value is
    // done.
    EndScalar();
    return object ? TToken::EndObject : TToken::EndArray;
}

void TJsonReader::EndScalar() {
    FState = TState::AfterValue;
    if (FStack.empty())
        FDone = true;
}

TJsonReader::TToken TJsonReader::ReadValueStart() {
    const int c = Peek();
    switch (c) {
        case '{': return Push(true);
        case '[': return Push(false);
        case '"':
            ReadString();
            EndScalar();
            return TToken::String;
        default: break;
    }
    // "+" is let in only for the signed words; ReadNumber still refuses "+5".
    if (c == '-' || IsDigit(c) || (FOptions.NonFiniteNumbers && c == '+')) {
        ReadNumber();
        EndScalar();
        return TToken::Number;
    }
    if (IsLetter(c)) {
        // ReadWord appends to FToken and takes what is already there for a sign, so a leftover
        // token would keep "true" from being recognised.
        FToken.clear();
        const TToken word = ReadWord();
        EndScalar();
        return word;
    }
    Fail(Format("expected a value, found %s", Describe(c)));
}

void TJsonReader::ReadName() {
    const int c = Peek();
    if (c != '"')
        Fail(Format("expected a member name in quotes, found %s", Describe(c)));
    ReadString();
    SkipBlanks();
    // The colon is consumed along with the name, so the caller gets one Name token and the next
    // call to Next starts at the value. FToken still holds the name.
    if (Peek() != ':')
        Fail(Format("expected \":\" after the member name, found %s", Describe(Peek())));
    Take();
    FState = TState::ExpectValue;
}

void TJsonReader::ReadString() {
    Take();
    FToken.clear();
    for (;;) {
        // Each round may start at the end of a chunk, so a string can run across any number of
        // them.
        if (!Fill())
            Fail("the text ends inside a string");
        // Copy the plain run at once; it holds no line break, so only the position moves.
        size_t stop = FIndex;
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and
        // pass for a control character.
        while (stop < FText.size() && FText[stop] != '"' && FText[stop] != '\\' &&
               static_cast<unsigned char>(FText[stop]) >= 0x20)
            ++stop;
        FToken.append(FText.substr(FIndex, stop - FIndex));
        FPosition += stop - FIndex;
        FIndex = stop;
        if (FIndex == FText.size())
            continue;
        const int c = Peek();
        if (c == '"') {
            Take();
            return;
        }
        // The run stopped at neither a quote nor the end of the chunk, so what is left is a
        // backslash or a byte below 0x20.
        if (c != '\\')
            Fail(Format("a string holds the control character %s; it must be escaped", Describe(c)));
        Take();
        ReadEscape();
    }
}

void TJsonReader::ReadEscape() {
    static constexpr struct {
        char Letter, Character;
    } Escapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                   {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
    const int c = Take();
    if (c == EndOfText)
        Fail("the text ends inside a string");
    for (const auto& escape : Escapes)
        if (c == escape.Letter) {
            FToken += escape.Character;
            return;
        }
    if (c != 'u')
        Fail(Format("unknown escape \"\\%s\"", static_cast<char>(c)));
    char32_t code = ReadHex4();
    if (code >= 0xDC00 && code <= 0xDFFF)
        Fail("a low surrogate without a high one before it");
    if (code >= 0xD800 && code <= 0xDBFF) {
        if (Take() != '\\' || Take() != 'u')
            Fail("a high surrogate without a low one after it");
        const char32_t low = ReadHex4();
        if (low < 0xDC00 || low > 0xDFFF)
            Fail("a high surrogate without a low one after it");
        // Each surrogate carries ten bits: for D83D DE00, 0x3D shifted by ten is 0xF400, plus
        // 0x200 and 0x10000 gives 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(FToken, code);
}

unsigned TJsonReader::ReadHex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = Take();
        int digit;
        if (IsDigit(c))
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            Fail("\"\\u\" needs four hexadecimal digits");
        // For "00e9" the code goes 0, 0, 14, then 14 * 16 + 9 = 233. Four digits reach 0xFFFF at
        // most, so it can't overflow.
        code = code * 16 + static_cast<unsigned>(digit);
    }
    return code;
}

void TJsonReader::ReadNumber() {
    FToken.clear();
    // Demands at least one digit, so "1.", "-" and "1e+" fail.
    auto takeDigits = [this](std::string_view part) {
        if (!IsDigit(Peek()))
            Fail(Format("a number needs digits in its %s, found %s", part, Describe(Peek())));
        while (IsDigit(Peek()))
            FToken += static_cast<char>(Take());
    };
    if (Peek() == '-' || Peek() == '+')
        FToken += static_cast<char>(Take());
    if (FOptions.NonFiniteNumbers && IsLetter(Peek())) {
        const TToken word = ReadWord();
        if (word != TToken::Number)
            Fail("a sign before a word that is no number");
        return;
    }
    if (FToken == "+")
        Fail("a number may not start with \"+\"");
    // A leading zero stands alone: "0.5" and "0e1" go on below, "012" fails.
    if (Peek() == '0') {
        FToken += static_cast<char>(Take());
        if (IsDigit(Peek()))
            Fail("a number may not start with 0");
    } else {
        takeDigits("whole part");
    }
    if (Peek() == '.') {
        FToken += static_cast<char>(Take());
        takeDigits("fraction");
    }
    if (Peek() == 'e' || Peek() == 'E') {
        FToken += static_cast<char>(Take());
        if (Peek() == '+' || Peek() == '-')
            FToken += static_cast<char>(Take());
        takeDigits("exponent");
    }
    // Without this, "0x10" would give the number 0 and then a misleading complaint about a missing
    // comma.
    if (IsLetter(Peek()) || Peek() == '_')
        Fail(Format("a number runs into %s", Describe(Peek())));
}

TJsonReader::TToken TJsonReader::ReadWord() {
    // Appends, so that a sign that ReadNumber took stays in front.
    const size_t start = FToken.size();
    std::string word;
    // Takes at most 17 characters, more than the longest known word has, so a long run of letters
    // is neither gathered whole nor matched by its beginning.
    while ((IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '_') && word.size() <= 16)
        word += static_cast<char>(Take());
    // These three match in lower case only and never after a sign, so "-true" falls through to the
    // failure.
    if (start == 0) {
        if (word == "true")
            return TToken::True;
        if (word == "false")
            return TToken::False;
        if (word == "null")
            return TToken::Null;
    }
    if (FOptions.NonFiniteNumbers && (SameText(word, "nan") || SameText(word, "inf") || SameText(word, "infinity"))) {
        FToken += word;
        return TToken::Number;
    }
    Fail(Format("expected a value, found \"%s\"", FToken.substr(0, start) + word));
}

TJsonValue TJsonReader::ReadValue(TToken first) {
    TJsonValue root;
    // The containers being filled; each lives in its parent's last slot, which stays put while it is being filled.
    std::vector<TJsonValue*> open;
    std::string name;
    // Puts a finished or just opened value where it belongs: in the root when nothing is open,
    // else in the innermost container, under the last name read if that is an object. The answered
    // reference is what gets pushed for a new container.
    auto place = [&](TJsonValue value) -> TJsonValue& {
        if (open.empty())
            return root = std::move(value);
        TJsonValue& parent = *open.back();
        return parent.IsObject() ? parent.Add(std::move(name), std::move(value)) : parent.Add(std::move(value));
    };
    TToken token = first;
    for (;; token = Next()) {
        switch (token) {
            case TToken::BeginObject: open.push_back(&place(TJsonValue::Object())); break;
            case TToken::BeginArray: open.push_back(&place(TJsonValue::Array())); break;
            case TToken::EndObject:
            case TToken::EndArray:
                // A closer with nothing open belongs to a container that the caller entered
                // through Next, so there is no value here to read.
                if (open.empty())
                    Fail("expected a value");
                open.pop_back();
                break;
            // Copied because reading the member's value overwrites FToken.
            case TToken::Name: name = FToken; break;
            case TToken::String: place(TJsonValue::String(FToken)); break;
            case TToken::Number: place(TJsonValue::Number(FToken)); break;
            case TToken::True: place(TJsonValue::Boolean(true)); break;
            case TToken::False: place(TJsonValue::Boolean(false)); break;
            case TToken::Null: place(TJsonValue()); break;
            case TToken::End: Fail("expected a value");
        }
        // With nothing open, a scalar or the closer of the outermost container completes the
        // value. A name doesn't, as its value is still to come.
        if (open.empty() && token != TToken::Name)
            return root;
    }
}

// A scalar is already consumed by Next. Skipped text is still checked against the grammar.
void TJsonReader::SkipValue() {
    const TToken token = Next();
    if (token == TToken::BeginObject || token == TToken::BeginArray)
        SkipRest();
    else if (token == TToken::End || token == TToken::EndObject || token == TToken::EndArray || token == TToken::Name)
        Fail("expected a value");
}

void TJsonReader::SkipRest() {
    // The depth already counts the container just opened, so the loop ends once it falls below:
    // entered at depth 2, it stops at 1. Called with nothing open, the depth is 0 and can't fall,
    // and the End token ends the loop with an error.
    const size_t depth = Depth();
    while (Depth() >= depth)
        if (Next() == TToken::End)
            Fail("the text ends inside an array or object");
}

// The reader only views `text`, but the value returned holds copies and may outlive it.
TJsonValue ParseJson(std::string_view text, const TJsonOptions& options) {
    TJsonReader reader(text, options);
    TJsonValue value = reader.ReadValue();
    reader.Next();  // fails when more follows
    return value;
}

}  // namespace tessel
