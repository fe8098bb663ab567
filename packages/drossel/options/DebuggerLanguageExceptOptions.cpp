/*
 * Shows the language exception entries as a tick list and edits them in a private copy until the
 * sheet is stored. Row i of the list and element i of the vector are the same entry, and the
 * methods here depend on that: Fill builds both, adding and removing change both, and Apply reads
 * the ticks back by row number. Entries below FDefLangExCount come first and cannot be removed.
 * The two free functions register the page class and take it away again by its class name.
 */
#include "drossel/options/DebuggerLanguageExceptOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "base/Format.h"
#include "drossel/engine/VornDebugOpts.h"
#include "drossel/options/VornOptionsSheet.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace drossel {
namespace {

using K = TControlKind;
constexpr TDescribedControl LangExceptControls[] = {
    {K::CheckBox, "cbLanguageExcept", "&Notify on language exceptions"},
    {K::Group, "gbIgnoreExcept", " &Exception types to ignore "},
    {K::Button, "AddButton", "&Add...", "gbIgnoreExcept"},
    {K::Button, "RemoveButton", "&Remove", "gbIgnoreExcept"},
};
constexpr TPageDescription LangExceptPage{"TDebuggerLangExceptOptions", "Language Exceptions",
                                          "Debugger Options.Olvanta Debuggers", 2093, LangExceptControls};

/// A working copy of the options' language exceptions, which the options take over only after OK.
class TDebuggerLangExceptOptions : public TVornOptionsSheet {
public:
    TDebuggerLangExceptOptions() : TVornOptionsSheet(LangExceptPage) {
        setMinimumSize(300, 200);
        auto* ignore =
            Group(LangExceptPage, "gbIgnoreExcept", Column{Stretch(FList), Row{Stretch(), FAddButton, FRemoveButton}});
        SetBody(Column{FNotify, Stretch(ignore)});
        Connect(FList, &QListWidget::currentRowChanged, this, [this] { ExceptListBoxClick(); });
        // Nothing is selected yet, so this first call starts the page with Remove disabled.
        ExceptListBoxClick();
    }

private:
    void Fill(const TVornDebugOptions& options) override {
        FExceptionClasses = options.ExceptionClassesList();
        FDefLangExCount = options.DefLangExCount();
        FNotify->setChecked(options.StopOnLanguageExceptions());
        FList->clear();
        for (const TLanguageException& entry : FExceptionClasses)
            AddItem(entry);
        ExceptListBoxClick();
    }

    void Apply(TVornDebugOptions& options) override {
        // A tick means that the exception is ignored. The vector gets the ticks only here, so
        // until then its flags may lag behind the list.
        for (int row = 0; row < FList->count(); ++row)
            FExceptionClasses[row].IgnoreException = FList->item(row)->checkState() == Qt::Checked;
        // The move empties the working copy, so Apply works for a single call. The base sheet's
        // Store sees to that.
        options.SetExceptionClassesList(std::move(FExceptionClasses));
        options.SetStopOnLanguageExceptions(FNotify->isChecked());
    }

    void AddItem(const TLanguageException& entry) {
        auto* item = new QListWidgetItem(ToQt(entry.DisplayName), FList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.IgnoreException ? Qt::Checked : Qt::Unchecked);
    }

    void AddClick() {
        const auto name = tavrin::AddLangExDialog();
        if (!name)
            return;
        // A name already present is refused before the vector or the list is touched, so both stay
        // in step when this throws.
        if (std::ranges::find(FExceptionClasses, *name, &TLanguageException::ExceptionName) != FExceptionClasses.end())
            throw ENonAIRException(Format("Exception Type '%s' is already in the exception list", *name));
        // The reference points into the vector and holds only until the vector next grows; AddItem
        // merely reads it.
        const TLanguageException& entry = FExceptionClasses.emplace_back(*name, *name, TStrings{*name}, true);
        AddItem(entry);
        FList->setCurrentRow(FList->count() - 1);
    }

    void RemoveClick() {
        const int row = FList->currentRow();
        // With 2 fixed entries and 5 rows, only rows 2 to 4 pass. Without a selection the row is
        // -1, which is refused too.
        if (row < FDefLangExCount || row >= static_cast<int>(FExceptionClasses.size()))
            return;
        FExceptionClasses.erase(FExceptionClasses.begin() + row);
        // Taking an item out of a QListWidget hands it to the caller, so it must be deleted here.
        delete FList->takeItem(row);
        // The current row may have a new number after the removal, so the button is worked out
        // again.
        ExceptListBoxClick();
    }

    /// The entries of the personalities stay.
    void ExceptListBoxClick() {
        const int row = FList->currentRow();
        FRemoveButton->setEnabled(row >= 0 && row >= FDefLangExCount);
    }

    QCheckBox* FNotify = CheckBox(LangExceptPage, "cbLanguageExcept");
    QListWidget* FList = ListBox("ExceptListBox");
    QPushButton* FAddButton = Button(LangExceptPage, "AddButton", [this] { AddClick(); });
    QPushButton* FRemoveButton = Button(LangExceptPage, "RemoveButton", [this] { RemoveClick(); });
    std::vector<TLanguageException> FExceptionClasses;
    int FDefLangExCount = 0;
};

}  // namespace

void InitDebuggerLanguageExceptOptions() {
    RegisterPropertySheetClass<TDebuggerLangExceptOptions>(LangExceptPage);
}

void DoneDebuggerLanguageExceptOptions() {
    UnregisterPropertySheetClass(LangExceptPage.ClassName);
}

}  // namespace drossel
