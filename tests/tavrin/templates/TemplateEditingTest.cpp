/*
 * Types into a real editor control and checks what the template service makes of the keys. Tab
 * after a template's name expands it and starts a filling session: the places are kept in step by
 * sync edit, Tab and Shift+Tab move between them, and Return or Escape ends the session. Most
 * checks read the text, the selection and IsFillingCodeTemplate after a key. The tests rely on the
 * shipped Pascal templates, except the last, which builds its own template and registers a script
 * engine to run the script in it.
 */
#include <QMenu>

#include "plugin-api/CodeTemplates.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor/templates/CodeTemplates.h"
#include "tavrin/editor/templates/TemplateService.h"
#include "tavrin/editor/syncedit/SyncEditManager.h"
#include "tests/tavrin/editor-control/Controls.h"

namespace tavrin {
namespace {

// The base class sets up the control before this constructor runs and takes it down after this
// destructor, so the template service starts and stops while the base is still whole.
struct TemplateEditing : TControlTest {
    // Every buffer made meanwhile gets its sync object, from the buffer events that this test's buffers offer.
    TemplateEditing() {
        InitSyncEdit();
        InitCodeTemplates();
    }
    // Stops the two in the reverse order of their start, templates before the sync edit they build
    // on.
    ~TemplateEditing() override {
        DoneCodeTemplates();
        DoneSyncEdit();
    }

    std::string Text() const {
        const TTextStore& text = View().Editor->Text();
        return text.Bytes(0, text.Size());
    }
    // Asks for a marked block first, so no selection reads as an empty string.
    std::string Selected() const { return BlockIsMarked(View()) ? WriteBlockToString(View()) : ""; }
    // Pending events are processed after the key, so that work the editor has posted is done
    // before a test looks at the result.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(Control.get(), key, modifiers);
        QApplication::processEvents();
    }
    void Type(const char* text) {
        QTest::keyClicks(Control.get(), text);
        QApplication::processEvents();
    }
    /// Puts the caret after the text of a line.
    void After(std::string_view text, int line) {
        Show(text);
        // Columns count from 1, so the length plus one is the position just after the last
        // character.
        GotoLineCol(View(), line, GetLineLength(View(), line) + 1);
    }
};

TEST_F(TemplateEditing, ForAndTabSelectsTheVariableThenTheBounds) {
    After("begin\n  for\nend.\n", 2);
    Key(Qt::Key_Tab);
    // The word itself is replaced, and the lines after the first take on the two blanks of its
    // line.
    EXPECT_EQ(Text(), "begin\n  for I := 0 to List.Count - 1 do\n  begin\n    \n  end;\nend.\n");
    EXPECT_TRUE(IsFillingCodeTemplate(*Control));
    EXPECT_EQ(Selected(), "I");
    Type("Idx");
    EXPECT_EQ(GetLineText(View(), 2), "  for Idx := 0 to List.Count - 1 do");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Selected(), "0");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Selected(), "List.Count - 1");
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    // Going back from the third place selects the second whole, so typing would replace it.
    EXPECT_EQ(Selected(), "0");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(IsFillingCodeTemplate(*Control));
    EXPECT_EQ(Selected(), "");
    // Escape leaves the caret at the template's end mark, on the empty line between begin and end:
    // two blanks of the line's indent and two of the template make index 4.
    EXPECT_EQ(Control->PageState().CaretY(), 4);
    EXPECT_EQ(Control->PageState().CharXIndex(), 4);
}

TEST_F(TemplateEditing, OneUndoRevertsTheExpansion) {
    After("begin\n  while\nend.\n", 2);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    EXPECT_FALSE(IsFillingCodeTemplate(*Control));
    EXPECT_NE(Text(), "begin\n  while\nend.\n");
    // A single undo has to bring back the typed word as well, not just remove the inserted text.
    Control->TextCommands().Undo();
    EXPECT_EQ(Text(), "begin\n  while\nend.\n");
}

TEST_F(TemplateEditing, WhatIsTypedIntoAPlaceAppearsInItsTwins) {
    After("  tryf", 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Selected(), "Obj");
    Type("List");
    // A new file has the line ends of the settings.
    EXPECT_EQ(Text(), "  List := TObject.Create;\r\n  try\r\n    \r\n  finally\r\n    List.Free;\r\n  end;");
    // Tab goes to the next place, not to the next occurrence: the second "List" is passed over for
    // the class name.
    Key(Qt::Key_Tab);
    Type("TStringList");
    EXPECT_EQ(GetLineText(View(), 1), "  List := TStringList.Create;");
    // From the end of a place, Shift+Tab selects that place first, then the one before.
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "TStringList");
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "List");
    // Typed over again, the place changes in both occurrences.
    Type("Items");
    EXPECT_EQ(GetLineText(View(), 1), "  Items := TStringList.Create;");
    EXPECT_EQ(GetLineText(View(), 5), "    Items.Free;");
}

