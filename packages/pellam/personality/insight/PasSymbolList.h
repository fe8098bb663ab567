#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pellam/personality/compiler/SymbolBrowser.h"
#include "plugin-api/CodeInsight.h"
#include "tavrin/insight/completion/SymHashList.h"

namespace pellam {

/// The settings section of the Pascal code insight's own options.
inline constexpr std::string_view PascalOptionsSection = "Code Insight\\Quorvel.EditOptions.Pascal";

/// What a symbol list needs of the code-insight manager that fills it.
struct ISymbolListOwner {
    /// The symbols of the compiler bound for the current request; null when none is bound.
    virtual TSymbolBrowser* BoundBrowser() = 0;
    /// Completing inside a class declaration: the list holds methods to declare.
    virtual bool InInterface() const = 0;
    virtual TKibitzKind KibitzKind() const = 0;
    /// The context under which the accepted completion is remembered.
    virtual void SetHistoryPath(std::string path) = 0;

protected:
    ~ISymbolListOwner() = default;
};

/// Lets other packages ask whether a Pascal completion list is filled.
struct IPascalSymbolList : virtual IInterface {
    virtual bool IsActive() = 0;
};

/// The kinds of place that reserved words are offered at, as a set of bits.
enum class TReservedWordKind : uint8_t { Interface, Implementation, ClassDecl, Expr, Stmt, TokenClass, Type };
enum class TReservedWordCasing { LowerCase, UpperCase, Camel };

/// What `TSymbolList::AddSymbols` lists: the members of a root, selected by the compiler's flags.
struct TAddSymbolInfo {
    PSymbol Root = nullptr;
    uint32_t Flags = 0;
    /// The members are an interface's methods, to be implemented.
    bool IsInterfaceRoot = false;
    /// The root is a unit whose constants with one of the prefixes name messages to handle.
    bool IsMessages = false;
    std::vector<std::string> Prefixes;
};

/// The candidates of one Pascal completion list: what the compiler found valid at the caret, and the reserved words
/// that fit there.
///
/// Invariants: no two entries have names that are equal without regard to case (the first added wins); the name order
/// `FAlphaList` holds every entry once; the window `FStartPos`..`FEndPos` of the name order holds exactly the entries
/// whose names begin with the filter; every index and position read from outside is checked, and one outside the list
/// answers an empty text or 0. Names point into the compiler's symbols (valid until its next request, after which the
/// owner fills the list again), the reserved-word table or `FNames`.
class TSymbolList final : public IOTACodeInsightSymbolList, public IPascalSymbolList {
public:
    struct TSymbolInfo {
        PSymbol Sym = nullptr;
        /// The name.
        const char* Ident = nullptr;
        /// What is sorted, searched and shown: the name, or for a message constant its handler's name.
        const char* Value = nullptr;
        uint32_t Flags = 0;
    };
    static constexpr uint32_t InterfaceMethodFlag = 1, ReservedWordFlag = 2;

    explicit TSymbolList(ISymbolListOwner& owner);

    // IOTACodeInsightSymbolList
    void Clear() override;
    int GetCount() override { return FEndPos - FStartPos; }
    bool GetSymbolIsReadWrite(int index) override;
    bool GetSymbolIsAbstract(int index) override;
    int GetViewerSymbolFlags(int index) override;
    int GetViewerVisibilityFlags(int index) override;
    int GetProcDispatchFlags(int index) override;
    void SetSortOrder(TOTASortOrder value) override;
    TOTASortOrder GetSortOrder() override { return FSortOrder; }
    int FindIdent(std::string_view ident) override;
    bool FindSymIndex(std::string_view ident, int& index) override;
    void SetFilter(std::string_view text) override;
    std::string GetSymbolText(int index) override;
    std::string GetSymbolTypeText(int index) override;
    std::string GetSymbolClassText(int index) override;

    // IPascalSymbolList
    bool IsActive() override { return FIsActive; }

    /// Fills the list after a code-insight compile.
    void GetValidSymbols(const TKibitzResult& result);
    /// Fills the list with the members of roots, for completion inside a class declaration. The caller empties the
    /// name set before (`InvalidateNames`) and sorts after (`AlphaSort`).
    void AddSymbols(const std::vector<TAddSymbolInfo>& infos);
    /// Appends a symbol; false when its name is there already.
    bool AddSymbol(PSymbol sym);
    /// Fills the list with the section keywords only.
    void AddTokenClassSyms();
    /// Rebuilds the name order and shows the whole list.
    void AlphaSort();
    /// Keeps a name out of the next fill.
    void ExcludeName(std::string_view name);
    void InvalidateNames();

    const TSymbolInfo* GetSymbolInfo(int index) const;
    PSymbol GetSymbol(int index) const;
    uint32_t GetSymbolFlags(int index);
    /// The compiler's text of the entry (`symtext`).
    std::string SymbolText(int index, uint16_t flags);
    bool SymbolIsInterfaceMethod(int index) const;
    bool SymbolIsReservedWord(int index) const;
    /// The declaration that completing inside a class declaration writes for the entry.
    std::string GetItemDecl(int index);
    /// The whole list in the order it was filled, unfiltered.
    size_t Size() const { return FSymbolList.size(); }
    const std::string& Filter() const { return FFilter; }

    static std::vector<std::string_view> ReservedWords(TKibitzKind kind);
    static TReservedWordCasing GetReservedWordCasing();
    int GetReservedWordCount(TKibitzKind kind) const;

private:
    int AddReservedWordsToList(TKibitzKind kind);
    /// The first position of the window, from start, whose entry is not below s; the window's end when none is.
    int AlphaFind(std::string_view s, int start, int end) const;
    /// The end of the run, from start, of entries that begin with the prefix.
    int PrefixEnd(std::string_view prefix, int start, int end) const;
    void UpdateScopeFilter();
    void ResetWindow();
    const char* Keep(std::string text);
    bool Known(std::string_view name) const;
    void Enter(std::string_view name);
    /// Whether reading a row's symbol would wait for a build that holds the compiler. The row is then drawn from what
    /// was read of it before, or from its name alone, and the list drawn again once the build lets go.
    bool CompilerHeldElsewhere();

    ISymbolListOwner& FOwner;
    /// The names listed so far, folded.
    tavrin::TSymHashList FNames{false};
    /// The texts that the list shows other than as the compiler or the table has them.
    std::deque<std::string> FCopies;
    TOTASortOrder FSortOrder = TOTASortOrder::Alpha;
    std::vector<TSymbolInfo> FSymbolList;
    std::vector<int> FAlphaList;
    std::vector<int> FScopeFilter;
    int FStartPos = 0, FEndPos = 0;
    std::string FFilter;
    bool FIsActive = false;
    /// What the entries' symbols belong to, kept while they are listed.
    std::shared_ptr<const void> FHeld;
    /// What the rows' symbols answered, kept while they are listed.
    std::unordered_map<PSymbol, uint32_t> FKeptFlags;
    std::map<std::pair<PSymbol, uint16_t>, std::string> FKeptTexts;
};

}  // namespace pellam
