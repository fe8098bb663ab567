/*
 * Feeds short Pascal units to a module handler and checks the errors and the fold regions that it
 * reports for them. Each test puts its text into a TMarkedSource, gives that source's Module to a
 * TModuleRegions and asks GetErrors or GetRegions with the module's file name. MarksOf turns the
 * errors into tuples that the tables of expected marks can be compared with. The two tests with a
 * guarded line also offer a finder of unit names, whose Arrived event must make the same handler
 * answer anew. The last two tests run the handler beside a second thread, where the order of
 * signals and locks decides the outcome.
 */
#include "MarkedSource.h"
#include "pellam/source-model/managers/ModuleRegions.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/parser/ParserThread.h"

namespace pellam {
namespace {

using testing::ElementsAre;

// An upper bound for the waits on another thread, 20 seconds. A wait returns as soon as its signal
// is set, so only a failing test takes this long.
constexpr TMilliseconds Patience{20'000};

/// Line, first and last column, message.
using TMark = std::tuple<int, int, int, std::string>;

// Lines count from 1 and columns from 0, and the last column is the one after the token: "end"
// indented by two gives 2 and 5.
std::vector<TMark> MarksOf(const TOTAErrors& errors) {
    std::vector<TMark> marks;
    for (const TOTAError& error : errors) {
        // The tuple has room for one line only, so an error that spans lines must fail here and
        // not lose its stop line unseen. The expectation is not fatal, and the mark is still added
        // for the comparison that follows.
        EXPECT_EQ(error.Start.Line, error.Stop.Line) << error.Text;
        marks.emplace_back(error.Start.Line, error.Start.CharIndex, error.Stop.CharIndex, error.Text);
    }
    return marks;
}

TEST(ModuleErrors, MarkEachErrorOnItsTokenAndGoOnAfterIt) {
    const struct {
        std::string_view Source;
        // The complete list in the order of the text. An empty one means that the unit must give
        // no error at all.
        std::vector<TMark> Marks;
    } cases[] = {
        {"unit U;\ninterface\nimplementation\nend.\n", {}},
        {"unit U;\ninterface\nvar A: Integer\nimplementation\nend.\n",
         {{4, 0, 14, "Expected ';' but IMPLEMENTATION found"}}},
        {"unit U;\ninterface\ntype\n  TA = class(TB\n  end;\n  TC = class(TD\n  end;\nimplementation\nend.\n",
         {{5, 2, 5, "Expected ')' but END found"}, {7, 2, 5, "Expected ')' but END found"}}},
        {"unit U;\ninterface\ntype TA = class\npublished\n  A B;\nend;\nimplementation\nend.\n",
         {{5, 4, 5, "Expected ':' but an identifier found in class TA"}}},
        // Characters typed after a declaration are marked, and the declarations after them read.
        {"unit U;\ninterface\nvar\n  Shape: TShape; !!\n  Other: Integer\nimplementation\nend.\n",
         {{4, 17, 18, "Illegal character '!'"}, {6, 0, 14, "Expected ';' but IMPLEMENTATION found"}}},
        {"unit U;\ninterface\ntype\n  TR = record\n    A: Integer;\n  end; !!\n  TS = class(TB\n  end;\n"
         "implementation\nend.\n",
         {{6, 7, 8, "Illegal character '!'"}, {8, 2, 5, "Expected ')' but END found"}}},
        {"unit U;\ninterface\nimplementation\nprocedure P;\nvar\n  Shape: TShape; ?\nbegin\n  A B;\nend;\nend.\n",
         {{6, 17, 18, "Illegal character '?'"}, {8, 4, 5, "Expected ';' but an identifier found"}}},
        {"unit U;\ninterface\nimplementation\nprocedure P;\nvar\n  Count: \nbegin\n  A B;\nend;\nend.\n",
         {{7, 0, 5, "Expected ';' but BEGIN found"}, {8, 4, 5, "Expected ';' but an identifier found"}}},
        // A second ":=" in one statement, and a name after a local variable's type, where fpc stops.
        {"unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  S.Width := P.X := 1;\nend;\nend.\n",
         {{6, 17, 18, "Expected ';' but ':=' found"}}},
        {"unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  if A then B := 1 else C := 2;\n  case A of\n"
         "    1: B := 1;\n  otherwise C := 2;\n  end;\n  for I := 1 to 2 do A := I;\n"
         "  try D := 1; except on E: Exception do D := 2; end;\nend;\nend.\n",
         {}},
        {"unit U;\ninterface\nimplementation\nprocedure P;\nvar\n  L: TString  Report(List;\n  I: Integer;\n\n\n"
         "begin\nend;\nend.\n",
         {{6, 14, 20, "Expected ';' but an identifier found"}}},
        {"unit U;\ninterface\nvar\n  A: Integer platform;\n  B: set of 1..Limit;\n  C: TProc cdecl;\n"
         "  D: Integer absolute A;\nimplementation\nend.\n",
         {}},
        // Valid declarations and statements that look like the faults above: no mark.
        {"unit U;\n{$mode objfpc}{$modeswitch nestedprocvars}\ninterface\nuses fgl;\nvar\n  A: Integer deprecated 'use "
         "B';\n  B: Integer experimental;\n"
         "  C: Integer platform; deprecated 'x'; experimental;\n  D: Integer = 5;\n  E: LongInt; cvar; external;\n"
         "  F: LongInt; public name 'f_var';\n  G: LongInt; external name 'g_var';\n  H: Integer absolute D;\n"
         "  L: specialize TFPGList<Integer>;\n  M: array[0..1] of Integer = (1, 2);\n  N: Integer unimplemented;\n"
         "  Q: procedure(A: Integer) stdcall;\n  R: function: Integer of object; cdecl;\n  S: procedure is nested;\n"
         "implementation\nprocedure P;\nvar\n  X: Boolean = False;\n  Y: Integer absolute X;\nbegin\n"
         "  X := D = 5;\n  X := (D = 5) and (B = 1);\n  WriteLn(D:5, ' ', D:2:1);\nend;\ninitialization\n  D := 1;\n  "
         "D := 2\n"
         "finalization\n  D := 3\nend.\n",
         {}},
        // At the end of the text the mark takes one column.
        {"unit U;\ninterface\nvar A: Integer", {{3, 14, 15, "Expected ';' but the end of the file found"}}},
    };
    for (const auto& [text, marks] : cases) {
        SCOPED_TRACE(text);
        const TMarkedSource source(text);
        // A new handler for each case, so that no parse or error of the case before can answer for
        // this one.
        auto handler = New<TModuleRegions>(source.Module);
        EXPECT_THAT(MarksOf(handler->GetErrors(source.Module->FileName)), testing::ElementsAreArray(marks));
    }
}

/// A unit whose line without its ';' is compiled only where the unit it uses declares TThing, and the error then.
constexpr char GuardedByLater[] =
    "unit U;\ninterface\nuses Later;\n{$IF declared(TThing)}\nvar A: Integer\n{$ENDIF}\nimplementation\nend.\n";
const TMark GuardedLineError{7, 0, 14, "Expected ';' but IMPLEMENTATION found"};

/// A finder that the scans ask and that the module handlers hear through the services, as the personality offers its
/// own, until the test ends.
class TOfferedFinder {
public:
    // Finder is made before the body runs, because the slot and the scans must be given the same
    // object: the tests send Arrived on it and expect the handler to hear it.
    explicit TOfferedFinder(TUnitNamesFunction::TFind find) : Finder(New<TUnitNamesFunction>(std::move(find))) {
        InitPersonalityServices();
        FSlot.Add(Finder);
        SetUnitNamesFinder(Finder);
    }
    // Undoes the constructor's steps in reverse order. The scans let go of the finder first, and
    // the services go last because the slot was filled after they were set up.
    ~TOfferedFinder() {
        SetUnitNamesFinder(nullptr);
        FSlot.Remove();
        DonePersonalityServices();
    }

    // Public so that a test can send Arrived after it has changed what the find function answers.
    const Ref<IUnitNamesFinder> Finder;

private:
    TOTAExtensionSlot FSlot;
};

// The finder has two kinds of empty answer: nullptr says that the names of the unit are not known
// yet, an empty set that they are known and there are none. While Later gives nullptr, the guarded
// line must not be reported.
TEST(ModuleErrors, CheckTheBranchThatAUsedUnitsNamesTakeOnceTheyHaveBeenRead) {
    // Shared, because the find function is moved into the finder while the test still has to
    // change the flag that it reads.
    auto read = std::make_shared<bool>(false);
    const TOfferedFinder offered([read](std::string_view unit, std::string_view) -> std::shared_ptr<const TTextSet> {
        if (!SameText(unit, "Later"))
            return std::make_shared<const TTextSet>();
        return *read ? std::make_shared<const TTextSet>(TTextSet{"TThing"}) : nullptr;
    });
    const TMarkedSource source(GuardedByLater);
    // Declared after the offered finder and so destroyed before it: the services that the handler
    // listens through outlast the handler.
    auto handler = New<TModuleRegions>(source.Module);
    EXPECT_THAT(MarksOf(handler->GetErrors(source.Module->FileName)), testing::IsEmpty());

    *read = true;
    // The text of U is unchanged and Modified is not called, so this event alone must make the
    // handler drop its first answer.
    offered.Finder->Arrived.Send();
    EXPECT_THAT(MarksOf(handler->GetErrors(source.Module->FileName)), ElementsAre(GuardedLineError));
}

TEST(ModuleErrors, CheckTheOtherBranchOnceAUsedUnitDeclaresOtherwise) {
    auto declared = std::make_shared<std::shared_ptr<const TTextSet>>(std::make_shared<const TTextSet>());
    const TOfferedFinder offered(
        [declared](std::string_view unit, std::string_view) -> std::shared_ptr<const TTextSet> {
            // One set for all calls, so that the answer for other units stays the same object and
            // only the one for Later changes.
            static const auto none = std::make_shared<const TTextSet>();
            return SameText(unit, "Later") ? *declared : none;
        });
    const TMarkedSource source(GuardedByLater);
    auto handler = New<TModuleRegions>(source.Module);
    EXPECT_THAT(MarksOf(handler->GetErrors(source.Module->FileName)), testing::IsEmpty());

    // Later has come to declare TThing, in its buffer or on disk; U itself is not touched.
    *declared = std::make_shared<const TTextSet>(TTextSet{"TThing"});
    offered.Finder->Arrived.Send();
    EXPECT_THAT(MarksOf(handler->GetErrors(source.Module->FileName)), ElementsAre(GuardedLineError));
}

TEST(ModuleErrors, FindTheFirstErrorInEachBlockOfStatements) {
    // The body starts on line 6; each line of it is indented by two columns.
    const struct {
        // Has no line break at its end, as the text that closes the procedure begins with one. One
        // case brings its own "end;" to place END right after an operator.
        std::string_view Body;
        // Only the first error is given, since an error inside a block may lead to others after
        // it.
        TMark Mark;
    } cases[] = {
        {"  WriteLn('one'); !!", {6, 18, 19, "Expected a statement but invalid character '!' found"}},
        {"  A := 1\n  B := 2;", {7, 2, 3, "Expected ';' but an identifier found"}},
        {"  A := F(1)\n  if A then B;", {7, 2, 4, "Expected ';' but if found"}},
        {"  if A > 1\n    B := 2;", {7, 4, 5, "Expected THEN but an identifier found"}},
        {"  if A > 1;", {6, 10, 11, "Expected THEN but ';' found"}},
        {"  while A\n  begin end;", {7, 2, 7, "Expected DO but BEGIN found"}},
        {"  for I := 1 to 2\n    B := 1;", {7, 4, 5, "Expected DO but an identifier found"}},
        {"  with A\n    B := 1;", {7, 4, 5, "Expected DO but an identifier found"}},
        {"  case A\n    1: B := 2;\n  end;", {7, 4, 5, "Expected OF but a number found"}},
        {"  repeat\n    A := 1;\n  end;", {8, 2, 5, "Expected UNTIL but END found"}},
        {"  until A;", {6, 2, 7, "Expected END but UNTIL found"}},
        {"  try\n    A := 1;\n  except\n  finally\n  end;", {9, 2, 9, "Expected END but finally found"}},
        {"  begin\n    A := 1;\n  except\n  end;", {8, 2, 8, "Expected END but except found"}},
        {"  S := 'abc;", {6, 7, 12, "Unterminated string"}},
        {"  Total := Total + ;", {6, 19, 20, "Expected an expression but ';' found"}},
        {"  A := ;\n  B := 2;", {6, 7, 8, "Expected an expression but ';' found"}},
        {"  if A <> then B;", {6, 10, 14, "Expected an expression but then found"}},
        {"  F(A, B * )", {6, 11, 12, "Expected an expression but ')' found"}},
        {"  F(A, )", {6, 7, 8, "Expected an expression but ')' found"}},
        {"  S := [1, , 3];", {6, 11, 12, "Expected an expression but ',' found"}},
        {"  A := B and\nend;", {7, 0, 3, "Expected an expression but END found"}},
        {"  begin\n    A := 1;\n  end.\n  B := 2;", {8, 5, 6, "Expected ';' but '.' found"}},
    };
    for (const auto& [body, mark] : cases) {
        SCOPED_TRACE(body);
        // The first part of the unit takes exactly five lines, and the line numbers in the table
        // depend on that.
        const TMarkedSource source("unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n" + std::string(body) +
                                   "\nend;\nend.\n");
        auto handler = New<TModuleRegions>(source.Module);
        const auto marks = MarksOf(handler->GetErrors(source.Module->FileName));
        // Fatal, because front() on an empty vector is undefined. A case without marks therefore
        // ends the test, and the cases after it are not run.
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.front(), mark);
        // The declarations around the error are still read.
        EXPECT_FALSE(handler->Manager().HasError()) << handler->Manager().ErrorMessage();
        // An empty class name asks for a routine that belongs to no class.
        EXPECT_NE(handler->Manager().FindMethodByName("", "P"), nullptr);
    }
}

// Guards against false marks. An operator without a right operand is an error, yet many correct
// texts look like one: the "^" in "P^ := 1", the "=" signs around a directive, or a "*" that only
// seems to stand before a comment. Each unit must come out with no mark at all, so one wrong mark
// in any line fails the test.
TEST(ModuleErrors, OperatorsBeforeTheWordsThatCloseAnExpressionAreNotMarkedWhereFpcCompilesThem) {
    // fpc 3.2.2 compiles these units, the first beside an "inc1.inc" that holds "2".
    const TMarkedSource objfpc(R"(unit U;
{$mode objfpc}{$H+}{$asmmode intel}
interface
uses SysUtils, Classes, fgl, Generics.Collections;
type
  TIntList = specialize TList<Integer>;
  TBase = class
    procedure Go; virtual;
  end;
  TObj = class(TBase)
    FItems: array[0..3] of Integer;
    function GetItem(I: Integer): Integer;
    property Items[I: Integer]: Integer read GetItem; default;
    procedure Go; override;
  end;
implementation
procedure TBase.Go; begin end;
function TObj.GetItem(I: Integer): Integer; begin Result := FItems[I]; end;
procedure TObj.Go;
begin
  inherited;
  inherited Go;
end;
procedure P1;
label L;
var X: Integer; P: PInteger; A, B, C, D: Integer; S: set of Byte; Q: TObj; Str: string;
  LL: TIntList; Dict: specialize TDictionary<string, TIntList>; Ok: Boolean;
begin
  P := @X;
  P^ := 1;
  X := P^;
  A := -B;
  if not (Ok) then ;
  if not Ok then A := - 1 else A := +1;
  S := [1..3];
  S := [];
  S := S + [];
  if 2 in [] then ;
  case X of 1..2: ; -5..-3: ; end;
  LL := TIntList.Create;
  LL := specialize TList<Integer>.Create;
  Dict := specialize TDictionary<string, TIntList>.Create;
  Dict := specialize TDictionary<string, specialize TList<Integer>>.Create;
  for A := 1 to B - 1 do ;
  goto L;
  L: ;
  with Q do Go;
  A := Q[1] * Q.Items[2];
  try
    raise Exception.Create('x');
  except
    on E: Exception do raise;
  end;
  Str := 'a' +
    'b' + #13#10 +
    'c';
  A := B + {$ifdef X} C {$else} D {$endif};
  A := B + {$ifndef X} C {$else} D {$endif};
  A := B + { between } C;
  A := B + (* between *) C;
  A := B + // between
    C;
  A := B + {$I inc1.inc};
  A := B shl 2 shr 1 xor C div 2 mod 3;
  if (A <> -1) and not (B >= -2) or (C <= +3) then ;
  if Q is TObj then (Q as TObj).Go;
  Exit;
  S := S >< S;
end;
procedure P2; assembler; nostackframe;
asm
  mov eax, [rbx+4]
  add eax, -1
end;
procedure P3;
var A: Integer;
begin
  A := 1;
  asm
    mov eax, [rbx+4]
    sub eax, 2 * 3
  end;
end;
end.
)");
    // Here type arguments are written without "specialize", so a ">" may close a type and be
    // followed by THEN, ')', ',' or '.' with no operand missing. In "L.Count > -1" the same
    // character is a comparison, and the "-" after it is a sign.
    const TMarkedSource compatible(R"(unit D;
{$H+}
interface
uses SysUtils, Generics.Collections;
type
  TBox<T> = class
    Value: T;
  end;
implementation
function Make<K>(const A: K): TBox<K>;
begin
  Result := TBox<K>.Create;
  Result.Value := A;
end;
procedure P;
var L: TList<Integer>; Dict: TDictionary<string, TList<Integer>>; B: TBox<Integer>; N: Integer;
begin
  L := TList<Integer>.Create;
  Dict := TDictionary<string, TList<Integer>>.Create;
  B := Make<Integer>(1);
  N := SizeOf(TBox<Integer>);
  if L.Count > -1 then N := N * -1;
  if TObject(B) is TBox<Integer> then ;
  N := B.Value;
end;
end.
)");
    // Operators whose operand comes after a directive or a comment, or does not look like one. The
    // unit does not define X, so the first statement reads as "A := B - 2". "^M" is a character
    // and not a dereference, and "&div" and "&then" are plain names, so they are operands and do
    // not close the expression.
    const TMarkedSource directives(R"(unit E;
{$mode objfpc}{$H+}{$coperators on}
interface
implementation
procedure P;
var A, B: Integer; C: Char; S: string;
begin
  A := B - {$ifdef X}1{$endif}{$ifndef X}2{$endif};
  A := B +{c}1;
  C := ^M;
  if C = ^M then ;
  S := 'x' + ^M^J;
  A := not -B;
  A += 1;
  if A in [1, -2] then Exit else Exit;
  A := B - 1{$ifdef X} + 3{$endif};
  repeat A := A - 1 until A < -1;
  WriteLn(A:-5, ' ', B:+2);
end;
procedure Escaped;
var A, B, &div, &then: Integer;
begin
  A := B + &div;
  A := &div - &then;
  if A = &then then A := &div;
end;
end.
)");
    // Pointers, since a list of the sources themselves would copy them.
    for (const TMarkedSource* source : {&objfpc, &compatible, &directives}) {
        auto handler = New<TModuleRegions>(source->Module);
        EXPECT_THAT(MarksOf(handler->GetErrors(source->Module->FileName)), testing::IsEmpty());
    }
}

TEST(ModuleErrors, AnEndOnTheLineAfterADotStillClosesItsBlock) {
    // The member after "S." is not typed yet; the END below is the block's, not a member named like it.
    const TMarkedSource source(
        "unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  S.\nend;\n"
        "procedure Q;\nbegin\nend;\nend.\n");
    auto handler = New<TModuleRegions>(source.Module);
    for (const TMark& mark : MarksOf(handler->GetErrors(source.Module->FileName)))
        EXPECT_LT(std::get<0>(mark), 8) << std::get<3>(mark);
    EXPECT_FALSE(handler->Manager().HasError()) << handler->Manager().ErrorMessage();
    EXPECT_NE(handler->Manager().FindMethodByName("", "Q"), nullptr);
    // A field may still be named so behind an "&".
    const TMarkedSource field(
        "unit U;\ninterface\ntype\n  TRange = record\n    Start: Integer;\n    &End: Integer;\n"
        "  end;\nimplementation\nend.\n");
    // The handler lives until the end of this expression, which is enough because MarksOf returns
    // copies.
    EXPECT_THAT(MarksOf(New<TModuleRegions>(field.Module)->GetErrors(field.Module->FileName)), testing::IsEmpty());
}

// Statements outside a routine are checked too: the main block of a program, and the
// initialization and finalization of a unit. Each case must give exactly one mark, so the list
// also shows that no further errors follow from the first.
TEST(ModuleErrors, CheckTheMainBlockAndTheSectionsOfAUnit) {
    const struct {
        std::string_view Source;
        TMark Mark;
    } cases[] = {
        {"program P;\nbegin\n  A := 1\n  B := 2;\nend.\n", {4, 2, 3, "Expected ';' but an identifier found"}},
        {"unit U;\ninterface\nimplementation\ninitialization\n  if A B;\nend.\n",
         {5, 7, 8, "Expected THEN but an identifier found"}},
        {"unit U;\ninterface\nimplementation\ninitialization\nfinalization\n  X ?;\nend.\n",
         {6, 4, 5, "Expected ';' but invalid character '?' found"}},
        {"program P;\nbegin\n  if A then begin\n    B;\n  end.\n  C;\nend.\n", {5, 5, 6, "Expected ';' but '.' found"}},
    };
    for (const auto& [text, mark] : cases) {
        SCOPED_TRACE(text);
        const TMarkedSource source(text);
        auto handler = New<TModuleRegions>(source.Module);
        EXPECT_THAT(MarksOf(handler->GetErrors(source.Module->FileName)), ElementsAre(mark));
    }
}

TEST(ModuleErrors, AnswerOnlyForTheModulesFileAndFromTheParseThatFoldsServe) {
    const TMarkedSource source("unit U;\ninterface\nvar A: Integer\nimplementation\nprocedure P;\nbegin\nend;\nend.\n");
    auto handler = New<TModuleRegions>(source.Module);
    EXPECT_TRUE(handler->GetErrors("/project/Other.pas").empty());
    EXPECT_TRUE(handler->GetRegions("/project/Other.pas").empty());

    // Asking for the folds first makes the parse that the errors must then be taken from.
    EXPECT_FALSE(handler->GetRegions(source.Module->FileName).empty());
    const auto parsed = handler->Manager().UnitSymbol();
    EXPECT_EQ(handler->GetErrors(source.Module->FileName).size(), 1u);
    // The same unit symbol before and after GetErrors shows that the call did not read the unit a
    // second time.
    EXPECT_EQ(handler->Manager().UnitSymbol(), parsed) << "errors were parsed anew";

    // Assigning the text tells the handler nothing; Modified does that. The new text has no error,
    // so an answer kept from the old parse would show as one mark.
    source.Module->Text = "unit U;\ninterface\nimplementation\nend.\n";
    handler->Modified();
    EXPECT_TRUE(handler->GetErrors(source.Module->FileName).empty());
}

TEST(ModuleRegions, AMethodOfAClassThatTheUnitDoesNotDeclareFoldsAsTheOthers) {
    // The class is being renamed: its method's body still folds, from its heading to its end.
    const TMarkedSource source("unit U;\ninterface\ntype\n  TRenamed = class\n    procedure Run;\n  end;\n"
                               "implementation\nprocedure TOld.Run;\nbegin\n  Run;\nend;\n\nprocedure Other;\nbegin\n"
                               "end;\nend.\n");
    auto handler = New<TModuleRegions>(source.Module);
    std::vector<std::pair<int, int>> methods;
    for (const TOTARegion& region : handler->GetRegions(source.Module->FileName))
        if (region.RegionKind == TOTARegionKind::Method)
            methods.emplace_back(region.Start.Line, region.Stop.Line);
    EXPECT_THAT(methods, ElementsAre(std::pair(8, 11), std::pair(13, 15)));
}

// A correct unit of any length: three lines at the start, five for each routine and one at the
// end, so 2'000 routines make 10'004 lines. The number in each name keeps the routines distinct.
std::string LargeUnit(int routines) {
    std::string text = "unit U;\ninterface\nimplementation\n";
    for (int i = 0; i < routines; ++i)
        text += "procedure P" + std::to_string(i) + "(A: Integer);\nvar B: Integer;\nbegin\n  B := A + 1;\nend;\n";
    return text + "end.\n";
}

// Runs on the parser thread while the test reads its results on the main thread, hence the atomic
// fields.
struct TRegionsParser : IParseThreadParser {
    explicit TRegionsParser(Ref<TModuleRegions> handler, std::string fileName)
        : Handler(std::move(handler)), FileName(std::move(fileName)) {}

