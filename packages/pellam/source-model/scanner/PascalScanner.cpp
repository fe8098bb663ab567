/*
 * Splits Pascal source into tokens while it obeys the directives met on the way. A scan starts
 * with a reset and one token read; after that NextToken moves the shared source position over
 * blanks, comments and code that a condition leaves out, and stops at the next token that counts.
 * Block comments lead to the directive handling, which changes the conditionals, macros, nesting
 * rule and free words that later tokens are read with. NextSymbol turns names into reserved words
 * on top of this. The PassComments and PassPlainCode short cuts must leave the same state as
 * NextToken would, and a cancelled scan ends with an exception.
 */
#include "pellam/source-model/scanner/PascalScanner.h"

#include <algorithm>
#include <mutex>
#include <ranges>

#include "base/Utf8.h"
#include "compiler/CompilerModes.h"
#include "pellam/source-model/scanner/Directives.h"

namespace pellam {
namespace {

// Invalid comes first because a zeroed table entry then means it. Quotes and braces have that
// class too, and ScanToken tests for them by themselves.
enum class TCharClass : uint8_t { Invalid, Blank, Symbol, Digit, NumberPrefix, Letter, LeadByte };

/// What a comment's text holds of the bytes that the scan looks for after its end is found.
struct TCommentBytes {
    bool Opener = false, LineBreak = false;
};

/// In one pass without a branch, which the compiler makes wide: most of a large source can be short comments, and
/// a search for each byte costs more in its calls than in its reading.
TCommentBytes BytesOfComment(std::string_view text, char opener) {
    bool opens = false, breaks = false;
    for (const char c : text) {
        opens |= c == opener;
        // The single | evaluates both tests, where || would bring back a branch.
        breaks |= (c == '\n') | (c == '\r');
    }
    return {opens, breaks};
}

// Built by the compiler, so that a look-up is one array read. The tests run in order and the first
// that fits wins. Bytes from 0x80 to 0xC1, which cannot start a UTF-8 character, are in none of
// them and stay Invalid.
constexpr auto CharClasses = [] {
    using enum TCharClass;
    std::array<TCharClass, 256> classes{};
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (IsBlank(c))
            classes[byte] = Blank;
        else if (IsAsciiLetter(c) || c == '_' || c == '@')
            classes[byte] = Letter;
        else if (IsDigit(c))
            classes[byte] = Digit;
        else if (c == '#' || c == '$')
            classes[byte] = NumberPrefix;
        else if (byte >= 0xC2 && byte <= 0xFD)
            classes[byte] = LeadByte;
        else if (std::string_view("()*+,-./:;<=>[]^").find(c) != std::string_view::npos)
            classes[byte] = Symbol;
    }
    return classes;
}();

TCharClass ClassOf(char c) {
    // Where char is signed, a byte such as 0xC3 is negative and would index before the table
    // without this cast.
    return CharClasses[static_cast<unsigned char>(c)];
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view FormSectionTitle = "Form section";
/// Of the statements of a main block.
constexpr int FormSectionIndent = 2;
/// The words that the compiler reserves in its Object Pascal modes (the default one among them) and not in the
/// modes named: there they may name a field or a variable.
const TTextSet FpcModeFreeWords{"as", "class", "dispinterface", "except", "finally", "inline",
                                "is", "on",    "out",           "raise",  "try"};
const TTextSet PlainModeFreeWords{"as", "class", "dispinterface", "except", "finally", "inline",
                                  "is", "on",    "out",           "raise",  "try",     "property"};

const TTextSet* FreeWordsOfMode(std::string_view mode) {
    // An unknown mode is treated like one that frees no words: the answer is null, and every
    // reserved word stays reserved.
    const ormic::TCompilerMode* named = ormic::CompilerModes().Find(mode);
    switch (named ? named->FreeWords : ormic::TFreeWords::None) {
        case ormic::TFreeWords::OfTheDefaultMode: return &FpcModeFreeWords;
        case ormic::TFreeWords::OfThePlainModes: return &PlainModeFreeWords;
        case ormic::TFreeWords::None: break;
    }
    return nullptr;
}

/// Whether an {$IF}, {$ELSEIF} or their Mac Pascal forms may ask what is declared or what a constant is.
bool HasConditionExpression(std::string_view text) {
    for (size_t dollar = text.find('$'); dollar != std::string_view::npos; dollar = text.find('$', dollar + 1)) {
        // Only "{$" and "(*$" open a directive, so a dollar in a hexadecimal number is passed
        // over. Strings and plain comments are not told apart here; a match in one merely makes
        // the scan note declarations that nobody asks for.
        if (dollar == 0 || (text[dollar - 1] != '{' && text[dollar - 1] != '*'))
            continue;
        size_t end = dollar + 1;
        while (end < text.size() && IsAsciiLetter(text[end]))
            ++end;
        // The word is read to its last letter before it is compared, so {$IFDEF X} gives "IFDEF"
        // and does not pass for "IF".
        const std::string_view word = text.substr(dollar + 1, end - dollar - 1);
        if (SameText(word, "IF") || SameText(word, "ELSEIF") || SameText(word, "IFC") || SameText(word, "ELIFC"))
            return true;
    }
    return false;
}

/// The value of `Name = Value;` where it is a number, a string or a truth value, as a condition reads it.
std::optional<std::string> SimpleConstantValue(std::string_view text, size_t from) {
    constexpr size_t LongestValue = 80;
    // The search stops at a line break as well as at the semicolon, so a value that goes on over
    // several lines is given up and not read in part.
    const size_t end = text.find_first_of(";\r\n", from);
    if (end == std::string_view::npos || end - from > LongestValue || text[end] != ';')
        return std::nullopt;
    const std::string_view value = TrimView(text.substr(from, end - from));
    if (value.empty())
        return std::nullopt;
    // "$1F" and "12" pass, while "1 + 2" fails on its blanks and its plus sign: expressions are
    // not worked out here.
    const bool number = std::ranges::all_of(value.substr(value[0] == '$' ? 1 : 0),
                                            [](char c) { return IsDigit(c) || IsHexDigit(c) || c == '.'; }) &&
                        (IsDigit(value[0]) || value[0] == '$');
    const bool literal = value.size() >= 2 && value.front() == '\'' && value.back() == '\'';
    if (number || literal || SameText(value, "True") || SameText(value, "False"))
        return std::string(value);
    return std::nullopt;
}

/// Whether the comment whose text starts there is `{$DEFINE Name := ...`.
bool DefinesMacroValue(std::string_view text, size_t from) {
    constexpr std::string_view Define = "$define";
    if (!SameText(text.substr(from, Define.size()), Define) || from + Define.size() >= text.size() ||
        !IsBlank(text[from + Define.size()]))
        return false;
    size_t at = text.find_first_not_of(" \t\r\n", from + Define.size());
    // A search that finds nothing leaves npos here, which fails the loop's bound and makes the
    // next search fail too. For "$DEFINE Max := 10" the loop ends after "Max"; for "$DEFINE Max}"
    // the brace is found where ":=" would be.
    while (at < text.size() && (IsAsciiLetter(text[at]) || IsDigit(text[at]) || text[at] == '_'))
        ++at;
    at = text.find_first_not_of(" \t\r\n", at);
    return at != std::string_view::npos && text.substr(at, 2) == ":=";
}

/// The "}" that closes a comment whose text starts there, the braces inside it in pairs; npos for none.
size_t NestedCloserFrom(std::string_view text, size_t from) {
    int depth = 0;
    for (size_t at = from; at < text.size(); ++at)
        if (text[at] == '{')
            ++depth;
        else if (text[at] == '}' && depth-- == 0)
            return at;
    return std::string_view::npos;
}

/// A few microseconds of scanning.
constexpr int TokensPerCancelCheck = 256;

/// What asks the scans of this thread to stop; null when nothing does. A plain pointer to what the living
/// `TStopScansWhen` holds: a thread's first touch of a thread-local with a destructor in a loaded library waits for
/// the loader, which a worker that maps a package holds, and every scan on the main thread touches this one.
thread_local const std::shared_ptr<const std::function<bool()>>* ScansStopWhen = nullptr;

/// Whether a scan is to stop, as its own `Cancelled` or its thread's `TStopScansWhen` asks.
bool StopAsked(const std::function<bool()>& cancelled, const std::shared_ptr<const std::function<bool()>>& stopsWhen) {
    // An empty std::function throws when called, so each is tested first, as is the pointer.
    return (cancelled && cancelled()) || (stopsWhen && *stopsWhen && (*stopsWhen)());
}

/// As the compiler, a macro is not expanded inside its own value, and a chain of them ends at this depth.
constexpr size_t MaxMacroDepth = 16;

/// The scanners that `TLentScanner` lends: as many as were lent at once, up to a few.
struct TKeptScanners {
    // Scanners given back beyond this number are destroyed, which bounds the memory that idle ones
    // hold.
    static constexpr size_t Most = 8;
    // Guards Idle, the one list that all threads borrow from and give back to.
    std::mutex Lock;
    std::vector<std::unique_ptr<TPascalScanner>> Idle;
};

TKeptScanners& KeptScanners() {
    static TKeptScanners kept;
    return kept;
}

}  // namespace

TLentScanner::TLentScanner() {
    TKeptScanners& kept = KeptScanners();
    {
        const std::lock_guard held(kept.Lock);
        if (!kept.Idle.empty()) {
            FScanner = std::move(kept.Idle.back());
            kept.Idle.pop_back();
        }
    }
    // Made outside the lock, so that no other thread waits while a scanner is built.
    if (!FScanner)
        FScanner = std::make_unique<TPascalScanner>();
}

TLentScanner::~TLentScanner() {
    TKeptScanners& kept = KeptScanners();
    const std::lock_guard held(kept.Lock);
    // When the list is full, FScanner stays filled and is destroyed as a member, after this body
    // has ended and the lock is released.
    if (kept.Idle.size() < TKeptScanners::Most)
        kept.Idle.push_back(std::move(FScanner));
}

TStopScansWhen::TStopScansWhen(std::function<bool()> asked)
    : FAsked(std::make_shared<const std::function<bool()>>(std::move(asked))) {
    // Points at the member itself, so this object must stay where it is while it lives, and must
    // be destroyed on the thread that made it. A scan that has started holds its own share of the
    // function and does not follow the pointer again.
    ScansStopWhen = &FAsked;
}

TStopScansWhen::~TStopScansWhen() {
    ScansStopWhen = nullptr;
}

// The first token is read at once, so a parser finds FToken valid without asking. The reset has to
// come first, since reading depends on the conditionals and flags that it sets.
void TPascalScanner::ScannerStarted() {
    ResetScan();
    NextToken();
}

void TPascalScanner::StartScannerPlainCode(std::string text) {
    // ResetScan reads this flag to choose conditionals without the default symbols of the file, so
    // it must be up before the start and not after it.
    FPlainCode = true;
    StartScannerString(std::move(text));
    FPlainCode = false;
}

// Puts back what one scan changes. AllBranches and FPlainCode are read here and not set, so they
// have to be chosen before the scan starts.
void TPascalScanner::ResetScan() {
    FMacros = false;
    FMacroValues.clear();
    FExpansions.clear();
    if (Text().starts_with(ByteOrderMark))
        FSourcePos = ByteOrderMark.size();
    FSymbolPos = 0;
    FReservedState = TReservedState::Normal;
    FComment = {};
    ReturnComments = false;
    // This assignment replaces the whole object, callbacks included, which is why Declared and
    // Constant are set further down and not before it.
    FConditionals = FPlainCode || AllBranches ? TConditionals() : TConditionals(DefaultCondSyms(FileName()));
    FRecent = {};
    FDeclared.clear();
    FUsedUnits = FUsedBefore;
    FUsedUnit.reset();
    FInUses = FAwaitsUnitNames = false;
    FUnitNamesAsked.Clear();
    FConstants.clear();
    // Only a condition asks what is declared, and what a constant is: a text without one is scanned at full speed.
    FNoteDeclarations = !AllBranches && HasConditionExpression(Text());
    FFreeWords = nullptr;
    FNestedComments = !AllBranches;
    // Both callbacks keep a pointer to this scanner, so they are valid only while it stays at its
    // address.
    FConditionals.Declared = [this](std::string_view name) { return IsDeclared(name); };
    FConditionals.Constant = [this](std::string_view name) -> std::optional<std::string> {
        const auto constant = FConstants.find(name);
        return constant == FConstants.end() ? std::nullopt : std::optional(constant->second);
    };
    FLastRegionWasFormSection = false;
    // -1 stands for no form section seen; CheckEndRegion also reads it as an end not yet found.
    FFormSectionStartPos = FFormSectionEndPos = -1;
    // Taken as the scan starts, so that a scan that nothing asks to stop looks at nothing per token.
    FStopsWhen = ScansStopWhen ? *ScansStopWhen : nullptr;
    FCursorState = {};
    Blocks.Reset();
}

// Goes round until a token counts: the end of a macro's value, an ampersand, an expanded name, a
// comment that is not wanted and code left out each start another round. At the end of the text it
// answers EndOfFile, even inside a condition that is still open.
TToken TPascalScanner::NextToken() {
    if ((Cancelled || FStopsWhen) && ++FTokensUnchecked >= TokensPerCancelCheck) {
        FTokensUnchecked = 0;
        if (StopAsked(Cancelled, FStopsWhen))
            throw EParseCancelled();
    }
    // Taken before the blanks and comments are passed, so that the stretch from here to FTokenPos
    // is what stands between two tokens. GetPrecedingEnd and NextSymbol read it.
    FSymbolPos = FSourcePos;
    while (true) {
        SkipBlanks();
        // At the end of a macro's value the scan returns to the text after the macro's name. With
        // a value at 20 to 25 used at 100 to 103, position 25 becomes 103. The round starts again
        // because that place may be the end of an outer value.
        if (!FExpansions.empty() && FSourcePos >= FExpansions.back().Value.End) {
            FSourcePos = FExpansions.back().Use.End;
            FExpansions.pop_back();
            continue;
        }
        const int start = FSourcePos;
        if (start == TextSize()) {
            SetToken(tk::EndOfFile, start);
            return FToken;
        }
        if (Text()[start] == '&') {
            ++FSourcePos;
            // The name after "&" is treated as a member after a dot, so NextSymbol leaves "&begin"
            // a name. The token itself starts after the ampersand; GetNameStartPos takes it back
            // in.
            if (FConditionals.Active())
                FReservedState = TReservedState::IdentDot;
            continue;
        }
        const TToken token = ScanToken();
        if (token == tk::Ident && FMacros && FConditionals.Active() && ExpandMacro(start))
            continue;
        // EndOfFile here means a comment without a closer. It is not returned at once: the
        // position is already at the end of the text, and the next round deals with that.
        if (token != tk::EndOfFile && FConditionals.Active() && (token != tk::Comment || ReturnComments)) {
            if (FNoteDeclarations && token != tk::Comment)
                NoteDeclaration(token, start);
            SetToken(token, start);
            return FToken;
        }
    }
}

TToken TPascalScanner::NextTokenTowards(std::string_view word) {
    // Macros and declared() read every name, and in code that a condition leaves out no token counts.
    if (!FMacros && !FNoteDeclarations && FExpansions.empty() && FConditionals.Active())
        PassPlainCode(word);
    return NextToken();
}

TToken TPascalScanner::NextTokenPassingComments(bool (*letGo)(std::string_view comment)) {
    // A listener on OnComment must hear of each comment, so nothing is passed while one is set.
    // Macros and left-out code also need the full path through NextToken.
    if (ReturnComments && !FMacros && FExpansions.empty() && FConditionals.Active() && !OnComment)
        PassComments(letGo);
    return NextToken();
}

void TPascalScanner::PassComments(bool (*letGo)(std::string_view comment)) {
    const std::string_view text = Text();
    const int size = TextSize();
    for (int position = FSourcePos;;) {
        while (position < size && IsBlank(text[position]))
            ++position;
        // A directive, a comment that holds an opener of its own or the cursor, and any other token are NextToken's.
        if (position >= size || text[position] != '{' || text[position + 1] == '$' || position < Blocks.CursorPos)
            return;
        const size_t closer = text.find('}', position + 1);
        // A comment that letGo refuses is left unread: FSourcePos has not moved past it, and
        // NextToken returns it as usual.
        if (closer == text.npos || text.substr(position + 1, closer - position - 1).find('{') != text.npos ||
            !letGo(text.substr(position, closer + 1 - position)))
            return;
        FSourcePos = position = static_cast<int>(closer) + 1;
        if ((Cancelled || FStopsWhen) && ++FTokensUnchecked >= TokensPerCancelCheck) {
            FTokensUnchecked = 0;
            if (StopAsked(Cancelled, FStopsWhen))
                throw EParseCancelled();
        }
    }
}

// Starts with the current token, so a second call made on a match answers with the same place;
// step on first to find the next one. Words in comments, literals and left-out code do not count.
bool TPascalScanner::FindWord(std::string_view word) {
    for (; FToken != tk::EndOfFile; NextTokenTowards(word))
        if (FToken == tk::Ident && TokenIdentIs(word))
            return true;
    return false;
}

// The caller vouches for the stretch it jumps over: no token or directive in it is read, so it
// must hold nothing that changes conditions or modes. On false nothing has moved.
bool TPascalScanner::PassCodeTo(int position) {
    if (FMacros || FNoteDeclarations || !FExpansions.empty() || !FConditionals.Active() || position < FSourcePos)
        return false;
    SkipToPos(position);
    // As after the literal or name that such code ends with.
    FReservedState = TReservedState::Normal;
    return true;
}

// Reads over names, numbers and symbols without setting a token for each. "passed" is the end of
// the last one that was let go, and a break leaves it there, so NextToken reads the token that
// stopped the loop afresh. In "x := y; end", looking for "end", the scan is left just after the
// semicolon.
void TPascalScanner::PassPlainCode(std::string_view word) {
    using enum TCharClass;
    const char* text = Text().data();
    const int size = TextSize();
    int passed = FSourcePos;
    for (int position = passed;; passed = position) {
        while (position < size && ClassOf(text[position]) == Blank)
            ++position;
        if (position >= size)
            break;
        const char c = text[position], next = text[position + 1];
        const TCharClass charClass = ClassOf(c);
        const int start = position++;
        if (charClass == Letter || charClass == Digit) {
            while (ClassOf(text[position]) == Letter || ClassOf(text[position]) == Digit)
                ++position;
            const std::string_view name(text + start, size_t(position - start));
            // Such a name is ASCII, which an ASCII word equals only at the same length.
            const auto mayBeTheWord = [&] {
                return name.size() == word.size() ||
                       std::ranges::any_of(word, [](char w) { return static_cast<unsigned char>(w) >= 0x80; });
            };
            // A lead byte means that the name goes on in non-ASCII letters and that only part of
            // it was read here, so it cannot be compared yet.
            if (ClassOf(text[position]) == LeadByte || (charClass == Letter && mayBeTheWord() && SameText(name, word)))
                break;
        } else if (charClass != Symbol || c == '.' || (c == '(' && next == '*') || (c == '/' && next == '/')) {
            // Dots, comments, literals and the rest are NextToken's.
            break;
        }
        // As SetToken has it: no dot is passed here.
        using enum TReservedState;
        FReservedState = charClass != Letter ? Normal : FReservedState == IdentDot ? IdentDotIdent : Ident;
        if ((Cancelled || FStopsWhen) && ++FTokensUnchecked >= TokensPerCancelCheck) {
            FTokensUnchecked = 0;
            if (StopAsked(Cancelled, FStopsWhen)) {
                // The loop works on a local position, which is written back before the throw so
                // that the scanner does not fall behind what was read.
                FSourcePos = position;
                throw EParseCancelled();
            }
        }
    }
    FSourcePos = passed;
}

// Sends the scan into the text of the macro's value, where tokens keep their real positions, and
// notes where to come back to; NextToken does the return. On false the position is unchanged and
// the caller treats the name as an ordinary one.
bool TPascalScanner::ExpandMacro(int start) {
    if (FMacroValues.empty())
        return false;
    const std::string_view name = TextBetween(start, FSourcePos);
    const auto value = FMacroValues.find(name);
    // The name is looked for in all open expansions, not just the innermost. If A stands for B and
    // B for A, the inner A stays a plain name and the scan goes on.
    if (value == FMacroValues.end() || FExpansions.size() >= MaxMacroDepth ||
        std::ranges::any_of(FExpansions, [&](const TExpansion& outer) { return SameText(outer.Name, name); }))
        return false;
    FExpansions.push_back({std::string(name), value->second, {start, FSourcePos}});
    FSourcePos = value->second.Start;
    return true;
}

std::optional<std::pair<int, int>> TPascalScanner::MacroUse() const {
    if (FExpansions.empty())
        return std::nullopt;
    // The first expansion is the outermost, whose use stands in the running text, while the uses
    // of inner ones lie within values. If A, used at 50, stands for B, the tokens of B's value are
    // reported at 50 also.
    return std::pair(FExpansions.front().Use.Start, FExpansions.front().Use.End);
}

// Keeps the value as a range of the text. In "{$DEFINE Max := 10 }" at position 0, Max gets 16 to
// 18, without the blank before the brace. Called for other directives too, which it ignores.
void TPascalScanner::NoteMacro(std::string_view directive, int argumentPos, int argumentEnd) {
    const bool define = SameText(directive, "DEFINE");
    if ((!define && !SameText(directive, "UNDEF")) || !FConditionals.Active())
        return;
    int position = argumentPos;
    // The colon is a symbol, so "Max:=10" without blanks is split after the name as well.
    while (position < argumentEnd && ClassOf(Text()[position]) != TCharClass::Blank &&
           ClassOf(Text()[position]) != TCharClass::Symbol)
        ++position;
    const std::string name(TextBetween(argumentPos, position));
    if (name.empty())
        return;
    while (position < argumentEnd && IsBlank(Text()[position]))
        ++position;
    int end = argumentEnd;
    while (end > position && IsBlank(Text()[end - 1]))
        --end;
    if (define && TextBetween(position, position + 2) == ":=") {
        position += 2;
        while (position < end && IsBlank(Text()[position]))
            ++position;
        if (position < end) {
            FMacroValues[name] = {position, end};
            return;
        }
    }
    // Reached by UNDEF, by a DEFINE without ":=" and by one with an empty value: in each case an
    // older value must not go on being expanded.
    FMacroValues.erase(name);
}

/// Passes one token. Answers EndOfFile for a comment that the text ends in.
TToken TPascalScanner::ScanToken() {
    const char c = Text()[FSourcePos], next = Text()[FSourcePos + 1];
    switch (ClassOf(c)) {
        case TCharClass::Letter:
        case TCharClass::LeadByte: FSourcePos = WordEndFrom(FSourcePos); return tk::Ident;
        case TCharClass::Digit:
        // The first byte is passed unseen, since "#" and "$" are not part of a word. "$1F" is one
        // token, "#13#10" two, and "1.5" three: number, dot, number.
        case TCharClass::NumberPrefix: FSourcePos = WordEndFrom(FSourcePos + 1); return tk::Number;
        default: break;
    }
    if (c == '\'')
        return ScanLiteral();
    if (c == '{')
        return ScanBlockComment("{", "}");
    if (c == '(' && next == '*')
        return ScanBlockComment("(*", "*)");
    if (c == '/' && next == '/')
        return ScanLineComment();
    // Tested before the single dot, so that "1..5" gives a range and not two member dots.
    if (c == '.' && next == '.') {
        FSourcePos += 2;
        return tk::DotDot;
    }
    ++FSourcePos;
    // A symbol's token kind is its own character. That makes ":=" two tokens, ':' and '=', and
    // code that must know an assignment looks at the character after the colon.
    return ClassOf(c) == TCharClass::Symbol ? c : tk::Invalid;
}

std::string TPascalScanner::FileName() const {
    return Source() ? Source()->GetFileName() : FFileName;
}

// Answers for declared() in a condition: first the names noted in this text so far, then those of
// the units in use.
bool TPascalScanner::IsDeclared(std::string_view name) {
    if (FDeclared.contains(name))
        return true;
    // The compiler uses System, then objpas in the modes that need it, before the units that the text names.
    std::vector<std::string_view> units{"System"};
    // Those are the modes of the compiler's table whose symbols stand, but for its plain ones.
    constexpr std::string_view PlainModes[] = {"fpc", "tp", "macpas", "iso", "extendedpascal"};
    const auto inForce = [&](const ormic::TCompilerMode& mode) {
        // A mode without symbols is ruled out first, because all_of is true of an empty list and
        // would put it in force.
        return !mode.Symbols.empty() &&
               std::ranges::all_of(mode.Symbols, [&](const std::string& symbol) { return IsDefined(symbol); }) &&
               std::ranges::none_of(PlainModes, [&](std::string_view plain) { return SameText(plain, mode.Name); });
    };
    if (std::ranges::any_of(ormic::CompilerModes().Modes(), inForce))
        units.emplace_back("objpas");
    units.insert(units.end(), FUsedUnits.begin(), FUsedUnits.end());
    const std::string fileName = FileName();
    auto declares = [&](std::string_view unit, std::string_view member) {
        auto names = UnitNamesOf(unit, fileName);
        // Null means that the unit's names are not at hand, which is not the same as a unit
        // without the name. The flag stays up for the rest of the scan to mark answers that may
        // change.
        FAwaitsUnitNames = FAwaitsUnitNames || !names;
        FUnitNamesAsked.Note(unit, fileName, names);
        return names && names->contains(member);
    };
    // Split at the last dot, as unit names may have dots themselves: "A.B.C" asks for C in unit
    // A.B, which must be among the units in use.
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        const std::string_view unit = name.substr(0, dot);
        return std::ranges::any_of(units, [&](std::string_view each) { return SameText(each, unit); }) &&
               declares(unit, name.substr(dot + 1));
    }
    // The last unit named hides the others, but any of them declaring the name is enough.
    return std::ranges::any_of(units | std::views::reverse,
                               [&](std::string_view unit) { return declares(unit, name); });
}