TEST_F(TemplateEditing, ASecondTemplateEndsTheFirstAndIsFilledInItself) {
    After("begin\n  while\nend.\n", 2);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Selected(), "True");
    const TCodeTemplate* repeat = Service<ICodeTemplateLibrary>()->Templates().Find("repeat", "pascal");
    ASSERT_NE(repeat, nullptr);
    // The caret goes inside the loop body, after its four blanks, while the first template is
    // still being filled in.
    GotoLineCol(View(), 4, 5);
    ASSERT_TRUE(ExpandCodeTemplate(*Control, *repeat));
    QApplication::processEvents();
    EXPECT_TRUE(IsFillingCodeTemplate(*Control));
    EXPECT_EQ(Selected(), "True");
    // Both templates have "True" as their default, so the selection alone would not tell which one
    // is active. Typing does: only the inner condition changes.
    Type("Done");
    EXPECT_EQ(GetLineText(View(), 6), "    until Done;");
    EXPECT_EQ(GetLineText(View(), 2), "  while True do");
}

TEST_F(TemplateEditing, AWordThatNamesNoTemplateKeepsItsTab) {
    After("  fox", 1);
    Key(Qt::Key_Tab);
    EXPECT_FALSE(IsFillingCodeTemplate(*Control));
    // Just the start is compared, which leaves open what the Tab puts after the word.
    EXPECT_TRUE(GetLineText(View(), 1).starts_with("  fox")) << GetLineText(View(), 1);
}

TEST_F(TemplateEditing, CtrlJExpandsTheOneThatFitsOrOffersTheList) {
    After("  wh", 1);
    // "wh" is the beginning of a single template's name, so it is expanded without asking.
    Control->InsightCommands().CodeTemplate();
    EXPECT_EQ(GetLineText(View(), 1), "  while True do");
    Key(Qt::Key_Escape);

    // The caret stands on an empty line, with no word to narrow the choice, so the list is
    // offered.
    After("x := 1;\n", 2);
    Control->InsightCommands().CodeTemplate();
    // The command has returned with the list in place, so the test can pick an entry by the
    // template's name.
    QMenu* list = Control->findChild<QMenu*>("CodeTemplateList");
    ASSERT_NE(list, nullptr);
    QAction* repeat = list->findChild<QAction*>("repeat");
    ASSERT_NE(repeat, nullptr);
    repeat->trigger();
    QApplication::processEvents();
    // The template takes the line ends of the file.
    EXPECT_EQ(Text(), "x := 1;\nrepeat\n  \nuntil True;");
    EXPECT_EQ(Selected(), "True");
}

/// A script engine that declares its variable above the template, as a language would.
struct TDeclaringEngine : IOTACodeTemplateScriptEngine {
    std::string GetIDString() override { return "Test.Declaring"; }
    std::string GetLanguage() override { return "Declaring"; }
    void Execute(const Ref<IOTACodeTemplate>& t, const Ref<IOTACodeTemplatePoint>&, const Ref<IOTASyncEditPoints>& points,
                 std::string_view script, bool& accepted) override {
        // Without points the call comes before the expansion, when there is no text to work on yet
        // and the script may still refuse. With points it comes after the places have been filled
        // in.
        if (!points) {
            accepted = script != "refuse";
            return;
        }
        const Ref<IOTASyncEditPoint> variable = points->GetPoints(0);
        Before = variable->GetOffset(0);
        Delimiter = t->GetDelimiter();
        // An empty range at the start of the text makes this an insertion, which pushes the
        // template down a line. The point is read again afterwards to show that it moved along
        // with its text.
        EkEval(*LastEditControl()->EkView(), {TReplaceRangeArgs{{{0, 1}, {0, 1}}, "var " + variable->GetText() + ";\n"}});
        Text = variable->GetText();
    }
    TOTACharPos Before;
    std::string Text;
    char Delimiter = 0;
};

TEST_F(TemplateEditing, ScriptsSeeThePlacesAndCanRefuse) {
    const auto engine = New<TDeclaringEngine>();
    const int index = Service<IOTACodeTemplateServices>()->RegisterScriptEngine(engine);
    const TCodeTemplate t{.Name = "loop",
                          .Delimiter = '$',
                          .Points = {{.Name = "v", .Default = "I"}, {.Name = "fixed", .Default = "X", .Editable = false},
                                     {.Name = "n", .Default = "9"}},
                          .Scripts = {{.Language = "declaring", .Text = "DeclareVariable($v$, Integer);"}},
                          .Code = "for $v$ := $fixed$ to $n$ do"};
    After("  loop", 1);
    ASSERT_TRUE(ExpandCodeTemplate(*Control, t));
    QApplication::processEvents();
    Type("K");
    // The place that is not editable is passed over.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Selected(), "9");
    Key(Qt::Key_Return);
    EXPECT_EQ(engine->Text, "K");
    EXPECT_EQ(engine->Delimiter, '$');
    EXPECT_EQ(engine->Before, (TOTACharPos{1, 6}));
    EXPECT_EQ(GetLineText(View(), 2), "  for K := X to 9 do");

    TCodeTemplate refused = t;
    // Run on entering only, so the refusal comes before the typed word is touched.
    refused.Scripts = {{.Language = "Declaring", .Text = "refuse", .OnEnter = true, .OnLeave = false}};
    After("  loop", 1);
    EXPECT_FALSE(ExpandCodeTemplate(*Control, refused));
    EXPECT_EQ(GetLineText(View(), 1), "  loop");
    Service<IOTACodeTemplateServices>()->UnregisterScriptEngine(index);
}

}  // namespace
}  // namespace tavrin
