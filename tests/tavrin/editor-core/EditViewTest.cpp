/*
 * Exercises the pages that show an edit buffer: how they are named, cloned and closed, how they
 * come back from a desktop, and the token, comment and menu helpers that work on them. Most tests
 * mark the caret or the block inside a literal text, let the fixture open that text as a page, run
 * one operation and compare the text, caret or tabs. Pages that need a window go into a fake one
 * that records just its tabs. Pages die with their buffers, so tests that outlive a page hold it
 * weakly.
 */
#include "base/IniFile.h"
#include "base/Scope.h"
#include "plugin-api/PackageGroups.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/views/ActionFlags.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/editor-core/Buffers.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::Field;
using testing::IsEmpty;

// Holds plain pointers and owns no page. The page inserted last counts as the selected one, and
// removing a page that is not there changes nothing.
struct TFakeWindow : IEditWindow {
    std::vector<TCustomEditView*> Pages() override { return Tabs; }
    TCustomEditView* SelectedPage() override { return Tabs.empty() ? nullptr : Tabs.back(); }
    void InsertView(TCustomEditView& page, std::string_view) override { Tabs.push_back(&page); }
    void RemoveView(TCustomEditView& page) override { std::erase(Tabs, &page); }
    bool SelectEditView(TCustomEditView&, std::string_view) override { return true; }
    void UpdateNames(TCustomEditView&) override {}
    void UpdateViewInfo(TCustomEditView&) override {}
    void RepaintTabs() override {}
    int ViewTabCount() override { return 1; }
    std::string ViewIndexToViewIdentifier(int) override { return {}; }
    std::optional<int> ViewIdentifierToIndex(std::string_view) override { return {}; }
    void SelectViewTab(int) override {}
    // A reference has no empty value to return, so a test that gets here fails with an exception.
    IEditControl& GetEditControl() override { throw std::logic_error("No control"); }
    void SetActiveEditorControl(QWidget*) override {}
    void SearchPanelClose() override {}
    void WindowCommand(TWindowCommand, int) override {}
    void PostWindowCommand(TWindowCommand, int) override {}
    void Raise(TWindowRaise) override {}
    void ShowBehind(QWidget*) override {}

    std::vector<TCustomEditView*> Tabs;
};

// A text needs either a caret mark or both block marks: with none of them, the offsets given to
// PosOf would be npos.
struct EditView : TBufferTest {
    /// "|" is the caret; "«" and "»" enclose the block.
    TEditView& Page(std::string text) {
        // Gives the byte offset of the mark and cuts it out of the text, or gives npos and leaves
        // the text as it was.
        const auto take = [&](std::string_view mark) {
            const size_t offset = text.find(mark);
            text = ReplaceStr(text, mark, "");
            return offset;
        };
        // The order counts, as each offset is taken after the marks before it are cut out.
        // "a«b;c»d" gives start 1 and, once "«" is gone, end 4, so the block is "b;c". Looked for
        // first, "»" would be found two bytes too far.
        const size_t caret = take("|"), start = take("«"), end = take("»");
        TEditView& view = *OpenNewView(Open(text));
        TEditorBuffer& buffer = *view.EkView.Editor;
        if (caret != text.npos)
            view.EkView.Cursor = buffer.ToEdPos(buffer.Text().PosOf(caret));
        else
            buffer.SetBlockState({.Range = {buffer.Text().PosOf(start), buffer.Text().PosOf(end)}, .Hidden = false});
        return view;
    }

    TFakeWindow Window;
};

