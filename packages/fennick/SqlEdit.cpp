/*
 * Runs a modal editor for one statement, with two lists that feed names into a memo. EditSQLText
 * builds the form, fills its table list, executes it and copies the memo back only on OK. The
 * current table drives the field list, which is read again through the caller's procedure at each
 * change. Fill comes after construction because its first selection is what loads the first
 * fields.
 */
#include "fennick/SqlEdit.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/StringList.h"
#include "fennick/SqlDesign.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace fennick {
namespace {

class TSQLEditForm : public TDialog {
public:
    TSQLEditForm(std::string_view sql, std::string_view tableName, std::string quoteChar, std::string schema,
                 TListFieldsProc fields)
        : TDialog("SQL Editor"), FQuoteChar(std::move(quoteChar)), FSchema(std::move(schema)),
          FFields(std::move(fields)) {
        FTableList = ListBox("TableList");
        FFieldList = ListBox("FieldList");
        FFieldList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        FMemo = Memo("SQLMemo", sql);
        // Goes through QuoteSqlName, so a table name that needs quoting enters the statement
        // already quoted.
        auto* addTable = Button("AddTableButton", "Add &Table to SQL", [this] {
            if (auto* item = FTableList->currentItem())
                Insert(QuoteSqlName(FromQt(item->text()), FQuoteChar));
        });
        // Collects the selected rows from top to bottom, not in the order they were clicked, and
        // inserts them as one text, such as "ID, NAME".
        auto* addField = Button("AddFieldButton", "Add &Field to SQL", [this] {
            TStrings names;
            for (int row = 0; row < FFieldList->count(); ++row)
                if (FFieldList->item(row)->isSelected())
                    names.push_back(QuoteSqlName(FromQt(FFieldList->item(row)->text()), FQuoteChar));
            if (!names.empty())
                Insert(Join(names, ", "));
        });
        // Connected before Fill selects a table; otherwise the field list would stay empty until
        // the user chose another one.
        Connect(FTableList, &QListWidget::currentTextChanged, this, [this](const QString& table) { ShowFields(table); });
        SetBody(Column{Row{Column{"&Tables", FTableList, addTable}, Column{"&Fields", FFieldList, addField}},
                       Column{"&SQL", FMemo}, Buttons(Ok | Cancel)});
        resize(480, 420);
        FInitialTable = ToQt(tableName);
    }

    void Fill(const TStrings& tables) {
        for (const auto& table : tables)
            FTableList->addItem(ToQt(table));
        // MatchFixedString compares whole names without regard to case, so "orders" finds
        // "ORDERS". With no match the first table is chosen.
        const auto found = FTableList->findItems(FInitialTable, Qt::MatchFixedString);
        if (!found.isEmpty())
            FTableList->setCurrentItem(found.front());
        else if (FTableList->count() > 0)
            FTableList->setCurrentRow(0);
    }

    std::string Text() const { return FromQt(FMemo->toPlainText()); }

private:
    void ShowFields(const QString& table) {
        // Cleared before the empty check, so losing the current table also empties the fields.
        FFieldList->clear();
        if (table.isEmpty())
            return;
        for (const auto& field : FFields(FromQt(table), FSchema))
            FFieldList->addItem(ToQt(field));
    }
    // The text replaces the memo's selection, if there is one. Focus returns to the memo so that
    // typing can go on after it.
    void Insert(const std::string& text) {
        FMemo->insertPlainText(ToQt(text));
        FMemo->setFocus();
    }

    std::string FQuoteChar, FSchema;
    TListFieldsProc FFields;
    QString FInitialTable;
    QListWidget *FTableList, *FFieldList;
    QPlainTextEdit* FMemo;
};

}  // namespace

std::string QuoteSqlName(std::string_view name, std::string_view quoteChar) {
    return FormatFieldNames({std::string(name)}, quoteChar);
}

bool EditSQLText(std::string& sql, std::string_view tableName, std::string_view quoteChar, std::string_view schema,
                 const TListTablesProc& tables, const TListFieldsProc& fields) {
    TSQLEditForm form(sql, tableName, std::string(quoteChar), std::string(schema), fields);
    form.Fill(tables());
    if (!form.Execute())
        return false;
    sql = form.Text();
    return true;
}

}  // namespace fennick
