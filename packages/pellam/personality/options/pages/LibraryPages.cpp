#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

#include "base/Format.h"
#include "controls/PropControls.h"
#include "pellam/personality/options/LibraryOptions.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr char SarvikArea[] = "Environment Options.Sarvik Options";

struct TPathRow {
    const char* Label;
    const char* BoxName;
    const char* ButtonName;
    TStringPropField TPasCppEnvOptions::* Field;
    const char* HistoryList;
    /// What its list editor calls the paths. Null for a single directory.
    const char* ListOf = nullptr;
};

using TOptions = TPasCppEnvOptions;
// clang-format off
constexpr TPathRow LibraryRows[] = {
    {"Li&brary path:", "ecLibraryPath", "bDirSearch", &TOptions::LibraryPath, "hlLibraryPath", "Library"},
    {"Pac&kage output directory:", "ecDLLOutput", "bSPLOutput", &TOptions::PackageSPLOutput, "hlSPLOutput"},
    {"SCP output di&rectory:", "ecSCPOutput", "bSCPOutput", &TOptions::PackageSCPOutput, "hlSCPOutput"},
    {"Bro&wsing path:", "ecBrowsing", "bBrowsing", &TOptions::BrowsingPath, "hlBrowsingPath", "Browsing"},
    {"&Namespace prefixes:", "ecNamespaceSearchPath", "bNamespace", &TOptions::NamespaceSearchPath,
     "hlNamespaceSearchPath", "Namespace"},
    {"Debug &SCU path:", "ecDebugSCUPath", "bDebugSCU", &TOptions::DebugSCUPath, "hlDebugSCUPath", "Debug SCU"},
};
constexpr TPathRow HeaderRows[] = {
    {"&HPP output directory:", "ecHppOutputDir", "bHppOutputDirectory", &TOptions::HPPOutputDirectory,
     "hlHppOutputDirectory"},
};
constexpr TPathRow TranslatedRows[] = {
    {"&Translated Library path:", "ecTranslatedLibraryPath", "bTranslatedLibrary", &TOptions::TranslatedLibraryPath,
     "hlTranslatedLibraryPath", "Translated Library"},
    {"Translated &Debug SCU path:", "ecTranslatedDebugLibraryPath", "bTranslatedDebugLibrary",
     &TOptions::TranslatedDebugLibraryPath, "hlTranslatedDebugLibraryPath", "Translated Debug Library"},
    {"Translated &Resource path:", "ecTranslatedResourcePath", "bTranslatedResource", &TOptions::TranslatedResourcePath,
     "hlTranslatedResourcePath", "Translated Resource"},
};
// clang-format on

std::string Browse(const TPathRow& row, const std::string& text) {
    if (!row.ListOf)
        return SelectDirectory(StripHotkey(row.Label), ExpandRootMacro(text)).value_or(text);
    if (row.Field == &TOptions::NamespaceSearchPath)
        return DirListDialog(text, {"Namespace Prefixes", "Namespace prefixes:"});
    return DirListDialog(text, {.Caption = "Directories",
                                .LabelText = Format("Ordered list of %s paths:", row.ListOf),
                                .ValidatePaths = true,
                                .Browse = true});
}

TLayoutItem PathEditors(std::span<const TPathRow> rows, TOptions& options) {
    auto* form = new QFormLayout;
    for (const TPathRow& row : rows) {
        auto* box = new THistoryPropComboBox(row.BoxName, options.HistoryLists, row.HistoryList, &(options.*row.Field));
        box->OnGetHintText = [box] { return Join(SplitList(ExpandRootMacro(box->Text())), "\n"); };
        auto* button = Button(row.ButtonName, "...", [&row, box] { box->SetText(Browse(row, box->Text())); });
        button->setFixedWidth(button->sizeHint().height());
        QLabel* label = Label({}, row.Label);
        label->setBuddy(box);
        form->addRow(label, Row{Stretch(box), button}.Layout);
    }
    return form;
}

/// Gives the labels of all path rows on the page one width, and the rows below the group its frame and margins,
/// so that rows inside and outside the group line up.
void AlignRowLabels(QWidget& page, QGroupBox& group, QWidget& below) {
    group.ensurePolished();
    const QMargins frame = group.contentsMargins() + group.layout()->contentsMargins();
    below.layout()->setContentsMargins(frame.left(), 0, frame.right(), 0);

    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    int widest = 0;
    for (const QLabel* label : labels)
        widest = label->buddy() ? std::max(widest, label->sizeHint().width()) : widest;
    for (QLabel* label : labels)
        if (label->buddy())
            label->setMinimumWidth(widest);
}

void StoreOnAccept(TPropertySheet& page, TOptions& options) {
    page.On<TStoreMessage>([&options] {
        options.HistoryLists.UpdateHistoryLists(false);
        if (options.LibraryOpts.HasUnsavedValues())
            options.Store();
    });
}

}  // namespace

TPropertySheet* NewSarvikOptionsPage() {
    auto* page = new TPropertySheet("Sarvik Options", "Environment Options", 1874);
    page->SetBody(Column{"Please select an option on the left.", Stretch()});
    return page;
}

TPropertySheet* NewLibraryOptionsPage(std::string_view platform) {
    auto* page = platform.empty() ? new TPropertySheet("Library", SarvikArea, 1875)
                                  : new TPropertySheet(platform, Concat({SarvikArea, ".Library"}), 1875);
    const std::string caption =
        platform.empty() ? "Directories (all platforms)" : "Directories - " + ReplaceStr(platform, "OSX", "OS X ");
    QGroupBox* group = Group(caption, PathEditors(LibraryRows, PasCppEnvOptions(platform)));
    QWidget* below = Panel(PathEditors(HeaderRows, PasCppEnvOptions()));
    page->SetBody(Column{group, below, Stretch()});
    AlignRowLabels(*page, *group, *below);
    StoreOnAccept(*page, PasCppEnvOptions(platform));
    return page;
}

TPropertySheet* NewLocaleLibraryOptionsPage() {
    auto* page = new TPropertySheet("Library - Translated", SarvikArea, 2106);
    page->SetBody(Column{Group("Directories", PathEditors(TranslatedRows, PasCppEnvOptions())), Stretch()});
    StoreOnAccept(*page, PasCppEnvOptions());
    return page;
}

}  // namespace pellam
