/*
 * Checks the source text that the project, package and unit updaters write, comparing whole files
 * and not fragments. The table-driven tests pair a source with an operation and the expected
 * result; Check makes a fresh in-memory module for each run, lets UpdaterOf pick the updater from
 * the first word of the source, applies the operation and compares. Adding, Removing and Setting
 * build the common operations, and a case may supply its own lambda. Other tests call the updaters
 * directly, to check file lookups, edits to the clauses of units, and the position at which a
 * syntax error is shown.
 */
#include "pellam/source-model/project/ProjectUpdater.h"

#include <filesystem>

#include <gmock/gmock.h>

#include "base/IniFile.h"
#include "base/Paths.h"
#include "pellam/source-model/PasMgr.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "tests/support/TextModule.h"

using namespace pellam;
using testing::HasSubstr;

namespace {

// A project module that also keeps the project's directive options in memory, apart from the
// directives in its text. Its file name places it in /project, which is why the operations below
// use paths under that folder.
struct TProjectText : TTextModule, IDirectiveOptions {
    explicit TProjectText(std::string text) : TTextModule(std::move(text), "/project/P.spr") {}
    TDirectiveOptions GetDirectiveOptions() override { return Options; }
    void SetDirectiveOptions(const TDirectiveOptions& options) override { Options = options; }
    TDirectiveOptions Options;
};

using TUpdater = TPascalProjectUpdater;
using TOperation = std::function<void(TUpdater&)>;

// One edit and its outcome. The operation receives the base updater, so a case that needs package
// functions has to cast it.
struct TCase {
    std::string Before;
    TOperation Operation;
    /// The source afterwards; or, after "!", a part of the error, which must leave the source as it was.
    std::string After;
};

// The choice rests on the text beginning with a lowercase "package"; programs and libraries both
// get the plain project updater. A test source must therefore not start with a comment or a blank
// line if it is meant as a package.
Ref<TUpdater> UpdaterOf(const Ref<TProjectText>& module) {
    if (module->Text.starts_with("package"))
        return New<TPascalPackageCodeUpdater>(New<TPascalPackageCodeManager>(module, TModuleTarget::Package));
    return New<TUpdater>(New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown));
}

// Runs each case twice, with CRLF and with LF, on a new module each time. The cases are written
// with LF, and source and expectation are converted alike, so a line break of the wrong kind in
// the written text makes the comparison fail.
void Check(std::initializer_list<TCase> cases) {
    for (const auto& [before, operation, after] : cases) {
        for (std::string_view lineBreak : {"\r\n", "\n"}) {
            SCOPED_TRACE(before);
            const auto module = New<TProjectText>(AdjustLineBreaks(before, lineBreak));
            const auto updater = UpdaterOf(module);
            // For example "!conditional directives" expects an exception whose message contains
            // "conditional directives", and the source unchanged.
            const bool fails = after.starts_with('!');
            if (fails) {
                EXPECT_THAT([&] { operation(*updater); },
                            testing::ThrowsMessage<Exception>(HasSubstr(after.substr(1))));
                // Committing after the exception brings out any change left pending by the failed
                // operation, which the comparison below would then catch.
                updater->CommitUpdates();
            } else {
                operation(*updater);
            }
            EXPECT_EQ(module->Text, AdjustLineBreaks(fails ? before : after, lineBreak));
        }
    }
}

// Builds an operation that adds a file below /project. The module name is the file's stem, so
// "sub/A.pas" adds unit A. CreateForm is set throughout, but without a form name no creation
// statement is expected. The strings are captured by copy because the operation runs after this
// function has returned.
TOperation Adding(std::string file, std::string form = {}) {
    return [=](TUpdater& u) {
        u.AddModule({.FileName = "/project/" + file,
                     .ModuleName = ExtractFileStem(file),
                     .FormName = form,
                     .CreateForm = true});
    };
}

// The file has to be found: a removal that reports false fails the case even if the text happens
// to match.
TOperation Removing(std::string file) {
    return [=](TUpdater& u) { EXPECT_TRUE(u.RemoveModule("/project/" + file)); };
}

