/*
 * Fills the completion list and answers what the viewer asks about each row: name, kind, type,
 * declaration, visibility. Symbols come from the owner's browser and reserved words from a table;
 * both land in FSymbolList in scope order, with FAlphaList as a sorted index over it. Filtering
 * moves a window over FAlphaList, and GetSymbolInfo turns a visible row into an entry for the
 * other row methods. Names, once entered, keep later duplicates out. Flags and texts are fetched
 * under the compiler lock when first asked for and kept per symbol. After a fill, AlphaSort has to
 * run before rows are read.
 */
#include "pellam/personality/insight/PasSymbolList.h"

#include <algorithm>

#include "base/Text.h"
#include "base/Threads.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/services/AppStrs.h"

namespace pellam {

using namespace symflags;
using tavrin::IdentCmp;

namespace {

/// fpc names what it keeps for itself "fpc_": the numbers of its intrinsics (fpc_in_sizeof_x), the helpers it
/// calls behind the code (fpc_x86_inportb) and the types it lays sets out in. A compiled unit exports them, yet no
/// program is meant to use them, so completion leaves them out; a source's own such names are still offered.
bool CompilerInternal(TSymbolBrowser& browser, PSymbol symbol) {
    // The prefix alone does not decide: a symbol without a unit stays in the list, whatever its
    // name.
    if (!StartsText(symbol->Name, "fpc_") || !symbol->Unit)
        return false;
    const auto compiled = browser.CompiledUnits();
    try {
        // Comparing the unit pointers, not just the names, tells a symbol of the compiled unit
        // from one of a source unit of the same name.
        return compiled && compiled->Find(symbol->Unit->Name, {}).get() == symbol->Unit;
    } catch (const std::exception&) {
        // A unit that cannot be looked up leaves its symbols on offer; one failed read does not
        // cost the whole list.
        return false;
    }
}

// The result is a single byte, so the enum's values have to stay below 8; a larger one would shift
// out and match no context.
constexpr uint8_t Bit(TReservedWordKind kind) {
    return uint8_t(1u << static_cast<unsigned>(kind));
}
constexpr uint8_t C = Bit(TReservedWordKind::ClassDecl), E = Bit(TReservedWordKind::Expr),
                  S = Bit(TReservedWordKind::Stmt), T = Bit(TReservedWordKind::TokenClass),
                  Y = Bit(TReservedWordKind::Type);

// One word and the contexts it is offered in, as a mask. "begin" with S | T shows up both where a
// statement and where a token class is expected, yet takes one line of the table.
struct TReservedWord {
    std::string_view Word;
    uint8_t Kinds;
};

// In the order they are offered in. The second "reference" only proves that a word is never offered twice.
constexpr TReservedWord ReservedWordTable[] = {
    {"absolute", C},
    {"abstract", C},
    {"and", E},
    {"array", Y},
    {"as", E},
    {"asm", S},
    {"assembler", C},
    {"automated", C},
    {"begin", S | T},
    {"case", S},
    {"cdecl", C},
    {"class", C | Y},
    {"const", C | T},
    {"constructor", C},
    {"default", C},
    {"deprecated", C},
    {"destructor", C},
    {"dispid", C},
    {"div", E},
    {"do", E | S},
    {"downto", E | S},
    {"dynamic", C},
    {"else", C | E | S},
    {"end", C | E | S},
    {"except", E | S},
    {"experimental", C},
    {"far", C},
    {"file", E},
    {"final", C},
    {"finalization", T},
    {"finally", E | S},
    {"for", C | S},
    {"function", C | S | T | Y},
    {"goto", S},
    {"helper", C},
    {"if", S},
    {"ilcode", C},
    {"implements", C},
    {"in", E},
    {"index", C},
    {"inherited", E | S},
    {"initialization", T},
    {"inline", C},
    {"interface", C},
    {"is", E},
    {"library", C},
    {"local", C},
    {"message", C},
    {"mod", E},
    {"near", C},
    {"nil", C | E},
    {"nodefault", C},
    {"not", E},
    {"object", C},
    {"of", C | Y},
    {"operator", C},
    {"or", E},
    {"out", E},
    {"overload", C},
    {"override", C},
    {"packed", C | Y},
    {"pascal", C},
    {"platform", C},
    {"private", C},
    {"procedure", C | T | Y},
    {"property", C},
    {"protected", C},
    {"public", C},
    {"published", C},
    {"raise", E | S},
    {"read", C},
    {"readonly", C},
    {"record", C | Y},
    {"reference", C | E | Y},
    {"register", C},
    {"reintroduce", C},
    {"remove", E},
    {"repeat", S},
    {"resident", C},
    {"resourcestring", T},
    {"safecall", C},
    {"sealed", C},
    {"set", C | Y},
    {"shl", E},
    {"shr", E},
    {"static", C},
    {"stdcall", C},
    {"stored", C},
    {"strict", C},
    {"string", C | E | S},
    {"then", E | S},
    {"threadvar", T},
    {"to", E | S | Y},
    {"try", S},
    {"type", C | T},
    {"until", S},
    {"var", C | T},
    {"virtual", C},
    {"while", S},
    {"winapi", C},
    {"with", S},
    {"write", C},
    {"writeonly", C},
    {"xor", E},
    {"reference", Y},
};

// Maps what the caret's place expects to one bit of the table. Arguments and constant expressions
// share the words of expressions; a kind not listed gives 0, which matches no word.
uint8_t ReservedWordKinds(TKibitzKind kind) {
    switch (kind) {
        case TKibitzKind::Argument:
        case TKibitzKind::StdArg:
        case TKibitzKind::Expr:
        case TKibitzKind::ConstExpr: return E;
        case TKibitzKind::Type: return Y;
        case TKibitzKind::Stmt: return S;
        case TKibitzKind::Token: return C;
        case TKibitzKind::TokenClass: return T;
        default: return 0;
    }
}

bool ShowReservedWords() {
    return EnvironmentOptions().CodeInsightShowReservedWords.Value();
}

/// As identifiers are ordered: ASCII without regard to case.
unsigned char Folded(char c) {
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61) and leaves digits alone. '_' (0x5F)
    // becomes 0x7F, which no other identifier character maps to. Bytes from 0x80 up are left as
    // they are, so the parts of a UTF-8 character have to match exactly.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 ? (byte | 0x20) : byte;
}

// An empty prefix fits any text, which SetFilter relies on for the first text typed after a fill.
// The length test has to come first, as the loop indexes the text by the prefix's length.
bool StartsFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Folded(text[i]) != Folded(prefix[i]))
            return false;
    return true;
}

