#include <QTest>

#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who gives the controls of a new form their handlers and builds the program.
class HandlersJourney : public DesignerUser {
protected:
    static std::string UnitText() { return Page().GetEditBuffer()->GetText(); }
};

/// The first thing many write in a handler is a message box: a new form's unit uses what it needs.
TEST_F(HandlersJourney, AHandlerOfANewFormShowsAMessage) {
    Run({"-NS"}, [&] {
        NewFormsButtonDoubleClicked({61, 43});
        Type("ShowMessage('Hello');");
        EXPECT_TRUE(Compile()) << BuildMessages();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A handler left empty goes when the unit is saved; the page stays where the user was, as near as the lines that
/// went allow, rather than scrolling to the unit's last line.
TEST_F(HandlersJourney, AnEmptyHandlerGoesOnSaveAndThePageStaysWhereTheUserWas) {
    Run({"-NS"}, [&] {
        const auto button = NewFormsButtonDoubleClicked({61, 43});
        const TEkView& view = Page().EkView;
        const int caretLine = view.Cursor.LineNum, topLine = view.WinTopLine;
        ExpectFileDialog({Path("Unit1.pas")});
        Menu("FileSaveItem");
        WaitForDialogs();
        Settle();
        ASSERT_THAT(UnitText(), Not(HasSubstr("Button1Click")));
        EXPECT_EQ(button->GetPropValue("OnClick"), "");
        // What was saved is what shows: the unit is unmodified once its save has reached the disk, which it does on
        // a thread of its own, so it may still be on its way after the turns the save posted.
        WaitFor([&] { return !Page().GetEditBuffer()->GetIsModified(); });
        const int lastLine = view.Editor->LastLine();
        EXPECT_LE(view.WinTopLine, topLine) << "top " << topLine << " caret " << caretLine << " last " << lastLine;
        EXPECT_LE(view.Cursor.LineNum, caretLine);
        EXPECT_GE(view.Cursor.LineNum, view.WinTopLine);
        EXPECT_LT(view.WinTopLine, lastLine - 5) << "only the last lines show";
        Screenshot("empty-handler-saved");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The user renames a handler in the code: the build asks whether the form lets go of the name it no longer finds,
/// and the Object Inspector shows the event as the answer left it.
TEST_F(HandlersJourney, AHandlerRenamedInTheCodeIsLetGoOfAsTheInspectorShows) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto button = Place("TButton", {61, 43});
        ASSERT_TRUE(button);
        DoubleClickEvent("OnClick");
        WaitFor([] { return UnitText().find("procedure TForm1.Button1Click") != std::string::npos; });
        Settle();
        Type("Caption := 'Hi';");
        TypeBefore("Button1Click(Sender: TObject);\r\n  private", "Say");
        TypeBefore("Button1Click(Sender: TObject);\r\nbegin", "Say");
        ShowDesign();
        QLineEdit& value = [&]() -> QLineEdit& {
            InspectorPage(1);
            return GoTo("OnClick");
        }();
        ASSERT_EQ(FromQt(value.text()), "Button1Click");

        ExpectMessage("The Button1Click method referenced by Button1.OnClick does not exist", "YesButton");
        EXPECT_TRUE(Compile()) << BuildMessages();
        EXPECT_EQ(button->GetPropValue("OnClick"), "");
        EXPECT_EQ(FromQt(value.text()), "");
        EXPECT_THAT(UnitText(), HasSubstr("procedure TForm1.SayButton1Click(Sender: TObject);"));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