// Builds an operation that alters the project's options as an options dialog would. It starts from
// the options in force, so only what the given function touches should differ in the source, and
// it writes the directives last, after the new options are stored and the source is marked as
// modified.
TOperation Setting(std::function<void(TDirectiveOptions&)> change) {
    return [=](TUpdater& u) {
        u.Validate();
        auto options = u.ProjectManager().Options()->GetDirectiveOptions();
        change(options);
        u.ProjectManager().StoreOptions(options);
        u.Modified();
        u.ReflectCompilerOptions();
    };
}

// Paths are written relative to the project, with backslashes and doubled quotes:
// /project/Bob's/B.pas becomes 'Bob''s\B.pas'. A resource script gets a $R directive naming both
// the .res and the .rc file instead of an entry in the uses clause. When the last unit is removed,
// the clause goes with it.
TEST(ProjectUpdater, WritesTheFilesOfAProgram) {
    // Whether a unit of the same name is a duplicate depends on its entry: a bare X takes on the
    // file that is added, but X in 'X.pas' makes adding sub/x.pas an error, as names compare
    // without regard to case.
    Check({
        {"program P;\n\n{$APPTYPE CONSOLE}\n\nbegin end.", Adding("sub/A.pas"),
         "program P;\n\n{$APPTYPE CONSOLE}\n\nuses\n  A in 'sub\\A.pas';\n\nbegin end."},
        {"program P;\nuses X.Y; // mine\nbegin end.", Adding("A.pas"),
         "program P;\nuses\n  X.Y,\n  A in 'A.pas'; // mine\nbegin end."},
        {"program P(input);\nuses A in 'A.pas';\nbegin end.", Removing("A.pas"), "program P(input);\nbegin end."},
        {"program P;\nuses A in 'A.pas' {F: TFrame} {*.res};\nbegin end.",
         [](TUpdater& u) { u.RenameModule("/project/A.pas", "/project/Bob's/B.pas", "B"); },
         "program P;\nuses\n  B in 'Bob''s\\B.pas' {F: TFrame} {*.res};\n\nbegin end."},
        {"program P;\nuses X;\nbegin end.", Adding("I.rc"), "program P;\n{$R 'I.res' 'I.rc'}\n\nuses X;\nbegin end."},
        {"program P;\n{$R 'a.res'}\n{$R mine.res}\n{%File 'n.txt'}\nbegin end.", Removing("a.res"),
         "program P;\n{%File 'n.txt'}\n{$R mine.res}\nbegin end."},
        {"program P;\nbegin end.", [](TUpdater& u) { u.SetModuleName("Q.R"); }, "program Q.R;\nbegin end."},
        {"program P(input);\nbegin end.", [](TUpdater& u) { u.SetModuleName("Q"); }, "program Q(input);\nbegin end."},
        // A header that went wrong hides nothing after it, and is left to the user.
        {"program P\nuses X;\nbegin end.", [](TUpdater& u) { u.SetModuleName("Q"); }, "program P\nuses X;\nbegin end."},
        {"program P\nuses X;\nbegin end.", Adding("A.pas"), "program P\nuses\n  X,\n  A in 'A.pas';\n\nbegin end."},
        {"program P;\nuses X;\nbegin end.", Adding("A.pas"), "program P;\nuses\n  X,\n  A in 'A.pas';\n\nbegin end."},
        {"program P;\nuses X Y;\nbegin end.", Adding("A.pas"), "!USES clause is missing or incorrect"},
        {"program P;\nuses X;\nbegin end.", Adding("A.scp"), "!Cannot add files of this type"},
        // A unit named without a file that could be found takes the one added, in its place.
        {"program P;\nuses X, Y;\nbegin end.", Adding("sub/X.pas"),
         "program P;\nuses\n  X in 'sub\\X.pas',\n  Y;\n\nbegin end."},
        {"program P;\nuses X in 'X.pas';\nbegin end.", Adding("sub/x.pas"),
         "!already contains a form or module named x"},
        {"program P;\nuses X;\nbegin end.", Adding("my unit.pas"), "!not a valid identifier"},
    });
}

