/*
 * Fills a TSymbolList from a small Pascal unit held in memory and checks its rows, order, filter,
 * texts and reserved words. The fixture is both the test and the list's owner: FillAt puts typed
 * text at the marker, lets the browser work out what fits there, keeps that in Result and hands it
 * to the list, which asks the fixture back for its browser and the kind of place. Options and the
 * reserved word case are read while filling, so a change to them needs another FillAt before the
 * rows show it.
 */
#include <gmock/gmock.h>

#include "pellam/personality/insight/PasSymbolList.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Undo.h"

namespace pellam {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// The names are picked to tell orders apart: the Sort family differs just after its common start,
// by nothing, an underscore or a letter, and count differs from the inherited Count in case alone.
// The marker stands where a statement begins, with the parameter T in scope.
constexpr std::string_view Source = R"(unit Things;
interface
type
  TBase = class
  public
    Count: Integer;
    procedure Go; virtual;
  end;
  TThing = class(TBase)
  public
    count: Integer;
    Sort_: Integer;
    Sort_a: Integer;
    Sort_z: Integer;
    Sort__: Integer;
    Sorted: Boolean;
    Sortz: Integer;
    Sort: Integer;
    function Add(const S: string): Integer;
    procedure Clear;
    property Size: Integer read Count;
  end;
const
  Greeting = 'it''s';
  Limit = 10;
implementation
procedure Use(T: TThing);
begin
  ‹›
end;
end.
)";

/// A list filled where the marker stands, or after a text put in its place.
class SymbolList : public testing::Test, public ISymbolListOwner {
protected:
    SymbolList() {
        InitAppIniFile();
        Browser.SetCompiledUnits(nullptr);
        // The reader answers any file name with Text as it is at that moment, so nothing is read
        // from disk and Text must be set before the browser is asked.
        Browser.SetSourceReader([this](const std::string&) -> std::optional<std::string> { return Text; });
        // Set here so that each test starts with the same options, whatever ran before it.
        EnvironmentOptions().CodeInsightShowReservedWords.Set(false);
        EnvironmentOptions().CodeInsightAutoInvoke.Set(false);
    }

    // Turns the marker into a caret position just after the typed text. With "T." the caret's line
    // is two blanks and "T.", so StopCol is 5, counted from 1; with nothing typed it is 3.
    void FillAt(std::string_view typed) {
        std::string text(Source);
        const size_t at = text.find("‹›");
        // The marker's characters take several bytes each in UTF-8, so its length is taken from
        // the string and not written as 2.
        text.replace(at, std::string_view("‹›").size(), typed);
        const std::string before = text.substr(0, at + typed.size());
        TKibitzRequest request{.FileName = "/p/Things.pas", .StopSrc = "/p/Things.pas"};
        // Lines count from 1, so the number of line breaks before the caret is one too small.
        request.StopLine = int(std::ranges::count(before, '\n')) + 1;
        request.StopCol = int(before.size() - before.rfind('\n'));
        // Must come before Kibitz, which gets the source through the reader. The caret was worked
        // out from a copy, so moving the text away does no harm.
        Text = std::move(text);
        // Stored before the list is filled, because KibitzKind answers the list from Result.
        Result = Browser.Kibitz(request);
        List->GetValidSymbols(Result);
    }

    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < List->GetCount(); ++i)
            rows.push_back(List->GetSymbolText(i));
        return rows;
    }
    // Compares exactly, case included, so "while" and "WHILE" are different rows; -1 means no such
    // row.
    int Row(std::string_view name) {
        for (int i = 0; i < List->GetCount(); ++i)
            if (List->GetSymbolText(i) == name)
                return i;
        return -1;
    }

    // Clearing Bound lets a test take the browser away from a list that is already filled.
    TSymbolBrowser* BoundBrowser() override { return Bound ? &Browser : nullptr; }
    bool InInterface() const override { return false; }
    TKibitzKind KibitzKind() const override { return Result.Kind; }
    void SetHistoryPath(std::string) override {}

    THomeOfItsOwn Home;
    std::string Text;
    TSymbolBrowser Browser;
    bool Bound = true;
    TKibitzResult Result;
    // Declared last, so the list is built when the members it asks its owner about exist, and the
    // fixture lets go of it before they are destroyed.
    Ref<TSymbolList> List = New<TSymbolList>(*this);
};