bool SameFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsFolded(a, b);
}

uint32_t KindCode(uint32_t flags) {
    return flags & KindMask;
}

/// The name a message handler of a message constant gets: "WM_LBUTTONDOWN" is handled by "WMLbuttondown".
std::string MessageHandlerName(std::string_view constant) {
    std::string text;
    for (char c : constant)
        if (c != '_')
            text += c;
    // Counted after the underscores are gone: "WM_PAINT" is "WMPAINT" by now, the first three
    // letters stay and the rest is lowered, giving "WMPaint". A text of three letters or fewer is
    // left as it is.
    for (size_t i = 3; i < text.size(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = char(text[i] | 0x20);
    return text;
}

// Case counts here, unlike in the name set and the filter. With no prefixes nothing fits, so a
// message root without any adds no rows.
bool StartsWithAny(std::string_view name, const std::vector<std::string>& prefixes) {
    return std::ranges::any_of(prefixes, [&](const std::string& p) { return name.starts_with(p); });
}

}  // namespace

TSymbolList::TSymbolList(ISymbolListOwner& owner) : FOwner(owner) {}

// The kept flags and texts are keyed by symbol pointer, so they go together with the rows and the
// hold on the symbols. Entered names and copied texts are left alone; InvalidateNames drops those.
void TSymbolList::Clear() {
    FIsActive = false;
    FSymbolList.clear();
    FAlphaList.clear();
    FScopeFilter.clear();
    FStartPos = FEndPos = 0;
    FHeld.reset();
    FKeptFlags.clear();
    FKeptTexts.clear();
}

// The window is half open, from FStartPos up to but not including FEndPos, and counts places in
// FAlphaList, not entries of FSymbolList.
void TSymbolList::ResetWindow() {
    FStartPos = 0;
    FEndPos = int(FAlphaList.size());
}

// Rows store the returned pointer, so FCopies must not move its strings as it grows, and must not
// be emptied while a row still uses one.
const char* TSymbolList::Keep(std::string text) {
    return FCopies.emplace_back(std::move(text)).c_str();
}

bool TSymbolList::Known(std::string_view name) const {
    // The set hashes the bytes as they are: keys go in folded, so that names differing in case meet.
    return FNames.SymLookup(ormic::insight::IdentKey(name).c_str()) != nullptr;
}

// Has to build its key the same way as Known, or a name entered here would not be found there.
void TSymbolList::Enter(std::string_view name) {
    FNames.SymEnter(ormic::insight::IdentKey(name).c_str(), nullptr, true);
}

// Frees the texts that reserved words and message handlers point to, so a caller has to empty
// FSymbolList before any row is read again. AddSymbols does not call this, and so still sees the
// names entered before it.
void TSymbolList::InvalidateNames() {
    FNames.InvalidateSymCache();
    FCopies.clear();
}

// A missing setting and any number other than 1 or 2 both mean lower case.
TReservedWordCasing TSymbolList::GetReservedWordCasing() {
    switch (AppIniFile().ReadInteger(PascalOptionsSection, "Reserved Word Case", 0)) {
        case 1: return TReservedWordCasing::UpperCase;
        case 2: return TReservedWordCasing::Camel;
        default: return TReservedWordCasing::LowerCase;
    }
}

// The views point at the table's string literals, so they stay valid after the vector is gone.
// Words keep the table's order.
std::vector<std::string_view> TSymbolList::ReservedWords(TKibitzKind kind) {
    std::vector<std::string_view> words;
    const uint8_t kinds = ReservedWordKinds(kind);
    for (const auto& entry : ReservedWordTable)
        if (entry.Kinds & kinds)
            words.push_back(entry.Word);
    return words;
}

int TSymbolList::GetReservedWordCount(TKibitzKind kind) const {
    return ShowReservedWords() ? int(ReservedWords(kind).size()) : 0;
}

int TSymbolList::AddReservedWordsToList(TKibitzKind kind) {
    if (!ShowReservedWords())
        return 0;
    const TReservedWordCasing casing = GetReservedWordCasing();
    int added = 0;
    for (std::string_view word : ReservedWords(kind)) {
        // A symbol of the same name that was added earlier wins over the word, so reserved words
        // go in after the symbols. This also drops the table's second "reference".
        if (Known(word))
            continue;
        Enter(word);
        std::string text(word);
        if (casing == TReservedWordCasing::UpperCase)
            text = UpperCase(text);
        else if (casing == TReservedWordCasing::Camel)
            text[0] = char(text[0] & 0xDF);
        const char* kept = Keep(std::move(text));
        // The row has no symbol. Code that goes on to use Sym must first test for null or for
        // ReservedWordFlag.
        FSymbolList.push_back({nullptr, kept, kept, ReservedWordFlag});
        ++added;
    }
    return added;
}

// Replaces the whole list with what is valid at the caret. FIsActive is set at the very end, so a
// missing browser or an empty answer leaves the list empty and inactive.
void TSymbolList::GetValidSymbols(const TKibitzResult& result) {
    FIsActive = false;
    InvalidateNames();
    const bool history = EnvironmentOptions().CodeInsightHistory.Value();
    if (history)
        FOwner.SetHistoryPath({});
    Clear();
    TSymbolBrowser* browser = FOwner.BoundBrowser();
    if (!browser)
        return;
    const TCompilerLock lock;
    const TSymList found = browser->GetValidSymbols(result);
    // Rows point into the symbols' own names, so this hold has to last as long as the rows do;
    // Clear lets go of both.
    FHeld = browser->HoldSymbols();
    // Leaves before the reserved words are added: where no symbol fits, they are not offered on
    // their own.
    if (found.empty())
        return;
    FSortOrder = TOTASortOrder::Scope;
    FSymbolList.reserve(found.size());
    // The order of the browser's answer becomes the scope order, as an entry's index in
    // FSymbolList is what the scope view sorts by.
    for (PSymbol sym : found)
        if (sym && !CompilerInternal(*browser, sym))
            AddSymbol(sym);
    AddReservedWordsToList(result.Kind);
    AlphaSort();
    if (history)
        if (PSymbol s = result.Symbol) {
            // The path is that of the symbol's type when it has one, so that a variable leads to
            // what it is made of; otherwise that of the symbol itself.
            PSymbol type = browser->GetTypeSymbol(s);
            FOwner.SetHistoryPath(browser->GetSymbolPath(type ? type : s));
        }
    FIsActive = true;
}

// The first symbol of a name wins and later ones are refused, whatever their case. As the
// browser's order is kept, a name found earlier hides the same name found later, and overloads
// take one row.
bool TSymbolList::AddSymbol(PSymbol sym) {
    if (!sym || sym->Name.empty() || Known(sym->Name))
        return false;
    Enter(sym->Name);
    FSymbolList.push_back({sym, sym->Name.c_str(), sym->Name.c_str(), 0});
    return true;
}

// Call this before AddSymbols, which skips known names. The exclusion lasts until InvalidateNames,
// so GetValidSymbols and AddTokenClassSyms forget it.
void TSymbolList::ExcludeName(std::string_view name) {
    Enter(name);
}

// Fills the list with members a class could declare: methods to override, methods of interfaces
// and handlers for message constants. Roots are read in the order given, and a name met under an
// earlier root is not taken again from a later one. Names already known, such as those given to
// ExcludeName, stay out.
void TSymbolList::AddSymbols(const std::vector<TAddSymbolInfo>& infos) {
    FSymbolList.clear();
    TSymbolBrowser* browser = FOwner.BoundBrowser();
    if (!browser) {
        FAlphaList.clear();
        FScopeFilter.clear();
        FStartPos = FEndPos = 0;
        return;
    }
    FHeld = browser->HoldSymbols();
    FKeptFlags.clear();
    FKeptTexts.clear();
    {
        // The lock covers just the browser's calls; adding reserved words and sorting work on the
        // list's own data.
        const TCompilerLock lock;
        for (const TAddSymbolInfo& info : infos) {
            if (!info.Root)
                continue;
            for (PSymbol sym : browser->GetSymbols(info.Root)) {
                if (!sym || sym->Name.empty() || Known(sym->Name))
                    continue;
                const uint32_t flags = browser->GetSymbolFlags(sym);
                const char* value = sym->Name.c_str();
                if (info.IsMessages) {
                    // Constants whose names start with one of the root's prefixes are the only
                    // symbols taken from a message root.
                    if (KindCode(flags) != KindConst || !StartsWithAny(sym->Name, info.Prefixes))
                        continue;
                    std::string handler = MessageHandlerName(sym->Name);
                    // A handler that is already known, for instance excluded beforehand, is not
                    // offered again, even though its constant's name is new.
                    if (Known(handler))
                        continue;
                    // Value becomes the handler's name while Ident stays the constant's, so
                    // sorting, filtering and the shown text all go by "WMPaint" and not by
                    // "WM_PAINT".
                    value = Keep(std::move(handler));
                } else if (!info.IsInterfaceRoot && (!(flags & (Virtual | Dynamic)) || (flags & Private))) {
                    // Only what a class can override: virtual and dynamic methods it can see.
                    continue;
                }
                Enter(sym->Name);
                FSymbolList.push_back({sym, sym->Name.c_str(), value, info.IsInterfaceRoot ? InterfaceMethodFlag : 0u});
            }
        }
    }
    AddReservedWordsToList(TKibitzKind::Token);
    AlphaSort();
}

// Offers the words that can open a section or declaration, without asking the browser for symbols.
// The rows are emptied right after their copied texts are freed.
void TSymbolList::AddTokenClassSyms() {
    InvalidateNames();
    FSymbolList.clear();
    AddReservedWordsToList(TKibitzKind::TokenClass);
    AlphaSort();
}

void TSymbolList::AlphaSort() {
    // A list filled anew shows all it holds, whatever the last list was filtered by.
    FFilter.clear();
    FAlphaList.resize(FSymbolList.size());
    for (size_t i = 0; i < FAlphaList.size(); ++i)
        FAlphaList[i] = int(i);
    // Only the indexes are sorted: entries Zed, alpha, Mid give FAlphaList 1, 2, 0, while
    // FSymbolList keeps its scope order. The sort is stable, so values that compare equal stay in
    // scope order.
    std::ranges::stable_sort(FAlphaList, [this](int a, int b) {
        return IdentCmp(FSymbolList[size_t(a)].Value, FSymbolList[size_t(b)].Value) < 0;
    });
    FScopeFilter.clear();
    ResetWindow();
}

// Gives the first place in the range whose value does not sort before the text, or the end if
// there is none. The place counts from the start of FAlphaList, not of the range, and need not
// hold an exact match.
int TSymbolList::AlphaFind(std::string_view s, int start, int end) const {
    const std::string key(s);
    const auto first = FAlphaList.begin() + start, last = FAlphaList.begin() + end;
    return int(std::partition_point(first, last,
                                    [&](int i) { return IdentCmp(FSymbolList[size_t(i)].Value, key.c_str()) < 0; }) -
               FAlphaList.begin());
}

// The start must be what AlphaFind gave for the same prefix: the search expects all matches to
// come first. With Add, AddRef, Address, Insert and "addre", AlphaFind gives 1 and this gives 3,
// so the window holds AddRef and Address.
int TSymbolList::PrefixEnd(std::string_view prefix, int start, int end) const {
    const auto first = FAlphaList.begin() + start, last = FAlphaList.begin() + end;
    return int(
        std::partition_point(first, last, [&](int i) { return StartsFolded(FSymbolList[size_t(i)].Value, prefix); }) -
        FAlphaList.begin());
}

void TSymbolList::SetFilter(std::string_view text) {
    // A longer text that goes on from the last narrows the window; any other starts again from the whole list.
    if (!StartsFolded(text, FFilter)) {
        // Going from "add" back to "ad" comes through here, since entries outside the narrowed
        // window may fit again.
        ResetWindow();
        FScopeFilter.clear();
    }
    FFilter = text;
    // With no text the window is the whole list and FScopeFilter is empty, which GetSymbolInfo
    // reads as rows in plain scope order.
    if (text.empty())
        return;
    FStartPos = AlphaFind(text, FStartPos, FEndPos);
    FEndPos = PrefixEnd(text, FStartPos, FEndPos);
    if (FSortOrder == TOTASortOrder::Scope)
        UpdateScopeFilter();
}

// The window is found again from the whole list with the last filter, so a switch of order keeps
// what was typed.
void TSymbolList::SetSortOrder(TOTASortOrder value) {
    FSortOrder = value;
    FScopeFilter.clear();
    ResetWindow();
    if (!FFilter.empty()) {
        FStartPos = AlphaFind(FFilter, FStartPos, FEndPos);
        FEndPos = PrefixEnd(FFilter, FStartPos, FEndPos);
    }
    UpdateScopeFilter();
}

void TSymbolList::UpdateScopeFilter() {
    FScopeFilter.clear();
    if (FSortOrder != TOTASortOrder::Scope)
        return;
    // The window's indexes, sorted by number, are back in scope order: entries 7, 2 and 5 become
    // rows 2, 5 and 7.
    FScopeFilter.assign(FAlphaList.begin() + FStartPos, FAlphaList.begin() + FEndPos);
    std::ranges::sort(FScopeFilter);
}

// Rows count from 0 within the window: with FStartPos 4 and FEndPos 7, rows 0 to 2 exist, and in
// alphabetical order row 1 is the entry that FAlphaList[5] names. An index out of range gives
// null. The pointer is good until the list is filled again.
const TSymbolList::TSymbolInfo* TSymbolList::GetSymbolInfo(int index) const {
    if (index < 0 || index >= FEndPos - FStartPos)
        return nullptr;
    size_t entry = 0;
    if (FSortOrder == TOTASortOrder::Alpha)
        entry = size_t(FAlphaList[size_t(FStartPos + index)]);
    else if (!FScopeFilter.empty())
        entry = size_t(FScopeFilter[size_t(index)]);
    else
        entry = size_t(index);
    return entry < FSymbolList.size() ? &FSymbolList[entry] : nullptr;
}

// Null stands both for a row that does not exist and for a reserved word.
PSymbol TSymbolList::GetSymbol(int index) const {
    const TSymbolInfo* info = GetSymbolInfo(index);
    return info ? info->Sym : nullptr;
}

bool TSymbolList::SymbolIsInterfaceMethod(int index) const {
    const TSymbolInfo* info = GetSymbolInfo(index);
    return info && (info->Flags & InterfaceMethodFlag);
}

bool TSymbolList::SymbolIsReservedWord(int index) const {
    const TSymbolInfo* info = GetSymbolInfo(index);
    return info && (info->Flags & ReservedWordFlag);
}

uint32_t TSymbolList::GetSymbolFlags(int index) {
    const TSymbolInfo* info = GetSymbolInfo(index);
    TSymbolBrowser* browser = FOwner.BoundBrowser();
    if (!info || !info->Sym || !browser)
        return 0;
    if (const auto kept = FKeptFlags.find(info->Sym); kept != FKeptFlags.end())
        return kept->second;
    // The 0 is not kept, so the repaint that follows asks again and gets the real flags. Until
    // then the row looks like one without any flags.
    if (CompilerHeldElsewhere())
        return 0;
    const TCompilerLock lock;
    return FKeptFlags[info->Sym] = browser->GetSymbolFlags(info->Sym);
}

std::string TSymbolList::SymbolText(int index, uint16_t flags) {
    const TSymbolInfo* info = GetSymbolInfo(index);
    TSymbolBrowser* browser = FOwner.BoundBrowser();
    if (!info || !info->Sym || !browser)
        return {};
    // The flags are part of the key because one symbol has a different text for each form asked
    // for.
    if (const auto kept = FKeptTexts.find({info->Sym, flags}); kept != FKeptTexts.end())
        return kept->second;
    if (CompilerHeldElsewhere())
        return {};
    const TCompilerLock lock;
    return FKeptTexts[{info->Sym, flags}] = browser->GetSymbolText(info->Sym, flags);
}

// Keeps painting from waiting on the compiler: on the main thread, callers give an empty answer
// when this is true. On other threads it is always false, and they wait for the lock instead.
bool TSymbolList::CompilerHeldElsewhere() {
    if (!IsMainThread() || !CompilerBusy())
        return false;
    // The callback captures nothing and looks the viewer up when it runs, as the completion window
    // may be closed by then.
    WhenCompilerFree(
        [] {
            if (tavrin::TCodeCompletionManager* insight = tavrin::CodeCompletionManager(); insight && insight->Viewer())
                insight->Viewer()->Repaint();
        },
        this);
    return true;
}

int TSymbolList::FindIdent(std::string_view ident) {
    if (!FOwner.BoundBrowser() || EnvironmentOptions().CodeInsightAutoInvoke.Value())
        return -1;
    if (FSortOrder == TOTASortOrder::Alpha) {
        // AlphaFind may stop at the window's end or on a longer name, hence both tests. The place
        // is made relative to the window: found at 6 with FStartPos 4 is row 2.
        const int at = AlphaFind(ident, FStartPos, FEndPos);
        return at < FEndPos && SameFolded(FSymbolList[size_t(FAlphaList[size_t(at)])].Value, ident) ? at - FStartPos
                                                                                                    : -1;
    }
    // Rebuilt first so that the loop's rows go through the current window in scope order.
    UpdateScopeFilter();
    for (int i = 0; i < GetCount(); ++i)
        if (SameFolded(GetSymbolInfo(i)->Value, ident))
            return i;
    // Not in a window that holds rows: the first row.
    return GetCount() > 0 ? 0 : -1;
}

bool TSymbolList::FindSymIndex(std::string_view ident, int& index) {
    if (FSortOrder == TOTASortOrder::Alpha || EnvironmentOptions().CodeInsightAutoInvoke.Value()) {
        index = -1;
        return false;
    }
    if (!FOwner.BoundBrowser())
        return false;
    if (FScopeFilter.empty()) {
        // Without a scope filter an entry's index is also its row. The match need not be exact:
        // "Cou" lands on "Count" if that is the first value not sorting before it.
        const int at = AlphaFind(ident, FStartPos, FEndPos);
        index = at < int(FAlphaList.size()) && FStartPos < FEndPos ? FAlphaList[size_t(at)] : -1;
        return index >= 0;
    }
    // Under a filter the name has to match in full, case aside; if none does, the index is left at
    // 0 and the result is false.
    index = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (SameFolded(GetSymbolInfo(i)->Value, ident)) {
            index = i;
            return true;
        }
    return false;
}

std::string TSymbolList::GetSymbolText(int index) {
    const TSymbolInfo* info = GetSymbolInfo(index);
    return info ? std::string(info->Value) : std::string();
}

std::string TSymbolList::GetSymbolClassText(int index) {
    const TSymbolInfo* info = GetSymbolInfo(index);
    if (!info)
        return {};
    if (info->Flags & ReservedWordFlag)
        return "reserved word";
    const uint32_t flags = GetSymbolFlags(index);
    // Indexed by the kind code, so the order has to follow the Kind constants. A code past the end
    // gives an empty text.
    static constexpr std::string_view KindTexts[] = {"",         "const", "type",  "var",      "procedure",
                                                     "function", "unit",  "label", "property", "param"};
    const uint32_t kind = KindCode(flags);
    std::string text = kind < std::size(KindTexts) ? std::string(KindTexts[kind]) : std::string();
    if (kind == KindParam)
        switch (flags & ParamModeMask) {
            case ParamInOut: text = "param [in/out]"; break;
            case ParamIn: text = "const [in]"; break;
            case ParamOut: text = "param [out]"; break;
            default: break;
        }
    // Of the table's codes, 1, 3 and 9 pass: bit 0 is set, but not bits 0 and 2 together as in 5
    // and 7. This is how a message constant, code 1, is shown as the procedure that handles it.
    if (FOwner.InInterface() && (kind & 1) && (kind & 5) != 5)
        return "procedure";
    if (flags & Constructor)
        return "constructor";
    if (flags & Destructor)
        return "destructor";
    return text;
}

// Gives what follows the name in a declaration, ending in a semicolon. The leading keyword is cut
// off because GetSymbolClassText supplies it: "procedure(A: Integer)" would leave "(A: Integer)".
std::string TSymbolList::GetSymbolTypeText(int index) {
    const TSymbolInfo* info = GetSymbolInfo(index);
    if (!info || (info->Flags & ReservedWordFlag) || !info->Sym)
        return {};
    const uint32_t flags = GetSymbolFlags(index);
    const uint32_t kind = KindCode(flags);
    std::string t = SymbolText(index, symtext::TypeText);
    const auto strip = [&t](std::string_view word) {
        if (StartsText(t, word))
            t.erase(0, word.size());
    };
    if (!t.empty()) {
        if (flags & Destructor)
            strip("destructor");
        else if (flags & Constructor)
            strip("constructor");
        else if (kind == KindFunction)
            strip("function");
        else if (kind == KindProcedure)
            strip("procedure");
        else if ((kind == KindConst && info->Sym->Type.Empty()) || kind == KindType)
            // A constant's value as written, quotes and all.
            t = " = " + t;
        else
            t = ": " + t;
    }
    if (FOwner.InInterface()) {
        if (kind == KindProcedure || kind == KindFunction || (flags & (Constructor | Destructor))) {
            // A method of an interface is implemented, not overridden, so it gets no "override"
            // even when it is virtual.
            if ((flags & (Virtual | Dynamic)) && !(info->Flags & InterfaceMethodFlag))
                t += "; override";
            if (const auto& routine = info->Sym->Routine; routine && !routine->CallingConvention().empty())
                t += "; " + LowerCase(routine->CallingConvention());
        } else if (kind == KindConst) {
            const std::string& name = info->Sym->Name;
            const bool known = name.starts_with("WM_") || name.starts_with("CM_") || name.starts_with("CN_");
            // For names with a known prefix the dots hold the place of the record type, which
            // GetItemDecl fills in; other messages take TMessage at once.
            t = std::string("(var Message: ") + (known ? "..." : "TMessage") + "); message " + name;
        }
    }
    return t + ";";
}

std::string TSymbolList::GetItemDecl(int index) {
    const TSymbolInfo* info = GetSymbolInfo(index);
    TSymbolBrowser* browser = FOwner.BoundBrowser();
    if (!info || !browser)
        return {};
    if (info->Flags & ReservedWordFlag)
        return info->Ident;
    // Held over the whole declaration, so its parts are read without the compiler running in
    // between. GetSymbolFlags and SymbolText take the lock again inside, so it has to allow that
    // on the same thread.
    const TCompilerLock lock;
    const uint32_t flags = GetSymbolFlags(index);
    const std::string name = info->Sym->Name;
    if (KindCode(flags) >= KindProperty)
        return "property " + name + ";";
    std::string handler = name;
    std::string type = GetSymbolTypeText(index);
    if (KindCode(flags) == KindConst) {
        handler = MessageHandlerName(name);
        // The record that carries the message's parameters when the units declare one, else the general one.
        std::string record = "T" + handler;
        // For WM_PAINT this looks for TWMPaint. If it exists the result is "procedure WMPaint(var
        // Message: TWMPaint); message WM_PAINT;", otherwise the parameter is a TMessage.
        if (!browser->FindSymbol(record, nullptr))
            record = "TMessage";
        if (const size_t dots = type.find("..."); dots != std::string::npos)
            type.replace(dots, 3, record);
    }
    std::string decl = GetSymbolClassText(index) + " " + handler + type;
    if (flags & ClassMember)
        decl = "class " + decl;
    return decl;
}

bool TSymbolList::GetSymbolIsReadWrite(int index) {
    return (GetSymbolFlags(index) & ParamModeMask) == ParamInOut;
}

// Counts only while the list offers members to declare; in other contexts an abstract method is
// not marked.
bool TSymbolList::GetSymbolIsAbstract(int index) {
    return FOwner.KibitzKind() == TKibitzKind::Token && (GetSymbolFlags(index) & Abstract);
}

int TSymbolList::GetViewerSymbolFlags(int index) {
    const TSymbolInfo* info = GetSymbolInfo(index);
    if (info && (info->Flags & ReservedWordFlag))
        return 15;
    const uint32_t flags = GetSymbolFlags(index);
    const uint32_t kind = KindCode(flags);
    // In a list of members to declare, a constant stands for its message handler, so it gets 4,
    // the code of a procedure in GetSymbolClassText's table.
    if (kind == KindConst)
        return FOwner.InInterface() ? 4 : 1;
    if (kind >= KindType && kind <= KindProperty)
        return int(kind);
    if (kind == KindParam)
        return 13;
    if (flags & Constructor)
        return 9;
    if (flags & Destructor)
        return 10;
    return 0;
}

int TSymbolList::GetViewerVisibilityFlags(int index) {
    const uint32_t flags = GetSymbolFlags(index);
    // Without any visibility flag a symbol counts as public, which also covers flags of 0 while
    // the compiler is busy.
    int visibility = ViewerVisibility::Public;
    if (flags & Private)
        visibility = ViewerVisibility::Private;
    else if (flags & Protected)
        visibility = ViewerVisibility::Protected;
    else if (flags & Published)
        visibility = ViewerVisibility::Published;
    // A member of a strict section shows greyed.
    if (flags & Strict)
        visibility += ViewerVisibility::Greyed;
    return visibility;
}

int TSymbolList::GetProcDispatchFlags(int index) {
    const uint32_t flags = GetSymbolFlags(index);
    return (flags & Virtual) ? 1 : (flags & Dynamic) ? 2 : 0;
}

}  // namespace pellam