// A unit that must come first, as a thread manager must, goes before every other unit, once.
TEST(ProjectUpdater, NamesAUnitFirst) {
    // A unit already in the clause is left where it stands, even when spelled in another case and
    // not first: "Classes, CThreads" does not change. A new one goes before a leading conditional
    // block too, so it comes first whether or not the condition holds.
    const TOperation threads = [](TUpdater& u) { u.UseFirst("cthreads"); };
    Check({
        {"program P;\n\n{$APPTYPE CONSOLE}\n\nbegin end.", threads,
         "program P;\n\n{$APPTYPE CONSOLE}\n\nuses\n  cthreads;\n\nbegin end."},
        {"program P;\n\nuses\n  SysUtils,\n  W in 'W.pas';\n\nbegin end.", threads,
         "program P;\n\nuses\n  cthreads,\n  SysUtils,\n  W in 'W.pas';\n\nbegin end."},
        {"library L;\nuses Classes;\nbegin end.", threads, "library L;\nuses\n  cthreads,\n  Classes;\n\nbegin end."},
        {"program P;\nuses Classes, CThreads;\nbegin end.", threads, "program P;\nuses Classes, CThreads;\nbegin end."},
        {"program P;\nuses\n  {$IFDEF NEVER} N, {$ENDIF}\n  X;\nbegin end.", threads,
         "program P;\nuses\n  cthreads,\n  {$IFDEF NEVER} N, {$ENDIF}\n  X;\nbegin end."},
    });
}

// A clause that holds conditional directives is edited in place and keeps its layout. An edit that
// cannot be made cleanly around the conditions is refused, and the source stays as it was.
TEST(ProjectUpdater, KeepsConditionsAndCommentsInAClause) {
    // NEVER is not defined, so N is not an active unit, but its text and its comma have to survive
    // each edit.
    const std::string head = "program P;\nuses\n  {$IFDEF NEVER} N, {$ENDIF}\n  ";
    // Removing a unit takes one comma with it: the one after it, or the one before it if it is
    // last. After "X, // why" the semicolon moves to the next line, since the line comment would
    // swallow it otherwise. Removing the only active unit is refused, and so is adding to a clause
    // whose semicolon lies inside the conditional branches.
    Check({
        {head + "X;\nbegin end.", Adding("A.pas"), head + "X,\n  A in 'A.pas';\nbegin end."},
        {head + "A in 'A.pas',\n  X;", Removing("A.pas"), head + "X;"},
        {head + "X,\n  A in 'A.pas';", Removing("A.pas"), head + "X;"},
        {head + "X, // why\n  A in 'A.pas';", Removing("A.pas"), head + "X // why\n  ;"},
        {head + "A in 'A.pas' { two words };",
         [](TUpdater& u) { u.RenameModule("/project/A.pas", "/project/B.pas", "B"); },
         head + "B in 'B.pas' { two words };"},
        {"program P;\nuses X {$IFDEF NEVER}, N{$ENDIF};", Adding("A.pas"),
         "program P;\nuses X {$IFDEF NEVER}, N{$ENDIF},\n  A in 'A.pas';"},
        {head + "A in 'A.pas';", Removing("A.pas"), "!conditional directives"},
        {"program P;\nuses {$IFNDEF NEVER} X; {$ELSE} Y; {$ENDIF}", Adding("A.pas"), "!conditional directives"},
    });
}

