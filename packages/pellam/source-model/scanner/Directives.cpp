/*
 * Keeps two constant tables, one of the words after a routine's heading and one of compiler
 * directives, and answers look-ups by linear search. A procedure directive is tied to its enum
 * value by position alone, so the first table and TProcedureDirective have to change together.
 * Compiler directives carry their own data instead, and callers get pointers or a span into the
 * table itself, which they neither own nor free.
 */
#include "pellam/source-model/scanner/Directives.h"

#include <algorithm>

#include "base/Text.h"

namespace pellam {
namespace {

/// In the order of TProcedureDirective.
constexpr std::string_view ProcDirectives[] = {
    "override",     "virtual",  "dynamic",  "message",     "abstract",   "cdecl",    "stdcall",   "safecall",
    "export",       "dispid",   "far",      "near",        "pascal",     "forward",  "assembler", "external",
    "inline",       "register", "overload", "reintroduce", "deprecated", "platform", "library",   "varargs",
    "experimental", "static",   "name",     "unsafe",      "unmanaged",  "ilcode",   "final",
};
// Compares the counts, not the order: a word put in the wrong place still compiles and then
// answers with its neighbour's value.
static_assert(std::size(ProcDirectives) == static_cast<size_t>(TProcedureDirective::None));

using enum TDirectiveType;

constexpr TDirectiveSymbol CompilerDirectives[] = {
    {"ALIGN", Toggle, 'A'},
    {"ASSERTIONS", Toggle, 'C'},
    {"BOOLEVAL", Toggle, 'B'},
    {"DEBUGINFO", Toggle, 'D'},
    {"EXTENDEDSYNTAX", Toggle, 'X'},
    {"IMPORTEDDATA", Toggle, 'G'},
    {"IOCHECKS", Toggle, 'I'},
    {"LOCALSYMBOLS", Toggle, 'L'},
    {"LONGSTRINGS", Toggle, 'H'},
    {"OPENSTRINGS", Toggle, 'P'},
    {"OPTIMIZATION", Toggle, 'O'},
    {"OVERFLOWCHECKS", Toggle, 'Q'},
    {"RANGECHECKS", Toggle, 'R'},
    {"REFERENCEINFO", Toggle, 'Y'},
    {"SAFEDIVIDE", Toggle, 'U'},
    {"STACKFRAMES", Toggle, 'W'},
    {"TYPEDADDRESS", Toggle, 'T'},
    {"VARSTRINGCHECKS", Toggle, 'V'},
    {"WRITEABLECONST", Toggle, 'J'},
    {"MINENUMSIZE", Integer, 'Z'},
    {"IMAGEBASE", Integer},
    {"DESCRIPTION", String},
    {"DESIGNONLY", None},
    {"RUNONLY", None},
    {"IMPLICITBUILD", Toggle},
    {"R", Ident},
    {"DEFINE", Ident},
    {"SONAME", String},
    {.Ident = "SOPREFIX", .DirectiveType = String, .AllowBlank = true},
    {.Ident = "SOSUFFIX", .DirectiveType = String, .AllowBlank = true},
    {.Ident = "SOVERSION", .DirectiveType = String, .AllowBlank = true},
    {.Ident = "LIBPREFIX", .DirectiveType = String, .AllowBlank = true},
    {.Ident = "LIBSUFFIX", .DirectiveType = String, .AllowBlank = true},
    {.Ident = "LIBVERSION", .DirectiveType = String, .AllowBlank = true},
    {.Ident = "DEFINITIONINFO", .DirectiveType = Toggle, .AllowBlank = true},
};

}  // namespace

TProcedureDirective FindProcDirective(std::string_view word) {
    // The projection lowers the letters of the word and not those of the table, whose entries must
    // therefore stay in lower case. "Virtual" is found at index 1. An unknown word gives the end
    // of the table, whose index is None by the assertion above.
    const auto* found = std::ranges::find_if(
        ProcDirectives, [word](std::string_view name) { return std::ranges::equal(word, name, {}, AsciiLower); });
    return static_cast<TProcedureDirective>(found - ProcDirectives);
}

std::string_view DirectiveName(TProcedureDirective directive) {
    // None equals the size of the table, so it has to be caught before it is used as an index.
    return directive == TProcedureDirective::None ? "" : ProcDirectives[static_cast<size_t>(directive)];
}

std::span<const TDirectiveSymbol> DirectiveSymbols() {
    return CompilerDirectives;
}

const TDirectiveSymbol* FindDirectiveSymbol(std::string_view name) {
    for (const TDirectiveSymbol& directive : CompilerDirectives)
        if (SameText(directive.Ident, name))
            return &directive;
    return nullptr;
}

}  // namespace pellam
