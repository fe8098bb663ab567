/*
 * Brings names from a Pascal program's symbols and values back towards the way its source spells
 * them. ParseLinkerName takes a linker symbol apart, and three predicates recognise parameters and
 * symbols that the compiler made itself. IndexSourceWords scans a source text once and maps
 * upper-case words to their spellings, RespellNames passes the names in a printed value through a
 * function of the caller's, and StandardCase knows the standard units and types. The functions
 * share no changing state.
 */
#include "debug-kernel/PascalNames.h"

#include <array>
#include <utility>
#include <vector>

#include "base/Text.h"

namespace vorn {
namespace {

/// The units of the run-time library and the standard types, as they are declared.
constexpr std::array StandardNames = {
    "System",     "SysUtils",  "Classes",   "BaseUnix",    "Unix",       "UnixType",   "Math",          "StrUtils",
    "Types",      "Variants",  "TypInfo",   "Objpas",      "CThreads",   "CWString",   "SysCall",       "Linux",
    "DateUtils",  "Character", "Generics",  "FGL",         "Contnrs",    "Boolean",    "ByteBool",      "WordBool",
    "LongBool",   "Char",      "AnsiChar",  "WideChar",    "Byte",       "ShortInt",   "SmallInt",      "Word",
    "LongInt",    "LongWord",  "Cardinal",  "Integer",     "Int64",      "QWord",      "SizeInt",       "SizeUInt",
    "PtrInt",     "PtrUInt",   "NativeInt", "NativeUInt",  "Single",     "Double",     "Extended",      "Currency",
    "Comp",       "Real",      "String",    "ShortString", "AnsiString", "WideString", "UnicodeString", "RawByteString",
    "UTF8String", "PChar",     "PAnsiChar", "PWideChar",   "Pointer",    "TObject",    "TClass",        "Variant",
    "OleVariant", "TDateTime", "PInteger",  "PByte",       "TextFile",   "Text",       "formal",
};

}  // namespace

// For example, P$BOOKS$_$TOUTER_$_TINNER_$__$$_ADD$LONGINT$$BOOLEAN gives unit BOOKS, class
// TOUTER.TINNER, routine ADD and the parameter LONGINT. Without a class,
// SYSUTILS_$$_TRIM$ANSISTRING gives unit SYSUTILS, routine TRIM and the parameter ANSISTRING. The
// names stay in the case of the symbol.
std::optional<TLinkerName> ParseLinkerName(std::string_view symbol) {
    const size_t split = symbol.find("_$$_");
    if (split == std::string_view::npos || split == 0)
        return std::nullopt;
    std::string_view owner = symbol.substr(0, split);
    std::string_view routine = symbol.substr(split + 4);
    TLinkerName name;
    // "P$BOOKS$_$TOUTER_$_TINNER_$_": a program, then the classes that hold the method.
    const size_t classes = owner.find("$_$");
    // Where there is no class, classes is npos and the whole owner is the unit.
    name.Unit = std::string(owner.substr(0, classes));
    if (name.Unit.starts_with("P$"))
        name.Unit.erase(0, 2);
    if (classes != std::string_view::npos) {
        std::string_view nesting = owner.substr(classes + 3);
        if (nesting.ends_with("_$_"))
            nesting.remove_suffix(3);
        // A nested routine's owner is the routine around it, named with its parameters' types: "OUTER$LONGINT".
        TStrings owners;
        for (std::string_view rest = nesting; !rest.empty();) {
            const size_t at = rest.find("_$_");
            const std::string_view part = rest.substr(0, at);
            owners.emplace_back(part.substr(0, part.find('$')));
            rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 3);
        }
        name.Class = Join(owners, ".");
    }
    // The result's type follows "$$"; it is not part of how a call is shown.
    if (const size_t result = routine.find("$$"); result != std::string_view::npos)
        routine = routine.substr(0, result);
    TStrings parts = Split(routine, "$");
    // Both a unit and a routine must have a name; a symbol that lacks either is not reported as a
    // routine.
    if (parts.empty() || parts.front().empty() || name.Unit.empty())
        return std::nullopt;
    name.Routine = parts.front();
    name.Params.assign(parts.begin() + 1, parts.end());
    return name;
}