TEST(ProjectUpdater, EditsTheMainBlock) {
    // Puts a program together from its units and the statements before Application.Run. Non-empty
    // statements must end in a line break and two spaces, because Application.Run follows on the
    // same line.
    const auto program = [](std::string units, std::string statements) {
        return "program P;\nuses\n  " + units + ";\n\nbegin\n  " + statements + "Application.Run;\nend.";
    };
    // The class is TMain while the form is F, so these cases also show that an existing statement
    // is kept as written and not rebuilt from the form's name.
    const std::string a = "A in 'A.pas' {F}", create = "Application.CreateForm(TMain, F);\n  ";
    // Here the class is the form's name with a T in front, the shape the updater writes itself:
    // adding form G yields exactly this statement.
    const std::string both = a + ",\n  B in 'B.pas' {G}", createG = "Application.CreateForm(TG, G);\n  ";
    // The apostrophe has to come out doubled, as 'It''s'.
    const TOperation describe = [](TUpdater& u) { u.SetAppInfo({.Title = "It's", .HelpFile = "h"}); };
    // The order of the CreateForm statements matters, since the first form created becomes the
    // main form; making G the main form therefore moves its statement to the front. Removing a
    // unit also removes the statement for its form, and renaming the form renames both variable
    // and class, G and TG to H and TH. A title that is an expression, such as 'a' + B, survives
    // being read and written back unchanged.
    Check({
        {program(a, create), Adding("B.pas", "G"), program(both, create + createG)},
        {program(both, create + createG), [](TUpdater& u) { u.SetMainFormName("G"); }, program(both, createG + create)},
        {program(both, create + createG), Removing("B.pas"), program(a, create)},
        {program(both, create + createG), [](TUpdater& u) { u.RenameForm("/project/B.pas", "H"); },
         program(a + ",\n  B in 'B.pas' {H}", create + "Application.CreateForm(TH, H);\n  ")},
        {program(a, create), describe,
         program(a, "Application.HelpFile := 'h';\n  Application.Title := 'It''s';\n  " + create)},
        {program(a, "Application.Title := 'a' + B;\n  "), [](TUpdater& u) { u.SetAppInfo(u.GetAppInfo()); },
         program(a, "Application.Title := 'a' + B;\n  ")},
        {"program P;\nbegin end.", describe, "!Call to Application.CreateForm is missing"},
        // A form is created once the application is set up, and before it runs.
        {"program P;\nuses\n  Forms;\n\nbegin\n  Application.Initialize;\n  Application.Run;\nend.",
         Adding("A.pas", "F"),
         "program P;\nuses\n  Forms,\n  A in 'A.pas' {F};\n\nbegin\n  Application.Initialize;\n"
         "  Application.CreateForm(TF, F);\n  Application.Run;\nend."},
        {program("Forms", "Application.OnException := nil;\n  Application.Initialize;\n  "), Adding("A.pas", "F"),
         program("Forms,\n  A in 'A.pas' {F}",
                 "Application.OnException := nil;\n  Application.Initialize;\n  Application.CreateForm(TF, F);\n  ")},
        {program("Forms",
                 "Application.Initialize;\n  Application.MainFormOnTaskbar := True;\n  Application.Title := "
                 "'T';\n  "),
         Adding("A.pas", "F"),
         program("Forms,\n  A in 'A.pas' {F}",
                 "Application.Initialize;\n  Application.MainFormOnTaskbar := True;\n"
                 "  Application.Title := 'T';\n  Application.CreateForm(TF, F);\n  ")},
        {program("Forms",
                 "Application.Initialize;\n  Application.Title := 'T';\n  Application.MainFormOnTaskbar := "
                 "True;\n  "),
         Adding("A.pas", "F"),
         program("Forms,\n  A in 'A.pas' {F}",
                 "Application.Initialize;\n  Application.Title := 'T';\n"
                 "  Application.MainFormOnTaskbar := True;\n  Application.CreateForm(TF, F);\n  ")},
        // A title that is new goes where the program first names its application.
        {program(a, "Application.Initialize;\n  Application.ShowMainForm := False;\n  " + create),
         [](TUpdater& u) { u.SetAppInfo({.Title = "T"}); },
         program(a, "Application.Title := 'T';\n  Application.Initialize;\n  Application.ShowMainForm := False;\n  " +
                        create)},
        // A title goes before the help file, and both before the forms that are created.
        {program(a, "Application.Initialize;\n  Application.Title := 'T';\n  " + create),
         [](TUpdater& u) { u.SetAppInfo({.Title = "T", .HelpFile = "h"}); },
         program(a,
                 "Application.Initialize;\n  Application.Title := 'T';\n  Application.HelpFile := 'h';\n  " + create)},
    });
}

