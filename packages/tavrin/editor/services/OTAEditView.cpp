/*
 * Gives plug-ins one edit view: its cursor and scroll position, bookmarks, folding and editor
 * commands. A face is made per view and holds one position and one block object for the same view,
 * to which it also passes on interface queries. Plug-ins count columns in shown cells while the
 * kernel counts them along the line's text, so positions pass through the control's geometry; a
 * view without a control uses the column unchanged. Commands go to the control or to the window
 * that owns the view. InitOTAEditViews registers the maker of these faces and DoneOTAEditViews
 * takes it away again.
 */
#include "tavrin/editor/services/OTAEditView.h"

#include "plugin-api/Modules.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/services/ViewFace.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditorDockableForm.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

using A = TOTAEditAction;
using C = TControlCommand;
using W = TWindowCommand;

// Valid bookmark ids run from 0 to 19.
constexpr int BookmarkCount = 20;

// Execute looks here for the actions that it has no case for, so a new action needs either a case
// there or a row here. The names differ in places: CompileProject runs MakeProject.
constexpr std::pair<A, W> WindowActions[] = {
    {A::ClosePage, W::ClosePage},
    {A::OpenFile, W::OpenFile},
    {A::PriorPage, W::PrevPage},
    {A::NextPage, W::NextPage},
    {A::CompileProject, W::MakeProject},
    {A::OpenFileAtCursor, W::OpenFileAtCursor},
    {A::RunProgram, W::RunProgram},
    {A::ProgramReset, W::TerminateProgram},
    {A::RunToCursor, W::RunToHere},
    {A::StepOver, W::Step},
    {A::TraceInto, W::Trace},
    {A::ZoomWindow, W::ZoomWindow},
    {A::EvaluateModify, W::Modify},
    {A::AddWatchAtCursor, W::AddWatchAtCursor},
    {A::InspectAtCursor, W::InspectAtCursor},
    {A::ToggleFormUnit, W::ViewCurUnit},
    {A::ViewObjectInspector, W::ViewCurForm},
    {A::ViewUnits, W::ViewUnit},
    {A::ViewForms, W::ViewForm},
    {A::WindowList, W::WindowList},
    {A::NextError, W::NextError},
    {A::PriorError, W::PrevError},
    {A::SwapSourceFormView, W::SwapSourceFormView},
    {A::SwapCPPHeader, W::SwapCPPHeader},
    {A::BrowseSymbolAtCursor, W::BrowseSymbolAtCursor},
    {A::TraceToSource, W::TraceToSource},
    {A::AddWatch, W::AddWatch},
    {A::ViewExplorer, W::ViewExplorer},
    {A::PreviousBufferView, W::PrevBufferView},
    {A::NextBufferView, W::NextBufferView},
};

TOTACharPos ToOTA(TCharPos position) {
    return {position.LineNum, position.Index};
}

// Holds the window through a weak pointer, so a face that a plug-in keeps does not own the window.
class TNTAEditWindow : public INTAEditWindow {
public:
    explicit TNTAEditWindow(TEditWindow* window) : FEditWindow(window) {}

    QWidget* GetForm() override { return FEditWindow.Get(); }
    QWidget* GetStatusBar() override { return &FEditWindow->StatusBar(); }
    TDockableForm* CreateDockableForm(std::string_view formName) override {
        return &FEditWindow->Docks().Create(formName);
    }
    void ShowDockableFormFrame(std::string_view formName, std::string_view caption, QWidget* frame) override {
        FEditWindow->Docks().ShowFrame(formName, caption, frame);
    }

private:
    TWeak<TEditWindow> FEditWindow;
};