TEST_F(SymbolList, ListsEachNameOnceInScopeOrderOrByName) {
    FillAt("T.");
    ASSERT_TRUE(List->IsActive());
    // The class's own "count" hides its ancestor's "Count"; scope order is the compiler's, the class's own first.
    EXPECT_THAT(Rows(), ElementsAre("count", "Sort_", "Sort_a", "Sort_z", "Sort__", "Sorted", "Sortz", "Sort", "Add",
                                    "Clear", "Size", "Go"));
    // Sorting by name ignores case, which puts "count" between "Clear" and "Go", and places an
    // underscore after the letters, so "Sortz" comes before "Sort_".
    List->SetSortOrder(TOTASortOrder::Alpha);
    EXPECT_THAT(Rows(), ElementsAre("Add", "Clear", "count", "Go", "Size", "Sort", "Sorted", "Sortz", "Sort_", "Sort_a",
                                    "Sort_z", "Sort__"));
}

TEST_F(SymbolList, FilterKeepsExactlyTheNamesThatBeginWithIt) {
    FillAt("T.");
    const struct {
        std::string_view filter;
        std::vector<std::string> alpha;
    } cases[] = {
        {"so", {"Sort", "Sorted", "Sortz", "Sort_", "Sort_a", "Sort_z", "Sort__"}},
        {"sort_", {"Sort_", "Sort_a", "Sort_z", "Sort__"}},  // a name going on with "z" or "_" too
        {"sort_z", {"Sort_z"}},
        {"SORTZ", {"Sortz"}},
        {"sortx", {}},
        {"s", {"Size", "Sort", "Sorted", "Sortz", "Sort_", "Sort_a", "Sort_z", "Sort__"}},  // shorter: whole list again
        {"c", {"Clear", "count"}},                                                          // same length, another text
        {"", {"Add", "Clear", "count", "Go", "Size", "Sort", "Sorted", "Sortz", "Sort_", "Sort_a", "Sort_z", "Sort__"}},
    };
    List->SetSortOrder(TOTASortOrder::Alpha);
    // The filters run one after another on the same list, so each also tests the step from the one
    // before: "sortx" leaves no rows, and "s" must then bring eight back.
    for (const auto& [filter, alpha] : cases) {
        List->SetFilter(filter);
        EXPECT_THAT(Rows(), ElementsAreArray(alpha)) << filter;
    }
    // A list filled anew is not filtered by what the last one was.
    List->SetFilter("sort_");
    FillAt("T.");
    List->SetSortOrder(TOTASortOrder::Alpha);
    EXPECT_EQ(List->GetCount(), 12);
    // In scope order the window keeps the compiler's order.
    List->SetSortOrder(TOTASortOrder::Scope);
    List->SetFilter("sort_");
    EXPECT_THAT(Rows(), ElementsAre("Sort_", "Sort_a", "Sort_z", "Sort__"));
    // Widening from "sort_" to "sort" must put the three regained names in their scope places,
    // after "Sort__", and not in name order.
    List->SetFilter("sort");
    EXPECT_THAT(Rows(), ElementsAre("Sort_", "Sort_a", "Sort_z", "Sort__", "Sorted", "Sortz", "Sort"));
    EXPECT_EQ(List->FindIdent("sorted"), 4);
    // A name that is not found gives 0, which is also the first row, so FindIdent cannot tell the
    // two apart; FindSymIndex reports success separately.
    EXPECT_EQ(List->FindIdent("nothing"), 0);
    int index = -1;
    EXPECT_TRUE(List->FindSymIndex("Sorted", index));
    EXPECT_EQ(index, 4);
}