// Follows a uses clause token by token. For "uses A.B, C;" the name grows from "A" to "A.B", the
// comma stores it, and the semicolon stores "C" and ends the clause. It has to run before
// NoteDeclaration moves FRecent on, since it reads the previous token from there.
void TPascalScanner::NoteUsedUnit(TToken token, int start) {
    const TRecentToken& previous = FRecent[1];
    if (!FInUses) {
        FInUses = token == tk::Ident && SameText(TextBetween(start, FSourcePos), "uses") && previous.Kind != '.';
        FUsedUnit.reset();
        return;
    }
    if (token == tk::Ident && (!FUsedUnit || previous.Kind == '.')) {
        // "Unit1 in 'Unit1.pas'" names Unit1; a dotted name is read whole.
        FUsedUnit = Concat({FUsedUnit && previous.Kind == '.' ? *FUsedUnit + "." : "", TextBetween(start, FSourcePos)});
    } else if (token == ',' || token == ';') {
        if (FUsedUnit)
            FUsedUnits.push_back(*std::exchange(FUsedUnit, std::nullopt));
        FInUses = token == ',';
    } else if (token != '.' && token != tk::Ident && token != tk::StringLiteral) {
        // Something that cannot stand in a uses clause ends it, and the name read so far is
        // dropped when the next token comes.
        FInUses = false;
    }
}

