/*
 * Adds to the base new-component page a button that opens the search path as an ordered list of
 * folders, and registers and unregisters both page classes under the names by which dialogs ask
 * for them.
 */
#include "pellam/packages/creators/ComponentExpertPage.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/Format.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

// InitComponentExpertPages goes by position, so the order matters: entry 0 names the base page,
// entry 1 the derived one.
constexpr const char* PageClasses[] = {"TPackageCompExpertPage", "TCompExpertPage"};

}  // namespace

TCompExpertPage::TCompExpertPage() {
    QLineEdit* searchPath = SearchPathEdit();
    auto* edit = Button("SearchPathBtn", "...", [searchPath] {
        searchPath->setText(ToQt(tavrin::DirListDialog(
            Text(searchPath), {.Caption = "Directories", .LabelText = Format("Ordered list of %s paths:", "Search")})));
    });
    // Beside the edit, in the row that holds it.
    for (auto* row : findChildren<QBoxLayout*>())
        if (row->indexOf(searchPath) >= 0) {
            row->addWidget(edit);
            break;
        }
}

void InitComponentExpertPages() {
    RegisterPropertySheetClass<TPackageCompExpertPage>(PageClasses[0]);
    RegisterPropertySheetClass<TCompExpertPage>(PageClasses[1]);
}

void DoneComponentExpertPages() {
    for (const char* name : PageClasses)
        UnregisterPropertySheetClass(name);
}

}  // namespace pellam