class TOTAEditView : public IOTAEditView,
                     public IOTAEditActions,
                     public IOTAElideActions,
                     public IImplementation,
                     TViewFace {
public:
    explicit TOTAEditView(TEditView& view)
        : TViewFace(view), FPosition(NewOTAEditPosition(view)), FBlock(NewOTAEditBlock(view)) {}

    // The position is asked first, and the block only if the position does not answer.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FPosition) || query.Ask(FBlock); }
    TObject* GetInstance() override { return FEditView.Get(); }
    // Compares the views behind the faces, so two different faces of one view count as the same.
    bool SameView(const Ref<IInterface>& other) override { return TEditView::Of(other) == FEditView.Get(); }

    Ref<IOTAEditBuffer> GetBuffer() override { return SourceEditorOf(*FEditView); }
    Ref<IOTAEditPosition> GetPosition() override { return FPosition; }
    Ref<IOTAEditBlock> GetBlock() override { return FBlock; }
    // Makes a new face on each call, so compare windows by GetForm and not by this pointer. It is
    // null when no edit window owns the view.
    Ref<INTAEditWindow> GetEditWindow() override { return NewNTAEditWindow(Window()); }

    // Positions

    TOTAEditPos ToCells(TEdPos position) {
        return {Control() ? Control()->Geometry().IndexPosToCurPos(position.Col, position.LineNum) : position.Col,
                position.LineNum};
    }
    TOTAEditPos GetCursorPos() override {
        const auto [col, line] = Ek().Cursor;
        return {Control() ? Control()->Geometry().IndexPosToCurPos(col, line) : col, line};
    }
    void SetCursorPos(TOTAEditPos position) override {
        // The line is clamped first, because turning cells into a text column depends on which
        // line it is.
        const int line = ClampedLine(position.Line), col = std::max(position.Col, 1);
        Ek().Cursor = {Control() ? Control()->Geometry().CurPosToIndexPos(col, line) : col, line};
        // A caller that places the caret after it has shown the page, as the way to a declaration does, need not
        // paint it at once: the status bar shows its place in any case.
        if (Control())
            Control()->UpdateStatusBar();
    }
    TOTAEditPos GetTopPos() override { return {Ek().WinLeftCol, Ek().WinTopLine}; }
    // Only stores the new corner; SetTopLeft is the call that also refreshes the view.
    void SetTopPos(TOTAEditPos position) override {
        Ek().WinLeftCol = std::max(position.Col, 1);
        Ek().WinTopLine = ClampedLine(position.Line);
    }
    TOTAEditPos GetViewSize() override { return {Ek().WinWidth, Ek().WinLength}; }
    // A marker line below 1 means that no edit has been noted yet, and the default position is
    // returned.
    TOTAEditPos GetLastEditPos() override {
        const TCharPos position = GetMarkerPos(Ek(), PrevPosMarker);
        return position.LineNum < 1 ? TOTAEditPos{} : ToCells(CharPosToEdPos(Ek(), position));
    }

    TOTACharPos PosToCharPos(int64_t offset) override { return ToOTA(ConvertPosToCharPos(Ek(), offset)); }
    int64_t CharPosToPos(TOTACharPos at) override { return ConvertCharPosToPos(Ek(), {at.CharIndex, at.Line}); }
    // An edit position counts the cells that the line shows, as the cursor's does; a character of several bytes
    // takes one column of them.
    TOTACharPos ConvertPos(TOTAEditPos at) override {
        // Two steps: from shown cells to the column in the text, then from there to the character
        // index that the buffer uses.
        const int col = Control() ? Control()->Geometry().CurPosToIndexPos(std::max(at.Col, 1), at.Line) : at.Col;
        return ToOTA(EdPosToCharPos(Ek(), {col, at.Line}));
    }
    TOTAEditPos ConvertPos(TOTACharPos at) override { return ToCells(CharPosToEdPos(Ek(), {at.CharIndex, at.Line})); }
    std::pair<int, int> GetAttributeAtPos(TOTAEditPos at, bool includeMargin) override {
        const auto [element, line] = tavrin::GetAttributeAtPos(Ek(), {at.Col, at.Line}, true, includeMargin, false);
        return {element, line};
    }

    // Bookmarks

    bool BookmarkGoto(int id) override { return MarkerOf(id) > 0 && FEditView->BookmarkGoto(id); }
    bool BookmarkRecord(int id) override { return IsBookmark(id) && FEditView->BookmarkRecord(id, Ek().Cursor, false); }
    bool BookmarkToggle(int id) override { return IsBookmark(id) && FEditView->BookmarkRecord(id, Ek().Cursor, true); }
    TOTACharPos GetBookmarkPos(int id) override {
        return MarkerOf(id) > 0 ? ToOTA(GetMarkerPos(Ek(), MarkerOf(id))) : TOTACharPos{};
    }
    void ClearAllBookmarks() override {
        // Markers are cleared one by one, but the views and listeners are told once, after the
        // loop, when the last one is gone.
        for (int id = 0; id < BookmarkCount; ++id)
            if (MarkerOf(id) > 0)
                SetMarkerPos(Ek(), MarkerOf(id), {});
        FEditView->GetEditBuffer()->UpdateViews(true);
        SendBookmarksChanged(*FEditView->GetEditBuffer());
    }
    void NavigateToModification(bool forward, TOTAModificationType type) override {
        // Indexed by the number of TOTAModificationType: 0 saved, 1 unsaved, 2 without that
        // distinction. Both arrays have to keep this order.
        constexpr C Back[] = {C::PrevSavedModification, C::PrevUnsavedModification, C::PrevModification};
        constexpr C Ahead[] = {C::NextSavedModification, C::NextUnsavedModification, C::NextModification};
        PostToControl((forward ? Ahead : Back)[static_cast<int>(type)]);
    }

    // Scrolling

    void Center(int row, int col) override {
        // With 40 rows in the window, row 100 puts row 80 on top, and row 10 gives -10, raised to
        // 1. A row or column of 0 or less is passed on as 0, which SetTopLeft takes as "leave it".
        SetTopLeft(row > 0 ? std::max(row - Ek().WinLength / 2, 1) : 0,
                   col > 0 ? std::max(col - Ek().WinWidth / 2, 1) : 0);
    }
    // Takes the row first, while TOTAEditPos has the column first, hence the swap. A value of 0 or
    // less keeps the present one.
    void SetTopLeft(int row, int col) override {
        SetTopPos({col > 0 ? col : GetLeftColumn(), row > 0 ? row : GetTopRow()});
        CheckRefresh();
    }
    int Scroll(int deltaRow, int deltaCol) override {
        const auto [left, top] = GetTopPos();
        // Raised to at least 1, because SetTopLeft would read 0 or less as "keep". From top row 3,
        // a delta of -10 goes to row 1, and the answer is the old top less the new, 3 - 1 = 2.
        SetTopLeft(std::max(top + deltaRow, 1), std::max(left + deltaCol, 1));
        return top - GetTopRow();
    }
    void PageUp() override { EkEval(Ek(), {TEdOp::PageUp, TEdOp::FixCursorPos}, ugGroupWithMotion); }
    void PageDown() override { EkEval(Ek(), {TEdOp::PageDown, TEdOp::FixCursorPos}, ugGroupWithMotion); }
    void MoveCursorToView() override { FixCursor(Ek()); }
    void MoveViewToCursor() override {
        // A cursor line inside a fold has to be brought out first; otherwise there would be no
        // shown row to centre on.
        if (const auto [col, line] = Ek().Cursor; LineIsElided(Ek(), line))
            GotoLineCol(Ek(), line, col, true, true, true);
        CenterFixEd(Ek());
    }
    void Paint() override { CheckRefresh(); }
    void SetTempMsg(std::string_view message) override {
        // Without a control or a status the message is dropped.
        if (TCustomStatus* status = Control() ? Control()->Status() : nullptr)
            status->SetTempText(message);
    }

    // Commands

    void Execute(A action) override {
        // Needs both a control and an edit window, even for an action that uses just one of them.
        if (!Control() || !Window())
            return;
        switch (action) {
            case A::HelpKeyword: return ControlCommand(C::HelpKeywordSearch);
            case A::Save: return ControlCommand(C::SaveFile);
            case A::SaveAs: return ControlCommand(C::SaveFileAs);
            case A::InsertCompilerOptions: return ControlCommand(C::InsertCompilerOptions);
            case A::InsertNewGUID: return ControlCommand(C::InsertNewGUID);
            case A::CodeTemplate: return PostToControl(C::CodeTemplate);
            case A::ClassNavigate: return PostToControl(C::ClassNavigate);
            case A::ClassComplete: return PostToControl(C::ClassComplete);
            case A::IncrementalSearch: return Control()->DoCommandExecute("IncrementalSearch");
            case A::SaveAll: return Window()->WindowCommand(W::SaveAll);
            default:
                // The found row is used unchecked, so this relies on WindowActions covering each
                // action without a case above.
                return Window()->PostWindowCommand(
                    std::ranges::find(WindowActions, action, &std::pair<A, W>::first)->second);
        }
    }
    void CodeCompletion(TFlagSet<TOTACodeCompleteStyle> style) override {
        using enum TOTACodeCompleteStyle;
        // The parameter is the key that asks for the list; 0 and 1 ask for the two kinds by hand.
        const bool parameters = style.Has(ParamList) && !style.Has(CodeList);
        // ParamList alone sends '(' and CodeList alone '.', as if the key had been typed. With
        // Manual the same two send 1 and 0, and an empty style counts as manual and sends 0.
        PostToControl(C::CodeCompletion, style.Has(Manual) || style.Empty() ? parameters : parameters ? '(' : '.');
    }
    void MethodNavigate(TOTANavigateType type) override {
        const auto personalities = Service<IOTAPersonalityServices>();
        const auto navigated = [&](const Ref<IOTAMethodNavigationTrait>& trait) {
            return trait && trait->Navigate(*this, type, EnvironmentOptions().ClassLock);
        };
        // The trait for the file's own type goes first. The default personality gets its turn only
        // if there is no such trait or its Navigate answers false.
        if (personalities &&
            !navigated(personalities->FindFileTrait<IOTAMethodNavigationTrait>(FEditView->GetFileName())))
            navigated(personalities->FindTrait<IOTAMethodNavigationTrait>("Default.Personality"));
    }

    // Folding

    void ElideNearestBlock() override { tavrin::Elide(Ek()); }
    void UnElideNearestBlock() override { UnElide(Ek()); }
    void UnElideAllBlocks() override { UnElideAll(Ek()); }
    void ToggleElisions() override { ToggleElide(Ek()); }
    void Elide(TOTAElideKind kind) override { ElideByType(Ek(), static_cast<int>(kind)); }
    // Works as a switch: each call flips the option. When it goes off, this view's folds are
    // cleared first, while folding is still enabled, so that no text stays hidden. The option is
    // global and not the view's own.
    void EnableElisions() override {
        auto& option = EnvironmentOptions().EnableElisions;
        if (option.Value())
            ClearAllElisions(Ek());
        option.SetValue(!option.Value());
    }

private:
    static bool IsBookmark(int id) { return id >= 0 && id < BookmarkCount; }
    // 0 stands for an id out of range, which is why callers test for a marker above 0.
    int MarkerOf(int id) const { return IsBookmark(id) ? UserMarkToInternalMark(Ek(), id) : 0; }
    // Null when the view's owner is no edit window; callers have to test it.
    TEditWindow* Window() const { return dynamic_cast<TEditWindow*>(FEditView->GetOwner()); }
    // Without a control the command is dropped silently.
    void PostToControl(C command, int parameter = 0) const {
        if (Control())
            Control()->PostControlCommand(command, parameter);
    }

    // Made once and never replaced, so positions and blocks saved through them, and their search
    // settings, last from one GetPosition or GetBlock call to the next.
    const Ref<IOTAEditPosition> FPosition;
    const Ref<IOTAEditBlock> FBlock;
};

}  // namespace

Ref<IOTAEditView> NewOTAEditView(TEditView& view) {
    return New<TOTAEditView>(view);
}

// A null window gives a null face, so GetEditWindow can pass on its result untested.
Ref<INTAEditWindow> NewNTAEditWindow(TEditWindow* window) {
    return window ? New<TNTAEditWindow>(window) : nullptr;
}

namespace {

// Lets code that knows only IEditViewFaces obtain the face of a view without depending on the
// class above.
class TEditViewFaces : public IEditViewFaces {
public:
    Ref<IOTAEditView> NewEditViewFace(TEditView& view) override { return NewOTAEditView(view); }
};

// Holds the registration between InitOTAEditViews and DoneOTAEditViews, which belong together as a
// pair.
TOTAExtensionSlot Faces;

}  // namespace

void InitOTAEditViews() {
    Faces.Add(New<TEditViewFaces>());
}

void DoneOTAEditViews() {
    Faces.Remove();
}

}  // namespace tavrin