    // The exchange lets only the first run wait for the lock. A second run that waited too would
    // look for a cancel that nobody asks for and never finish. The flag asked is a local captured
    // by reference, which relies on Synchronize returning only after the call has run.
    void ThreadParse() override {
        Started.Set();
        // The first parse goes on once the main thread waits for the lock: it is in progress when the lock is asked
        // for, whatever the machine's speed. The main thread serves these calls while it waits.
        if (FirstParse.exchange(false))
            for (bool asked = false; !asked;)
                Synchronize([&] { asked = TParseThread::GetCancelState(); });
        try {
            // Assigned only when GetRegions returns, so a parse that is cut short leaves the count
            // at 0.
            Regions = Handler->GetRegions(FileName).size();
            Errors = Handler->GetErrors(FileName).size();
        } catch (const EParseCancelled&) {
            ++Cancelled;
            // Thrown on, so that the thread learns that the parse was cut short, and so that Done
            // is not set for it.
            throw;
        }
        // Set after both counts are stored: whoever has waited for it reads the results of a
        // complete run.
        Done.Set();
    }

    Ref<TModuleRegions> Handler;
    std::string FileName;
    TSignal Started, Done;
    std::atomic<size_t> Regions = 0, Errors = 0;
    std::atomic<int> Cancelled = 0;
    std::atomic<bool> FirstParse = true;
};

// The unit is large so that reading it takes a while. The first run is held until the lock is
// asked for, is then cancelled inside GetRegions, and must be repeated by the thread on its own.
TEST(ModuleRegions, AParseOnTheParserThreadGivesWayToItsLockAndIsDoneAgain) {
    const TMarkedSource source(LargeUnit(2'000));
    auto handler = New<TModuleRegions>(source.Module);
    auto parser = New<TRegionsParser>(handler, source.Module->FileName);
    TParseThread thread;
    // The parser and the delay are set before Resume, so the thread finds both when it starts to
    // run.
    thread.Add(parser);
    thread.SetDelay(TMilliseconds(1));
    thread.Resume();

    ASSERT_TRUE(parser->Started.Wait(Patience));
    {
        // The scope matters: the thread may parse again only when the lock is gone, so waiting for
        // Done inside it would fail.
        TParseLock lock(&thread);
        // The lock came while the unit was being read, and cut that short rather than wait for its end.
        EXPECT_EQ(parser->Cancelled, 1);
        EXPECT_FALSE(parser->Done.IsSet());
        EXPECT_EQ(parser->Regions, 0u);
    }
    // Done again once the lock is gone, though nobody asks for it.
    ASSERT_TRUE(parser->Done.Wait(Patience));
    // Still one: the second run was not cut short.
    EXPECT_EQ(parser->Cancelled, 1);
    // The count of a complete read, 2'000 routines and three regions more. A partial result would
    // fall short of it.
    EXPECT_EQ(parser->Regions, 2'000u + 3);
    EXPECT_EQ(parser->Errors, 0u);
    EXPECT_FALSE(handler->Manager().HasError());
}

// The worker holds the manager's lock and needs the main thread for its call, while the main
// thread needs that lock for GetRegions. If the main thread only blocked, each would wait for the
// other for ever.
TEST(ModuleRegions, TheMainThreadWaitingForTheManagerServesAParseThatSynchronizes) {
    const TMarkedSource source(LargeUnit(10));
    auto handler = New<TModuleRegions>(source.Module);
    TSignal locked, synchronized;
    std::thread worker([&] {
        // Held until the end of the function, so it is released only after Synchronize has
        // returned.
        const auto lock = handler->Manager().Lock();
        locked.Set();
        Synchronize([&] { synchronized.Set(); });
    });
    // Makes sure that the worker has the lock before GetRegions asks for it; otherwise the main
    // thread might get it first and nothing would be tested.
    ASSERT_TRUE(locked.Wait(Patience));
    EXPECT_FALSE(handler->GetRegions(source.Module->FileName).empty());
    // Must come after GetRegions: join does not serve synchronized calls, and by now the worker's
    // call has been made, as the lock was free.
    worker.join();
    EXPECT_TRUE(synchronized.IsSet());
}

}  // namespace
}  // namespace pellam