// Finds declarations from three neighbouring tokens, without a parse. In "var Count: Integer" the
// colon comes with Count before it and "var" before that, so Count is noted.
void TPascalScanner::NoteDeclaration(TToken token, int start) {
    NoteUsedUnit(token, start);
    const auto& [before, name] = FRecent;
    auto isWord = [this](const TRecentToken& t, std::initializer_list<std::string_view> words) {
        return t.Kind == tk::Ident && std::ranges::any_of(words, [&](std::string_view word) {
                   return SameText(TextBetween(t.Pos, t.End), word);
               });
    };
    auto note = [this](int from, int to) {
        if (const std::string_view declared = TextBetween(from, to); !FDeclared.contains(declared))
            FDeclared.emplace(declared);
    };
    const bool assignment = token == ':' && Text()[FSourcePos] == '=';
    if (name.Kind == tk::Ident && (token == '=' || token == ',' || (token == ':' && !assignment)) &&
        (before.Kind == ';' || before.Kind == ',' ||
         isWord(before, {"type", "const", "var", "threadvar", "resourcestring", "class"}))) {
        note(name.Pos, name.End);
        if (token == '=')
            if (const auto value = SimpleConstantValue(Text(), FSourcePos))
                FConstants[std::string(TextBetween(name.Pos, name.End))] = *value;
    } else if (token == tk::Ident && isWord(name, {"procedure", "function"}))
        note(start, FSourcePos);
    FRecent = {name, {token, start, FSourcePos}};
}

