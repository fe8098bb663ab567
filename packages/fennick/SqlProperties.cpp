/*
 * Supplies the Object Inspector's lists, dialogs and nested rows for database components. The list
 * editors hold a kind and a command type, which must be set before attributes or values are read;
 * GetValues then finds the connection and asks it the question for that kind. The delegate rows
 * keep no copy of the data: they read the connection's flat parameter list anew, change it and
 * write it back whole. A key's dotted prefix gives its level, so the tree of rows is derived from
 * names alone.
 */
#include "fennick/SqlProperties.h"

#include <QApplication>
#include <QFileDialog>
#include <algorithm>
#include <filesystem>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "fennick/FldEdit.h"
#include "fennick/SqlEdit.h"
#include "fennick/TabrySqlEdit.h"
#include "ui/Application.h"
#include "ui/FileTypes.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace fennick {

TPropertyAttributes TDBStringProperty::GetAttributes() {
    return TStringProperty::GetAttributes() | TPropertyAttribute::ValueList | TPropertyAttribute::SortList;
}

// Gives subclasses one place to fill, GetValueList; one that adds nothing yields an empty list.
TStrings TDBStringProperty::GetValues() {
    TStrings list;
    GetValueList(list);
    return list;
}

TSQLStringProperty::TSQLStringProperty(Ref<IDesigner> designer, TPersistentList objects, std::string path,
                                       TPropertyDescription description)
    : TDBStringProperty(std::move(designer), std::move(objects), std::move(path), std::move(description)) {}

Ref<IDesignComponent> TSQLStringProperty::GetConnection(bool open) {
    // The wait cursor exists only when the connection is to be opened, and lasts until the method
    // returns, exceptions included.
    std::optional<TWaitCursor> wait;
    if (open)
        wait.emplace();
    return FindConnection(GetDesigner(), GetComponent(), open);
}

TPropertyAttributes TSQLStringProperty::GetAttributes() {
    // Starts from TPropertyEditor rather than the direct base, whose ValueList and SortList would
    // otherwise reach the dialog kinds too.
    TPropertyAttributes attributes = TPropertyEditor::GetAttributes();
    if (FPropertyType == TPropertyType::typeSortFields ||
        (FPropertyType == TPropertyType::typeCommandText && FCommandType == TCommandType::Query))
        return attributes | TPropertyAttribute::Dialog;
    // No SortList here: tables and procedures keep the order in which the connection gives them.
    if (FPropertyType == TPropertyType::typeCommandText &&
        (FCommandType == TCommandType::Table || FCommandType == TCommandType::StoredProc))
        return attributes | TPropertyAttribute::ValueList;
    return attributes | TPropertyAttribute::ValueList | TPropertyAttribute::SortList;
}

void TSQLStringProperty::GetValueList(TStrings& list) {
    TWaitCursor wait;
    // Connection names are listed without opening the connection, so one can be chosen before a
    // login is possible. The other kinds open it first.
    FConnection = GetConnection(FPropertyType != TPropertyType::typeConnectionName);
    if (!FConnection)
        return;
    const auto component = GetComponent();
    auto value = [&](std::string_view path) { return component->GetPropValue(path); };
    switch (FPropertyType) {
        case TPropertyType::typeCommandText: {
            TStrings names;
            if (FCommandType == TCommandType::Table)
                names = Ask(FConnection, "Tables", {value("SchemaName")});
            else if (FCommandType == TCommandType::StoredProc)
                names = Ask(FConnection, "Procedures", {"", value("SchemaName")});
            if (names.empty())
                return;
            // The names become part of a command, so a connected connection quotes them as its
            // database needs. Otherwise they are listed as they came.
            if (AskOne(FConnection, "Connected") == "True") {
                TStrings arguments = names;
                list = Ask(FConnection, "QuoteIdentifiers", arguments);
            } else
                list = names;
            return;
        }
        // The key fields come from the edited component itself, although a connection must have
        // been found to get this far.
        case TPropertyType::typeKeyNames: list = Ask(component, "KeyFields"); return;
        case TPropertyType::typeDriverName: list = Ask(FConnection, "Drivers"); return;
        case TPropertyType::typeConnectionName:
            list = Ask(FConnection, "Connections", {FConnection->GetPropValue("DriverName")});
            return;
        case TPropertyType::typeTableName: list = Ask(FConnection, "Tables", {value("SchemaName")}); return;
        case TPropertyType::typeProcedureName:
            list = Ask(FConnection, "Procedures", {value("PackageName"), value("SchemaName")});
            return;
        case TPropertyType::typeIndexName:
            list = Ask(FConnection, "Indexes", {value("TableName"), value("SchemaName")});
            return;
        case TPropertyType::typePackageName: list = Ask(FConnection, "Packages"); return;
        case TPropertyType::typeSchemaName: list = Ask(FConnection, "Schemas"); return;
        case TPropertyType::typeTabryCommandType: list = Ask(FConnection, "CommandTypes"); return;
        case TPropertyType::typeServerMethodName: list = Ask(FConnection, "ServerMethods"); return;
        // Sort fields are edited in a dialog, so the list stays as it was.
        case TPropertyType::typeSortFields: return;
    }
}

