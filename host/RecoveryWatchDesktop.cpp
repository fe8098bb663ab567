#include "host/RecoveryWatchDesktop.h"

#include <algorithm>
#include <utility>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "host/Documents.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/debugger/views/BPList.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/DesktopEditWindows.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/editor-core/views/PagePlace.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/desktop/DesktopFile.h"

namespace host {
namespace {

using namespace tavrin;

/// Whose desktop file keeps the breakpoints and watches: the group if it was ever saved, else its active project. A
/// project that was never saved comes back where it is to be saved, and its desktop file beside it keeps them then.
TDocModule* DebugStateOwner() {
    if (TDocModule* group = MainProjectGroup().GetProjectGroup(); group && !group->IsUnnamed)
        return group;
    return ActiveProjectModule();
}

std::string DeskFileOf(TDocModule* module) {
    return module ? ChangeFileExt(module->GetFileName(), ".dsk") : "";
}

/// Where the bookmarks of the files open in views are kept: the desktop file keeps them in each view's section.
constexpr std::string_view BookmarksSection = "Bookmarks";

/// The bookmarks of the files that views show, which the views of a file share, in the desktop file's form. A file
/// without any has none in the copy either: one whose bookmarks were cleared since the desktop was written comes back
/// without them.
void SaveBookmarks(TCustomIniFile& state) {
    int count = 0;
    for (TEditBuffer* buffer : EditBufferList())
        if (!buffer->Views().empty() && !buffer->FileName().empty())
            if (const std::string marks = PrintBookmarks(buffer->Views().front()->EkView); !marks.empty()) {
                state.WriteString(BookmarksSection, Format("File%d", count), buffer->FileName());
                state.WriteString(BookmarksSection, Format("Marks%d", count), marks);
                ++count;
            }
    if (count > 0)
        state.WriteInteger(BookmarksSection, "Count", count);
}

void ClearBookmarks(TEditBuffer& buffer) {
    TEkView& view = buffer.Views().front()->EkView;
    for (int mark = 0; mark < BookmarkCount; ++mark)
        if (UserMarkToInternalMark(view, mark))
            SetMarkerPos(view, FirstBookmarkMarker + mark, {});
}

TShownPage ShownPage(TEditBuffer& buffer) {
    if (buffer.Views().empty())
        return {};
    TEditView& page = *buffer.Views().front();
    if (IEditWindow* window = page.GetOwner(); window && window->SelectedPage() == &page)
        if (const auto desktop = Supports<IDesktopEditWindow>(window))
            desktop->SaveCurrentViewTab();
    IEditWindow* top = FindEditWindow();
    TCustomEditView* const front = top ? top->SelectedPage() : nullptr;
    return {page.GetSavedViewIdentifier(), front && std::ranges::find(buffer.Views(), front) != buffer.Views().end()};
}

/// The page of the unit whose form or text the copy holds, by its first view; null where no page shows it.
TEditView* PageOf(const TRecoveryCopy& copy) {
    std::string unit = copy.Original;
    if (copy.Kind == TRecoveryKind::Form) {
        unit.clear();
        for (const auto& weak : ModuleSnapshot())
            if (TDocModule* module = weak.Get())
                if (const auto root = Supports<IRoot>(module);
                    root && SameFileName(root->GetFileName(), copy.Original)) {
                    unit = module->GetFileName();
                    break;
                }
    }
    TEditBuffer* buffer = unit.empty() ? nullptr : FindEditBuffer(unit);
    return buffer && !buffer->Views().empty() ? buffer->Views().front() : nullptr;
}

}  // namespace

std::string UserDeskFile() {
    return fnAppDataDir() + fnDesktopFile();
}

std::string DebugDeskFile() {
    TDocModule* owner = DebugStateOwner();
    return owner ? DeskFileOf(owner) : UserDeskFile();
}

void LoadBookmarks(const TCustomIniFile& state) {
    for (TEditBuffer* buffer : EditBufferList())
        if (!buffer->Views().empty())
            Guarded([&] {
                ClearBookmarks(*buffer);
                buffer->UpdateViews(true);
            });
    for (const int number : NumberedKeys(state, BookmarksSection, "File", "Count")) {
        const std::string fileName = state.ReadString(BookmarksSection, Format("File%d", number));
        Guarded([&] {
            TEditBuffer* buffer = FindEditBuffer(fileName);
            if ((!buffer || buffer->Views().empty()) && FileExists(fileName)) {
                OpenFile(fileName);
                buffer = FindEditBuffer(fileName);
            }
            if (!buffer || buffer->Views().empty())
                return;
            ClearBookmarks(*buffer);
            InsertSavedBookmarks(buffer->Views().front()->EkView,
                                 state.ReadString(BookmarksSection, Format("Marks%d", number)));
            buffer->UpdateViews(true);
        });
    }
}

std::string DebugState() {
    TMemIniFile state;
    if (DebugStateOwner()) {
        SaveEditedBreakpoints(state);
        SaveWatchItems(state, true);
    }
    SaveBookmarks(state);
    return state.Text();
}

TRecoveryPlace PlaceInEditor(TEditBuffer& buffer) {
    if (buffer.Views().empty())
        return {.InPage = false};
    const TPagePlace place = PlaceOf(buffer.Views().front()->EkView);
    const TShownPage shown = ShownPage(buffer);
    return {place.Cursor.LineNum, place.Cursor.Col, place.TopLine, place.LeftCol, true, shown.View, shown.Front};
}

TShownPage ShownPage(TDocModule& module) {
    TEditBuffer* buffer = FindEditBuffer(module.GetFileName());
    return buffer ? ShownPage(*buffer) : TShownPage{};
}

void ShowPagesAsLeft(const std::vector<TRecoveryCopy>& copies, const std::vector<TRecoveryCopy>& back) {
    std::vector<TEditView*> formsNotBack;
    for (const TRecoveryCopy& copy : copies)
        if (copy.Kind == TRecoveryKind::Form &&
            std::ranges::none_of(back, [&](const TRecoveryCopy& came) { return came.Copy == copy.Copy; }))
            formsNotBack.push_back(PageOf(copy));
    std::vector<std::pair<TEditView*, std::string>> views;
    TEditView* front = nullptr;
    for (const TRecoveryCopy& copy : back) {
        if (copy.Kind != TRecoveryKind::Form && copy.Kind != TRecoveryKind::Text)
            continue;
        TEditView* page = PageOf(copy);
        if (!page)
            continue;
        if (copy.Place.Front && !front)
            front = page;
        if (copy.Place.View.empty() || std::ranges::find(formsNotBack, page) != formsNotBack.end())
            continue;
        const auto known = std::ranges::find(views, page, &std::pair<TEditView*, std::string>::first);
        if (known == views.end())
            views.emplace_back(page, copy.Place.View);
        else if (copy.Kind == TRecoveryKind::Form)
            known->second = copy.Place.View;
    }
    if (!front)
        if (IEditWindow* top = FindEditWindow())
            if (TCustomEditView* selected = top->SelectedPage())
                front = dynamic_cast<TEditView*>(selected);
    // The page in front first: the one it covers keeps the tab that it shows as it is left, in place of its own.
    const auto frontView = std::ranges::find(views, front, &std::pair<TEditView*, std::string>::first);
    if (front)
        if (IEditWindow* window = front->GetOwner())
            window->SelectEditView(*front,
                                   frontView != views.end() ? frontView->second : front->GetSavedViewIdentifier());
    for (auto& [page, view] : views)
        if (page != front) {
            if (IEditWindow* window = page->GetOwner(); window && window->SelectedPage() == page)
                window->SelectEditView(*page, view);
            else
                page->SaveChildIndexAndViewIdentifier(ViewSavedByIdentifier, view);
        }
}

}  // namespace host