// Keeps FReservedState, by which NextSymbol tells a member from a reserved word. In "a.end" the
// states run Ident, IdentDot, IdentDotIdent, so "end" stays a name. A comment changes nothing, and
// one between the dot and the member does no harm.
void TPascalScanner::SetToken(TToken token, int start) {
    using enum TReservedState;
    FToken = token;
    FTokenPos = start;
    if (token == tk::Ident)
        FReservedState = FReservedState == IdentDot ? IdentDotIdent : Ident;
    else if (token == '.' && (FReservedState == Ident || FReservedState == IdentDotIdent))
        FReservedState = IdentDot;
    else if (token != tk::Comment)
        FReservedState = Normal;
}

// Has no check for the end of the text: the string's closing null is in none of the three classes
// and stops it. Where no word stands, it returns the position it was given.
int TPascalScanner::WordEndFrom(int position) const {
    const char* text = Text().data();
    while (true) {
        const TCharClass charClass = ClassOf(text[position]);
        if (charClass != TCharClass::Letter && charClass != TCharClass::Digit && charClass != TCharClass::LeadByte)
            return position;
        ++position;
        while (charClass == TCharClass::LeadByte && IsUtf8Continuation(text[position]))
            ++position;
    }
}

TToken TPascalScanner::ScanLiteral() {
    const std::string& text = Text();
    const int start = FSourcePos++;
    FLiteralUnterminated = false;
    while (FSourcePos < TextSize() && text[FSourcePos] != '\r' && text[FSourcePos] != '\n') {
        if (text[FSourcePos++] != '\'')
            continue;
        // A doubled quote is one quote of the value and does not end the literal: 'it''s' is a
        // single token.
        if (text[FSourcePos] != '\'')
            return tk::StringLiteral;
        ++FSourcePos;
    }
    // A line break or the end of the text ends the literal, which is still returned as one. If the
    // cursor is in it, the block is pushed, since what is being typed there is text and not code.
    FLiteralUnterminated = true;
    if (start <= Blocks.CursorPos && Blocks.CursorPos <= FSourcePos)
        PushCursorBlock(tk::StringLiteral, start);
    return tk::StringLiteral;
}

