/*
 * Registers sub-views of the test's own in the editor window and checks how its view tabs, pages
 * and dockable forms treat them. TNoteView brings a frame and a companion file, while TDiffView
 * lends the editor control a whole edit view. A sub-view stays registered until its handle is
 * given back, so the tests unregister what they added before the session ends. The IDE's own pages
 * are taken out first where they would add tabs to the bar. The last test stores and restores a
 * window with a dockable form through a desktop kept in memory.
 */
#include "base/IniFile.h"
#include "base/Paths.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor-core/views/EditorViewFiles.h"
#include "tavrin/editor/window/EditorDockableForm.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/workbench/history/HistoryView.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "ui/docking/DockArea.h"

namespace {

/// Shows the name of the file in a label, for every file but "c.txt", and keeps a note beside it.
class TNoteView : public IFileCustomEditorView {
public:
    explicit TNoteView(std::string caption) : FCaption(std::move(caption)) {}

    // Differs from the caption, so a lookup by identifier cannot pass by matching the caption:
    // "Note" gives "Id.Note".
    std::string GetViewIdentifier() override { return "Id." + FCaption; }
    std::string GetCaption() override { return FCaption; }
    // With false, a new edit window takes the page over instead of showing it a second time.
    bool GetCanCloneView() override { return false; }
    bool Handles(const Ref<IInterface>& context) override { return !ContextToFilename(context).ends_with("c.txt"); }
    QWidget* CreateFrame() override { return Label("Frame" + FCaption); }
    // The context may be null, and the label is then emptied. The test sees this when a page
    // showing another view comes to the front.
    void Display(const Ref<IInterface>& context, QWidget* view) override {
        SetText(view, context ? ExtractFileName(ContextToFilename(context)) : "");
    }
    TEditState GetEditState(const Ref<IInterface>&, QWidget*) override { return TEditAbility::CanZOrder; }

    std::string GetViewFileName(const Ref<IInterface>& module) override { return ContextToFilename(module) + ".note"; }
    // Reads no file. The note is made from the name the module has at loading, so a later Save As
    // shows whether the note was carried over or made anew.
    void LoadViewFile(const Ref<IInterface>& module, bool, const Ref<IInterface>&) override {
        FNote = "about " + ExtractFileName(ContextToFilename(module));
    }
    void LoadViewStream(const Ref<IInterface>&, const TDatedStream& data) override { FNote = data.Stream->ReadToEnd(); }
    void DiscardViewFile(const Ref<IInterface>&) override {}
    // Hands out the note as it stands now. These are the bytes that end up in the ".note" file.
    TDatedStream GetViewData(const Ref<IInterface>&) override { return {New<TMemoryStream>(FNote)}; }

private:
    std::string FCaption, FNote;
};

/// Shows a text of its own in the window's editor control.
class TDiffView : public INTACustomEditorEditSubView {
public:
    // The page belongs to the sub-view and not to the editor that shows it, so it is freed here
    // and nowhere else.
    ~TDiffView() override { Page->Free(); }
    std::string GetViewIdentifier() override { return "Diff"; }
    bool Handles(const Ref<IInterface>&) override { return true; }
    // The same view is lent out on each call, whatever the context.
    TCustomEditView* GetEditView(const Ref<IInterface>&, QWidget*) override { return Page; }
    bool GetIsReadOnly() override { return true; }