void TSQLEditProperty::Activate() {
    FPropertyType = TPropertyType::typeCommandText;
    FCommandType = CommandTypeOfComponent(GetComponent());
}

// Opens the connection as a side effect, then allows filling only if it reports that it is
// connected.
bool TSQLEditProperty::AutoFill() {
    auto connection = GetConnection(true);
    return connection && AskOne(connection, "Connected") == "True";
}

// Sort fields and query text get a dialog; a table or procedure command keeps the inherited
// editing with its list.
void TSQLEditProperty::Edit() {
    if (FPropertyType == TPropertyType::typeSortFields || FCommandType == TCommandType::Query)
        EditSQLText();
    else
        TSQLStringProperty::Edit();
}

void TSQLEditProperty::EditSQLText() {
    // Only the kinds that GetAttributes marks with Dialog go on, so a direct call for a table or
    // procedure command does nothing.
    if (!GetAttributes().Has(TPropertyAttribute::Dialog))
        return;
    std::string value = GetEditValue().value_or("");
    // Found without opening; the branches below that need the database open it themselves with
    // Ask.
    FConnection = GetConnection(false);
    const auto dataSet = Supports<IDesignComponent>(GetComponent());
    if (FConnection && FPropertyType == TPropertyType::typeSortFields) {
        Ask(FConnection, "Open");
        const std::string quote = AskOne(dataSet, "QuoteChar");
        try {
            FTableName = AskOne(dataSet, "TableOf");
        } catch (const Exception&) {
            FTableName.clear();  // A text the parser cannot read names no table.
        }
        if (FTableName.empty())
            return;
        // A local copy lets the callback hold its own reference, instead of reaching through this
        // editor for FConnection.
        auto connection = FConnection;
        const TGetFieldNamesForSchemaProc fields = [connection](const std::string& table, const std::string& schema,
                                                                TStrings& list) {
            list = Ask(connection, "Fields", {table, schema});
        };
        if (EditFields(value, FTableName, fields, "", quote))
            SetValue(value);
        return;
    }
    // A client data set's command is that of its internal data set, edited in the SQL editor.
    const bool internal = IsA(dataSet, "TInternalSQLDataSet") || IsA(dataSet, "TSQLClientDataSet");
    if (!internal) {
        std::vector<Ref<IDesignComponent>> candidates;
        for (const auto& component : GetDesigner()->GetComponents())
            if (IsA(component, "TSQLConnection"))
                candidates.push_back(component);
        // EditSQL receives the data set and the designer, and this branch reports the change
        // through Modified rather than SetValue.
        if (EditSQL(value, candidates, dataSet, GetDesigner()))
            GetDesigner()->Modified();
        return;
    }
    // The SQL editor needs a connection for its table and field lists, so a missing one is an
    // error here.
    if (!FConnection)
        throw Exception(SMissingConnection);
    try {
        FTableName = AskOne(dataSet, "TableOf");
    } catch (const Exception&) {
        FTableName.clear();  // A text the parser cannot read names no table.
    }
    auto connection = FConnection;
    const std::string schema = dataSet->GetPropValue("SchemaName");
    const auto tables = [connection, schema] { return Ask(connection, "Tables", {schema}); };
    const auto fields = [connection](const std::string& table, const std::string& tableSchema) {
        return Ask(connection, "Fields", {table, tableSchema});
    };
    // Opened before the call below, which asks for the quote character and fetches the tables
    // while the form is being set up.
    Ask(connection, "Open");
    // The namespace is needed because this method hides the free function of the same name.
    if (fennick::EditSQLText(value, FTableName, AskOne(dataSet, "QuoteChar"), schema, tables, fields))
        SetValue(value);
}