// The name before decides, since a source may use these words itself: "vmt" counts only right
// after the object, and "parentfp" only with nothing before it. The last prefix counts anywhere.
bool IsCompilerAdded(std::string_view name, std::string_view before) {
    const bool afterObject = SameText(before, "this") || SameText(before, "self");
    return (SameText(name, "vmt") && afterObject) || (SameText(name, "parentfp") && before.empty()) ||
           LowerCase(name).starts_with("vmt_afterconstruction");
}

// With "ITEMS" before it, "highITEMS" matches: 9 characters are 5 + 4. The comparison heeds case,
// so a parameter that the source calls HighItems, spelled HIGHITEMS, does not.
bool IsOpenArrayHigh(std::string_view name, std::string_view before) {
    // The compiler spells the names of the source in capitals, and this prefix of its own in small letters.
    return !before.empty() && name.size() == before.size() + 4 && name.starts_with("high") && name.ends_with(before);
}

// Tells data apart from routines, which ParseLinkerName alone does not: it would read
// U_$BOOKS_$$_COUNT as a routine COUNT of a unit U_$BOOKS.
bool IsDataSymbol(std::string_view symbol) {
    for (const std::string_view prefix :
         {"U_$", "TC_$", "VMT_$", "RTTI_$", "INIT_$", "INIT$_$", "FINALIZE$_$", "THREADVARLIST_$", "RESSTR_$",
          "DEBUGSTART_$", "DEBUGEND_$", "DEBUGINFO_$", "IID_$", "IIDSTR_$", "FPC_THREADVARTABLES",
          "FPC_RESOURCESTRINGTABLES", "INITFINAL", "FPC_RESSTRINITTABLES", "FPC_WIDEINITTABLES"})
        if (symbol.starts_with(prefix))
            return true;
    return false;
}

// Spellings gets the words met in the code, Declared those that stand before a ":" or in an
// enumeration's list. Both are keyed in upper case and keep the first spelling met. This is a scan
// by characters, not a parser: it looks only at the neighbours of a word and the depth of
// brackets.
TSourceWords IndexSourceWords(std::string_view source) {
    TSourceWords words;
    const auto isWordChar = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
    bool programNext = false;
    // The names of a list that ":" ends ("Button1, Button2: TButton"), and the brackets' depth of the values of an
    // enumeration ("(alNone, alTop)" after "=" or "set of"), 0 outside one.
    std::vector<std::string_view> listed;
    int brackets = 0, enumeration = 0;
    std::string before;
    // Answers the next character that is not blank and the one right after it, so that ":" can be
    // told from ":="; '\0' stands for the end of the source.
    const auto nextChar = [&](size_t at) {
        while (at < source.size() &&
               (source[at] == ' ' || source[at] == '\t' || source[at] == '\r' || source[at] == '\n'))
            ++at;
        return at < source.size() ? std::pair(source[at], at + 1 < source.size() ? source[at + 1] : '\0')
                                  : std::pair('\0', '\0');
    };
    // The words in upper case, into buffers kept from word to word: a program's sources run to millions of words.
    std::string upper, upperListed;
    const auto toUpper = [](std::string& into, std::string_view word) -> const std::string& {
        into.assign(word);
        for (char& each : into)
            if (each >= 'a' && each <= 'z')
                each = static_cast<char>(each - 'a' + 'A');
        return into;
    };
    const auto declare = [&](const std::string& wordUpper, std::string_view word) {
        words.Declared.try_emplace(wordUpper, word);
    };
    for (size_t pos = 0; pos < source.size();) {
        const char c = source[pos];
        if (c == '{') {
            // An unclosed comment runs to the end of the source, as min turns npos into its size.
            // The closing brace itself is passed by the step at the end of the loop.
            pos = std::min(source.find('}', pos), source.size());
        } else if (c == '(' && pos + 1 < source.size() && source[pos + 1] == '*') {
            pos = std::min(source.find("*)", pos + 2), source.size());
        } else if (c == '/' && pos + 1 < source.size() && source[pos + 1] == '/') {
            pos = std::min(source.find('\n', pos), source.size());
        } else if (c == '\'') {
            // A doubled quote needs no case of its own: 'it''s' is skipped as two strings end to
            // end.
            pos = std::min(source.find('\'', pos + 1), source.size());
            listed.clear();
            before.assign("'");
        } else if (IsAsciiLetter(c) || c == '_') {
            size_t end = pos;
            while (end < source.size() && isWordChar(source[end]))
                ++end;
            const std::string_view word = source.substr(pos, end - pos);
            if (programNext)
                words.Program = std::string(word);
            // Must come before the word enters Spellings: only the first word of a source can be
            // "program", and the word after it is then the program's name.
            programNext = words.Spellings.empty() && SameText(word, "program");
            toUpper(upper, word);
            words.Spellings.try_emplace(upper, word);
            const auto [next, after] = nextChar(end);
            // Only names at the enumeration's own depth count, so words inside deeper brackets of
            // a value's expression are not declared.
            if (enumeration && brackets == enumeration) {
                if (next == ',' || next == ')' || next == '=')
                    declare(upper, word);
            } else if (next == ':' && after != '=') {
                // In "Button1, Button2: TButton", Button1 waits in the list until Button2 meets
                // the colon. These names go through a buffer of their own, because upper still
                // holds the current word, which is needed below.
                for (const std::string_view name : listed)
                    declare(toUpper(upperListed, name), name);
                listed.clear();
                declare(upper, word);
            } else if (next == ',') {
                listed.push_back(word);
            } else {
                listed.clear();
            }
            before.assign(upper);
            pos = end;
            continue;
        } else if (IsDigit(c) || c == '$' || c == '#') {
            // Takes the letters along with the digits, so that the FF of $FF is not indexed as a
            // word.
            while (++pos < source.size() && isWordChar(source[pos])) {
            }
            listed.clear();
            before.assign("0");
            continue;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            if (c == '(' || c == '[') {
                ++brackets;
                // The depth after the bracket is counted, so 1 for an outermost one; 0 stays free
                // to mean that no enumeration is open.
                if (c == '(' && (before == "=" || before == "OF"))
                    enumeration = brackets;
            } else if ((c == ')' || c == ']') && brackets > 0) {
                // Compares the depth before it is lowered, so the enumeration ends at the very
                // bracket that closes it. The test for a depth above 0 keeps a stray closing
                // bracket from making it negative.
                if (brackets-- == enumeration)
                    enumeration = 0;
            }
            // Only a comma keeps the list alive; after a ";" or a bracket, the names so far can no
            // longer belong to a later colon.
            if (c != ',')
                listed.clear();
            // ":=", "<=" and ">=" are no "=" that a type's enumeration follows.
            const bool compound =
                c == '=' && pos > 0 && (source[pos - 1] == ':' || source[pos - 1] == '<' || source[pos - 1] == '>');
            if (compound)
                before.assign(":=");
            else
                before.assign(1, c);
        }
        ++pos;
    }
    return words;
}

