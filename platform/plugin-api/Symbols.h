#pragma once

#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline namespace dravel {

/// Something that a source declares under a name.
class TBaseSymbol {
public:
    explicit TBaseSymbol(std::string_view ident) : FIdent(ident) {}
    TBaseSymbol(const TBaseSymbol&) = delete;
    TBaseSymbol& operator=(const TBaseSymbol&) = delete;
    virtual ~TBaseSymbol() = default;

    const std::string& GetIdent() const { return FIdent; }

private:
    const std::string FIdent;
};

/// What all symbol tables share, whatever they hold.
class TSymbolTableBase {
public:
    int Count() const { return static_cast<int>(FSymbols.size()); }
    bool Empty() const { return FSymbols.empty(); }
    bool Contains(std::string_view ident) const { return Find(ident); }
    std::vector<std::string> Idents() const;
    void Clear();
    /// Room for that many symbols in all, which a reader that knows how many will follow asks for first.
    void Reserve(size_t count);
    /// Empties the table and hands its symbols over, in insertion order: a reader that is done with each can free
    /// them one by one.
    std::vector<std::unique_ptr<TBaseSymbol>> TakeAll();
    /// Hands over the symbol inserted last, which the table no longer finds; the table must not be empty.
    std::unique_ptr<TBaseSymbol> TakeLastSymbol();
    /// For whoever reads tables of any kind alike: the symbol at the index in insertion order, and the first of a name.
    TBaseSymbol& SymbolAt(int index) const { return *FSymbols.at(index); }
    TBaseSymbol* FindBase(std::string_view ident) const { return Find(ident); }

protected:
    TBaseSymbol* Find(std::string_view ident) const;
    TBaseSymbol& Append(std::unique_ptr<TBaseSymbol> symbol);

    std::vector<std::unique_ptr<TBaseSymbol>> FSymbols;

private:
    /// By a hash that ignores case. Only the first symbol of each name is in it, and only once the table is large:
    /// until then there is none, and a table costs a few pointers (a parse holds one for each routine it reads).
    std::unique_ptr<std::unordered_multimap<size_t, TBaseSymbol*>> FIndex;
};

/// Owns symbols in the order they were inserted, and finds them by name, ignoring case. A name may occur more than
/// once; the first is the one found. A symbol never moves.
template <class T = TBaseSymbol>
class TSymbolTable : public TSymbolTableBase {
public:
    T* FindSymbol(std::string_view ident) const { return static_cast<T*>(Find(ident)); }
    T& Insert(std::unique_ptr<T> symbol) { return static_cast<T&>(Append(std::move(symbol))); }
    template <class... TArgs>
    T& Add(TArgs&&... args) {
        return Insert(std::make_unique<T>(std::forward<TArgs>(args)...));
    }

    T& operator[](int index) const { return static_cast<T&>(*FSymbols.at(index)); }
    std::unique_ptr<T> TakeLast() { return std::unique_ptr<T>(static_cast<T*>(TakeLastSymbol().release())); }
    /// `for (auto& field : fields.Symbols())`
    auto Symbols() const {
        return FSymbols | std::views::transform([](const auto& symbol) -> T& { return static_cast<T&>(*symbol); });
    }
};

}  // namespace dravel