/// The parse of what an add wrote takes the files that the parse before it found for the units it wrote back, rather
/// than looking for each again: a program of hundreds of units cost a look at the disk for each of them with every
/// unit added. The parse after a change of the user's looks again.
TEST(ProjectUpdater, AnAddLooksOnlyForTheFilesOfWhatItAdded) {
    const TTempDirectory folder;
    ForceDirectories(folder / "Sub");
    // The file must exist for the lookup to find it. B.pas, added below, is never written to disk.
    WriteFile(folder / "Sub/A.pas", "unit A;\ninterface\nimplementation\nend.\n");
    const auto module = New<TProjectText>("program P;\nuses\n  A in 'Sub\\A.pas';\n\nbegin\nend.\n");
    // Replaces the fixed /project name before anything is parsed, so that 'Sub\A.pas' is looked up
    // in the temporary folder.
    module->FileName = folder / "P.spr";
    const auto updater = UpdaterOf(module);
    // Gives the file that the current parse holds for a unit, or "(none)" if the clause does not
    // name it.
    const auto fileOf = [&](std::string_view unit) {
        const TUsesEntry* entry = updater->FindUsesEntry(unit, TUsesNameType::Unit);
        return entry ? entry->FileName() : "(none)";
    };
    // More than a check: it makes the updater parse now, and the result of this parse is what the
    // add below has to reuse.
    EXPECT_EQ(fileOf("A"), folder / "Sub/A.pas");

    // The folder is renamed to another case meanwhile, which a look would find; the add does not look.
    std::filesystem::rename(folder / "Sub", folder / "sub");
    // The add rewrites the clause and so calls for a new parse, which should take over the file
    // already known for A.
    ASSERT_TRUE(updater->AddModule({.FileName = folder / "B.pas", .ModuleName = "B"}));
    EXPECT_EQ(module->Text, "program P;\nuses\n  A in 'Sub\\A.pas',\n  B in 'B.pas';\n\nbegin\nend.\n");
    // The old spelling "Sub" is the proof: a fresh look at the disk would have given "sub".
    EXPECT_EQ(fileOf("A"), folder / "Sub/A.pas");
    EXPECT_EQ(fileOf("B"), folder / "B.pas");

    // A change of the user's is parsed as the disk stands.
    module->Text += " ";
    // The text was changed directly, so the updater has to be told. This also drops the files
    // carried over from earlier parses, and A is found under the folder's new name.
    updater->Modified();
    EXPECT_EQ(fileOf("A"), folder / "sub/A.pas");
    EXPECT_EQ(fileOf("B"), folder / "B.pas");
}

// A directive that exists is replaced where it stands, and its neighbours stay. A new one is put
// after the existing directives or the uses clause, and an empty file extension removes $E
// altogether.
TEST(ProjectUpdater, EditsSingleDirectives) {
    const auto extension = [](std::string value) -> TOperation { return [=](TUpdater& u) { u.SetAppFileExt(value); }; };
    Check({
        {"program P;\nuses X;\nbegin end.", extension("a"), "program P;\nuses X;\n{$E a}\n\nbegin end."},
        {"program P;\n{$E a}\nbegin end.", extension("b"), "program P;\n{$E b}\nbegin end."},
        {"program P;\n{$E a}\nbegin end.", extension(""), "program P;\nbegin end."},
        {"library P;\n{$R *.res}\nbegin end.", Setting([](auto& o) { o.SOVersion = "1'0"; }),
         "library P;\n{$R *.res}\n{$LIBVERSION '1''0'}\n\nbegin end."},
        {"library P;\n{$LIBSUFFIX '1'}\n{$X+}\nbegin end.", Setting([](auto& o) { o.SOSuffix = "2"; }),
         "library P;\n{$LIBSUFFIX '2'}\n{$X+}\nbegin end."},
        {"library P;\n{$R *.res}\nbegin end.",
         [](TUpdater& u) {
             // Added, marked and removed within one operation, so of the type library only line
             // breaks remain in the source, and the $R directive already there is untouched.
             u.AddTypeLibrary({});
             u.MarkTypeLibraryAsCorba();
             EXPECT_TRUE(u.IsTypeLibraryCorba());
             u.RemoveTypeLibraryRef();
         },
         "library P;\n\n\n{$R *.res}\nbegin end."},
    });
}

