/*
 * Lets the user name packages to build with and the search path for finding them. A browse
 * director, created in SetPackageList, works on the dialog's two edits, answers the Browse button,
 * follows changes and validates on OK. SetPackageList therefore has to be called before the dialog
 * is shown. The results are read back from the text of the edits on request.
 */
#include "pellam/packages/packagedialogs/PakAddP.h"

#include <QLineEdit>
#include <QPushButton>

#include "base/Paths.h"
#include "pellam/packages/packagelist/PakList.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/project-manager/browsing/PakUtil.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int HelpContext = 1408;

}  // namespace

TAddPackageDlg::TAddPackageDlg()
    : TDialog("Add Runtime Package", HelpContext),
      FEditFileName(Edit("EditFileName")),
      FEditSearchPath(Edit("EditSearchPath")),
      FBrowseButton(Button("BrowseButton", "&Browse...", [this] {
          if (FDirector && FDirector->OpenButtonClick())
              SetDefaultButton();
      })) {
    auto* pathButton = Button("EditSearchPathButton", "...", [this] { EditSearchPath(); });
    SetBody(Column{Form{{"&Package name:", Row{Stretch(FEditFileName), FBrowseButton}},
                        {"&Search path:", Row{Stretch(FEditSearchPath), pathButton}}},
                   Stretch(), Buttons(Ok | Cancel | Help)});
    OnChange({FEditFileName, FEditSearchPath}, [this] {
        if (FDirector)
            FDirector->EditChange();
        SetDefaultButton();
    });
    // EAbort stops the acceptance. A dialog without a director is refused just like one whose
    // input fails validation.
    OnAccept([this] {
        if (!FDirector || !FDirector->Validate())
            throw EAbort();
    });
    SetDefaultButton();
}

TAddPackageDlg::~TAddPackageDlg() = default;

void TAddPackageDlg::SetPackageList(TPackageList& list) {
    FPackageList = &list;
    FDirector = tavrin::GetBrowsePackageFileDirector()(nullptr);
    FDirector->Initialize(*FEditFileName, *FEditSearchPath, list.SearchPath);
    FDirector->SetFilePath({});
}

// An entry whose stem is empty is dropped; a file such as Grid.bpl yields Grid. The returned
// reference is to a member that the next call clears and refills.
const TStrings& TAddPackageDlg::GetResultFiles() {
    // Each package chosen is one entry: the caller builds with every one of them.
    FResultFiles.clear();
    for (const std::string& file : tavrin::ListFilesString(Text(FEditFileName)))
        if (std::string name = ExtractFileStem(file); !name.empty())
            FResultFiles.push_back(std::move(name));
    return FResultFiles;
}

// Refills FResultFiles too, so a reference obtained earlier from GetResultFiles sees the rebuilt
// list.
std::string TAddPackageDlg::GetResultFileName() {
    const TStrings& files = GetResultFiles();
    return files.empty() ? std::string() : files.front();
}

std::string TAddPackageDlg::GetResultSearchPath() const {
    return Text(FEditSearchPath);
}

// Enter goes to Browse while the name is empty and to OK once it holds text.
void TAddPackageDlg::SetDefaultButton() {
    const bool named = !Text(FEditFileName).empty();
    if (QPushButton* ok = StandardButton(TModalResult::Ok)) {
        // Both properties change together, because in Qt an auto-default button becomes the
        // default when it gets the focus.
        ok->setDefault(named);
        ok->setAutoDefault(named);
    }
    FBrowseButton->setDefault(!named);
    FBrowseButton->setAutoDefault(!named);
}

void TAddPackageDlg::EditSearchPath() {
    SetText(FEditSearchPath, tavrin::DirListDialog(Text(FEditSearchPath),
                                                   {.Caption = "Directories",
                                                    .LabelText = "Ordered list of Search paths:",
                                                    .ValidatePaths = true,
                                                    .Browse = true}));
}

}  // namespace pellam
