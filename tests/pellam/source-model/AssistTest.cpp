/*
 * Checks three editing aids on small Pascal sources: the text that closes an open block, the jump
 * between routine bodies, and the declaration of a variable. Places are written into the sources
 * as ‹name›; TMarkedSource keeps the text without the marks in Module->Text and gives a mark's
 * position by its name. The tests walk tables of cases, and in those for completion and
 * declaration an empty expected text means that nothing may be offered or changed.
 */
#include <gmock/gmock.h>

#include "pellam/source-model/assist/PasBlockCompletion.h"
#include "pellam/source-model/assist/PasDeclareVariable.h"
#include "pellam/source-model/assist/PasMethodNavigate.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "tests/pellam/source-model/MarkedSource.h"

using namespace pellam;

namespace {

TEST(BlockCompletion, ClosesOnlyWhatIsOpen) {
    // The statements go into the body of B, among routines and declarations with ends of their
    // own. A is left unfinished: two words open a block there and one end follows. Counting has to
    // start at B's own begin, or the begin that A leaves open would count as well.
    const auto inBody = [](std::string statements) {
        return "procedure A; begin try end;\nprocedure B; var x: record a: Byte end;\n procedure N; begin "
               "end;\nbegin\n" +
               statements + "\nend;\nprocedure C; begin end;";
    };
    // The added words follow the case of the word that opened the block: Begin gives End, REPEAT
    // gives UNTIL. In the first row the end; that inBody adds closes B, so the inner begin is
    // still open; in the fourth the inner begin has its own end and nothing is offered. The unit's
    // final end. does not count as the end of class(TBase).
    const std::pair<std::string, const char*> cases[] = {
        {inBody("if x then begin‹here›"), "||end;"},
        {inBody("if x then Begin‹here› else y"), "||End"},
        {inBody("begin x;‹here›"), "|end;"},
        {inBody("begin‹here› end"), ""},
        {inBody("Run(procedure begin end); begin‹here› end"), ""},
        {inBody("REPEAT‹here›"), "||UNTIL ;"},
        {inBody("try‹here›"), "||finally\r\n|end;"},
        {inBody("try x except‹here›"), "||end;"},
        {inBody("s := 'abc‹here›"), "' +|'"},
        {inBody("/// doc‹here›"), "|///"},
        {inBody("begin { ‹here› }"), ""},
        {inBody("begin {$IFDEF NEVER}‹here›{$ENDIF}"), ""},
        {"type T = class(TBase)‹here›", "||end;"},
        {"type F = class; R = class of F; P = packed record‹here› case a of 1: () end;", ""},
    };
    for (const auto& [code, expected] : cases) {
        const TMarkedSource source("unit U; interface procedure A; implementation\n" + code + "\nend.");
        const auto completion =
            ChooseBlockCompletion(source.Module->Text, source["here"], TBlockWrapStyle::WithoutNewLine);
        EXPECT_EQ(completion ? completion->Text : "", expected) << code;
    }
}

TEST(MethodNavigation, MovesFromBodyToBody) {
    // The marks a, g and b stand at the first statement of a body, which is where a jump lands;
    // inA and between are starting places. Previous from inA goes to a, the start of the same
    // body, while from g, already at a start, it goes to the body before.
    const TMarkedSource source(R"(unit U; interface type T = class procedure A; procedure B; end;
implementation
procedure T.A; begin
‹a›x; ‹inA›y end;
procedure G; begin
‹g›x end; ‹between›
procedure T.B; begin
‹b›x end;
end.)");
    using enum TNavigateType;
    // With classOnly, Next from inA passes over G, which belongs to no class, and lands in T.B. A
    // jump without a target returns the place it started from: Next from b stays at b, and Last
    // from g with classOnly stays at g.
    const struct {
        const char* from;
        TNavigateType type;
        bool classOnly;
        const char* to;
    } cases[] = {
        {"inA", Previous, false, "a"}, {"inA", Next, false, "g"},         {"inA", Next, true, "b"},
        {"g", Previous, false, "a"},   {"between", Previous, false, "g"}, {"b", Next, false, "b"},
        {"g", Last, true, "g"},        {"b", First, false, "a"},
    };
    const auto unit = New<TUnitManager>(source.Module);
    for (const auto& [from, type, classOnly, to] : cases)
        EXPECT_EQ(Navigate(*unit, source[from], type, classOnly), source[to]) << from << " to " << to;
}

TEST(DeclareVariable, GoesIntoTheRoutineThatHoldsThePlace) {
    const struct {
        const char* routine;
        std::string name, expected;
    } cases[] = {
        {"procedure P;\nbegin\n  for ‹at›I := 0 to 9 do;\nend;", "I",
         "procedure P;\nvar\n  I: Integer;\nbegin\n  for I := 0 to 9 do;\nend;"},
        // Into the last section of variables, past a nested routine and its own.
        {"procedure P;\nconst C = 1;\nvar\n  S: string;\n  procedure N;\n  var J: Integer;\n  begin\n  end;\n"
         "var\n  K: Byte;\n  begin\n    ‹at›I := C;\n  end;",
         "I",
         "procedure P;\nconst C = 1;\nvar\n  S: string;\n  procedure N;\n  var J: Integer;\n  begin\n  end;\n"
         "var\n  K: Byte;\n    I: Integer;\n  begin\n    I := C;\n  end;"},
        {"procedure P;\nvar I: Integer;\nbegin\n  ‹at›I := 1;\nend;", "i", ""},  // declared already
        {"procedure P; begin ‹at›I := 1 end;", "I", "procedure P; \nvar\n  I: Integer;\nbegin I := 1 end;"},
        // A parameter, or a variable declared before a nested routine, is there already.
        {"procedure P(const A: string; var I: Integer);\nbegin\n  ‹at›I := 1;\nend;", "I", ""},
        {"procedure P;\nvar\n  I: Integer;\n  procedure N;\n  var K: Byte;\n  begin\n  end;\nbegin\n  ‹at›I := "
         "1;\nend;",
         "I", ""},
        // Into the nested routine whose body holds the place, not into the one around it.
        {"procedure P;\nvar\n  S: string;\n  procedure N;\n  begin\n    ‹at›J := 1;\n  end;\nbegin\nend;", "J",
         "procedure P;\nvar\n  S: string;\n  procedure N;\n  var\n    J: Integer;\n  begin\n    J := 1;\n  end;\n"
         "begin\nend;"},
        // Procedural types are no nested routines.
        {"procedure P;\ntype\n  TF = function: Integer;\nvar\n  F: procedure of object;\nbegin\n  ‹at›I := 1;\nend;",
         "I",
         "procedure P;\ntype\n  TF = function: Integer;\nvar\n  F: procedure of object;\n  I: Integer;\nbegin\n"
         "  I := 1;\nend;"},
    };
    for (const auto& [routine, name, expected] : cases) {
        const TMarkedSource source(std::string("unit U; interface implementation\n") + routine + "\nend.");
        // The declaration is written into the module itself, so the old text is copied before the
        // call to show that a refusal leaves it alone.
        const std::string before = source.Module->Text;
        EXPECT_EQ(DeclareLocalVariable(source.Module, source["at"], name, "Integer"), !expected.empty()) << routine;
        EXPECT_EQ(source.Module->Text,
                  expected.empty() ? before : "unit U; interface implementation\n" + expected + "\nend.");
    }
    // This place lies among the declarations of the implementation section, in no routine and no
    // block of statements, so the call has to refuse.
    const TMarkedSource outside("unit U; interface implementation\nvar ‹at›G: Integer;\nend.");
    EXPECT_FALSE(DeclareLocalVariable(outside.Module, outside["at"], "I", "Integer"));
}

TEST(DeclareVariable, GoesAmongTheGlobalsBeforeAMainBlockOrInitialization) {
    // A line added to a section goes right behind its last variable: in the second row it follows
    // G, and the blank line stays before begin. From finalization the new section still goes
    // before initialization, as declarations cannot stand between the two. A constant named I, or
    // a variable in the unit's interface, counts as declared and stops the change.
    const struct {
        std::string source, expected;
    } cases[] = {
        {"program P;\nuses SysUtils;\nbegin\n  for ‹at›I := 0 to 9 do;\nend.",
         "program P;\nuses SysUtils;\nvar\n  I: Integer;\nbegin\n  for I := 0 to 9 do;\nend."},
        // Into the last section of variables, past routines and classes with sections of their own.
        {"program P;\ntype\n  T = class\n  var F: Byte;\n  procedure M;\n  end;\nvar\n  S: string;\n"
         "procedure T.M;\nvar K: Byte;\nbegin\nend;\nvar\n  G: Byte;\n\nbegin\n  ‹at›I := 1;\nend.",
         "program P;\ntype\n  T = class\n  var F: Byte;\n  procedure M;\n  end;\nvar\n  S: string;\n"
         "procedure T.M;\nvar K: Byte;\nbegin\nend;\nvar\n  G: Byte;\n  I: Integer;\n\nbegin\n  I := 1;\nend."},
        // A class, a routine or labels last: a section of its own.
        {"program P;\nvar S: string;\ntype T = class var F: Byte; end;\nbegin ‹at›I := 1 end.",
         "program P;\nvar S: string;\ntype T = class var F: Byte; end;\nvar\n  I: Integer;\nbegin I := 1 end."},
        {"program P;\nvar S: string;\nlabel 10;\nbegin\n  ‹at›I := 1;\nend.",
         "program P;\nvar S: string;\nlabel 10;\nvar\n  I: Integer;\nbegin\n  I := 1;\nend."},
        {"program P;\nvar i: Integer;\nbegin\n  ‹at›I := 1;\nend.", ""},  // declared already
        {"program P;\nconst I = 1;\nbegin\n  ‹at›Writeln(I);\nend.", ""},
        // A unit's initialization and finalization: into the implementation section, which sees the interface.
        {"unit U;\ninterface\nimplementation\nuses SysUtils;\ninitialization\n  ‹at›I := 1;\nend.",
         "unit U;\ninterface\nimplementation\nuses SysUtils;\nvar\n  I: Integer;\ninitialization\n  I := 1;\nend."},
        {"unit U;\ninterface\nimplementation\nvar\n  S: string;\nprocedure A; begin end;\ninitialization\n"
         "finalization\n  ‹at›I := 1;\nend.",
         "unit U;\ninterface\nimplementation\nvar\n  S: string;\nprocedure A; begin end;\nvar\n  I: Integer;\n"
         "initialization\nfinalization\n  I := 1;\nend."},
        {"unit U;\ninterface\nvar I: Integer;\nimplementation\ninitialization\n  ‹at›I := 1;\nend.", ""},
        // The interface's last section is not the implementation's.
        {"unit U;\ninterface\nvar S: string;\nimplementation\nbegin\n  ‹at›I := 1;\nend.",
         "unit U;\ninterface\nvar S: string;\nimplementation\nvar\n  I: Integer;\nbegin\n  I := 1;\nend."},
        // Declarations are no block.
        {"program P;\nvar ‹at›S: string;\nbegin\nend.", ""},
    };
    for (const auto& [marked, expected] : cases) {
        const TMarkedSource source(marked);
        const std::string before = source.Module->Text;
        EXPECT_EQ(DeclareLocalVariable(source.Module, source["at"], "I", "Integer"), !expected.empty()) << marked;
        EXPECT_EQ(source.Module->Text, expected.empty() ? before : expected) << marked;
    }
}

}  // namespace