TToken TPascalScanner::ScanLineComment() {
    TComment comment{.Start = FSourcePos, .StartText = FSourcePos + 2, .SingleLine = true};
    // The text ends before the line break and the comment after it, so the next token starts on a
    // new line.
    comment.EndText = LineEndFrom(comment.StartText);
    FSourcePos = comment.End = AfterLineBreak(comment.EndText);

    const bool isDoc = Text()[comment.StartText] == '/';
    // The cursor counts as inside from the last slash on. For "///" at 10 that is position 12, and
    // the block starts at 11.
    const int lastSlash = comment.Start + (isDoc ? 2 : 1);
    if (lastSlash <= Blocks.CursorPos && Blocks.CursorPos <= comment.EndText)
        PushCursorBlock(isDoc ? tk::DocComment : tk::LineComment, lastSlash - 1);
    if (FConditionals.Active())
        RecordComment(std::move(comment));
    return tk::Comment;
}

TToken TPascalScanner::ScanBlockComment(std::string_view opener, std::string_view closer) {
    TComment comment{.Start = FSourcePos, .StartText = FSourcePos + static_cast<int>(opener.size())};
    // Set as soon as the comment starts before the cursor and taken back below if it also ends
    // before it. An unclosed comment returns in between and leaves the flag up.
    if (comment.Start < Blocks.CursorPos)
        FCursorState.Set(TCursorState::MultiLineComment);
    size_t closerPos = Text().find(closer, comment.StartText);
    // Of a { } comment, which bytes stand before its first closer, once it has one.
    std::optional<TCommentBytes> bytes;
    if (opener.size() == 1 && closerPos != std::string::npos)
        bytes = BytesOfComment(TextBetween(comment.StartText, int(closerPos)), opener[0]);
    // A directive ends at its first closer, as the compiler reads it, but for a macro's value, which may hold
    // comments and directives of its own.
    if (opener == "{" && FMacros && DefinesMacroValue(Text(), comment.StartText)) {
        closerPos = NestedCloserFrom(Text(), comment.StartText);
        bytes.reset();
    } else if (FNestedComments && Text()[comment.StartText] != '$' && (!bytes || bytes->Opener)) {
        // Each opener before the closer moves the closer on by one. In "{a {b} c}" the first
        // closer is at 5, the opener at 3 moves it to 8, and no further opener follows. If the
        // closers run out, the comment is unclosed.
        for (size_t inner = Text().find(opener, comment.StartText); inner < closerPos && closerPos != std::string::npos;
             inner = Text().find(opener, inner + opener.size()))
            closerPos = Text().find(closer, closerPos + closer.size());
        // The bytes were counted up to the first closer, which may no longer be the end.
        bytes.reset();
    }
    if (closerPos == std::string::npos) {
        FSourcePos = TextSize();
        return tk::EndOfFile;
    }
    comment.EndText = static_cast<int>(closerPos);
    FSourcePos = comment.End = static_cast<int>(closerPos + closer.size());

    // Kept from before the directive is obeyed, so that a comment is recorded if code counts on
    // either side of it: both the {$IFDEF} that shuts code off and the {$ENDIF} that lets it in
    // again.
    const bool wasActive = FConditionals.Active();
    if (const std::string_view text = TextBetween(comment.StartText, comment.EndText); text.starts_with('$'))
        CheckDirective(comment);
    else if (bytes)
        comment.SingleLine = !bytes->LineBreak;
    else
        // Two searches for one byte each run many times faster than one for either of two.
        comment.SingleLine = text.find('\n') == std::string_view::npos && text.find('\r') == std::string_view::npos;

    if (comment.End <= Blocks.CursorPos) {
        FCursorState.Set(TCursorState::MultiLineComment, false);
        FCursorState.Set(TCursorState::Ignoring, !FConditionals.Active());
    }
    if (wasActive || FConditionals.Active())
        RecordComment(std::move(comment));
    return tk::Comment;
}