    TEditView* Page = NewEditView<TEditView>(nullptr, nullptr);
};

/// These look at the sub-views of plug-ins alone, without the IDE's own History and Design pages.
TEST_F(EditorWindow, SubViewsAreOrderedRememberedAndRemoved) {
    Run({"-NS", A, B, C}, [&] {
        DoneHistoryView();
        pellam::InternalUnRegister();
        TTabSet& views = *Top().StatusBar().ViewBar;
        EXPECT_FALSE(views.isVisible());
        // "a" is registered first but "B" comes first in the bar, so the order does not follow
        // registration.
        const int small = RegisterEditorSubView(New<TNoteView>("a")), big = RegisterEditorSubView(New<TNoteView>("B"));
        // c.txt is on top and TNoteView does not handle it, so only the code tab is left.
        EXPECT_EQ(Tabs(views), "[Code]");
        ClickTab(0);
        EXPECT_EQ(Tabs(views), "[Code] B a");
        ClickTab(2, Qt::LeftButton, views);
        auto& frame = Get<QLabel>("Framea");
        EXPECT_TRUE(frame.isVisible() && !Editor().isVisible());
        EXPECT_EQ(Top().GetEditState(), TEditAbility::CanZOrder);

        // The chosen view belongs to the page: b.txt shows its code, and a.txt comes back with the
        // view it had.
        ClickTab(1);
        EXPECT_EQ(Tabs(views), "[Code] B a");
        EXPECT_EQ(Text(&frame), "");
        Screenshot("view-tabs");
        ClickTab(0);
        // Removing "B" moves "a" from place 2 to place 1, and the selection must follow the view
        // rather than the number.
        UnregisterEditorSubView(big);
        EXPECT_EQ(Tabs(views), "Code [a]");
        EXPECT_EQ(Text(&frame), "a.txt");

        // Now the view on show is the one removed, and the page must fall back to its code.
        UnregisterEditorSubView(small);
        EXPECT_EQ(Tabs(views), "[Code]");
        EXPECT_TRUE(Editor().isVisible());
        EXPECT_EQ(Editor().PageState().LineText(), "alpha");
    });
}

TEST_F(EditorWindow, ASubViewBorrowsTheEditorAndOutlivesThePage) {
    Run({"-NS", A, B}, [&] {
        DoneHistoryView();
        const auto diff = New<TDiffView>();
        const int handle = RegisterEditorSubView(diff);
        Top().ViewTabs().Cycle(1);
        EXPECT_EQ(Editor().CurEditView(), diff->Page);
        EXPECT_EQ(Editor().GetInsert(), TInsertState::ReadOnly);
        // Stepping on from the last tab wraps round to the code, and stepping back from there
        // leads to the sub-view again.
        Top().ViewTabs().Cycle(1);
        EXPECT_EQ(Editor().PageState().LineText(), "beta");
        Top().ViewTabs().Cycle(-1);
        // The page is closed while the editor shows the borrowed view. The editor must let go of
        // it without freeing it, as the owner check below still reads it.
        Top().PageTabs().CloseCurrent();
        EXPECT_EQ(Editor().PageState().LineText(), "alpha");
        EXPECT_FALSE(diff->Page->GetViewOwner());
        UnregisterEditorSubView(handle);
    });
}

TEST_F(EditorWindow, APageThatCannotBeClonedMovesAndItsSubViewIsSaved) {
    Run({"-NS"}, [&] {
        DoneHistoryView();
        // Registered before any file is opened, so the note is loaded along with a.txt.
        const int handle = RegisterEditorSubView(New<TNoteView>("Note"));
        ExpectFileDialog({A});
        Menu("FileOpenItem");
        ExpectFileDialog({Path("d.txt")});
        Menu("FileSaveAsItem");
        // The note keeps the name from loading, though the file is now d.txt: it was carried over,
        // not made again.
        EXPECT_EQ(Read("d.txt.note"), "about a.txt");
        // Such a page can only be moved, and moving the only one would leave its window empty, so
        // the call is given up with EAbort.
        EXPECT_THROW(OpenNewEditWindow(), EAbort) << "its only page";

        TEditWindow& first = Top();
        ExpectFileDialog({B});
        Menu("FileOpenItem");
        // The note view has to be the current one, as it is what stops the page from being cloned.
        // It must still be selected once the page stands in the second window.
        first.SelectViewTab(1);
        TEditWindow& second = *OpenNewEditWindow();
        EXPECT_EQ(Tabs(Strip(first)), "[d.txt]");
        EXPECT_EQ(Tabs(Strip(second)), "[b.txt]");
        EXPECT_EQ(second.ViewIndexToViewIdentifier(second.ViewTabs().Index()), "Id.Note");
        UnregisterEditorSubView(handle);
    });
}

TEST_F(EditorWindow, ItsOwnDockableFormsAreKeptAndStored) {
    Run({"-NS", A}, [&] {
        TEditorDockableForm& form = Top().Docks().Create("Outline");
        // Asking again for a name in use gives the form that is there, not a second one.
        EXPECT_EQ(&Top().Docks().Create("Outline"), &form);
        EXPECT_THROW(Top().Docks().Create("EditorPanel"), Exception);
        // The form is the parent and so deletes the frame with itself.
        auto* frame = new QLineEdit(&form);
        Top().Docks().ShowFrame("Outline", "Units", frame);
        form.Dock(Top().DockArea().Panel(TDockEdge::Left));
        form.Show();
        Settle();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(Top().Docks().Active(), &form);

        TMemIniFile desktop;
        Top().SaveWindowState(desktop, false);
        EXPECT_EQ(desktop.ReadString("EditWindow0", "Outline"), "EditWindow0@Outline");
        form.close();
        EXPECT_TRUE(Editor().hasFocus());
        // Both the form and the window are taken out of their places after storing, so that
        // loading has something to put back.
        form.Undock();
        Top().Undock();

        // The forms named in the desktop are dealt with before the window state, which then finds
        // them there to open and dock.
        Top().LoadDesktopFormInstances(desktop);
        Top().LoadWindowState(desktop);
        EXPECT_TRUE(Top().Desktop().WasDocked() && Top().IsInWorkArea());
        EXPECT_TRUE(form.IsOpen() && Top().isAncestorOf(&form));
    });
}

}  // namespace
