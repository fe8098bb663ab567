#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "controls/PropControls.h"
#include "pellam/personality/options/LibraryOptions.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr char SarvikArea[] = "Environment Options.Sarvik Options";

/// A path row; its label is the page description's label of the box.
struct TPathRow {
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
    {"ecLibraryPath", "bDirSearch", &TOptions::LibraryPath, "hlLibraryPath", "Library"},
    {"ecDLLOutput", "bSPLOutput", &TOptions::PackageSPLOutput, "hlSPLOutput"},
    {"ecSCPOutput", "bSCPOutput", &TOptions::PackageSCPOutput, "hlSCPOutput"},
    {"ecBrowsing", "bBrowsing", &TOptions::BrowsingPath, "hlBrowsingPath", "Browsing"},
    {"ecNamespaceSearchPath", "bNamespace", &TOptions::NamespaceSearchPath, "hlNamespaceSearchPath", "Namespace"},
    {"ecDebugSCUPath", "bDebugSCU", &TOptions::DebugSCUPath, "hlDebugSCUPath", "Debug SCU"},
};
constexpr TPathRow HeaderRows[] = {
    {"ecHppOutputDir", "bHppOutputDirectory", &TOptions::HPPOutputDirectory, "hlHppOutputDirectory"},
};
constexpr TPathRow TranslatedRows[] = {
    {"ecTranslatedLibraryPath", "bTranslatedLibrary", &TOptions::TranslatedLibraryPath, "hlTranslatedLibraryPath",
     "Translated Library"},
    {"ecTranslatedDebugLibraryPath", "bTranslatedDebugLibrary", &TOptions::TranslatedDebugLibraryPath,
     "hlTranslatedDebugLibraryPath", "Translated Debug Library"},
    {"ecTranslatedResourcePath", "bTranslatedResource", &TOptions::TranslatedResourcePath, "hlTranslatedResourcePath",
     "Translated Resource"},
};
// clang-format on

using K = TControlKind;

/// The rows of the library pages: those of the group, then the one below it.
constexpr TDescribedControl LibraryRowControls[] = {
    {K::Label, "", "Li&brary path:", "gbDirectories", "ecLibraryPath"},
    {K::Label, "", "Pac&kage output directory:", "gbDirectories", "ecDLLOutput"},
    {K::Label, "", "SCP output di&rectory:", "gbDirectories", "ecSCPOutput"},
    {K::Label, "", "Bro&wsing path:", "gbDirectories", "ecBrowsing"},
    {K::Label, "", "&Namespace prefixes:", "gbDirectories", "ecNamespaceSearchPath"},
    {K::Label, "", "Debug &SCU path:", "gbDirectories", "ecDebugSCUPath"},
    {K::Label, "", "&HPP output directory:", "", "ecHppOutputDir"},
};
constexpr TDescribedControl AllPlatformsGroup[] = {{K::Group, "gbDirectories", "Directories (all platforms)"}};
constexpr TDescribedControl LocalGroup[] = {{K::Group, "gbDirectories", "Directories - Linux64"}};
constexpr TDescribedControl Linux32Group[] = {{K::Group, "gbDirectories", "Directories - Linux32"}};
constexpr TDescribedControl OSX32Group[] = {{K::Group, "gbDirectories", "Directories - OS X 32"}};
constexpr auto AllPlatformsControls = JoinControls(AllPlatformsGroup, LibraryRowControls);
constexpr auto LocalControls = JoinControls(LocalGroup, LibraryRowControls);
constexpr auto Linux32Controls = JoinControls(Linux32Group, LibraryRowControls);
constexpr auto OSX32Controls = JoinControls(OSX32Group, LibraryRowControls);
constexpr char PlatformLibraryArea[] = "Environment Options.Sarvik Options.Library";
constexpr TPageDescription LibraryPages[] = {
    {"TLibraryOptions", "Library", SarvikArea, 1875, AllPlatformsControls},
    {"TLibraryOptionsLinux64", cLinux64Platform, PlatformLibraryArea, 1875, LocalControls},
    {"TLibraryOptionsLinux32", cLinux32Platform, PlatformLibraryArea, 1875, Linux32Controls},
    {"TLibraryOptionsOSX32", cOSX32Platform, PlatformLibraryArea, 1875, OSX32Controls},
};