void TPascalScanner::RecordComment(TComment comment) {
    FComment = std::move(comment);
    if (OnComment)
        OnComment(FComment);
}

void TPascalScanner::CheckDirective(TComment& comment) {
    // With all branches wanted, no directive is obeyed, so both sides of a condition are read as
    // code.
    if (AllBranches)
        return;
    const std::string& text = Text();
    int position = comment.StartText + 1;
    while (IsAsciiLetter(text[position]) || text[position] == '_')
        ++position;
    const std::string_view directive = TextBetween(comment.StartText + 1, position);
    while (IsBlank(text[position]))  // The closer ends this.
        ++position;

    if (SameText(directive, "REGION"))
        CheckRegion(comment, position);
    else if (SameText(directive, "ENDREGION"))
        CheckEndRegion(comment);
    else if (SameText(directive, "MODE") && FConditionals.Active()) {
        const std::string_view mode = TextBetween(position, WordEndFrom(position));
        // Free words and nesting hold from here until the next mode directive, so text above it is
        // read by the earlier rules.
        FFreeWords = FreeWordsOfMode(mode);
        FNestedComments = SameText(mode, "fpc") || SameText(mode, "objfpc");
        FConditionals.Apply(directive, mode);
    } else if (SameText(directive, "MACRO"))
        FMacros = text[position] != '-' && !SameText(TextBetween(position, WordEndFrom(position)), "OFF");
    else {
        NoteMacro(directive, position, std::max(position, comment.EndText));
        FConditionals.Apply(directive, TextBetween(position, std::max(position, comment.EndText)));
    }
}