TEST_F(EditView, PagesOfOneBufferAreNumberedAndGoWithIt) {
    TEditBuffer& buffer = Open("a\nb");
    TEditView* first = OpenNewView(buffer);
    MovePage(*first, {.Cursor = {2, 2}});
    const TWeak<TEditView> second = first->CloneEditView(Window);
    EXPECT_THAT(second->GetCaption(), EndsWith("Unit1.pas:2"));
    InsertString(first->EkView, "!");
    MovePage(*first, {});
    InsertString(first->EkView, "\n");
    EXPECT_EQ(second->EkView.Cursor.LineNum, 3);

    first->Close();
    // With a single page left, the number goes from its caption.
    EXPECT_THAT(second->GetCaption(), EndsWith("Unit1.pas"));
    Close(buffer);
    EXPECT_FALSE(second);
    EXPECT_THAT(Window.Tabs, IsEmpty());
}

TEST_F(EditView, AChildBufferShowsAsAViewTabOfItsOwner) {
    // One child is open before the owner has a page and the other opens after it: neither may add
    // a tab to the window.
    TEditBuffer &owner = Open(""), &early = Open("", "Unit1.h", &owner);
    TEditView* page = NewEditView<TEditView>(&Window, &owner);
    TEditBuffer& late = Open("", "Unit1.inc", &owner);
    EXPECT_THAT(Window.Tabs, ElementsAre(page));
    EXPECT_EQ(FindEditWindow(&late), &Window);

    Close(early);
    EXPECT_THAT(page->GetViewTabNames(),
                ElementsAre(Field(&TViewTabName::Text, "Unit1.pas"), Field(&TViewTabName::Text, "Unit1.inc")));
    // This page has another page as its owner but no window and no buffer. It must outlive that
    // owner with the link cleared, and then the test has to free it.
    const TWeak<TEditView> freeAgent = NewEditView<TEditView>(nullptr, nullptr, page);
    // Closing by way of the child closes the owner's page too.
    FindTopEditView(&late)->TryCloseView();
    EXPECT_EQ(owner.GetViewCount() + late.GetViewCount(), 0);
    ASSERT_TRUE(freeAgent);
    EXPECT_EQ(freeAgent->GetOwner(), nullptr);
    freeAgent->Free();
}

TEST_F(EditView, ShowingAPlaceOpensTheModuleAndItsLastPageClosesIt) {
    struct TTextHandler : TFileOpenHandler {
        void GetFilters(TFilterList&, bool) override {}
        bool CanOpen(int, const std::string&) override { return true; }
        TDocModule* FileOpen(int, const std::string& name, bool) override {
            return NewModule<TSourceModule>(name, "", true);
        }
    } handler;
    DefaultFileHandler = &handler;
    const std::string name = Folder / "Unit1.txt";
    WriteFile(name, "a\nb");
    // With smNoLoad a file that is not open stays closed.
    ShowInEditor(name, 2, 1, smNoLoad);
    EXPECT_EQ(FindDocModule(name), nullptr);
    ShowInEditor(name, 2, 2);
    ASSERT_TRUE(FindEditBuffer(name));
    const TWeak<TEditView> first = FindTopEditView(FindEditBuffer(name));
    InsertString(first->EkView, "!");
    first->EditorChanged();
    EXPECT_TRUE(first->GetModified());
    // No answer is queued here: the buffer is modified, but the first page still shows it, so
    // nothing is to be asked.
    first->CloneEditView(Window)->TryCloseView();

    // The answer has to be queued before the close that asks. Cancel keeps the page, and Yes saves
    // and lets it go.
    AnswerNextMessage("CancelButton");
    first->TryCloseView();
    ASSERT_TRUE(first);
    AnswerNextMessage("YesButton");
    first->TryCloseView();
    EXPECT_FALSE(first);
    // The page goes at once; the module once its save is on the disk.
    EXPECT_TRUE(WaitUntil([&] { return FindDocModule(name) == nullptr; }));
    EXPECT_EQ(ReadFile(name), "a\nb!");
}

