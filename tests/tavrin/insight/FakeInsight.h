/*
 * Stands in for a language's code insight in tests, so that completion, parameter lists, hints and
 * jumps to a definition can be run without a compiler. A test sets the manager's public fields,
 * and the overrides answer from them as they are at each call. A completion request copies the
 * symbols into the one symbol list, whose filter and sort order then decide which rows are seen.
 * When the viewer closes, Done takes the chosen text from the services' viewer and inserts it
 * through the same services, which have to outlive the manager.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/Paths.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "plugin-api/CodeInsight.h"

namespace tavrin {

struct TFakeSymbol {
    // Text is what the filter, the sort order and the searches go by; Type and Class are just
    // handed back.
    std::string Text, Type, Class = "function";
    int Visibility = ViewerVisibility::Public;
};

/// Rows in the order given (scope order) or by name, filtered by a prefix without regard to case.
class TFakeSymbolList : public IOTACodeInsightSymbolList {
public:
    /// As a new request finds them: unfiltered.
    void Fill(std::vector<TFakeSymbol> symbols) {
        // The sort order outlasts a refill; only the filter starts anew.
        FAll = std::move(symbols);
        FFilter.clear();
        Rebuild();
    }
    // FShown holds positions in FAll, so both have to be emptied together. The filter and the sort
    // order stay.
    void Clear() override {
        FAll.clear();
        FShown.clear();
    }
    // Counts the rows that pass the filter. The row indexes that the other methods take are places
    // among these, not among all symbols.
    int GetCount() override { return static_cast<int>(FShown.size()); }
    bool GetSymbolIsReadWrite(int) override { return false; }
    bool GetSymbolIsAbstract(int) override { return false; }
    int GetViewerSymbolFlags(int) override { return 0; }
    int GetViewerVisibilityFlags(int index) override { return Row(index).Visibility; }
    int GetProcDispatchFlags(int) override { return 0; }
    void SetSortOrder(TOTASortOrder value) override {
        FOrder = value;
        Rebuild();
    }
    TOTASortOrder GetSortOrder() override { return FOrder; }
    // Matches the whole name without regard to case, among the shown rows only; -1 when there is
    // none.
    int FindIdent(std::string_view ident) override {
        for (int i = 0; i < GetCount(); ++i)
            if (SameText(Row(i).Text, ident))
                return i;
        return -1;
    }
    // Finds the first shown row that begins with the text. The index doubles as the loop's
    // counter, so it is written even on failure, where it ends as -1.
    bool FindSymIndex(std::string_view ident, int& index) override {
        for (index = 0; index < GetCount(); ++index)
            if (StartsText(Row(index).Text, ident))
                return true;
        index = -1;
        return false;
    }
    void SetFilter(std::string_view filterText) override {
        FFilter = filterText;
        Rebuild();
    }
    std::string GetSymbolText(int index) override { return Row(index).Text; }
    std::string GetSymbolTypeText(int index) override { return Row(index).Type; }
    std::string GetSymbolClassText(int index) override { return Row(index).Class; }

private:
    // Goes from the place among the shown rows to the place among all symbols. With "Beta" and
    // "Alpha" filled in that order and sorted by name, FShown is {1, 0}, so row 0 is "Alpha". An
    // index out of range throws.
    const TFakeSymbol& Row(int index) const { return FAll.at(FShown.at(index)); }
    // Has to run after each change to the symbols, the filter or the order, since FShown is not
    // brought up to date in any other way.
    void Rebuild() {
        FShown.clear();
        for (size_t i = 0; i < FAll.size(); ++i)
            if (StartsText(FAll[i].Text, FFilter))
                FShown.push_back(i);
        // The places were gathered in scope order, so that order needs no sorting. By name, the
        // stable sort leaves names that compare equal, such as overloads, in scope order.
        if (FOrder == TOTASortOrder::Alpha)
            std::ranges::stable_sort(FShown, [this](size_t a, size_t b) {
                return CompareText(FAll[a].Text, FAll[b].Text) < 0;
            });
    }

    std::vector<TFakeSymbol> FAll;
    // Places in FAll of the rows that pass the filter, in the order they are shown.
    std::vector<size_t> FShown;
    std::string FFilter;
    TOTASortOrder FOrder = TOTASortOrder::Scope;
};

/// A language of ".pas" files that knows a fixed set of symbols and overloads: "." and Ctrl+Space complete, "("
/// shows the parameters, and the parameter at the caret is the number of commas since the last "(".
class TFakeInsightManager : public IOTACodeInsightManager,
                            public IOTACodeInsightManager90,
                            public IOTACodeInsightParameterList100,
                            public IOTAAutoCodeCompletionTrait {
public:
    explicit TFakeInsightManager(IOTACodeInsightServices& services, std::string id = "Test.CodeInsight")
        : FServices(services), FId(std::move(id)), FList(New<TFakeSymbolList>()) {}

    // Copied into the list by InvokeCodeCompletion, so a change shows only after the next
    // completion request.
    std::vector<TFakeSymbol> Symbols;
    /// One text of parameters, one a line, for each overload.
    std::vector<std::string> Overloads;
    /// False makes every request for the parameters fail, as one over source that does not compile.
    bool ParametersCompile = true;
    std::string Extension = ".pas";
    bool Enabled = true, Allow = true, AutoEnabled = true;
    std::string HintText;
    std::string DefinitionFile;
    int DefinitionLine = 0;
    bool DefinitionFound = true;
    /// Where the parameters of the call at the caret are, for sync edit; none by default.
    std::vector<std::pair<std::string, TOTACharPos>> Parms;
    TOTACharPos CallStart, CallEnd;
    // Called with the index of the overload; while it is empty, no overload has a query.
    std::function<Ref<IOTACodeInsightParamQuery>(int overload)> Query;
    /// What "." and "(" ask for.
    TOTAInvokeType TypedInvokeType = TOTAInvokeType::Timer;
    /// What Done saw.
    std::vector<bool> DoneCalls;

    std::string GetName() override { return "Test"; }
    std::string GetIDString() override { return FId; }
    bool GetEnabled() override { return Enabled; }
    void SetEnabled(bool value) override { Enabled = value; }
    TSysCharSet EditorTokenValidChars(bool preValidating) override {
        // The dot belongs to a token only while preValidating is set.
        return TSysCharSet::Identifier() | (preValidating ? TSysCharSet::Of(".") : TSysCharSet());
    }
    void AllowCodeInsight(bool& allow, char32_t) override { allow = Allow; }
    bool PreValidateCodeInsight(std::string_view str) override { return !str.empty(); }
    bool IsViewerBrowsable(int) override { return false; }
    bool GetMultiSelect() override { return false; }
    Ref<IOTACodeInsightSymbolList> GetSymbolList() override { return FList; }
    void OnEditorKey(char32_t key, bool& closeViewer, bool& accept) override {
        // Enter, Tab, "." and "(" accept the selected row and close the viewer. Escape (27), a
        // blank and ";" close it without accepting, and other keys leave it open.
        accept = key == '\r' || key == '\t' || key == '.' || key == '(';
        closeViewer = accept || key == 27 || key == ' ' || key == ';';
    }
    bool HandlesFile(std::string_view fileName) override { return SameText(ExtractFileExt(fileName), Extension); }
    /// The widest kind text, and room for the blank after it.
    std::string GetLongestItem() override { return "procedure "; }
    // The manager is its own parameter list, so later changes to Overloads and Parms show in a
    // list already handed out.
    Ref<IOTACodeInsightParameterList> GetParameterList() override { return Ref<IOTACodeInsightParameterList>(this); }
    void GetCodeInsightType(char32_t key, int, TOTACodeInsightType& type, TOTAInvokeType& invokeType) override {
        // Stays Manual unless the key is "." or "(", which get the type that the test has set.
        invokeType = TOTAInvokeType::Manual;
        if (key == '.') {
            type = TOTACodeInsightType::CodeCompletion;
            invokeType = TypedInvokeType;
        } else if (key == '(') {
            type = TOTACodeInsightType::ParameterInsight;
            invokeType = TypedInvokeType;
        } else if (key <= CodeInsightKey::Hint) {
            // The low key values are commands and not characters: each one is the number of its
            // insight type less one, so both enumerations have to keep the same order. Key 0 gives
            // type 1. For other keys above Hint the caller's type is left as it was.
            type = static_cast<TOTACodeInsightType>(key + 1);
        }
    }
    bool InvokeCodeCompletion(TOTAInvokeType, std::string&) override {
        // The list is refilled even when there are no symbols, so rows of an earlier request do
        // not linger behind the false result.
        FList->Fill(Symbols);
        return !Symbols.empty();
    }
    bool InvokeParameterCodeInsight(TOTAInvokeType, int& selectedIndex) override {
        // Outside a call the helper gives -1, which is raised to 0 because this index selects an
        // entry. ParameterCodeInsightParamIndex passes the -1 on.
        selectedIndex = std::max(0, ParamIndexAtCaret());
        return ParametersCompile && !Overloads.empty();
    }
    void ParameterCodeInsightAnchorPos(TOTAEditPos&) override {}
    int ParameterCodeInsightParamIndex(TOTAEditPos) override { return ParamIndexAtCaret(); }
    std::string GetHintText(int, int) override { return HintText; }
    bool GotoDefinition(std::string& fileName, int& lineNum, int) override {
        fileName = DefinitionFile;
        lineNum = DefinitionLine;
        return DefinitionFound;
    }
    /// Inserts the accepted row with the key that accepted it; "(" asks for the parameters.
    bool Done(bool accepted) override {
        // Recorded first, so that closings without an accepted row are counted as well.
        DoneCalls.push_back(accepted);
        const Ref<IOTACodeInsightViewer> viewer = FServices.GetViewer();
        if (!accepted || !viewer)
            return false;
        const char32_t key = viewer->GetCloseKey();
        std::string text = viewer->SelectedItemText();
        // A close key of 0 stands for no character and adds nothing. When "Foo" is accepted with
        // "(", the text inserted is "Foo(" and the result is true.
        if (key != 0)
            text += EncodeUtf8(key);
        FServices.InsertText(text, true);
        return key == '(';
    }
    std::string GetOptionSetName() override { return "Quorvel.EditOptions.Test"; }

    /// The description of a row of its own list; none by default.
    std::function<std::string(const std::string& symbol)> Description;
    std::string GetHelpInsightHtml() override {
        const auto viewer = Supports<IOTACodeInsightViewer90>(FServices.GetViewer());
        // The viewer's selection is translated into an index of this manager's own list. A
        // negative result, which is also used when there is no viewer, leaves the description
        // empty.
        const int own = viewer ? viewer->GetManagerSelectedIndex(Ref<IOTACodeInsightManager>(this)) : -1;
        return Description && own >= 0 ? Description(FList->GetSymbolText(own)) : std::string();
    }

    // IOTACodeInsightParameterList
    Ref<IOTACodeInsightParamQuery> GetParameterQuery(int index) override { return Query ? Query(index) : nullptr; }
    std::string GetParamDelimiter() override { return ";"; }
    int GetProcedureCount() override { return static_cast<int>(Overloads.size()); }
    // An index without an overload throws; callers stay below GetProcedureCount.
    std::string GetProcedureParamsText(int index) override { return Overloads.at(index); }
    TOTACharPos GetParmPos(int index) override { return Parms.at(index).second; }
    int GetParmCount() override { return static_cast<int>(Parms.size()); }
    std::string GetParmName(int index) override { return Parms.at(index).first; }
    std::string GetParmHint(int index) override { return "the " + Parms.at(index).first; }
    TOTACharPos GetCallStartPos() override { return CallStart; }
    TOTACharPos GetCallEndPos() override { return CallEnd; }

    // IOTAAutoCodeCompletionTrait
    TSysCharSet IdentFirstSet() override { return TSysCharSet::Range('A', 'Z') | TSysCharSet::Range('a', 'z'); }
    TSysCharSet IdentPrevSet() override { return TSysCharSet::Of(" \t\r\n(.;"); }
    bool GetAutoCodeCompleteEnabled() override { return AutoEnabled; }

    /// Set by the test: the text of the caret's line up to the caret.
    std::function<std::string()> TextBeforeCaret;

private:
    // Looks at the last "(" before the caret. "Foo(a, b" gives 1 and "Foo(" gives 0, while
    // "Foo(a)" and a text without a bracket give -1. Until the test sets TextBeforeCaret, the
    // answer is 0.
    int ParamIndexAtCaret() const {
        if (!TextBeforeCaret)
            return 0;
        const std::string before = TextBeforeCaret();
        const size_t open = before.rfind('(');
        if (open == std::string::npos || before.find(')', open) != std::string::npos)
            return -1;
        // Counting starts at the bracket, so commas before it do not matter: "x, Foo(a, b" gives
        // 1.
        return static_cast<int>(std::count(before.begin() + static_cast<ptrdiff_t>(open), before.end(), ','));
    }

    IOTACodeInsightServices& FServices;
    std::string FId;
    // Made once and kept for the manager's whole life, so a holder of the list sees its rows
    // change with each completion request.
    Ref<TFakeSymbolList> FList;
};

/// The same language, preferred to the others of its files.
class TPrimaryFakeInsightManager : public TFakeInsightManager, public IOTAPrimaryCodeInsightManager {
public:
    using TFakeInsightManager::TFakeInsightManager;
    TOTACodeCompletionContext GetContext() override { return TOTACodeCompletionContext::None; }
};

}  // namespace tavrin
