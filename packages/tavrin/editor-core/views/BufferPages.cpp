/*
 * Finds or opens the page of a buffer and brings a place in its text into view. ViewToShow and
 * OpenNewView call each other: a missing page is opened, and a child buffer is reached by first
 * showing its owner's page. The Show functions then raise the window, and move the caret through
 * the control if the page is bound to one, or else directly in the page's engine view.
 */
#include "tavrin/editor-core/views/BufferPages.h"

#include "plugin-api/PaletteAPI.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"

namespace tavrin {
namespace {

/// Its top page, opened if need be, and selected in its window.
TEditView* ViewToShow(TEditBuffer& buffer, std::string_view viewIdentifier = {}) {
    const TPaletteUpdate paletteUpdate;
    TEditView* view = FindTopEditView(&buffer);
    if (!view)
        view = OpenNewView(buffer, viewIdentifier);
    if (IEditWindow* window = view->GetOwner())
        window->SelectEditView(*view, viewIdentifier);
    return view;
}

}  // namespace

TEditView* OpenNewView(TEditBuffer& buffer, std::string_view viewIdentifier) {
    // Making the owner's page also makes a page for each child buffer, so the child's page is
    // looked up there and not created here. The file name serves as the identifier of the view tab
    // to select.
    if (TEditBuffer* owner = buffer.Owner())
        return FindChildView(*ViewToShow(*owner, buffer.FileName()), &buffer);
    if (EditorDebugger && EditorDebugger->GetCurrentProcess() && EditorDebugger->GetReadOnlyOnRun())
        buffer.LockForDebugging(true);
    IEditWindow* window = EditWindows ? &EditWindows->NeedTopWindow() : nullptr;
    auto* view = NewEditView<TEditView>(window, &buffer, nullptr, nullptr, viewIdentifier);
    if (window)
        window->Raise(TWindowRaise::Show);
    return view;
}

void ShowEditor(TEditBuffer& buffer, bool activate, std::string_view viewIdentifier) {
    if (IEditWindow* window = ViewToShow(buffer, viewIdentifier)->GetOwner())
        window->Raise(activate ? TWindowRaise::Activate : TWindowRaise::Show);
}

void ShowText(TEditBuffer& buffer, int topOffset, int offset, int columns) {
    TEditView& view = *ViewToShow(buffer);
    if (IEditWindow* window = view.GetOwner())
        window->Raise(TWindowRaise::Show);
    // A negative offset only brings the page to the front and leaves the caret alone.
    if (offset < 0)
        return;
    if (view.Editor)
        return view.Editor->ShowText(topOffset, offset, columns);
    TCharPos place = ConvertPosToCharPos(view.EkView, offset);
    place.Index += columns;
    GotoCharPos(view.EkView, place, true);
    view.EkView.WinTopLine = ConvertPosToCharPos(view.EkView, topOffset < 0 ? offset : topOffset).LineNum;
}

void ShowLineCol(TEditBuffer& buffer, int line, int column, TShowModes mode, QWidget* form) {
    TEditView& view = *ViewToShow(buffer);
    if (mode.Has(smOpenedDuringDebugging))
        view.SetOpenedDuringDebug(true);
    if (IEditWindow* window = view.GetOwner(); window && mode.Has(smBehind))
        window->ShowBehind(form);
    else if (window)
        window->Raise(mode.Has(smNoFocus) ? TWindowRaise::Show : TWindowRaise::Activate);

    const TEditorBuffer& text = *buffer.GetEkView().Editor;
    // Frozen numbers are converted before the clamp, which applies to real lines.
    if (mode.Has(smFrozenLine))
        line = text.FrozenToReal(line);
    // Going beyond the last line would add one to the text.
    const TCharPos place{std::max(column - 1, 0), std::clamp(line, 1, text.LastLine())};
    // Index counts from 0 and the control's column from 1: column 5 becomes index 4 and is passed
    // on as 5, while column 0 ends up as 1. The line is already real, so smFrozenLine is removed
    // to keep it from being converted twice.
    if (view.Editor)
        return view.Editor->ShowLineCol(place.LineNum, place.Index + 1, mode - smFrozenLine);
    GotoCharPos(view.EkView, place, true);
    view.EkView.WinTopLine = place.LineNum;
}

}  // namespace tavrin