constexpr TDescribedControl TranslatedControls[] = {
    {K::Group, "gbDirectories", "Directories"},
    {K::Label, "", "&Translated Library path:", "gbDirectories", "ecTranslatedLibraryPath"},
    {K::Label, "", "Translated &Debug SCU path:", "gbDirectories", "ecTranslatedDebugLibraryPath"},
    {K::Label, "", "Translated &Resource path:", "gbDirectories", "ecTranslatedResourcePath"},
};
constexpr TPageDescription TranslatedPage{"TLocaleLIbraryOptions", "Library - Translated", SarvikArea, 2106,
                                          TranslatedControls};

constexpr TDescribedControl SarvikControls[] = {{K::Label, "lbSelectOption", "Please select an option on the left."}};
constexpr TPageDescription SarvikPage{"TSarvikOptions", "Sarvik Options", "Environment Options", 1874, SarvikControls};

const TPageDescription& LibraryPage(std::string_view platform) {
    for (const TPageDescription& page : LibraryPages)
        if (page.Caption == (platform.empty() ? "Library" : platform))
            return page;
    throw Exception(Format("There is no library page for the platform %s", platform));
}

std::string Browse(const TPageDescription& page, const TPathRow& row, const std::string& text) {
    if (!row.ListOf)
        return SelectDirectory(StripHotkey(page.LabelOf(row.BoxName).Caption), ExpandRootMacro(text)).value_or(text);
    if (row.Field == &TOptions::NamespaceSearchPath)
        return DirListDialog(text, {"Namespace Prefixes", "Namespace prefixes:"});
    return DirListDialog(text, {.Caption = "Directories",
                                .LabelText = Format("Ordered list of %s paths:", row.ListOf),
                                .ValidatePaths = true,
                                .Browse = true});
}

TLayoutItem PathEditors(const TPageDescription& page, std::span<const TPathRow> rows, TOptions& options) {
    auto* form = new QFormLayout;
    for (const TPathRow& row : rows) {
        auto* box = new THistoryPropComboBox(row.BoxName, options.HistoryLists, row.HistoryList, &(options.*row.Field));
        box->OnGetHintText = [box] { return Join(SplitList(ExpandRootMacro(box->Text())), "\n"); };
        auto* button =
            Button(row.ButtonName, "...", [&page, &row, box] { box->SetText(Browse(page, row, box->Text())); });
        button->setFixedWidth(button->sizeHint().height());
        QLabel* label = FieldLabel(page, row.BoxName);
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
    auto* page = new TPropertySheet(SarvikPage);
    page->SetBody(Column{Label(SarvikPage, "lbSelectOption"), Stretch()});
    return page;
}

TPropertySheet* NewLibraryOptionsPage(std::string_view platform) {
    const TPageDescription& d = LibraryPage(platform);
    auto* page = new TPropertySheet(d);
    QGroupBox* group = Group(d, "gbDirectories", PathEditors(d, LibraryRows, PasCppEnvOptions(platform)));
    QWidget* below = Panel(PathEditors(d, HeaderRows, PasCppEnvOptions()));
    page->SetBody(Column{group, below, Stretch()});
    AlignRowLabels(*page, *group, *below);
    StoreOnAccept(*page, PasCppEnvOptions(platform));
    return page;
}

TPropertySheet* NewLocaleLibraryOptionsPage() {
    auto* page = new TPropertySheet(TranslatedPage);
    page->SetBody(
        Column{Group(TranslatedPage, "gbDirectories", PathEditors(TranslatedPage, TranslatedRows, PasCppEnvOptions())),
               Stretch()});
    StoreOnAccept(*page, PasCppEnvOptions());
    return page;
}

void RegisterLibraryPages() {
    RegisterPageDescription(SarvikPage);
    RegisterPropertySheetClass(SarvikPage.ClassName, NewSarvikOptionsPage);
    // The page of the paths that all platforms share has no platform.
    for (const TPageDescription& page : LibraryPages) {
        const std::string platform = page.Caption == "Library" ? std::string() : std::string(page.Caption);
        RegisterPageDescription(page);
        RegisterPropertySheetClass(page.ClassName, [platform] { return NewLibraryOptionsPage(platform); });
    }
    RegisterPageDescription(TranslatedPage);
    RegisterPropertySheetClass(TranslatedPage.ClassName, NewLocaleLibraryOptionsPage);
}

}  // namespace pellam
