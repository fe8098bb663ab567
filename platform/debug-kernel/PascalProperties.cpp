/*
 * Finds how a property of a Pascal class is read: its reader, its index constant and whether it
 * takes parameters. One route works on source text, which is cut into tokens, searched for the
 * class's body and then walked with a nesting depth until the property turns up. The other looks
 * the property up in a JSON dump of a unit and matches the getter's number against the other
 * members of the class. Both give a TPropertyDecl, or nothing where the class or property isn't
 * found, and neither looks into ancestors. No state is kept between calls.
 */
#include "debug-kernel/PascalProperties.h"

#include <vector>

#include "base/Json.h"
#include "base/Text.h"

namespace vorn {
namespace {

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '&';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

/// The words and symbols of Pascal source, without comments; a string literal stands as one token "'".
std::vector<std::string_view> Tokens(std::string_view source) {
    // The tokens are views into source, so they are good only as long as its text is.
    std::vector<std::string_view> tokens;
    size_t at = 0;
    const auto skipTo = [&](std::string_view end) {
        const size_t found = source.find(end, at);
        at = found == std::string_view::npos ? source.size() : found + end.size();
    };
    while (at < source.size()) {
        const char c = source[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
        } else if (c == '{') {
            skipTo("}");
        } else if (source.substr(at, 2) == "(*") {
            // The search for the end starts past the opening, or "(*)" would close itself with its
            // own star.
            at += 2;
            skipTo("*)");
        } else if (source.substr(at, 2) == "//") {
            skipTo("\n");
        } else if (c == '\'') {
            size_t end = at + 1;
            // A quote ends the literal only if no second quote follows. In 'it''s' the doubled
            // pair is stepped over by two and the last quote ends it.
            while (end < source.size() && !(source[end] == '\'' && (end + 1 >= source.size() || source[end + 1] != '\'')))
                end += source[end] == '\'' ? 2 : 1;
            // Only the opening quote is kept, so a word such as "end" inside a string can't be
            // taken for a keyword.
            tokens.push_back(source.substr(at, 1));
            at = end + 1;
        } else if (IsNameChar(c)) {
            size_t end = at;
            while (end < source.size() && IsNameChar(source[end]))
                ++end;
            // "&Name" is a keyword used as a name.
            tokens.push_back(source.substr(at + (c == '&' ? 1 : 0), end - at - (c == '&' ? 1 : 0)));
            at = end;
        } else {
            tokens.push_back(source.substr(at, 1));
            ++at;
        }
    }
    return tokens;
}

bool Is(std::string_view token, std::string_view word) {
    return SameText(token, word);
}

/// The words that end an "index" specifier's constant.
bool IsSpecifier(std::string_view token) {
    for (const std::string_view word : {"read", "write", "stored", "default", "nodefault", "implements"})
        if (Is(token, word))
            return true;
    return token == ";";
}

/// Where the class's body begins, just past "class" or "class(Ancestor)"; nothing where the source declares no such
/// class (a forward declaration or a class reference does not count).
std::optional<size_t> ClassBody(const std::vector<std::string_view>& tokens, std::string_view className) {
    // Declarations that don't count are passed over, not treated as a failure: after "TFoo =
    // class;" the search goes on to the full declaration.
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (!Is(tokens[i], className) || tokens[i + 1] != "=")
            continue;
        size_t kind = i + 2;
        if (Is(tokens[kind], "packed"))
            ++kind;
        if (kind >= tokens.size() || !(Is(tokens[kind], "class") || Is(tokens[kind], "object")))
            continue;
        size_t body = kind + 1;
        if (body < tokens.size() && (tokens[body] == ";" || Is(tokens[body], "of")))
            continue;
        if (body < tokens.size() && tokens[body] == "(") {
            while (body < tokens.size() && tokens[body] != ")")
                ++body;
            ++body;
        }
        // "TFoo = class(TBar);" declares a class without a body of its own: its first token is the ";".
        return body;
    }
    return std::nullopt;
}

}  // namespace

