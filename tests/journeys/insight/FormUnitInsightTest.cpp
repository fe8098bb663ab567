#include "base/Environment.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/journeys/insight/CompletionWindows.h"
#include "tests/support/Gui.h"

namespace {

using testing::Contains;
using testing::IsSupersetOf;

/// A user who makes a new application, puts a button on its form and writes what a click on it does: the first
/// code that a form designer's user types, in a unit and a project that have never been saved.
class FormUnitInsight : public DesignerUser, protected CompletionWindows {
protected:
    FormUnitInsight() { LimitRunsTo(RunLimitSeconds); }
    static std::string UnitText() { return Page().GetEditBuffer()->GetText(); }
    static std::string Status() { return tavrin::GetTopEditWindow().StatusBar().SimpleText(); }
    /// Answers the rows of the list once it opens; none, and a failure that tells the status, when it does not. The
    /// class library's units are read meanwhile, from nothing on the first request, and the status says so while they
    /// are: Controls alone takes a checked build some 15 seconds, and far more on a loaded machine, so the wait is for
    /// the read, not for a time.
    static std::vector<std::string> Opened(TWhere where = TWhere::current()) {
        const auto reading = [] { return Status() == "Reading compiled units for code completion..."; };
        if (!WaitWhileUnitsAreRead(ListShown, reading))
            ADD_FAILURE_AT(where.file_name(), int(where.line()))
                << "no list opened; the status says \"" << Status() << '"';
        return Rows();
    }
    static std::vector<std::string> Completed(std::string_view typed, TWhere where = TWhere::current()) {
        Type(typed);
        return Opened(where);
    }
    /// Closes the list and takes back what was typed on the caret's line.
    static void ClearLine() {
        Press("Escape");
        Press("Home");
        Press("Shift+End");
        Press("Delete");
    }
};

TEST_F(FormUnitInsight, AButtonsClickHandlerCompletesTheButtonAndTheForm) {
    Run({"-NS"}, [&] {
        // A double click on the button writes its handler and puts the caret in its body.
        NewFormsButtonDoubleClicked({60, 40});

        // Nothing is kept from an earlier session: while the class library's units are read, the status says so.
        Type("Button1.");
        WaitFor([] { return ListShown() || Status() == "Reading compiled units for code completion..."; });
        EXPECT_THAT(Opened(), IsSupersetOf({"Caption", "Click", "Name", "Left", "Owner"}));
        EXPECT_EQ(Status(), "");
        ClearLine();
        // The form's own fields and methods, and what it inherits.
        EXPECT_THAT(Completed("Self."), IsSupersetOf({"Button1", "Button1Click", "Caption", "Close"}));
        ClearLine();
        EXPECT_THAT(Completed("Caption := 'Hi ' + Button1."), Contains("Caption"));
        ClearLine();
        EXPECT_THAT(UnitText(), testing::HasSubstr("procedure TForm1.Button1Click(Sender: TObject);\r\nbegin\r\n"));
        ExpectMessage("Save changes", "NoButton");
    });
}

// Find Declaration on a name of the class library opens the library's own source where the name is declared, for
// reading: the sources are installed for that, though the project's paths do not name them.
TEST_F(FormUnitInsight, FindDeclarationOpensTheClassLibrarysSource) {
    Run({"-NS"}, [&] {
        NewFormsButtonDoubleClicked({60, 40});
        const std::string unit = Page().GetFileName();
        Type("Application");
        Press("Alt+Up");
        const auto reading = [] { return Status() == "Reading compiled units for code completion..."; };
        ASSERT_TRUE(WaitWhileUnitsAreRead([&] { return Page().GetFileName() != unit; }, reading));
        EXPECT_EQ(Page().GetFileName(), JoinPath(InstallDirectory(), "lib/tessel/source/Forms.pas"));
        WaitFor([] {
            const TStrings lines = SplitLines(Page().GetEditBuffer()->GetText());
            const auto line = size_t(Page().EkView.Cursor.LineNum);
            return line >= 1 && line <= lines.size() && ContainsStr(lines[line - 1], "Application");
        });
        // It is the library's, which the user reads and does not change by a slip of the keys.
        WaitFor([] { return Page().GetEditBuffer()->GetReadOnly(); });
        ExpectMessage("Save changes", "NoButton");
    });
}

// Find Declaration on a unit's name in the uses clause opens that unit's source, as on a name that it declares.
TEST_F(FormUnitInsight, FindDeclarationOnAUsedUnitsNameOpensItsSource) {
    Run({"-NS"}, [&] {
        NewFormsButtonDoubleClicked({60, 40});
        const std::string unit = Page().GetFileName();
        const TStrings lines = SplitLines(UnitText());
        const auto uses = std::ranges::find_if(lines, [](const std::string& line) { return StartsText("uses", line); });
        ASSERT_NE(uses, lines.end());
        const auto named = std::find_if(uses, lines.end(), [](const std::string& line) {
            return ContainsStr(line, " Forms,") || ContainsStr(line, " Forms;");
        });
        ASSERT_NE(named, lines.end()) << UnitText();
        GotoLineCol(Page().EkView, int(named - lines.begin()) + 1, int(named->find(" Forms")) + 3);
        Press("Alt+Up");
        const auto reading = [] { return Status() == "Reading compiled units for code completion..."; };
        ASSERT_TRUE(WaitWhileUnitsAreRead([&] { return Page().GetFileName() != unit; }, reading));
        EXPECT_EQ(Page().GetFileName(), JoinPath(InstallDirectory(), "lib/tessel/source/Forms.pas"));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