// The sort kind alone selects the dialog in GetAttributes and Edit, so no command type is needed.
void TSQLSortFieldsNameProperty::Activate() {
    FPropertyType = TPropertyType::typeSortFields;
    FCommandType = TCommandType::None;
}

// The mark is asked for at each call and belongs to the displayed name only; the stored property
// value does not carry it.
std::string TSQLConnectionsProperty::GetName() {
    std::string name = TSQLConnectionsListProperty::GetName();
    try {
        if (AskOne(GetComponent(), "Modified") == "True")
            name += "*";
    } catch (const Exception&) {
        // A component that cannot answer keeps its plain name.
    }
    return name;
}

TPropertyAttributes TSQLMonitorFileNameProperty::GetAttributes() {
    return TStringProperty::GetAttributes() | TPropertyAttribute::Dialog;
}

void TSQLMonitorFileNameProperty::Edit() {
    QFileDialog dialog(QApplication::activeWindow(), "Open trace log file", ToQt(GetEditValue().value_or("")),
                       SDlgFilterTxt);
    // Only a file that already exists can be picked; a new name cannot be typed in.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setObjectName("OpenTraceLogDialog");
    dialog.setIconProvider(&FileTypes());
    {
        // The modal scope covers just the dialog's run and ends before the value is set.
        TModalScope scope(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
    }
    // Stored as an absolute path without dot steps: "/work/logs/../trace.txt" becomes
    // "/work/trace.txt".
    SetValue(std::filesystem::absolute(FromQt(dialog.selectedFiles().front())).lexically_normal().string());
}

}  // namespace fennick

