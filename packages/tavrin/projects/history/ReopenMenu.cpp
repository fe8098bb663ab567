#include "tavrin/projects/history/ReopenMenu.h"

#include <QApplication>
#include <QScreen>

#include "base/Errors.h"
#include "base/Format.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/history/ReopenMenuOptionsPage.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/PathDisplay.h"
#include "ui/Application.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr std::string_view Accelerators = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

/// Reopens what the entry names, once the open group has closed should it start a new one. The open itself may come
/// once a large file has been read ahead, after this has returned: the command holds it there.
void Reopen(TClosedFileList& list, const std::string& fileName) {
    TClosedFile* closed = list.Find(fileName);
    if (!closed)
        return;
    ReOpenClosedFile(*closed, [&list, fileName](const std::function<void()>& open) {
        const TOpenOnceClosed command([&list, fileName] { Reopen(list, fileName); });
        try {
            open();
        } catch (const EAbort&) {
            // Stopped to go on once the open group has closed, or the user kept it: nothing went wrong.
            if (!command.Stopped())
                throw;
        }
    });
}

void AddEntries(TMenu& menu, TClosedFileList& list, size_t accelerator, bool showAccelerators) {
    // The menu opens beside the one it belongs to, on that one's screen.
    const QWidget* from = menu.parentWidget() ? menu.parentWidget() : tessel::Application().DialogOwner();
    const QScreen* screen = from ? from->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, paths are cut to the width of a small one.
    const int width = (screen ? screen->availableGeometry().width() : 1024) / 10 * 4;
    for (const auto& entry : list.Items()) {
        std::string caption = EscapeHotkeys(CompactPath(entry->FileName, menu.font(), width));
        if (showAccelerators && accelerator < Accelerators.size())
            caption = Format("&%s %s", Accelerators[accelerator], caption);
        ++accelerator;
        menu.Add({.Caption = caption, .Hint = entry->FileName,
                  .Execute = [&list, fileName = entry->FileName] { ReopenForTheUser(list, fileName); }});
    }
}

}  // namespace

void ReopenForTheUser(TClosedFileList& list, const std::string& fileName) {
    const auto reopen = [&list, fileName] { Reopen(list, fileName); };
    // A project reopens once a build in the background has stopped and the programs being debugged have ended, which
    // the user is asked first; the window goes on meanwhile, and the project last chosen then wins.
    static const bool waiter = false;
    if (&list == &ClosedProjectList)
        ChangeProjectsThen(reopen, &waiter);
    else
        AfterClosesThatWait(reopen);
}

void AppendClosedFiles(TMenu& menu, bool showAccelerators) {
    menu.Clear();
    AddEntries(menu, ClosedProjectList, 0, showAccelerators);
    if (!ClosedProjectList.Items().empty() && !ClosedFileList.Items().empty())
        menu.AddSeparator();
    // A file keeps its accelerator however many projects are listed.
    AddEntries(menu, ClosedFileList, ClosedProjectList.Capacity(), showAccelerators);
}

void AttachReopenMenu(TMenu& menu) {
    menu.Opening.Add(&menu, [&menu] {
        AppendClosedFiles(menu, true);
        if (!menu.actions().isEmpty())
            menu.AddSeparator();
        menu.Add({.Name = "ReopenPropertiesItem", .Caption = "&Properties...", .Execute = ShowReopenMenuProperties});
    });
}

}  // namespace tavrin