std::optional<TPropertyDecl> FindPropertyDecl(std::string_view source, std::string_view className,
                                              std::string_view property) {
    const auto tokens = Tokens(source);
    const auto body = ClassBody(tokens, className);
    if (!body)
        return std::nullopt;
    // The body ends at the "end" of its own level: records and classes nested in it have theirs.
    int depth = 1;
    for (size_t i = *body; i < tokens.size() && depth > 0; ++i) {
        const std::string_view token = tokens[i];
        if (token == ";" && i == *body)
            break;
        if (Is(token, "end")) {
            --depth;
        } else if (Is(token, "record")) {
            // A record has its own "end", which would otherwise close the class too early.
            ++depth;
        } else if ((Is(token, "class") || Is(token, "object")) && tokens[i - 1] == "=") {
            // A nested class has a body of its own unless it is declared ahead or as a reference.
            size_t next = i + 1;
            if (next < tokens.size() && tokens[next] == "(")
                while (next < tokens.size() && tokens[next] != ")")
                    ++next;
            if (next < tokens.size() && tokens[next] == ")")
                ++next;
            if (next < tokens.size() && tokens[next] != ";" && !Is(tokens[next], "of"))
                ++depth;
        } else if (depth == 1 && Is(token, "property") && i + 1 < tokens.size() && Is(tokens[i + 1], property)) {
            TPropertyDecl decl;
            size_t at = i + 2;
            if (at < tokens.size() && tokens[at] == "[") {
                decl.HasParameters = true;
                // The parameters are skipped first because a ";" between them, as in "[X: Integer;
                // Y: Integer]", would end the loop below.
                while (at < tokens.size() && tokens[at] != "]")
                    ++at;
                ++at;
            }
            for (; at < tokens.size() && tokens[at] != ";"; ++at) {
                if (Is(tokens[at], "index")) {
                    std::string index;
                    // A constant may span several tokens: "-1" comes as "-" and "1" and is joined
                    // again.
                    for (++at; at < tokens.size() && !IsSpecifier(tokens[at]); ++at)
                        index += tokens[at];
                    decl.Index = index;
                    // Steps back so that the outer loop's increment lands on the specifier that
                    // ended the constant. In "index 3 read GetItem" it would otherwise jump over
                    // "read" and miss the reader.
                    --at;
                } else if (Is(tokens[at], "read") && at + 1 < tokens.size()) {
                    std::string reader(tokens[++at]);
                    // A reader may be a field within a record: "read FPos.X" gives "FPos.X", two
                    // tokens being taken for each further part.
                    while (at + 2 < tokens.size() && tokens[at + 1] == "." && IsNameStart(tokens[at + 2][0])) {
                        reader += ".";
                        reader += tokens[at + 2];
                        at += 2;
                    }
                    decl.Reader = reader;
                }
            }
            // A property declared without "read" is still found, but its Reader is left unset.
            return decl;
        }
    }
    return std::nullopt;
}

std::optional<TPropertyDecl> FindPropertyInInterface(const TJsonValue& dump, std::string_view className,
                                                     std::string_view property) {
    // A dump is one unit, or a list of them.
    const TJsonValue& unit = dump.IsArray() ? (dump.Count() ? dump.At(0) : dump) : dump;
    const TJsonValue* declarations = unit.Find("Interface");
    if (!declarations || !declarations->IsArray())
        return std::nullopt;
    for (const TJsonValue& type : declarations->Items()) {
        const TJsonValue* name = type.Find("Name");
        const TJsonValue* members = type.Find("Fields");
        // A type of the right name but without a list of members is passed over, and the search
        // continues.
        if (!name || !SameText(name->Text(), className) || !members || !members->IsArray())
            continue;
        for (const TJsonValue& member : members->Items()) {
            const TJsonValue* kind = member.Find("Type");
            const TJsonValue* memberName = member.Find("Name");
            if (!kind || kind->Text() != "prop" || !memberName || !SameText(memberName->Text(), property))
                continue;
            TPropertyDecl decl;
            const TJsonValue* getter = member.Find("Getter");
            // The property exists but its reader can't be named from this class's members: there
            // is no getter, or it carries a unit of its own. The caller gets a declaration without
            // a Reader, not nothing.
            if (!getter || !getter->IsObject() || getter->Find("Unit"))
                return decl;
            // A method by its definition's number, a field by its symbol's.
            const auto wanted = [getter](const TJsonValue& other) {
                // The first key that both sides have decides. If the getter has an "Id" and the
                // member doesn't, "SymId" is tried next.
                for (const char* key : {"Id", "SymId"})
                    if (const TJsonValue* number = getter->Find(key))
                        if (const TJsonValue* theirs = other.Find(key))
                            return number->AsInteger() == theirs->AsInteger();
                return false;
            };
            for (const TJsonValue& other : members->Items())
                if (const TJsonValue* otherName = other.Find("Name");
                    otherName && wanted(other) && other.Find("Type") && other["Type"].Text() != "prop") {
                    decl.Reader = otherName->Text();
                    break;
                }
            if (const TJsonValue* parameters = member.Find("Params"); parameters && parameters->IsArray())
                decl.HasParameters = parameters->Count() > 0;
            if (const TJsonValue* index = member.Find("Index"); index && !index->IsNull())
                decl.Index = index->Text();
            return decl;
        }
        // The first type with this name and a member list settles the answer; later ones aren't
        // tried.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vorn