TEST_F(SymbolList, PositionsOutsideTheListAnswerNothing) {
    FillAt("T.");
    // GetCount() is the first position past the end, the one an off-by-one check would let
    // through.
    for (int index : {-1, List->GetCount(), 1000}) {
        EXPECT_EQ(List->GetSymbolInfo(index), nullptr);
        EXPECT_EQ(List->GetSymbolText(index), "");
        EXPECT_EQ(List->GetSymbolTypeText(index), "");
        EXPECT_EQ(List->GetSymbolFlags(index), 0u);
        EXPECT_EQ(List->GetItemDecl(index), "");
    }
    // Row 0 still exists here, but its class text needs the browser; filling again from the same
    // Result without one leaves the list empty.
    Bound = false;
    EXPECT_EQ(List->GetSymbolClassText(0), "");
    List->GetValidSymbols(Result);
    EXPECT_EQ(List->GetCount(), 0);
    EXPECT_FALSE(List->IsActive());
}

TEST_F(SymbolList, ShowsEachKindWithItsTypeText) {
    FillAt("");
    List->SetSortOrder(TOTASortOrder::Alpha);
    // The type text carries its own separator and semicolon, so it can follow the name directly: "
    // = 10;" for a constant, ": TThing;" for a parameter. String constants keep their doubled
    // quotes.
    const struct {
        std::string_view name, classText, typeText;
    } cases[] = {
        {"Greeting", "const", " = 'it''s';"},   {"Limit", "const", " = 10;"},
        {"Use", "procedure", "(T: TThing);"},   {"T", "param", ": TThing;"},
        {"TThing", "type", " = class(TBase);"},
    };
    for (const auto& [name, classText, typeText] : cases) {
        const int row = Row(name);
        // Stops before a row of -1 is passed on, which would give empty texts and hide the real
        // cause.
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(List->GetSymbolClassText(row), classText) << name;
        EXPECT_EQ(List->GetSymbolTypeText(row), typeText) << name;
    }
    FillAt("T.");
    List->SetSortOrder(TOTASortOrder::Alpha);
    EXPECT_EQ(List->GetSymbolTypeText(Row("Add")), "(const S: string): Integer;");
    // A method with neither parameters nor result leaves just the semicolon.
    EXPECT_EQ(List->GetSymbolTypeText(Row("Clear")), ";");
    EXPECT_EQ(List->GetSymbolClassText(Row("Size")), "property");
    EXPECT_EQ(List->GetSymbolTypeText(Row("Size")), ": Integer;");
    // Go is inherited from TBase, where it is declared virtual, so the flag has to come through
    // the ancestor.
    EXPECT_EQ(List->GetProcDispatchFlags(Row("Go")), 1);
}

TEST_F(SymbolList, OffersTheReservedWordsOfThePlaceUnlessANameHasThem) {
    FillAt("");
    EXPECT_EQ(Row("begin"), -1);
    EnvironmentOptions().CodeInsightShowReservedWords.Set(true);
    FillAt("");
    // The words offered depend on the kind of place, so the kind is made sure of before any word
    // is looked for.
    ASSERT_EQ(Result.Kind, TKibitzKind::Stmt);
    const int row = Row("while");
    ASSERT_GE(row, 0);
    EXPECT_EQ(List->GetSymbolClassText(row), "reserved word");
    EXPECT_EQ(List->GetViewerSymbolFlags(row), 15);
    EXPECT_EQ(Row("xor"), -1);  // an operator has no place at a statement's start
    // With 1 the words come in capitals; the 7 tried below is no known choice and gives small
    // letters.
    AppIniFile().WriteInteger("Code Insight\\Quorvel.EditOptions.Pascal", "Reserved Word Case", 1);
    FillAt("");
    EXPECT_GE(Row("WHILE"), 0);
    AppIniFile().WriteInteger("Code Insight\\Quorvel.EditOptions.Pascal", "Reserved Word Case", 7);
    FillAt("");
    EXPECT_GE(Row("while"), 0);
    // The ini value and the option lie outside the fixture, so both are put back for the tests
    // that follow.
    AppIniFile().WriteInteger("Code Insight\\Quorvel.EditOptions.Pascal", "Reserved Word Case", 0);
    EnvironmentOptions().CodeInsightShowReservedWords.Set(false);
}

}  // namespace
}  // namespace pellam
