/*
 * Asks the user where a source file lies that the debugger cannot find, and offers that question
 * to the IDE through an extension slot. The query object in the slot runs the modal dialog by way
 * of GetSourceFileLocation and turns its result into an optional answer. The dialog does not close
 * on OK until the typed path, with its root macro expanded, names an existing file. Browse writes
 * its choice into the same edit, so typed and chosen paths go through one check.
 */
#include "drossel/engine/DebugFindFile.h"

#include <QCheckBox>
#include <QLineEdit>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "drossel/engine/SourceLocations.h"
#include "plugin-api/Debugger.h"
#include "plugin-api/Personalities.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace drossel {
namespace {

constexpr int FindFileHelpContext = 3380;

class TDebugFindFileDlg : public TDialog {
public:
    explicit TDebugFindFileDlg(std::string_view fileName)
        : TDialog(Format("Source File not Found: %s", fileName), FindFileHelpContext),
          FFileNameEdit(Edit("FileNameEdit", fileName)),
          FAddPath(CheckBox("cbAddPath", "&Add directory to Debug Source Path", true)) {
        SetBody(Column{Panel(Column{"&Path to source file:", Row{Stretch(FFileNameEdit),
                                                                 Button("BrowseButton", "&Browse...", [this] { Browse(); })},
                                    FAddPath},
                             TMargins::Usual),
                       Buttons(Ok | Cancel | TModalResult::Ignore | Help)});
    }

    std::string Path() const { return tavrin::ExpandRootMacro(Text(FFileNameEdit)); }
    bool AddToPath() const { return FAddPath->isChecked(); }

protected:
    // Only OK is checked; Cancel and Ignore close the dialog whatever the edit holds. Returning
    // false keeps it open, so that the user can correct the path.
    bool CloseQuery(TModalResult result) override {
        if (result != Ok || FileExists(Path()))
            return true;
        ShowError(Format("File %s not found", Text(FFileNameEdit)));
        return false;
    }

private:
    void Browse() {
        TFileDialog dialog;
        dialog.Filter = SourceFileFilters(Path());
        dialog.InitialDir = ExtractFileDir(Path());
        dialog.FileName = ExtractFileName(Path());
        if (const auto chosen = dialog.Open())
            FFileNameEdit->setText(ToQt(*chosen));
    }

    QLineEdit* FFileNameEdit;
    QCheckBox* FAddPath;
};

}  // namespace

std::string SourceFileFilters(std::string_view fileName) {
    TStrings filters;
    const auto add = [&](const Ref<IOTADebuggerTrait>& trait) {
        if (!trait)
            return;
        const std::string filter = trait->GetSourceFileFilter();
        // The file's own personality comes round again in the loop over all of them, and its
        // filter must not be listed twice. With filter A for the file's personality and A and B
        // among all, the result is A, B, then the entry for any file.
        if (!filter.empty() && std::ranges::none_of(filters, [&](const auto& known) { return SameText(known, filter); }))
            filters.push_back(filter);
    };
    if (const auto personalities = PersonalityServices()) {
        std::string personality = personalities->GetFilePersonality(fileName);
        if (personality.empty())
            personality = personalities->GetCurrentPersonality();
        add(personalities->FindTrait<IOTADebuggerTrait>(personality));
        for (const auto& each : personalities->GetPersonalities())
            add(personalities->FindTrait<IOTADebuggerTrait>(each));
    }
    // Added outside the services check, so the list has an entry even when no personality gives a
    // filter.
    filters.emplace_back("Any file (*.*)|*.*");
    return Join(filters, "|");
}

TModalResult GetSourceFileLocation(std::string_view fileName, std::string& path, bool& addToPath) {
    TDebugFindFileDlg dialog(fileName);
    const TModalResult result = dialog.ShowModal();
    if (result == Ok) {
        path = dialog.Path();
        addToPath = dialog.AddToPath();
    }
    return result;
}

namespace {

class TSourceFileQuery : public ISourceFileQuery {
public:
    std::optional<TFoundSourceFile> AskForSourceFile(std::string_view fileName) override {
        TFoundSourceFile found;
        switch (GetSourceFileLocation(fileName, found.Path, found.AddDirectory)) {
        case TModalResult::Ok: return found;
        // Ignore is an answer without a file, while Cancel gives no answer at all: the caller can
        // tell them apart by whether the optional holds a value.
        case TModalResult::Ignore: return TFoundSourceFile{};
        default: return std::nullopt;
        }
    }
};

tavrin::TOTAExtensionSlot FQuerySlot;

}  // namespace

void InitDebugFindFile() {
    // A repeated call leaves the query that is already in the slot.
    if (!FQuerySlot.Added())
        FQuerySlot.Add(New<TSourceFileQuery>());
}

void DoneDebugFindFile() {
    FQuerySlot.Remove();
}

}  // namespace drossel