void TPascalScanner::CheckRegion(TComment& comment, int captionPos) {
    comment.Region = TComment::TRegion::Opens;
    std::string_view caption = TextBetween(captionPos, comment.EndText);
    if (caption.starts_with('\''))
        comment.RegionTitle = LiteralToString(caption.substr(0, caption.find_first_of(CRLF)));

    FLastRegionWasFormSection = comment.RegionTitle == FormSectionTitle;
    if (!FLastRegionWasFormSection)
        return;
    FFormSectionStartPos = GetNextLinePos();
    // Takes off at most the indent of the main block's statements, so deeper indentation stays
    // part of the section.
    for (int i = 0; i < FormSectionIndent && Text()[FFormSectionStartPos] == ' '; ++i)
        ++FFormSectionStartPos;
    FFormSectionEndPos = -1;
}

void TPascalScanner::CheckEndRegion(TComment& comment) {
    comment.Region = TComment::TRegion::Closes;
    if (!FLastRegionWasFormSection || FFormSectionEndPos != -1)
        return;
    // Steps back over at most two spaces before the directive and not past the section's start.
    // With the directive at 100 after four spaces, the section ends at 98.
    const int earliest = std::max(FFormSectionStartPos, comment.Start - FormSectionIndent);
    FFormSectionEndPos = comment.Start;
    while (FFormSectionEndPos > earliest && Text()[FFormSectionEndPos - 1] == ' ')
        --FFormSectionEndPos;
}