TEST_F(EditView, ComesBackFromADesktopAsFarAsTheTextAllows) {
    TMemIniFile desktop;
    TEditView& saved = Page("a\nb\nc|d");
    saved.BookmarkRecord(3, {1, 2}, false);
    saved.SaveViewState(desktop, "View0");
    desktop.WriteInteger("View0", "TopLine", -4);
    Close(*saved.GetEditBuffer());
    // The buffer is closed by now, so there is nothing to show and no page is made.
    EXPECT_EQ(TEditView::LoadViewState(desktop, "View0", Window), nullptr);

    Open("a\nb");
    EditViewManager().FindEditViewType("teditview")(desktop, "View0", Window);
    EXPECT_EQ(TEditView::LoadViewState(desktop, "View0", Window), nullptr);
    const auto& loaded = dynamic_cast<TEditView&>(*Window.Tabs.at(0));
    EXPECT_EQ(loaded.EkView.Cursor, (TEdPos{2, 2}));
    EXPECT_EQ(loaded.EkView.WinTopLine, 1);
    EXPECT_EQ(GetMarkerLines(loaded.EkView).at(3), 2);
}

TEST_F(EditView, ComesBackToAColumnWhereTheCaretMayStand) {
    const struct {
        std::string text;
        bool inTabs;
        int saved, restored;
    } cases[] = {
        {"\tx|", false, 2, 1},                                   // inside the tab: its start
        {"\tx|", true, 2, 2},        {"\u00e4x|", false, 2, 1},  // inside a character of two bytes: its start
        {"\tx|", false, 24, 24},                                 // beyond the line's end, where the caret may stray
        {"\tx|", false, 5000, 4096},                             // held to the farthest column that a desktop keeps
    };
    for (const auto& [text, inTabs, saved, restored] : cases) {
        TEditView& page = Page(text);
        // Set before the move, since it decides whether column 2 of a line that starts with a tab
        // is kept or drawn back to 1.
        page.EkView.Editor->EdModes.Set(TEdMode::CursorInTabs, inTabs);
        MovePage(page, {.Cursor = {saved, 1}});
        EXPECT_EQ(page.EkView.Cursor, (TEdPos{restored, 1})) << text << " at " << saved;
        Close(*page.GetEditBuffer());
    }
}

TEST_F(EditView, RipsTheTokenAtTheCaret) {
    // Columns count bytes: in "aäbö" the "b" is at 4, as "ä" takes two. The limit does not cut
    // what stands before the caret, so "wo" comes back whole for a limit of 1. A block is taken
    // whatever its characters, ";" included, but is cut to the limit. Leading spaces are dropped
    // even where the set allows them.
    const struct {
        const char *text, *chars;
        int maxLen;
        TRipExtCharMode extChars;
        const char* token;
        int startCol;
    } cases[] = {
        {"w|ord(", "a-z", 99, reNone, "word", 1},  {"x wo|rd", "a-z", 1, reNone, "wo", 3},
        {"aä|bö", "a-z", 99, reNone, "b", 4},      {"aä|bö", "a-z", 99, reAll, "aäbö", 1},
        {";  a b|", "a-z ", 99, reNone, "a b", 4}, {"a\r\n|b\r\nc", "a-z", 99, reNone, "b", 1},
        {"a«b;c»d", "a-z", 2, reNone, "b;", 2},    {"|", "a-z", 99, reAll, "", 1},
    };
    for (const auto& [text, chars, maxLen, extChars, token, startCol] : cases) {
        const TEditorToken ripped = GetEditorTokenBlock(&Page(text), maxLen, TCharSet(chars), true, extChars);
        EXPECT_EQ(ripped.Text, token) << text;
        EXPECT_EQ(ripped.StartPos.Col, startCol) << text;
    }
}

TEST_F(EditView, AnExpressionTakesItsBracketsWhole) {
    AddTestLanguage();
    // Leftwards the expression crosses balanced brackets and stops at the open one of "F(";
    // rightwards it ends with the name at the caret, so ".X" is left out. "->" joins two names,
    // while the lone ">" after "1" ends the expression.
    for (const auto& [text, expression] :
         {std::pair{"F(A[I + G(1)].Na|me.X)", "A[I + G(1)].Name"}, {"1>p->|q", "p->q"}})
        EXPECT_EQ(GetEvalTokenBlock(&Page(text), 99, false).Text, expression);
}