// In (ALNONE, 'ALTOP', $FF) only ALNONE goes to spell. Strings, parts in angle brackets, numbers
// and punctuation are copied unchanged.
std::string RespellNames(std::string_view value, const std::function<std::string(std::string_view)>& spell) {
    std::string result;
    result.reserve(value.size());
    for (size_t pos = 0; pos < value.size();) {
        const char c = value[pos];
        size_t end = pos + 1;
        if (c == '\'') {
            end = value.find('\'', pos + 1);
            // An unclosed quote takes the rest of the value with it, so that text cut short is not
            // respelled.
            end = end == std::string_view::npos ? value.size() : end + 1;
        } else if (c == '<') {
            end = value.find('>', pos);
            end = end == std::string_view::npos ? value.size() : end + 1;
        } else if (IsDigit(c) || c == '$' || c == '#') {
            while (end < value.size() && (IsAsciiLetter(value[end]) || IsDigit(value[end]) || value[end] == '.'))
                ++end;
        } else if (IsAsciiLetter(c) || c == '_') {
            while (end < value.size() && (IsAsciiLetter(value[end]) || IsDigit(value[end]) || value[end] == '_'))
                ++end;
            const std::string_view word = value.substr(pos, end - pos);
            // These are values, not names of the source. The match heeds case: "TRUE" goes to
            // spell like other words.
            const bool literal = word == "True" || word == "False" || word == "nil";
            result += literal ? std::string(word) : spell(word);
            pos = end;
            continue;
        }
        result += value.substr(pos, end - pos);
        pos = end;
    }
    return result;
}

// LONGINT becomes LongInt; a name that is not in the table comes back as it was given.
std::string StandardCase(std::string_view name) {
    for (const std::string_view standard : StandardNames)
        if (SameText(standard, name))
            return std::string(standard);
    return std::string(name);
}

}  // namespace vorn