namespace fennick {

TPropertyAttributes TSQLDriversProperty::GetAttributes() {
    TPropertyAttributes attributes = TSQLListProperty::GetAttributes();
    // Nested rows are offered under the same condition that HasVolatileSubProperties uses, a
    // driver name that is set.
    if (!GetComponent()->GetPropValue("DriverName").empty())
        attributes.Set(TPropertyAttribute::SubProperties);
    return attributes;
}

namespace {

constexpr char RemoveDelegate[] = "Remove Delegate";

bool IsDelegateKey(std::string_view name) {
    return SameText(name, "DelegateConnection") || SameText(name, "DelegateName");
}

bool StartsWithText(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

/// The rows of one level: the parameters under prefix that are its own (its delegate's lie one level down), then
/// the two rows of its delegate.
TIPropertyArray LevelRows(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& connection,
                          const std::string& prefix, std::string_view exceptName) {
    const auto params = ParamsOf(connection);
    // The delegate's name at this level marks which keys belong one level down.
    const std::string delegate = ParamValue(params, prefix + "DelegateConnection");
    TIPropertyArray rows;
    for (const auto& line : params) {
        const std::string_view name = NameOf(line);
        // A key must be longer than the prefix, so that a name remains to show once the prefix is
        // cut off.
        if (name.size() <= prefix.size() || !StartsWithText(name, prefix))
            continue;
        const std::string own(name.substr(prefix.size()));
        // With delegate "Sqlite" at the top level, "Database" gets a row and "Sqlite.Database"
        // does not. One level down the prefix is "Sqlite." and that key appears as "Database". The
        // two delegate keys are left out because they get rows of their own below.
        if (!IsDelegateKey(own) && !SameText(own, exceptName) &&
            (delegate.empty() || !StartsWithText(own, delegate + ".")))
            rows.push_back(New<TConnectionParamProperty>(designer, connection, own, prefix));
    }
    // Added even when the list has no delegate keys, since these rows are where a delegate is
    // first chosen.
    rows.push_back(New<TDelegateNameProperty>(designer, connection, prefix));
    rows.push_back(New<TDelegateDriverProperty>(designer, connection, prefix));
    return rows;
}

}  // namespace

TIPropertyArray TSQLDriversProperty::GetProperties() {
    return LevelRows(GetDesigner(), GetComponent(), "", "");
}

void TConnectionDataProperty::Write(const TStrings& params) {
    WriteParams(FConnection, params);
    if (FDesigner)
        FDesigner->Modified();
}

// Works on one copy of the parameters and writes it once, so removing the old delegate and adding
// the new one reach the designer as a single change.
void TConnectionDataProperty::SetDelegate(std::string_view driver, std::string_view connectionName,
                                          const TStrings& properties) {
    auto params = Params();
    if (const std::string old = DelegateDriver(); !old.empty()) {
        // The closing dot limits the match to this delegate: "Sqlite." takes "Sqlite.Database" but
        // leaves "SqliteMode". Delegates nested further down share the prefix and go with it.
        const std::string kept = FPrefix + old + ".";
        std::erase_if(params, [&](const std::string& line) {
            const std::string_view name = NameOf(line);
            return StartsWithText(name, kept);
        });
    }
    SetParamValue(params, FPrefix + "DelegateConnection", driver);
    // Without a driver both keys are emptied, so a connection name never stays behind alone.
    SetParamValue(params, FPrefix + "DelegateName", driver.empty() ? "" : connectionName);
    if (!driver.empty())
        for (const auto& line : properties)
            if (const std::string_view name = NameOf(line);
                !name.empty() && !SameText(name, "DriverName") && !SameText(name, "ConnectionName"))
                SetParamValue(params, Concat({FPrefix, driver, ".", name}), line.substr(line.find('=') + 1));
    Write(params);
}

void TConnectionParamProperty::SetValue(std::string_view value) {
    auto params = Params();
    // The prefix is put back before storing: the row "Database" under "Sqlite." writes
    // "Sqlite.Database".
    SetParamValue(params, FPrefix + FName, value);
    Write(params);
}

TPropertyAttributes TDelegateDriverProperty::GetAttributes() {
    TPropertyAttributes attributes = TPropertyAttribute::ValueList;
    if (!DelegateDriver().empty())
        attributes.Set(TPropertyAttribute::SubProperties);
    return attributes;
}

TStrings TDelegateDriverProperty::GetValues() {
    // An existing delegate has to be removed before the list offers the drivers again.
    if (!DelegateDriver().empty())
        return {RemoveDelegate};
    return Ask(FConnection, "DelegateDrivers");
}

void TDelegateDriverProperty::SetValue(std::string_view value) {
    const auto drivers = Ask(FConnection, "DelegateDrivers");
    // The match ignores case, and the runtime's spelling is what gets stored. "Remove Delegate"
    // matches no driver and so takes the removal path.
    const auto driver = std::ranges::find_if(drivers, [&](const auto& each) { return SameText(each, value); });
    if (driver == drivers.end())
        return SetDelegate("", "", {});
    // The driver's name serves as the connection name too, as no stored connection has been chosen
    // yet.
    SetDelegate(*driver, *driver, Ask(FConnection, "DriverProperties", {*driver}));
}

TIPropertyArray TDelegateDriverProperty::GetProperties() {
    const std::string driver = DelegateDriver();
    if (driver.empty())
        return {};
    // Lengthens the prefix by one level: "Sqlite." with a further delegate "Other" gives
    // "Sqlite.Other.". DriverName is left out because this row already shows the driver.
    return LevelRows(FDesigner, FConnection, Concat({FPrefix, driver, "."}), "DriverName");
}

TStrings TDelegateNameProperty::GetValues() {
    const std::string driver = ParamValue(Params(), FPrefix + "DelegateConnection");
    if (!driver.empty())
        return Ask(FConnection, "Connections", {driver});
    TStrings names;
    // With no driver to narrow the choice, the names are joined driver by driver, and duplicates
    // are kept.
    for (const auto& delegate : Ask(FConnection, "DelegateDrivers"))
        for (const auto& name : Ask(FConnection, "Connections", {delegate}))
            names.push_back(name);
    return names;
}

void TDelegateNameProperty::SetValue(std::string_view value) {
    // An empty name is not looked up; it leaves no driver and so removes the delegate.
    const auto stored = value.empty() ? TStrings{} : Ask(FConnection, "ConnectionProperties", {std::string(value)});
    const std::string driver = ParamValue(stored, "DriverName");
    if (driver.empty())
        return SetDelegate("", "", {});
    // The driver's properties, and the stored connection's on top.
    auto properties = Ask(FConnection, "DriverProperties", {driver});
    // The stored values go in last so that they win: a driver default "Database=" followed by a
    // stored "Database=shop.db" ends as "shop.db".
    for (const auto& line : stored)
        SetParamValue(properties, NameOf(line), line.substr(line.find('=') + 1));
    SetDelegate(driver, value, properties);
}

}  // namespace fennick
