#include "tavrin/debugger/SymbolTables.h"

#include <QLineEdit>
#include <QPushButton>

#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

std::string Line(std::string_view module, std::string_view path) {
    return Concat({module, "=", path});
}

class TAddSymTabDlg : public TDialog {
public:
    TAddSymTabDlg(std::string_view module, std::string_view path)
        : TDialog(module.empty() ? "Add Symbol Table Search Path" : "Edit Symbol Table Search Path", 1672) {
        FModule->setText(ToQt(module));
        FPath->setText(ToQt(path));
        QPushButton* browse = Button("PathDirButton", "...", [this] {
            FPath->setText(ToQt(DirListDialog(FromQt(FPath->text()),
                                              {.Caption = "Directories",
                                               .LabelText = "Ordered list of Debug Symbol Search paths:"})));
        });
        SetBody(Column{Form{{"&Module name:", FModule}, {"&Symbol table path:", Row{Stretch(FPath), browse}}},
                       Buttons(Ok | Cancel | Help)});
        setMinimumWidth(560);
    }

    std::string Module() const { return Trim(FromQt(FModule->text())); }
    std::string Path() const { return FromQt(FPath->text()); }

private:
    bool CloseQuery(TModalResult result) override {
        if (result != Ok || !Module().empty())
            return true;
        ShowError("Module Name must not be blank");
        FModule->setFocus();
        return false;
    }

    QLineEdit* FModule = Edit("edtSymTabName");
    QLineEdit* FPath = Edit("edtSymTabPath");
};

}  // namespace

std::string TSymbolTableList::ModuleName(size_t row) const {
    return FLines[row].substr(0, FLines[row].find('='));
}

std::string TSymbolTableList::Path(size_t row) const {
    const size_t equals = FLines[row].find('=');
    return equals == std::string::npos ? "" : FLines[row].substr(equals + 1);
}

size_t TSymbolTableList::Add(std::string_view module, std::string_view path) {
    FLines.push_back(Line(module, path));
    return FLines.size() - 1;
}

size_t TSymbolTableList::Replace(size_t row, std::string_view module, std::string_view path) {
    FLines[row] = Line(module, path);
    return row;
}

std::optional<size_t> TSymbolTableList::Delete(size_t row) {
    FLines.erase(FLines.begin() + static_cast<ptrdiff_t>(row));
    if (FLines.empty())
        return std::nullopt;
    return std::min(row, FLines.size() - 1);
}

std::optional<size_t> TSymbolTableList::Move(size_t row, bool up) {
    if (FLines.size() < 2 || (up && row == 0) || (!up && row + 1 >= FLines.size()))
        return std::nullopt;
    const size_t target = up ? row - 1 : row + 1;
    std::swap(FLines[row], FLines[target]);
    return target;
}

std::optional<std::pair<std::string, std::string>> AddEditSymbolTablePath(std::string_view module,
                                                                         std::string_view path) {
    TAddSymTabDlg dialog(module, path);
    if (!dialog.Execute())
        return std::nullopt;
    return std::pair{dialog.Module(), dialog.Path()};
}

}  // namespace tavrin