void TPascalScanner::BlockPush(TToken token, int position) {
    if (const std::string_view text = TokenText(); !text.empty())
        Blocks.Push({.Token = token, .FirstChar = text.front(), .LastChar = text.back(), .Pos = position});
}

void TPascalScanner::PushCursorBlock(TToken token, int position) {
    Blocks.Enabled = true;
    // Enabled is up for this one push and off afterwards, whatever it was before.
    Blocks.Push({.Token = token, .FirstChar = Text()[position], .LastChar = Text()[FSourcePos - 1], .Pos = position});
    Blocks.Enabled = false;
}

TToken TPascalScanner::NextTokenComment() {
    TScopedValue comments(ReturnComments, true);
    return NextToken();
}

TToken TPascalScanner::NextSymbol() {
    NextToken();
    // After a name and a dot whose member is not typed yet, an END on a later line still closes the block.
    const bool member = FReservedState == TReservedState::IdentDotIdent &&
                        !(TokenIdentEq("end") && GetNameStartPos() == FTokenPos &&
                          TextBetween(FSymbolPos, FTokenPos).find('\n') != std::string_view::npos);
    return member ? FToken : TokenToSymbol();
}

TToken TPascalScanner::TokenToSymbol() {
    if (FToken == tk::Ident) {
        if (const TToken word = FindPascalSymbol(TokenText()); !FFreeWords || !FFreeWords->contains(TokenText()))
            FToken = word;
        // After a reserved word a dot does not lead to a member, as in the final "end.", so the
        // state that SetToken gave the name is undone.
        if (!IsNameToken(FToken))
            FReservedState = TReservedState::Normal;
    }
    return FToken;
}

bool TPascalScanner::Accept(TToken token) {
    if (FToken != token)
        return false;
    NextSymbol();
    return true;
}

// Looks ahead without moving the scan. Directives are passed like other comments and not obeyed,
// and a macro's name is returned as it stands. A symbol comes back as one character, so before
// ":=" the answer is ":".
std::string_view TPascalScanner::PeekText() const {
    const std::string_view text = Text();
    auto after = [text](std::string_view closer, int from) {
        const size_t found = text.find(closer, from);
        return static_cast<int>(found == std::string_view::npos ? text.size() : found + closer.size());
    };
    // At the end of a macro's value the text goes on after its name.
    size_t expansions = FExpansions.size();
    for (int position = FSourcePos; position < TextSize();) {
        const std::string_view rest = text.substr(position);
        if (expansions > 0 && position >= FExpansions[expansions - 1].Value.End)
            position = FExpansions[--expansions].Use.End;
        else if (IsBlank(rest[0]))
            ++position;
        else if (rest[0] == '{')
            position = after("}", position);
        else if (rest.starts_with("(*"))
            position = after("*)", position + 2);
        else if (rest.starts_with("//"))
            position = LineEndFrom(position);
        else
            return TextBetween(position, std::max(WordEndFrom(position), position + 1));
    }
    return {};
}

bool TPascalScanner::NameFollows() const {
    const std::string_view next = PeekText();
    return !next.empty() && ClassOf(next[0]) == TCharClass::Letter && IsNameToken(FindPascalSymbol(next));
}

bool TPascalScanner::AtOperatorHeading() const {
    if (FToken != tk::Operator)
        return false;
    const std::string_view next = PeekText();
    // Here the word "operator" is itself a name, in a list or at the end of a statement.
    if (next == "," || next == ";")
        return false;
    if (next != ":" && next != "=")
        return true;
    // "operator := (", "operator = (", against "Operator: Byte" and "Operator = 1".
    int position = GetFollowingPos() + 1;
    while (position < TextSize() && IsBlank(Text()[position]))
        ++position;
    const char after = position < TextSize() ? Text()[position] : 0;
    return next == ":" ? after == '=' : after == '(';
}

bool TPascalScanner::AtDeclaredName() const {
    if (!IsNameToken(FToken))
        return false;
    const std::string_view next = PeekText();
    // An assignment also shows ":" here, so the answer means a declaration only where no statement
    // can stand.
    return next == ":" || next == "," || next == "=";
}

TProcedureDirective TPascalScanner::TokenDirective() const {
    return FToken == tk::Ident || FToken == tk::Keyword ? FindProcDirective(TokenText()) : TProcedureDirective::None;
}

int TPascalScanner::GetNameStartPos() const {
    // The comparison counts as 0 or 1: for "&begin" at 10 the token starts at 11 and the answer is
    // 10.
    return FTokenPos - (TextBetween(FTokenPos - 1, FTokenPos) == "&");
}

int TPascalScanner::GetPrecedingEnd() const {
    int position = FTokenPos;
    // Stops at FSymbolPos, the end of the token before, and at the end of a comment if one stands
    // in between.
    while (position > FSymbolPos && IsBlank(Text()[position - 1]))
        --position;
    return position;
}

int TPascalScanner::GetFollowingPos() const {
    int position = FSourcePos;
    while (position < TextSize() && IsBlank(Text()[position]))
        ++position;
    return position;
}

std::string LiteralToString(std::string_view literal) {
    return DequotedStr(literal);
}

std::string StringToLiteral(std::string_view value) {
    return QuotedStr(value);
}

}  // namespace pellam
