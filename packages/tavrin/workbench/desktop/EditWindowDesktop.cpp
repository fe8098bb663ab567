/*
 * Writes the edit windows and their pages to numbered sections of an ini file and builds them
 * again from there. A window belongs to the section that its form gives as its desk section, and
 * that name, not its place in the list, ties the two together. Pages go through LoadEditViews and
 * SaveEditViews. A layout without documents takes two steps: OpenEditWindows brings up enough
 * windows, then LoadEditWindowStates places those that exist and makes none itself. Both savers
 * write the window count that both ways of loading start from.
 */
#include "tavrin/workbench/desktop/EditWindowDesktop.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/DeskForm.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor-core/views/DesktopEditWindows.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/workbench/desktop/DesktopFile.h"
#include "ui/docking/DockDesktop.h"

namespace tavrin {
namespace {

constexpr int MaxWindows = 16;

std::string WindowSection(int number) {
    return Format("EditWindow%d", number);
}
std::string ViewSection(int number) {
    return Format("View%d", number);
}

std::vector<IEditWindow*> AllWindows() {
    return EditWindows ? EditWindows->Windows() : std::vector<IEditWindow*>();
}
// Needs EditWindows. The callers get here only after a stored count above zero or a test of their
// own, and the count is zero without EditWindows.
IEditWindow& NewWindow() {
    return As<IDesktopEditWindows>(EditWindows)->NewWindow();
}
TDesktopForm& FormOf(IEditWindow& window) {
    return *As<TDesktopForm>(&window);
}
IDesktopEditWindow& DesktopSide(IEditWindow& window) {
    return *As<IDesktopEditWindow>(&window);
}

/// The stored count, as far as there are sections for it.
int StoredWindowCount(const TCustomIniFile& desktop) {
    const int claimed = EditWindows ? std::min(desktop.ReadInteger("Modules", "EditWindowCount"), MaxWindows) : 0;
    // Stops at the first gap: with 5 claimed and sections 0, 1 and 3 present, the count is 2. A
    // negative claim gives 0.
    int count = 0;
    while (count < claimed && desktop.SectionExists(WindowSection(count)))
        ++count;
    return count;
}

// An open window with this section is reused and stays where it is; stored bounds go only to a new
// one.
IEditWindow& NeedWindow(const TCustomIniFile& desktop, const std::string& section) {
    for (IEditWindow* window : AllWindows())
        if (SameText(FormOf(*window).DeskSection(), section))
            return *window;
    IEditWindow& window = NewWindow();
    if (const auto bounds = ReadWindowBounds(desktop, section))
        FormOf(window).SetFloatingBounds(*bounds);
    return window;
}

bool IsSpare(IEditWindow& window) {
    return window.Pages().empty() && !FormOf(window).IsDocked();
}

// Walks a copy of the window list, so a window that leaves the list as it is freed does not upset
// the loop.
void FreeSpareWindows(bool keepFirst) {
    for (IEditWindow* window : AllWindows())
        if (IsSpare(*window) && !(keepFirst && FormOf(*window).DeskSection() == WindowSection(0)))
            DesktopSide(*window).Free();
}

// `loaded` is shared by all windows of one load: if two of them name view 2, the first gets it and
// the second skips it.
void LoadPages(const TCustomIniFile& desktop, const std::string& section, IEditWindow& window, std::set<int>& loaded) {
    auto update = Updating(DesktopSide(window));
    for (const int tab : NumberedKeys(desktop, section, "View", "ViewCount")) {
        const int view = desktop.ReadInteger(section, Format("View%d", tab), -1);
        if (view < 0 || !desktop.SectionExists(ViewSection(view)) || !loaded.insert(view).second)
            continue;
        const std::string type = desktop.ReadString(ViewSection(view), "CustomEditViewType", "TEditView");
        if (const auto load = EditViewManager().FindEditViewType(type))
            Guarded([&] { load(desktop, ViewSection(view), window); });
    }
}

/// `base` is the number of pages that the window had before.
void SelectStoredPage(const TCustomIniFile& desktop, const std::string& section, IEditWindow& window, size_t base) {
    const auto pages = window.Pages();
    if (pages.empty())
        return;
    // With 2 pages there before and a stored 1, the index is 3. A stored file name overrides this,
    // and if no page has it, the index is past the end and the first page is taken.
    size_t index = base + std::max(0, desktop.ReadInteger(section, "CurrentView"));
    if (const std::string name = desktop.ReadString(section, "CurrentEditView"); !name.empty())
        index = std::ranges::find_if(pages, [&](auto* page) { return SameFileName(page->GetFileName(), name); }) -
                pages.begin();
    TCustomEditView& page = *pages[index < pages.size() ? index : 0];
    window.SelectEditView(page, page.GetSavedViewIdentifier());
    window.Raise(TWindowRaise::Activate);
}

// `viewCount` runs on across windows: after one with 3 pages, the next starts at View3. In the
// window's section the key has the tab's number and the value the view's.
void SavePages(TCustomIniFile& desktop, IEditWindow& window, int& viewCount) {
    const std::string section = FormOf(window).DeskSection();
    const auto pages = window.Pages();
    desktop.WriteInteger(section, "ViewCount", std::ssize(pages));
    if (TCustomEditView* current = window.SelectedPage()) {
        // A name still finds its page when an earlier one was left out on loading, which would
        // shift an index.
        if (const std::string name = current->GetFileName(); !name.empty())
            desktop.WriteString(section, "CurrentEditView", name);
        else
            desktop.WriteInteger(section, "CurrentView", std::ranges::find(pages, current) - pages.begin());
        DesktopSide(window).SaveCurrentViewTab();
    }
    for (int tab = 0; TCustomEditView * page : pages) {
        const int view = viewCount++;
        desktop.WriteInteger(section, Format("View%d", tab++), view);
        desktop.WriteString(ViewSection(view), "CustomEditViewType", ClassName(typeid(*page)));
        page->SaveViewState(desktop, ViewSection(view));
    }
}

}  // namespace

void LoadEditViews(const TCustomIniFile& desktop) {
    std::set<int> loaded;
    for (int number = 0, count = StoredWindowCount(desktop); number < count; ++number) {
        const std::string section = WindowSection(number);
        IEditWindow& window = NeedWindow(desktop, section);
        // Taken before LoadPages adds to the window, or the stored index would count from the
        // wrong page.
        const size_t base = window.Pages().size();
        LoadPages(desktop, section, window, loaded);
        SelectStoredPage(desktop, section, window, base);
    }
    FreeSpareWindows(false);
}

void SaveEditViews(TCustomIniFile& desktop) {
    const auto windows = AllWindows();
    desktop.WriteInteger("Modules", "EditWindowCount", std::ssize(windows));
    int viewCount = 0;
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        SavePages(desktop, **window, viewCount);
}

void OpenEditWindows(const TCustomIniFile& layout) {
    const int count = StoredWindowCount(layout);
    if (TDocModule* project = ActiveProjectModule(); project && EditWindows) {
        if (AllWindows().empty())
            project->ShowEditor(true);
        // Each further window gets a clone of this page, since FreeSpareWindows would later free
        // an empty undocked one. With 1 window open and 3 stored, two clones are made; surplus
        // windows stay.
        TCustomEditView* page = AllWindows().empty() ? nullptr : AllWindows().front()->SelectedPage();
        while (page && page->GetCanCloneView() && std::ssize(AllWindows()) < count)
            page->CloneEditView(NewWindow());
    }
    if (count > 0)
        EditWindows->NeedTopWindow();
}

void LoadEditWindowStates(const TCustomIniFile& layout) {
    for (IEditWindow* window : AllWindows()) {
        TDesktopForm& form = FormOf(*window);
        if (layout.SectionExists(form.DeskSection()))
            Guarded([&] {
                DesktopSide(*window).LoadDesktopFormInstances(layout);
                form.LoadWindowState(layout);
            });
        // Comes after the stored state, so that a layout cannot leave a window with pages hidden.
        if (!window->Pages().empty())
            form.show();
    }
    FreeSpareWindows(true);
}

void SaveEditWindowStates(TCustomIniFile& layout, bool isProject) {
    const auto windows = AllWindows();
    layout.WriteInteger("Modules", "EditWindowCount", std::ssize(windows));
    for (IEditWindow* window : windows)
        FormOf(*window).SaveWindowState(layout, isProject);
}

}  // namespace tavrin