TEST(PackageUpdater, WritesOptionsAndClausesAndKeepsTheRest) {
    // The directive for a new description is expected between the two lines of tail, which is why
    // the first case spells them out separately.
    const std::string head = "package P;\n\n{$R *.res}\n", tail = "{$IMAGEBASE $400000}\n{$IMPLICITBUILD OFF}\n";
    // The directives that the project's options give when it has none of its own: no image base, which a source
    // that states it keeps.
    const std::string written = "package P;\n{$R *.res}\n{$IMPLICITBUILD ON}\n\n";
    // Text of the user's that begins with a conditional directive. The options written before it
    // must leave it alone, including the $WARNINGS directive at its end, which is not drawn into
    // the rewritten block.
    const std::string mine = "{$IFDEF NEVER}{$OPTIMIZATION OFF}{$ENDIF}\n{ Description follows }\n{$WARNINGS OFF}\n\n";
    // A package without directives of its own gets the block in written on its first edit. A
    // clause holding comments or conditional directives is edited in place, while a plain one is
    // laid out anew with one name to a line. A source that cannot be parsed is refused with a
    // message naming the faulty clause or directive.
    Check({
        {head + "{ ALIGN 8}\n{$RANGECHECKS OFF}\n" + tail + mine + "end.", Setting([](auto& o) {
             // Switches are indexed by their letter but written in the long form: setting R to 1
             // turns {$RANGECHECKS OFF} into {$RANGECHECKS ON}.
             o.Switches['R'] = 1;
             o.Description = "Bob's";
         }),
         head + "{ ALIGN 8}\n{$RANGECHECKS ON}\n{$IMAGEBASE $400000}\n{$DESCRIPTION 'Bob''s'}\n{$IMPLICITBUILD OFF}\n" +
             mine + "end."},
        // Plain comments are passed over, and the directives after them still read and written as one block.
        {head + "{ A note }\n{ Another note }\n{$RANGECHECKS OFF}\n" + tail + "end.",
         Setting([](auto& o) { o.Switches['R'] = 1; }),
         head + "{$RANGECHECKS ON}\n" + tail + "{ A note }\n{ Another note }\nend."},
        {head + tail + "\nend.",
         [](TUpdater& u) {
             // Both changes are made inside one update, which EndUpdate has to close. The requires
             // clause comes out before the contains clause although it was set second.
             u.BeginUpdate();
             Adding("A.pas")(u);
             u.SetRequiresPackages({"rtl", "V.P"});
             u.EndUpdate();
         },
         head + tail + "\nrequires\n  rtl,\n  V.P;\n\ncontains\n  A in 'A.pas';\n\nend."},
        {head + tail + "requires old, b;\nend.",
         [](TUpdater& u) {
             // Maps the package name "old" to "renamed" in memory. The name b has no entry and so
             // stays as it is. The lambda runs once for each kind of line break and sets up a new
             // table each time.
             PackageUpgrade = New<TMemIniFile>();
             PackageUpgrade->WriteString("Packages", "old", "renamed");
             // Holds because UpdaterOf makes a package updater for a source starting with
             // "package"; for another source the cast would throw std::bad_cast.
             auto& package = dynamic_cast<TPascalPackageCodeUpdater&>(u);
             EXPECT_TRUE(package.IsOldPackage());
             package.UpgradePackage({});
         },
         head + tail + "requires\n  renamed,\n  b;\n\nend."},
        {"package P;\nrequires rtl, V.P;\ncontains A in 'A.pas', B in 'B.pas';\nend.", Removing("A.pas"),
         written + "requires\n  rtl,\n  V.P;\n\ncontains\n  B in 'B.pas';\n\nend."},
        {"package P;\nrequires rtl, V.P;\ncontains A in 'A.pas';\nend.",
         [](TUpdater& u) { u.RenameModule("/project/A.pas", "/project/sub/C.pas", "C"); },
         written + "requires\n  rtl,\n  V.P;\n\ncontains\n  C in 'sub\\C.pas';\n\nend."},
        // Required packages are written one to a line each time, but for a clause that holds comments.
        {"package P;\nrequires rtl { core }, V.P;\nend.", Adding("A.pas"),
         written + "requires rtl { core }, V.P;\ncontains\n  A in 'A.pas';\n\nend."},
        {"package P;\nrequires rtl, V.P;\nend.", [](TUpdater& u) { u.SetRequiresPackages({"rtl"}); },
         written + "requires\n  rtl;\n\nend."},
        {"package P;\nrequires rtl;\ncontains\n  {$IFDEF X} X in 'X.pas', {$ENDIF}\n  A in 'A.pas', B in "
         "'B.pas';\nend.",
         Removing("B.pas"),
         written + "requires\n  rtl;\n\ncontains\n  {$IFDEF X} X in 'X.pas', {$ENDIF}\n  A in 'A.pas';\nend."},
        {"package P;\nrequires rtl;\ncontains\n  {$IFDEF X} X in 'X.pas', {$ENDIF}\n  A in 'A.pas';\nend.",
         Removing("A.pas"), "!conditional directives"},
        {"package P;\n{$DESCRIPTION}\nend.", Adding("A.pas"), "!Invalid compiler directive"},
        {"package P;\nrequires a b;\nend.", Adding("A.pas"), "!REQUIRES clause is incorrect"},
        {"package P;\ncontains A in;\nend.", Adding("A.pas"), "!CONTAINS clause is incorrect"},
    });
}

