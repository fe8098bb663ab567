/*
 * Checks how the managers read a Pascal source: the header and file directives, the uses clauses,
 * the classes with the positions where new text may go, and the errors met on the way. Marks such
 * as ‹uses› give the positions to expect, and Parsed returns a manager that has already read its
 * source. Some tests count the bytes handed out or the parses begun, to keep the work on a large
 * text small. Others start a parse on a second thread and require that it gives way when the main
 * thread asks the same manager.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "MarkedSource.h"
#include "base/Format.h"
#include "base/Threads.h"
#include "pellam/source-model/managers/PascalClassManager.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/project/ProjectCodeManager.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

template <class T = TPascalClassManager>
Ref<T> Parsed(const TMarkedSource& source) {
    auto manager = New<T>(source.Module, TModuleTarget::Unit);
    manager->Validate();
    return manager;
}

WITH_BOTH_LINE_ENDS(ClassManager);

TEST_P(ClassManager, FindsWhereUnitsAreAdded) {
    // Without a clause the first unit goes right behind the word interface or implementation; with
    // one, behind the last unit and before the semicolon. In the second row D lies in a branch
    // that is not compiled, so it is missing from the list, yet the place is behind its {$ENDIF}:
    // a unit added there does not depend on X. In the last row the marks stand at the very start,
    // so InsertPos is 0.
    const struct {
        std::string_view text;
        TStrings uses, imports;
    } cases[] = {
        {"unit U;\ninterface‹uses›\ntype I = interface end;\nimplementation‹imports›\nend.", {}, {}},
        {"unit U;\ninterface\nuses A, B.Type‹uses›;\nimplementation\nuses C{$IFDEF X}, D{$ENDIF}‹imports›;\nend.",
         {"A", "B.Type"},
         {"C"}},
        {"‹uses›‹imports›program P; uses A in 'A.pas'; begin end.", {"A"}, {}},  // Nothing may be added.
    };
    for (const auto& [text, uses, imports] : cases) {
        const auto source = Marked(text);
        const auto manager = Parsed<TPascalCodeManager>(source);
        EXPECT_EQ(manager->Uses.Symbols.Idents(), uses);
        EXPECT_EQ(manager->Uses.InsertPos, source["uses"]) << text;
        EXPECT_EQ(manager->Imports.Symbols.Idents(), imports);
        EXPECT_EQ(manager->Imports.InsertPos, source["imports"]) << text;
    }
}

TEST(CodeManager, ReadsTheHeaderAndTheFormDirective) {
    const TMarkedSource source("unit ‹name›Vendor.Tools.Strings platform; {$R *.SFM} {*.mfm} {*.bak } {x} {*.no}");
    const auto manager = Parsed<TPascalCodeManager>(source);
    EXPECT_EQ(manager->Header().NamePos, source["name"]);
    // Vendor.Tools.Strings has 6 + 1 + 5 + 1 + 7 = 20 characters; the word platform is not part of
    // the name.
    EXPECT_EQ(manager->Header().NameLen, 20);
    EXPECT_EQ(manager->HasForm(TStrings{"cfm", "sfm"}), "sfm");
    EXPECT_THAT(manager->GetAdditionalFileExt(), ElementsAre(".mfm", ".bak"));
    // While the file has another name than the header, the file's name is the answer. Once the two
    // differ in case alone, the header's spelling is taken.
    EXPECT_EQ(manager->FindModuleName(), "Unit1");
    source.Module->FileName = "/project/vendor.tools.strings.pas";
    EXPECT_EQ(manager->FindModuleName(), "Vendor.Tools.Strings");

    // Only a resource directive starts the reading of tokens, in either case.
    source.Module->Text = "unit A; {*.mfm} {$I a.inc} '{$R *.sfm}' end.";
    // The resource directive stands in a string literal here, so it does not count, and without
    // one {*.mfm} is not reported either.
    EXPECT_EQ(manager->HasForm(TStrings{"sfm"}), "");
    EXPECT_THAT(manager->GetAdditionalFileExt(), testing::IsEmpty());
    source.Module->Text = "unit A; {$r *.sfm} end.";
    EXPECT_EQ(manager->HasForm(TStrings{"sfm"}), "sfm");
    // Across the pieces that the text is looked at in.
    source.Module->Text = "unit A; " + std::string((1 << 20) - 9, ' ') + "{$R *.sfm} end.";
    // Eight characters of header and 2^20 - 9 blanks put the opening brace at offset 1,048,575,
    // the last of the first 2^20 characters, with the rest of the directive behind that border.
    EXPECT_EQ(manager->HasForm(TStrings{"sfm"}), "sfm");
}

TEST(CodeManager, LooksForTheFormDirectiveWithoutJoiningATextInPieces) {
    // A buffer in pieces, which shares no block and joins them into one when asked for the whole text.
    struct TPiecedModule : TTextModule {
        using TTextModule::TTextModule;
        // A request for the whole text is answered but counted, and the test requires that the
        // count stays at 0.
        std::shared_ptr<const std::string> SharedText() override {
            ++Joins;
            return std::make_shared<const std::string>(Text);
        }
        std::shared_ptr<const std::string> SharedBlock() override { return nullptr; }
        bool VisitText(const std::function<void(std::string_view)>& visit) override {
            for (size_t at = 0; at < Text.size(); at += 4099)
                visit(std::string_view(Text).substr(at, 4099));
            return true;
        }
        int Joins = 0;
    };
    const std::string lines = ReplaceStr(std::string(8 << 20, ' '), std::string(80, ' '), std::string(79, ' ') + "\n");
    // The filler is 8 MiB long, so a limit of 3 << 20 bytes allows less than half of the last text
    // to be read, while SIZE_MAX sets no limit. In the last row the directive stands near the top,
    // and a scan that went on to the end would break the limit.
    const struct {
        std::string text;
        std::string_view form;
        TStrings extensions;
        size_t mostRead;
    } cases[] = {
        // A text without one is looked at in place, and not read.
        {"unit A; " + lines, "", {}, 0},
        {"unit A; " + lines + "{$R *.sfm} {*.mfm}", "sfm", {".mfm"}, SIZE_MAX},
        // The scan for the directive reads no further than the lines that hold it.
        {"unit A;\nimplementation\n{$R *.sfm} {*.mfm}\nuses B;\n" + lines, "sfm", {".mfm"}, 3 << 20},
    };
    for (const auto& [text, form, extensions, mostRead] : cases) {
        const auto module = New<TPiecedModule>(text);
        const auto manager = New<TPascalCodeManager>(module, TModuleTarget::Unit);
        // The count starts here, so that it covers the two questions and not the construction of
        // the manager.
        module->BytesRead = 0;
        EXPECT_EQ(manager->HasForm(TStrings{"sfm"}), form);
        EXPECT_EQ(manager->GetAdditionalFileExt(), extensions);
        EXPECT_EQ(module->Joins, 0) << form;
        EXPECT_LE(module->BytesRead, mostRead) << form;
    }
}

TEST(CodeManager, FindsTheNameBehindALongCommentOrAcrossWhatItReadsFirst) {
    // The two braces, 16,380 blanks and one more blank put the word unit at offset 16,383, so it
    // lies across the 16,384 mark; 40,000 blanks put it well past that.
    for (const size_t lead : {size_t{16380}, size_t{40'000}}) {
        const TMarkedSource source("{" + std::string(lead, ' ') + "} unit Vendor.Strings; interface end.");
        const auto manager = Parsed<TPascalCodeManager>(source);
        source.Module->FileName = "/project/vendor.strings.pas";
        EXPECT_EQ(manager->FindModuleName(), "Vendor.Strings") << lead;
        // With a letter ahead of the comment the text no longer starts with a header, so the
        // answer falls back to the file's spelling. Modified is not called: the change has to be
        // noticed from the text.
        source.Module->Text.insert(0, "z");
        EXPECT_EQ(manager->FindModuleName(), "vendor.strings") << lead;
    }
}

TEST(CodeManager, FindsTheNameAgainOnceTheHeaderChanges) {
    // The name follows from the later text alone. If its header is complete and matches the file's
    // name, the header's spelling is taken; a missing semicolon, a comment opened ahead of it or
    // another name gives the file's own spelling. The first call on the earlier text gives the
    // manager an answer that it must not keep blindly.
    const struct {
        std::string before, after, name;
    } cases[] = {
        {"unit Vendor.Strings; interface end.", "unit Vendor.Strings; interface uses A; end.", "Vendor.Strings"},
        {"unit Vendor.Strings; interface end.", "unit Vendor.Stringz; interface end.", "vendor.strings"},
        {"unit Vendor.Strings; interface end.", "unit Vendor.Strings.X; interface end.", "vendor.strings"},
        {"unit Vendor.Strings; interface end.", "{ unit Vendor.Strings; interface end.", "vendor.strings"},
        {"unit Vendor.Stringz; interface end.", "unit Vendor.Strings; interface end.", "Vendor.Strings"},
        {"unit Vendor", "unit Vendor.Strings;", "Vendor.Strings"},  // A text that ended within its header goes on.
        {"unit Vendor.Strings;", "unit Vendor.Strings", "vendor.strings"},
        {"unit Vendor.Strings; {" + std::string(40'000, ' ') + "}", "unit Vendor.Strings; {", "Vendor.Strings"},
    };
    for (const auto& [before, after, name] : cases) {
        const TMarkedSource source(before);
        const auto manager = New<TPascalCodeManager>(source.Module, TModuleTarget::Unit);
        source.Module->FileName = "/project/vendor.strings.pas";
        manager->FindModuleName();
        source.Module->Text = after;
        EXPECT_EQ(manager->FindModuleName(), name) << before << " -> " << after;
    }
}

TEST(CodeManager, ReadsTheHeaderAloneBehindALongCommentOrAcrossWhatItReadsFirst) {
    for (const size_t lead : {size_t{16380}, size_t{40'000}}) {
        const TMarkedSource source("{" + std::string(lead, ' ') + "} library ‹name›Tools; exports end.");
        const auto manager = New<TPascalCodeManager>(source.Module, TModuleTarget::Unit);
        EXPECT_TRUE(manager->ParseHeader()) << lead;
        EXPECT_EQ(manager->ModuleTarget(), TModuleTarget::Library) << lead;
        EXPECT_EQ(manager->Header().NamePos, source["name"]) << lead;
        EXPECT_EQ(manager->Header().NameLen, 5) << lead;

        // Without a semicolon the header is incomplete and the call fails, but the word package
        // has already set the target.
        source.Module->Text = "{" + std::string(lead, ' ') + "} package Tools";
        EXPECT_FALSE(manager->ParseHeader()) << lead;
        EXPECT_EQ(manager->ModuleTarget(), TModuleTarget::Package) << lead;
    }
}

TEST(CodeManager, ShowsAnErrorUnlessItIsAtTheEnd) {
    // The semicolon behind A is missing, so the error stands at interface. SourceIsValid answers
    // without showing a place, TryParse returns the error as a value, and Validate throws and
    // shows the place.
    const TMarkedSource source("unit A ‹error›interface");
    auto manager = New<TPascalCodeManager>(source.Module, TModuleTarget::Unit);
    EXPECT_FALSE(manager->SourceIsValid());
    EXPECT_FALSE(source.Module->ShownPos);
    // The everyday failure is answered, not thrown: a unit being typed is parsed at every save.
    const TParseResult failure = manager->TryParse();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "Error in module Unit1: Module header is missing or incorrect");
    EXPECT_EQ(failure->Position, source["error"]);
    EXPECT_FALSE(manager->IsParsed());
    EXPECT_THAT([&] { manager->Validate(); },
                testing::ThrowsMessage<EParseError>("Error in module Unit1: Module header is missing or incorrect"));
    // ShownPos is emptied as it is read, so that the last check can tell that nothing new was
    // shown.
    EXPECT_EQ(std::exchange(source.Module->ShownPos, {}), source["error"]);

    // Here the text ends before its header does, as it may while a unit is being typed: Validate
    // still throws, but no place is shown.
    source.Module->Text = "unit A";
    EXPECT_THROW(manager->Validate(), EParseError);
    EXPECT_FALSE(source.Module->ShownPos);
}

TEST(CodeManager, ParsesOncePerChange) {
    const TMarkedSource source("unit A;");
    auto manager = New<TPascalCodeManager>(source.Module, TModuleTarget::Unit);
    int parses = 0;
    manager->SourceValidated.Add([&] { ++parses; });
    manager->Validate();
    manager->Validate();
    // The second Validate finds the source already parsed. Modified makes the third one parse
    // again, which brings the count to 2.
    manager->Modified();
    manager->Validate();
    EXPECT_EQ(parses, 2);
}

/// A module that tells the size of its text at once, as the editor's buffer does, and counts the bytes it hands out.
struct TCountingModule : TTextModule {
    using TTextModule::TTextModule;
    std::optional<int64_t> TextSize() override { return std::ssize(Text); }
    std::string GetText(int position, int count) override {
        std::string text = TTextModule::GetText(position, count);
        Given += text.size();
        return text;
    }
    size_t Given = 0;
};

// The parse that each save runs reads a unit's heading and uses clauses: of a large unit, where they lie in its first
// lines, only those, or a few times as many where they go on a little past those, and the whole text where they lie
// further on, or where the start has no end to its heading.
TEST(CodeManager, ReadsOnlyTheStartOfALargeUnitThatHoldsItsClauses) {
    // Each round adds 25 characters to routines and 13 to declarations. It takes 83,887 rounds to
    // fill 2 MiB, so declarations grows to about 1.09 million characters and pushes the second
    // uses clause of the second row far beyond the first lines.
    std::string declarations, routines, units = "A";
    TStrings used = {"A"};
    while (routines.size() < (2 << 20)) {
        declarations += "procedure P;\n";
        routines += "procedure P;\nbegin\nend;\n\n";
    }
    // A uses clause that goes on past the first lines.
    while (units.size() < 300'000) {
        used.push_back(Format("Unit%d", used.size()));
        units += ",\n  " + used.back();
    }
    const struct {
        std::string Text;
        bool ReadWhole;
        TStrings Uses, Imports;
    } cases[] = {
        {"unit U;\ninterface\nuses A;\nimplementation\nuses C;\n" + routines + "end.", false, {"A"}, {"C"}},
        {"unit U;\ninterface\nuses A;\n" + declarations + "implementation\nuses C;\n" + routines + "end.", true, {"A"},
         {"C"}},
        // Only a little further than the first lines.
        {"unit U;\ninterface\nuses " + units + ";\nimplementation\n" + routines + "end.", false, used, {}},
        {"program P;\n" + routines + "begin\nend.", true, {}, {}},
    };
    for (const auto& [text, readWhole, uses, imports] : cases) {
        const auto module = New<TCountingModule>(text);
        const auto manager = New<TPascalCodeManager>(module, TModuleTarget::Unit);
        manager->SourceIsValid();
        // Given counts a part again when it is read again. The limit below therefore leaves room
        // for a start that was read in vain and the whole text after it, but not for the whole
        // text twice.
        EXPECT_EQ(module->Given >= text.size(), readWhole) << module->Given;
        EXPECT_LT(module->Given, 2 * text.size());
        EXPECT_EQ(manager->Uses.Symbols.Idents(), uses);
        EXPECT_EQ(manager->Imports.Symbols.Idents(), imports);
        if (!imports.empty())
            EXPECT_EQ(manager->Imports.InsertPos, int(text.find("uses C;") + std::strlen("uses C")));
    }
}

/// A manager whose first parse stands still at its start, on whichever thread runs it, until the main thread asks for
/// the manager, and then reads on.
template <class TManager>
class THeld : public TManager {
public:
    using TManager::TManager;

    // Set once the first parse stands still, so the main thread knows that the worker is inside a
    // parse before it asks.
    TSignal Holding;
    // Both threads add to these counters, so they are atomic. BegunOnMainThread is written and
    // read on the main thread alone and needs no such care.
    std::atomic<int> ParsesBegun = 0, ParsesEnded = 0;
    /// When a parse last began on the main thread.
    std::chrono::steady_clock::time_point BegunOnMainThread;

protected:
    TParseResult ParseSource() override {
        ++ParsesBegun;
        if (IsMainThread())
            BegunOnMainThread = std::chrono::steady_clock::now();
        // The exchange lets one parse into this branch, the first. The main thread's own parse has
        // to go straight on: if it stood still as well, no one would be left to ask it to give
        // way.
        if (FHold.exchange(false)) {
            Holding.Set();
            while (!this->GiveWayAsked())
                std::this_thread::yield();
        }
        TParseResult result = TManager::ParseSource();
        // Reached when the base class's parse returns; a parse broken off by an exception counts
        // as begun but not as ended.
        ++ParsesEnded;
        return result;
    }

private:
    std::atomic<bool> FHold = true;
};

/// While another thread parses the source, the main thread asks the manager through `ask`, which checks the answer.
/// The time that the main thread waited for the lock is noted under `name`.
template <class TManager, class... TArguments>
void ExpectTheParseGivesWay(const std::string& name, const std::string& text, const std::function<void(TManager&)>& ask,
                            TArguments... arguments) {
    const auto module = New<TTextModule>(text, "/project/Held.spr");
    const auto manager = New<THeld<TManager>>(module, arguments...);
    bool validOnWorker = false;
    std::thread worker([&] { validOnWorker = manager->SourceIsValid(); });
    // Without this wait the main thread could ask first and parse alone, and no parse would have
    // to give way.
    ASSERT_TRUE(manager->Holding.Wait(TMilliseconds(60'000)));

    const auto asked = std::chrono::steady_clock::now();
    ask(*manager);
    // The time runs from the question to the start of the main thread's own parse and so leaves
    // out the parse itself. It is recorded and not checked, since it varies with the machine and
    // its load.
    const auto stall = manager->BegunOnMainThread - asked;
    testing::Test::RecordProperty(name + "StallMicroseconds",
                                  std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(stall).count()));
    // The worker's parse stopped where it stood, and the main thread read the source itself.
    EXPECT_EQ(manager->ParsesBegun, 2);
    EXPECT_EQ(manager->ParsesEnded, 1);

    // The worker takes what the main thread found, without a parse of its own.
    worker.join();
    // The join comes first because validOnWorker is a plain bool that the worker writes. That it
    // is true shows that the parse which gave way was not taken for a failure.
    EXPECT_TRUE(validOnWorker);
    EXPECT_EQ(manager->ParsesBegun, 2);
}

// A save and the updaters ask a unit's or a program's manager on the main thread, code insight and the folds the
// manager of the whole unit, while a build or the parser thread may be parsing the same source: the main thread does
// not wait for that parse to end.
TEST(CodeManager, AParseOnAnotherThreadGivesWayToTheMainThread) {
    TStrings used;
    std::string units, routines;
    for (int unit = 0; unit < 2'000; ++unit) {
        used.push_back(Format("Unit%d", unit));
        units += (unit ? ",\n  " : "") + used.back();
        routines += Format("procedure P%d;\nbegin\nend;\n\n", unit);
    }
    const std::string unit =
        "unit Held;\ninterface\nuses " + units + ";\nimplementation\nuses C;\n" + routines + "end.";
    const auto expectUses = [&](TPascalCodeManager& manager) {
        EXPECT_TRUE(manager.SourceIsValid());
        EXPECT_EQ(manager.Uses.Symbols.Idents(), used);
    };
    ExpectTheParseGivesWay<TPascalCodeManager>(
        "Unit", unit,
        [&](TPascalCodeManager& manager) {
            expectUses(manager);
            EXPECT_EQ(manager.Imports.Symbols.Idents(), TStrings{"C"});
        },
        TModuleTarget::Unit);
    ExpectTheParseGivesWay<TPascalClassManager>(
        "Form", unit, [&](TPascalClassManager& manager) { expectUses(manager); }, TModuleTarget::Unit);
    // P1999 is the last of the 2,000 routines, so finding it shows that the main thread read the
    // unit to its end and not just its uses clauses.
    ExpectTheParseGivesWay<TUnitManager>("Insight", unit, [&](TUnitManager& manager) {
        EXPECT_NE(manager.FindMethodByName("", "P1999"), nullptr);
        EXPECT_FALSE(manager.GetRegions().empty());
    });
    ExpectTheParseGivesWay<TPascalProjectCodeManager>(
        "Program", "program Held;\nuses " + units + ";\nbegin\nend.",
        [&](TPascalProjectCodeManager& manager) {
            expectUses(manager);
            EXPECT_EQ(manager.GetUsesList().Entries().size(), used.size());
        },
        TModuleTarget::Unknown);
}

TEST_P(ClassManager, FindsEveryPlaceThatNamesAFormClass) {
    // The marks stand behind the T of TForm1, so one and the same edit of Form1 fits the class,
    // the variable and the strings. 'Form12' has no mark, as Form1 is just a part of that name. In
    // Other the inner begin and end have to be paired, or Click after it would be missed. The
    // module App is the part of the IDL string between the colon and the slash.
    const auto source = Marked(R"(unit U;
interface
type
  T‹name0›Form1 = class(Forms.‹ancestor›TForm, IFoo)
    procedure Click;
  end;
var
  ‹name1›Form1: T‹name2›Form1;
implementation
procedure Other; begin if X then begin end; end;
procedure T‹name3›Form1.Click; begin end;
procedure ServiceController(Code: Integer); stdcall; begin ‹name4›Form1.Controller(Code); end;
‹statement›initialization
  TCorbaObjectFactory.Create('‹name5›Form1Factory', '‹name6›Form1', 'IDL:‹module›App/‹name7›Form1Factory:1.0',
    ‹factory›IFoo, T‹name8›Form1, Class_‹name9›Form1, 'T‹nameA›Form1', 'Form12');
end.)");
    const auto manager = Parsed(source);
    ASSERT_FALSE(manager->HasError());
    const TClassSymbol& form = manager->ClassSymbols()[0];
    EXPECT_THAT(form.ClassNamePositions, UnorderedElementsAreArray(source.All("name")));
    EXPECT_TRUE(form.HasGlobalVar && form.HasCorbaFactory);
    EXPECT_EQ(form.AncestorPos, source["ancestor"]);
    EXPECT_EQ(form.FactoryModule, "App");
    EXPECT_EQ(form.FactoryModulePos, source["module"]);
    EXPECT_EQ(form.Interfaces[0].FactoryPos, source["factory"]);
    EXPECT_EQ(form.MethodCodePos, source["statement"]);
}

TEST(ClassManagerNames, FollowAnAccessorAndARenameUnderWay) {
    // TMain goes with a function Main instead of a variable, so the function's names count as
    // places of the class and HasGlobalVar stays false. Form1 still bears the name that belongs to
    // the old class, and its position is kept apart in OldNamePosition.
    const TMarkedSource source(R"(unit U; interface
type T‹name0›Main = class end;
function ‹name1›Main: T‹name2›Main;
var ‹old›Form1: TObject;
implementation
function ‹name3›Main: T‹name4›Main; begin Result := T‹name5›Main(Get); end;
‹statement›begin Start; end.)");
    auto manager = New<TPascalClassManager>(source.Module, TModuleTarget::Unit);
    // Both names have to be set before Validate, since the places are collected while the source
    // is read.
    manager->OldFormClassName = "TForm1";
    manager->NewFormClassName = "TMain";
    manager->Validate();
    const TClassSymbol& form = manager->ClassSymbols()[0];
    EXPECT_THAT(form.ClassNamePositions, UnorderedElementsAreArray(source.All("name")));
    EXPECT_FALSE(form.HasGlobalVar);
    EXPECT_EQ(form.OldNamePosition, source["old"]);
    EXPECT_EQ(manager->StatementPos(), source["statement"]);
}

TEST_P(ClassManager, NewMembersGoWhereTheyMeanWhatTheyShould) {
    // A new field must not land where it would be read as something else: behind const A: B = 1 it
    // would be taken for a constant, behind class var C: D for a class variable, so its place is
    // ahead of them. The place ahead of a property is also ahead of its [Attr], or the attribute
    // would pass to the new member. AddPos lies behind the last member and, in the third row, past
    // the comment on the same line.
    const std::string_view bodies[] = {
        "‹section›\n private\n A: B;\n C: D;‹field›\n procedure P;‹method›\n property X: Y read A;‹add›\n",
        "‹section› private‹field›‹method›‹add› ",
        " A: B;‹section› private‹field›‹method› // note‹add›\n\n",
        "‹section› private A: B;‹field› class procedure P;‹method›‹add› ",
        "‹section› private A: B;‹field›‹method› [Attr] property X: Y;‹add› ",
        "‹section› private‹field› const A: B = 1; C = 2;‹method› var D: E;‹add› ",
        "‹section› private A: B;‹field› class var C: D; procedure P;‹method› class property X: Y;‹add› ",
        "‹section› private‹field›‹method› type T = Integer; strict protected A: B;‹add› ",
    };
    for (std::string_view body : bodies) {
        SCOPED_TRACE(body);
        const auto source = Marked(Concat({"unit U; interface type TA = class", body, "end; implementation end."}));
        const auto manager = Parsed(source);
        ASSERT_EQ(manager->ErrorMessage(), "");
        const TClassSymbol& symbol = manager->ClassSymbols()[0];
        // With a member ahead of the first visibility word, as in the third row, a new section
        // starts behind that member, which would otherwise change its visibility.
        EXPECT_EQ(symbol.SectionPos[TAccess::Private], source["section"]);
        EXPECT_EQ(symbol.FieldPos[TAccess::Private], source["field"]);
        EXPECT_EQ(symbol.MethodPos[TAccess::Private], source["method"]);
        EXPECT_EQ(symbol.AddPos, source["add"]);
    }
}

TEST_P(ClassManager, AMethodIsEmptyOnlyIfRemovingItLosesNothing) {
    // A bare inherited; still counts as empty. A call such as inherited Click;, a comment, a
    // conditional part or a local declaration does not, even with nothing between begin and end.
    // In the second row BeginPos lies past the inherited line. CodeEnd takes in the line breaks
    // behind the method but stops ahead of the next comment, so cutting from CodeBegin to CodeEnd
    // leaves no gap and takes nothing of what follows.
    const struct {
        std::string_view code;
        bool empty;
    } cases[] = {
        {"begin\n‹begin›\nend;\n\n‹end›", true},
        {"begin\n  inherited;\n‹begin›\nend;\n‹end›{ the next one }", true},
        {"begin\n‹begin›  inherited Click;\nend;‹end›", false},
        {"begin\n‹begin›  // later\nend;‹end›", false},
        {"// later\nbegin ‹begin›end;‹end›", false},
        {"begin ‹begin›{$IFDEF X} A; {$ENDIF} end;‹end›", false},
        {"var R: record A: B; end;\nprocedure Inner; begin end;\nbegin ‹begin›end;‹end›", false},
    };
    for (const auto& [code, empty] : cases) {
        SCOPED_TRACE(code);
        const auto source = Marked(Concat({"unit U; interface type TA = class procedure P; end; implementation\n",
                                           "‹start›procedure TA.‹name›P;\n", code, "end."}));
        const auto manager = Parsed(source);
        const TMethodSignature& method = manager->ClassSymbols()[0].Methods[0].Signature();
        EXPECT_EQ(method.Empty, empty);
        EXPECT_EQ(method.CodeBegin, source["start"]);
        EXPECT_EQ(method.CodeNamePos, source["name"]);
        EXPECT_EQ(method.BeginPos, source["begin"]);
        EXPECT_EQ(method.CodeEnd, source["end"]);
    }
}

TEST(ClassManagerErrors, AreRecordedWithTheirClass) {
    // In the first row both A and C lack a colon, and the error at A is the one kept. In the last
    // row the error inside TA gives way to the one in the heading of TB, which is charged to no
    // class.
    const struct {
        std::string_view types, message;
        bool inClass;
    } cases[] = {
        {"TA = class A ‹›B; C ; end;", "Expected ':' but an identifier found", true},
        {"TA = class ‹›1 private end;", "Expected END but a number found", true},
        {"TA = class A: B; ‹›implementation", "Expected END but IMPLEMENTATION found", true},
        {"TA = class A B; end; TB = class(TA‹›; end;", "Expected ')' but ';' found", false},
    };
    for (const auto& [types, message, inClass] : cases) {
        const TMarkedSource source(Concat({"unit U; interface type ", types, " implementation end."}));
        // Validate does not throw for these errors, unlike for a broken header, so the message,
        // the position and the classes read so far can still be looked at.
        const auto manager = Parsed(source);
        EXPECT_EQ(manager->ErrorMessage(), message);
        EXPECT_EQ(manager->ErrorPos(), source[""]);
        EXPECT_EQ(manager->ErrorClass(), inClass ? &manager->ClassSymbols()[0] : nullptr);
    }
}

}  // namespace
}  // namespace pellam