TEST_F(EditView, TogglesCommentsInOneStep) {
    // Comment marks come off only if each line of the block has them. One bare line makes all get
    // another pair, so "//b" becomes "////b". A block that ends at the start of a line leaves that
    // line alone. "/// doc" counts as bare, whereas "////x" counts as commented and loses one
    // pair.
    const struct {
        const char *before, *after, *block;
    } cases[] = {
        {"a\n  b|\nc", "a\n//  b\nc", ""},
        {"a\n  //b|", "a\n  b", ""},
        {"a\n|", "a\n", ""},
        {"«a\r\n//b\n»c", "//a\r\n////b\nc", "//a\r\n////b\n"},
        {"« //a\n\t//b»c", " a\n\tbc", " a\n\tb"},
        {"|/// doc", "///// doc", ""},
        {"|////x", "//x", ""},
    };
    for (const auto& [before, after, block] : cases) {
        TEditView& view = Page(before);
        const std::string original = view.GetEditBuffer()->GetText();
        BlockComment(view, "//", "///");
        EXPECT_EQ(view.GetEditBuffer()->GetText(), after);
        EXPECT_EQ(WriteBlockToString(view.EkView), block);
        // A single undo must bring back the whole text, however many lines were changed.
        Undo(view.EkView);
        EXPECT_EQ(view.GetEditBuffer()->GetText(), original);
    }
}

TEST_F(EditView, RegisteredActionsHeadTheMenuWhereTheyApply) {
    TActionList gutter, debugging;
    gutter.Add({.Name = "Breakpoint", .Caption = "Breakpoint", .Category = "Break"});
    gutter.Add({.Name = "Enabled", .Caption = "Enabled", .Category = "Break.More"});
    debugging.Add({.Name = "Evaluate", .Caption = "Evaluate"});
    RegisterActionList(2, 0, gutter, asfNone);
    RegisterActionList(0, 0, debugging, asfDebugging);
    TMenu menu("Local");
    menu.Add({.Name = "Own", .Caption = "Own"});
    // Fills the same menu anew on each call, so the results also show that items of the fill
    // before are gone. An empty caption is the separator above the menu's own items.
    const auto captions = [&](const TActionPopupContext& context) {
        FillActionPopup(menu, context);
        TStrings result;
        for (const QAction* item : menu.actions())
            result.push_back(FromQt(item->text()));
        return result;
    };
    EXPECT_THAT(captions({.State = asfDebugging}), ElementsAre("Evaluate", "", "Own"));
    EXPECT_THAT(captions({.LineFlags = 6, .UseLineFlags = true}), ElementsAre("Breakpoint", "", "Own"));
    // Looks into the menu as the last fill left it, so it must stay ahead of the next one.
    // "Enabled" is missing from the top level, yet is found below it, as its category is
    // "Break.More".
    EXPECT_TRUE(FindMenuItem(&menu, "Enabled"));
    EXPECT_THAT(captions({.LineFlags = 6}), ElementsAre("Own"));
}

TEST_F(EditView, ASubViewGoesWithItsPackage) {
    struct TSubView : INTACustomEditorSubView {
        std::string GetViewIdentifier() override { return "Test"; }
    };
    InitEditorViewSupport();
    const TFinally done(DoneEditorViewSupport);
    const auto own = New<TSubView>();
    RegisterEditorSubView(own);
    // Sub views registered from here on belong to group 4; the one above was registered before and
    // must stay.
    const TScopedValue group(CurrentGroup, 4);
    const int handle = RegisterEditorSubView(New<TSubView>());
    NotifyGroupChange().Send(4);
    // The group's change has already removed this sub view; its old handle must not take the
    // remaining one away.
    UnregisterEditorSubView(handle);
    EXPECT_THAT(RegisteredEditorSubViews(), ElementsAre(own));
}

}  // namespace
}  // namespace tavrin
