/*
 * Runs the dialog that builds a data set's command text, and converts table scopes and select
 * statements between text and lists. The dialog opens on the data set's own connection and asks
 * the active connection for schemas, tables and fields, each list depending on the choice before
 * it. Most of its actions pass through Guard, which shows runtime errors and then brings the
 * controls up to date. On OK the dialog gathers its state into a TSqlEditResult, and ApplySqlEdit
 * writes that to the components, if need be through a connection created in the data set's module.
 */
#include "fennick/TabrySqlEdit.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>

#include "base/Errors.h"
#include "base/StringList.h"
#include "fennick/SqlDesign.h"
#include "ui/Dialogs.h"
#include "ui/DropDownComboBox.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace fennick {
namespace {

constexpr int SqlEditHelpContext = 6503;

// A single name goes through the same formatter as a field list, so tables and fields are quoted
// by one rule.
std::string Quoted(std::string_view name, std::string_view quoteChar) { return FormatFieldNames({std::string(name)}, quoteChar); }

// Compares object identity, not names: a connection of the same name in another module is not
// owned. A null designer or component gives false.
bool Owns(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component) {
    if (!designer || !component)
        return false;
    const auto components = designer->GetComponents();
    return std::ranges::any_of(components, [&](const auto& each) { return each.Get() == component.Get(); });
}

class TTabrySqlEditForm : public TDialog {
public:
    // The widgets must exist and the table list's signal must be connected before Prepare runs,
    // because Prepare fills them and may select a table, which in turn lists its fields. The data
    // set and designer must not be null.
    TTabrySqlEditForm(const std::vector<Ref<IDesignComponent>>& connections, Ref<IDesignComponent> dataSet,
                      Ref<IDesigner> designer)
        : TDialog("CommandText Editor", SqlEditHelpContext), LSqlDataSet(std::move(dataSet)),
          FDesigner(std::move(designer)), LSqlConnections(connections) {
        ConnectionComboBox = new TDropDownComboBox;
        ConnectionComboBox->setObjectName("ConnectionComboBox");
        ConnectionComboBox->OnDropDown = [this] { curIndex = ConnectionComboBox->currentIndex(); };
        SchemaNameComboBox = new TDropDownComboBox;
        SchemaNameComboBox->setObjectName("SchemaNameComboBox");
        SchemaNameComboBox->setEditable(true);
        SchemaNameComboBox->OnDropDown = [this] { DropDownSchemas(); };
        TableScopeCheckListBox = ListBox("TableScopeCheckListBox");
        // Rows follow the order of TableScopeItems, so a row number is also the index into the
        // tick vectors that SetScope and Scope exchange.
        for (auto item : TableScopeItems) {
            auto* entry = new QListWidgetItem(ToQt(item), TableScopeCheckListBox);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
        TableScopeCheckListBox->setMaximumHeight(80);
        GetTablesButton = Button("GetTablesButton", "&Get Database Objects", [this] { Guard([this] { GetObjects(); }); });
        FTableList = ListBox("TableList");
        FFieldList = ListBox("FieldList");
        FFieldList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* addTable = Button("AddTableButton", "Add Table to SQL", [this] { AddTable(); });
        auto* addField = Button("AddFieldButton", "Add Field to SQL", [this] { AddFields(); });
        FMemo = Memo("SQLMemo", LSqlDataSet->GetPropValue("CommandText"));
        SetBody(Column{Row{Form{{"&Connection:", ConnectionComboBox}, {"&Schema Name:", SchemaNameComboBox}},
                           Column{"Table Sc&ope:", TableScopeCheckListBox}, GetTablesButton},
                       Row{Column{"&Tables:", FTableList, addTable}, Column{"&Fields:", FFieldList, addField}},
                       Stretch(Column{"S&QL:", FMemo}), Buttons(Ok | Cancel | Help)});
        setMinimumHeight(480);
        // This signal also comes when code changes the current row, so preselecting a table in
        // GetObjects fills the field list without a further call.
        Connect(FTableList, &QListWidget::currentRowChanged, this, [this] { Guard([this] { ListFields(); }); });
        // Qt emits activated only for a choice by the user, so setting the index in Prepare does
        // not run Choose and overwrite the data set's schema.
        Connect(ConnectionComboBox, &QComboBox::activated, this, [this](int index) { Guard([=, this] { Choose(index); }); });
        Prepare();
        OnAccept([this] { Accept(); });
    }

private:
    template <class F>
    void Guard(F&& action) {
        try {
            action();
        } catch (const Exception& error) {
            ShowError(error.what());  // The runtime's errors are shown and the dialog stays open.
        }
        // Runs after a failure too, so the buttons match the state that a half-finished action
        // left behind.
        UpdateActions();
    }

    void Prepare() {
        SchemaNameComboBox->setEditText(ToQt(LSqlDataSet->GetPropValue("SchemaName")));
        if (const std::string name = LSqlDataSet->GetPropValue("SQLConnection"); !name.empty())
            PassedInSqlConnection = FDesigner->FindComponent(name);
        ActiveSqlConnection = PassedInSqlConnection;
        if (ActiveSqlConnection) {
            SetScope(ActiveSqlConnection->GetPropValue("TableScope"));
            // The current table serves only to preselect a row later. If it cannot be found out,
            // the dialog still opens, with no table selected.
            try {
                FCurrentTable = AskOne(LSqlDataSet, "TableOf");
            } catch (const Exception&) {
                FCurrentTable.clear();
            }
            // The data set's own connection may be absent from the list passed in; it is added so
            // that it gets a row to be shown as current.
            if (std::ranges::none_of(LSqlConnections, [&](const auto& c) { return c.Get() == ActiveSqlConnection.Get(); }))
                LSqlConnections.push_back(ActiveSqlConnection);
        }
        // One row is added per connection in list order, which lets Choose use the row number as
        // an index into LSqlConnections. A connection Conn1 in module Data1 shows as
        // "Data1.Conn1"; without a root the part before the dot is empty.
        for (const auto& connection : LSqlConnections) {
            const auto owner = connection->GetDesigner();
            const std::string module = owner && owner->GetRoot() ? owner->GetRoot()->GetName() : "";
            ConnectionComboBox->addItem(ToQt(Concat({module, ".", connection->GetName()})));
            if (connection.Get() == ActiveSqlConnection.Get())
                ConnectionComboBox->setCurrentIndex(ConnectionComboBox->count() - 1);
        }
        // A combo box makes its first added item current by itself, which would look like a chosen
        // connection when there is none.
        if (!ActiveSqlConnection)
            ConnectionComboBox->setCurrentIndex(-1);
        if (ActiveSqlConnection)
            Guard([this] {
                // Opening the dialog does not open a closed connection; its schemas are listed
                // when the user drops the list down.
                if (AskOne(ActiveSqlConnection, "Connected") != "True")
                    return;
                // Adding the first item to an empty combo box can replace the edit text, so the
                // schema shown is kept aside and put back after filling.
                const QString shown = SchemaNameComboBox->currentText();
                for (const auto& schema : Ask(ActiveSqlConnection, "Schemas"))
                    SchemaNameComboBox->addItem(ToQt(schema));
                SchemaNameComboBox->setCurrentIndex(-1);
                SchemaNameComboBox->setEditText(shown);
                if (LSqlDataSet->GetPropValue("SchemaName").empty())
                    SchemaNameComboBox->setEditText(ToQt(AskOne(ActiveSqlConnection, "DefaultSchema")));
                // Comes after the schema is settled, because GetObjects reads the edit text to ask
                // for the tables.
                GetObjects();
            });
        UpdateActions();
    }

    void SetScope(std::string_view scope) {
        // ParseTableScope returns one entry per scope item, as many as the list has rows, so the
        // index stays in range.
        const auto ticked = ParseTableScope(scope);
        for (int row = 0; row < TableScopeCheckListBox->count(); ++row)
            TableScopeCheckListBox->item(row)->setCheckState(ticked[row] ? Qt::Checked : Qt::Unchecked);
    }

    std::vector<bool> Scope() const {
        std::vector<bool> ticked;
        for (int row = 0; row < TableScopeCheckListBox->count(); ++row)
            ticked.push_back(TableScopeCheckListBox->item(row)->checkState() == Qt::Checked);
        return ticked;
    }

    // Loads the chosen connection's scope, and its default schema only if it is already connected;
    // choosing a row does not open the connection. An index outside the list is ignored.
    void Choose(int index) {
        if (index < 0 || index >= static_cast<int>(LSqlConnections.size()))
            return;
        ActiveSqlConnection = LSqlConnections[index];
        SchemaNameComboBox->clear();
        SetScope(ActiveSqlConnection->GetPropValue("TableScope"));
        if (AskOne(ActiveSqlConnection, "Connected") == "True")
            SchemaNameComboBox->setEditText(ToQt(AskOne(ActiveSqlConnection, "DefaultSchema")));
    }

    /// Opening the schema list of a chosen connection opens the connection and lists its schemas; when it was
    /// closed, an empty choice becomes its default schema.
    void DropDownSchemas() {
        if (!ActiveSqlConnection)
            return;
        // Noted before the connection is opened, since afterwards the question would be answered
        // "True" either way.
        const bool opened = AskOne(ActiveSqlConnection, "Connected") != "True";
        if (opened)
            Ask(ActiveSqlConnection, "Open");
        // Read before clear, which can empty the edit text along with the rows.
        const QString typed = SchemaNameComboBox->currentText();
        SchemaNameComboBox->clear();
        for (const auto& schema : Ask(ActiveSqlConnection, "Schemas"))
            SchemaNameComboBox->addItem(ToQt(schema));
        SchemaNameComboBox->setCurrentIndex(-1);
        SchemaNameComboBox->setEditText(typed);
        // The default schema is filled in only if this call opened the connection and nothing was
        // typed. If the connection names no default, the first schema listed is taken.
        if (opened && SchemaNameComboBox->count() > 0 && typed.isEmpty()) {
            if (const std::string schema = AskOne(ActiveSqlConnection, "DefaultSchema"); !schema.empty())
                SchemaNameComboBox->setEditText(ToQt(schema));
            else
                SchemaNameComboBox->setCurrentIndex(0);
        }
    }

    void GetObjects() {
        // Emptied before anything is asked, so a query that fails leaves empty lists and not the
        // previous result.
        FTableList->clear();
        FFieldList->clear();
        if (!ActiveSqlConnection)
            return;
        ActiveSqlConnection->SetPropValue("TableScope", TableScopeText(Scope()));
        LSqlDataSet->SetPropValue("SQLConnection", ActiveSqlConnection->GetName());
        // AddTable and AddFields quote with this character; until the first call here they use the
        // double quote that FQuoteChar starts with.
        FQuoteChar = AskOne(ActiveSqlConnection, "QuoteChar");
        for (const auto& table : Ask(ActiveSqlConnection, "Tables", {FromQt(SchemaNameComboBox->currentText())}))
            FTableList->addItem(ToQt(table));
        // MatchFixedString ignores case, so a table stored as "orders" selects "ORDERS". Making it
        // current triggers ListFields.
        if (auto found = FTableList->findItems(ToQt(FCurrentTable), Qt::MatchFixedString); !found.isEmpty())
            FTableList->setCurrentItem(found.front());
    }

    // Also runs when the table list is cleared while a row is current; with no current item it
    // just leaves the field list empty.
    void ListFields() {
        FFieldList->clear();
        if (!ActiveSqlConnection || !FTableList->currentItem())
            return;
        for (const auto& field : Ask(ActiveSqlConnection, "Fields",
                                     {FromQt(FTableList->currentItem()->text()), FromQt(SchemaNameComboBox->currentText())}))
            FFieldList->addItem(ToQt(field));
    }

    // Fields come in list order, not in the order of clicking: selecting the third and then the
    // first gives first, third.
    TStrings SelectedFields() const {
        TStrings fields;
        for (int row = 0; row < FFieldList->count(); ++row)
            if (FFieldList->item(row)->isSelected())
                fields.push_back(FromQt(FFieldList->item(row)->text()));
        return fields;
    }

    // Replaces the whole text of the memo. With no field selected, the statement selects "*".
    void AddTable() {
        if (!FTableList->currentItem())
            return;
        FMemo->setPlainText(ToQt(SelectStatement(FromQt(FTableList->currentItem()->text()), SelectedFields(), FQuoteChar)));
    }

    void AddFields() {
        const auto fields = SelectedFields();
        if (fields.empty())
            return;
        // Inserts at the cursor and replaces any selected text, leaving the rest of the statement
        // alone.
        FMemo->insertPlainText(ToQt(FormatFieldNames(fields, FQuoteChar)));
    }

    // Without a chosen connection the schema, tables and fields have no source, so they are
    // emptied as well as their controls disabled.
    void UpdateActions() {
        const bool chosen = ConnectionComboBox->currentIndex() >= 0;
        GetTablesButton->setEnabled(chosen);
        TableScopeCheckListBox->setEnabled(chosen);
        if (!chosen) {
            SchemaNameComboBox->setEditText({});
            FTableList->clear();
            FFieldList->clear();
        }
    }

    void Accept() {
        ApplySqlEdit(FDesigner, LSqlDataSet,
                     {.SchemaName = FromQt(SchemaNameComboBox->currentText()),
                      .CommandText = FromQt(FMemo->toPlainText()),
                      .TableScope = Scope(),
                      .Active = ActiveSqlConnection,
                      .PassedIn = PassedInSqlConnection});
    }

    Ref<IDesignComponent> LSqlDataSet;
    Ref<IDesigner> FDesigner;
    // Kept parallel to the rows of ConnectionComboBox; a change to one without the other would
    // make Choose pick the wrong connection.
    std::vector<Ref<IDesignComponent>> LSqlConnections;
    // The connection now chosen, and the one the data set had when the dialog opened. ApplySqlEdit
    // compares the two to see whether another was chosen; either may be null.
    Ref<IDesignComponent> ActiveSqlConnection, PassedInSqlConnection;
    std::string FCurrentTable, FQuoteChar = "\"";
    int curIndex = -1;
    TDropDownComboBox *ConnectionComboBox, *SchemaNameComboBox;
    QListWidget *TableScopeCheckListBox, *FTableList, *FFieldList;
    QPushButton* GetTablesButton;
    QPlainTextEdit* FMemo;
};

}  // namespace

// Brackets are optional, case and blanks around items are ignored, and unknown items are skipped.
// "[tsTable, tsView]" gives false, false, true, true, and an empty scope gives four times false.
std::vector<bool> ParseTableScope(std::string_view scope) {
    std::vector<bool> ticked(std::size(TableScopeItems), false);
    std::string_view text = TrimView(scope);
    if (text.starts_with('['))
        text.remove_prefix(1);
    if (text.ends_with(']'))
        text.remove_suffix(1);
    for (const auto& item : ParseDelimitedText(text))
        for (size_t index = 0; index < std::size(TableScopeItems); ++index)
            if (SameText(Trim(item), TableScopeItems[index]))
                ticked[index] = true;
    return ticked;
}

std::string TableScopeText(const std::vector<bool>& ticked) {
    TStrings items;
    // The smaller size bounds the loop, so a vector that is too short or too long is not read past
    // either end. Ticks false, false, true, true give "[tsTable,tsView]", and none gives "[]".
    for (size_t index = 0; index < std::min(ticked.size(), std::size(TableScopeItems)); ++index)
        if (ticked[index])
            items.emplace_back(TableScopeItems[index]);
    return Concat({"[", Join(items, ","), "]"});
}

std::string SelectStatement(std::string_view table, const TStrings& fields, std::string_view quoteChar) {
    const std::string columns = fields.empty() ? "*" : FormatFieldNames(fields, quoteChar);
    return Concat({"select ", columns, " from ", Quoted(table, quoteChar)});
}

// Each call with a connection of another module creates a further component, so call it once per
// edit and keep the result. A null connection counts as not owned and would create one too, which
// is why ApplySqlEdit tests for null first.
Ref<IDesignComponent> GetSqlConnection(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& dataSet,
                                       const Ref<IDesignComponent>& connection) {
    if (Owns(designer, connection))
        return connection;
    (void)dataSet;
    return designer->CreateComponent("TSQLConnection", designer->GetRootComponent(), TRect{1, 1, 0, 0});
}

void ApplySqlEdit(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& dataSet, const TSqlEditResult& result) {
    dataSet->SetPropValue("SchemaName", result.SchemaName);
    dataSet->SetPropValue("CommandText", result.CommandText);
    const std::string scope = TableScopeText(result.TableScope);
    if (result.Active.Get() != result.PassedIn.Get() && result.Active) {
        auto connection = GetSqlConnection(designer, dataSet, result.Active);
        // Only a newly created component needs the ConnectionName; one that the module owns is
        // returned as itself.
        if (connection.Get() != result.Active.Get())
            connection->SetPropValue("ConnectionName", result.Active->GetPropValue("ConnectionName"));
        result.Active->SetPropValue("TableScope", scope);
        connection->SetPropValue("TableScope", scope);
        // The name comes from the module's own connection, since the chosen one may live in
        // another module under a different name.
        dataSet->SetPropValue("SQLConnection", connection->GetName());
    } else if (result.PassedIn)
        result.PassedIn->SetPropValue("TableScope", scope);
}

bool EditSQL(std::string_view sql, const std::vector<Ref<IDesignComponent>>& connections,
             const Ref<IDesignComponent>& dataSet, const Ref<IDesigner>& designer) {
    (void)sql;
    TTabrySqlEditForm form(connections, dataSet, designer);
    return form.Execute();
}

}  // namespace fennick
