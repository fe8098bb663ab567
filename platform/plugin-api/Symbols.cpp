/*
 * Keeps symbols in insertion order and looks them up without regard to case. Find scans the list
 * while there is no index and otherwise asks the hash index, which Append builds at the eighth
 * symbol. The index holds plain pointers to symbols that FSymbols owns, so removing a symbol must
 * also remove its entry.
 */
#include "plugin-api/Symbols.h"

#include <utility>

#include "base/Text.h"
#include "base/Utf8.h"

inline namespace dravel {
namespace {

/// Most tables hold the members of one class, and are searched faster than an index for them is built.
constexpr size_t IndexedSize = 8;

// Names that differ only in case must hash alike, or Find would look among the wrong entries: Ab
// and aB both give 97 * 131 + 98 = 12805.
size_t HashIdent(std::string_view ident) {
    // Declared outside the branch because ident may point into it.
    std::string folded;
    if (!IsAscii(ident))
        ident = folded = LowerCase(ident);
    size_t hash = 0;
    for (char c : ident)
        hash = hash * 131 + static_cast<unsigned char>(AsciiLower(c));
    return hash;
}

}  // namespace

std::vector<std::string> TSymbolTableBase::Idents() const {
    TStrings idents;
    for (const auto& symbol : FSymbols)
        idents.push_back(symbol->GetIdent());
    return idents;
}

void TSymbolTableBase::Clear() {
    FIndex.reset();
    FSymbols.clear();
}

std::vector<std::unique_ptr<TBaseSymbol>> TSymbolTableBase::TakeAll() {
    FIndex.reset();
    return std::exchange(FSymbols, {});
}

std::unique_ptr<TBaseSymbol> TSymbolTableBase::TakeLastSymbol() {
    std::unique_ptr<TBaseSymbol> last = std::move(FSymbols.back());
    FSymbols.pop_back();
    // Matches by pointer, so an earlier symbol of the same name keeps its entry.
    if (FIndex)
        for (auto [entry, end] = FIndex->equal_range(HashIdent(last->GetIdent())); entry != end; ++entry)
            if (entry->second == last.get()) {
                FIndex->erase(entry);
                break;
            }
    return last;
}

void TSymbolTableBase::Reserve(size_t count) {
    FSymbols.reserve(count);
    if (FIndex)
        FIndex->reserve(count);
}

TBaseSymbol* TSymbolTableBase::Find(std::string_view ident) const {
    if (!FIndex) {
        for (const auto& symbol : FSymbols)
            if (SameText(symbol->GetIdent(), ident))
                return symbol.get();
        return nullptr;
    }
    // Different names can share a hash, so the text decides.
    for (auto [entry, end] = FIndex->equal_range(HashIdent(ident)); entry != end; ++entry)
        if (SameText(entry->second->GetIdent(), ident))
            return entry->second;
    return nullptr;
}

TBaseSymbol& TSymbolTableBase::Append(std::unique_ptr<TBaseSymbol> symbol) {
    // Only the first of a name is indexed; its hash is made once, for the look-up and the index alike.
    auto index = [this](TBaseSymbol& added) {
        const size_t hash = HashIdent(added.GetIdent());
        for (auto [entry, end] = FIndex->equal_range(hash); entry != end; ++entry)
            if (SameText(entry->second->GetIdent(), added.GetIdent()))
                return;
        FIndex->emplace(hash, &added);
    };
    TBaseSymbol& added = *FSymbols.emplace_back(std::move(symbol));
    if (FSymbols.size() > IndexedSize) {
        index(added);
    } else if (FSymbols.size() == IndexedSize) {
        FIndex = std::make_unique<std::unordered_multimap<size_t, TBaseSymbol*>>();
        // The capacity carries over what an earlier Reserve asked for.
        FIndex->reserve(FSymbols.capacity());
        // Goes in insertion order, so that the first of equal names gets the entry.
        for (const auto& each : FSymbols)
            index(*each);
    }
    return added;
}

}  // namespace dravel