TEST(CodeUpdater, AddsUnitsToTheClausesOfAUnit) {
    for (std::string_view lineBreak : {"\r\n", "\n"}) {
        const auto adjusted = [lineBreak](std::string_view text) { return AdjustLineBreaks(text, lineBreak); };
        const auto module = New<TTextModule>(adjusted("unit Unit1;\ninterface\nimplementation\nuses Forms;\nend."));
        const auto updater = New<TPascalCodeUpdater>(ManagerCache().GetCodeManager(module));
        // Leaves just A and B to add to the interface: the empty name is skipped, Forms is already
        // used in the implementation, and "a" is A again.
        updater->EnsureUnitsUsed({"A", "", "Forms", "a", "B"});
        // Adds nothing, since the B in the clause already counts as Scope.B.
        updater->EnsureUnitsUsed({"Scope.B"});
        // False selects the implementation, so C joins Forms there.
        updater->ImportUnit("C", false);
        // Forms stands in the implementation clause. Importing it into the interface is refused
        // with an exception; it is neither moved nor named twice.
        EXPECT_THROW(updater->ImportUnit("Forms", true), Exception);
        updater->SetModuleName("Renamed");
        EXPECT_EQ(module->Text,
                  adjusted("unit Renamed;\ninterface\n\nuses A, B;\nimplementation\nuses Forms, C;\nend."));
        // Names already in use are dropped without regard to case, and System is dropped though no
        // clause names it. An empty name passes through here, whereas EnsureUnitsUsed skips it.
        EXPECT_EQ(updater->FilterUsedUnits({"Sub.Unit1", "forms", "System", "", "X.Y"}), (TStrings{"", "X.Y"}));

        // The missing comma between A and B makes the interface clause unreadable.
        const auto broken = New<TTextModule>(adjusted("unit U;\ninterface\nuses A B;\nimplementation\nend."));
        const std::string before = broken->Text;
        const auto brokenUpdater = New<TPascalCodeUpdater>(ManagerCache().GetCodeManager(broken));
        EXPECT_THAT([&] { brokenUpdater->ImportUnit("C", true); },
                    testing::ThrowsMessage<EParseError>(HasSubstr("Location of INTERFACE uses section not found")));
        // Unlike ImportUnit, this call does not throw on the broken clause; it leaves the source
        // as it is.
        brokenUpdater->EnsureUnitsUsed({"C"});
        EXPECT_EQ(broken->Text, before);
    }
}

// A program or library has a single uses clause, so the choice between interface and
// implementation must make no difference. If there is no clause yet, one is written directly below
// the header, even ahead of an $APPTYPE directive.
TEST(CodeUpdater, AddsUnitsToTheOneClauseOfAProgram) {
    struct TCase {
        std::string_view Text;
        bool ToInterface;
        std::string_view Expected;
    };
    for (const auto& [text, toInterface, expected] : {
             TCase{"program P;\nbegin end.", false, "program P;\n\nuses A, B;\nbegin end."},
             TCase{"program P;\n\n{$APPTYPE CONSOLE}\nbegin end.", true,
                   "program P;\n\nuses A, B;\n\n{$APPTYPE CONSOLE}\nbegin end."},
             TCase{"program P;\nuses X;\nbegin end.", false, "program P;\nuses X, A, B;\nbegin end."},
             TCase{"library L;\nuses X;\nbegin end.", true, "library L;\nuses X, A, B;\nbegin end."},
         }) {
        SCOPED_TRACE(text);
        const auto module = New<TTextModule>(std::string(text));
        const auto updater = New<TPascalCodeUpdater>(ManagerCache().GetCodeManager(module));
        updater->ImportUnit("A", toInterface);
        // With the flag reversed, the same unit is found in the one clause and nothing happens. In
        // a unit, asking for the interface while the name stands in the implementation throws
        // instead.
        updater->ImportUnit("A", !toInterface);
        // Only B is new; "a" matches the A imported above.
        updater->EnsureUnitsUsed({"B", "a"});
        EXPECT_EQ(module->Text, expected);
    }
}

}  // namespace

namespace {

// A refused edit must leave the text alone and also show the user the place of the error. The
// place is given as the text found there: in "uses X Y" it is the Y, where a comma was due, and in
// "contains A in;" it is the semicolon standing where the file name should be.
TEST(SourceUpdaters, RefuseASyntaxErrorWhereItIsAndLeaveTheSource) {
    const struct {
        std::string Before;
        TOperation Operation;
        /// Where the error is shown: the text there starts so.
        std::string At, Message;
    } cases[] = {
        {"program P;\nuses X Y;\nbegin end.", Adding("A.pas"), "Y;", "USES clause is missing or incorrect"},
        {"package P;\nrequires a b;\nend.", Adding("B.pas"), "b;", "REQUIRES clause is incorrect"},
        {"package P;\ncontains A in;\nend.", Adding("B.pas"), ";\nend", "CONTAINS clause is incorrect"},
    };
    for (const auto& [before, operation, at, message] : cases) {
        for (std::string_view lineBreak : {"\r\n", "\n"}) {
            SCOPED_TRACE(before);
            const auto module = New<TProjectText>(AdjustLineBreaks(before, lineBreak));
            const auto updater = UpdaterOf(module);
            EXPECT_THAT([&] { operation(*updater); }, testing::ThrowsMessage<Exception>(HasSubstr(message)));
            EXPECT_EQ(module->Text, AdjustLineBreaks(before, lineBreak));
            // Asserted rather than expected, because the position is dereferenced below.
            ASSERT_TRUE(module->ShownPos);
            // One of the expected texts spans a line end, so it needs the same line breaks as the
            // source.
            const std::string shown = AdjustLineBreaks(at, lineBreak);
            EXPECT_EQ(module->Text.substr(*module->ShownPos, shown.size()), shown);
        }
    }
}

}  // namespace
