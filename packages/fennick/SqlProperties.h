#pragma once

#include <string>

#include "form-designer/properties/PropCollection.h"
#include "form-designer/properties/PropKinds.h"
#include "fennick/SqlDesign.h"

/// The property editors of the SQL-driver components: value lists read from the live connection (tables,
/// procedures, indexes, schemas, packages, command types, server methods, drivers and stored connections), the
/// command text and sort fields dialogs, the monitor's trace file, the parameter collections and the master fields.
namespace fennick {

/// What an editor lists; the values are fixed, as each editor stores its kind.
enum class TPropertyType {
    typeSortFields = 0,
    typeCommandText = 1,
    typeKeyNames = 2,
    typeDriverName = 3,
    typeConnectionName = 4,
    typeTableName = 5,
    typeProcedureName = 6,
    typeIndexName = 7,
    typePackageName = 8,
    typeSchemaName = 9,
    typeTabryCommandType = 10,
    typeServerMethodName = 11,
};

/// A text property of a data component whose values come from a list the editor fills.
class TDBStringProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override;
    virtual void GetValueList(TStrings& list) { (void)list; }
};

/// The base of the editors whose lists a live connection gives.
class TSQLStringProperty : public TDBStringProperty {
public:
    TSQLStringProperty(Ref<IDesigner> designer, TPersistentList objects, std::string path,
                       TPropertyDescription description);
    TPropertyAttributes GetAttributes() override;
    void GetValueList(TStrings& list) override;
    /// The edited connection, or the data set's connection when it names one; with open, that one is opened.
    Ref<IDesignComponent> GetConnection(bool open);

    /// Sets the kind from the edited component; the registration calls it once the editor is made.
    virtual void Activate() {}

    TPropertyType FPropertyType = TPropertyType::typeTableName;
    Ref<IDesignComponent> FConnection;
    TCommandType FCommandType = TCommandType::None;
};

/// CommandText of a data set: a dialog for a query, a list of tables or procedures for the other command types.
class TSQLEditProperty : public TSQLStringProperty {
public:
    using TSQLStringProperty::TSQLStringProperty;
    bool AutoFill() override;
    void Edit() override;
    void EditSQLText();
    void Activate() override;

    std::string FTableName;
};

class TSQLSortFieldsNameProperty : public TSQLEditProperty {
public:
    using TSQLEditProperty::TSQLEditProperty;
    void Activate() override;
};

/// The editors that only list; each sets its kind.
template <TPropertyType Type, bool Fill>
class TSQLListProperty : public TSQLStringProperty {
public:
    TSQLListProperty(Ref<IDesigner> designer, TPersistentList objects, std::string path,
                     TPropertyDescription description)
        : TSQLStringProperty(std::move(designer), std::move(objects), std::move(path), std::move(description)) {
        FPropertyType = Type;
    }
    bool AutoFill() override { return Fill ? TSQLStringProperty::AutoFill() : false; }
};

using TSQLTableNameProperty = TSQLListProperty<TPropertyType::typeTableName, false>;
using TSQLStoredProcNameProperty = TSQLListProperty<TPropertyType::typeProcedureName, false>;
using TSQLPackageNameProperty = TSQLListProperty<TPropertyType::typePackageName, false>;
using TSQLTabryCommandTypeProperty = TSQLListProperty<TPropertyType::typeTabryCommandType, false>;
using TSQLSchemaNameProperty = TSQLListProperty<TPropertyType::typeSchemaName, false>;
using TSQLServerMethodNameProperty = TSQLListProperty<TPropertyType::typeServerMethodName, false>;
using TSQLIndexNameProperty = TSQLListProperty<TPropertyType::typeIndexName, true>;
using TIdxColNamesProperty = TSQLListProperty<TPropertyType::typeKeyNames, true>;
using TSQLConnectionsListProperty = TSQLListProperty<TPropertyType::typeConnectionName, true>;

/// DriverName of a connection, shown as "Driver"; with a driver, its rows are the connection's parameters and its
/// delegate connection.
class TSQLDriversProperty : public TSQLListProperty<TPropertyType::typeDriverName, true> {
public:
    using TSQLListProperty::TSQLListProperty;
    std::string GetName() override { return "Driver"; }
    TPropertyAttributes GetAttributes() override;
    bool HasVolatileSubProperties() override { return !GetComponent()->GetPropValue("DriverName").empty(); }
    TIPropertyArray GetProperties() override;
};

/// A row over the parameters ("Properties") of a connection, made on demand and never registered. A delegate
/// connection keeps its own in the same list, each under its driver's name and "." ("Sqlite.Database"), below the
/// prefix of the connection it serves; its own delegate goes one level further down, so delegates chain.
class TConnectionDataProperty : public IProperty {
public:
    TConnectionDataProperty(Ref<IDesigner> designer, Ref<IPersistentObject> connection, std::string prefix = {})
        : FDesigner(std::move(designer)), FConnection(std::move(connection)), FPrefix(std::move(prefix)) {}

protected:
    TStrings Params() const { return ParamsOf(FConnection); }
    /// Writes the parameters and tells the designer.
    void Write(const TStrings& params);
    /// The delegate's driver and stored connection, under this row's prefix.
    std::string DelegateDriver() const { return ParamValue(Params(), FPrefix + "DelegateConnection"); }
    /// Drops the delegate at this level with all it kept, then, with a driver, makes it anew with those properties.
    void SetDelegate(std::string_view driver, std::string_view connectionName, const TStrings& properties);

    Ref<IDesigner> FDesigner;
    Ref<IPersistentObject> FConnection;
    std::string FPrefix;
};

/// One parameter of the connection, or of a delegate: shown by its own name, kept under its full one.
class TConnectionParamProperty : public TConnectionDataProperty {
public:
    TConnectionParamProperty(Ref<IDesigner> designer, Ref<IPersistentObject> connection, std::string name,
                             std::string prefix = {})
        : TConnectionDataProperty(std::move(designer), std::move(connection), std::move(prefix)),
          FName(std::move(name)) {}
    std::string GetName() override { return FName; }
    TPropertyAttributes GetAttributes() override { return {}; }
    std::optional<std::string> GetEditValue() override { return ParamValue(Params(), FPrefix + FName); }
    void SetValue(std::string_view value) override;

private:
    std::string FName;
};

/// The driver of the delegate connection ("DelegateConnection"), which a driver may hand its work to.
class TDelegateDriverProperty : public TConnectionDataProperty {
public:
    using TConnectionDataProperty::TConnectionDataProperty;
    std::string GetName() override { return "DelegateConnection"; }
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override { return DelegateDriver(); }
    /// "Remove Delegate" while there is one, else the delegate drivers.
    TStrings GetValues() override;
    /// A delegate driver makes the delegate with that driver's properties; anything else removes it.
    void SetValue(std::string_view value) override;
    /// The delegate's properties, then its own delegate's two rows.
    TIPropertyArray GetProperties() override;
};

/// The stored connection of the delegate ("DelegateName").
class TDelegateNameProperty : public TConnectionDataProperty {
public:
    using TConnectionDataProperty::TConnectionDataProperty;
    std::string GetName() override { return "DelegateName"; }
    TPropertyAttributes GetAttributes() override { return TPropertyAttribute::ValueList; }
    std::optional<std::string> GetEditValue() override { return ParamValue(Params(), FPrefix + "DelegateName"); }
    /// The stored connections of the delegate's driver; without one, those of every delegate driver.
    TStrings GetValues() override;
    /// A stored connection makes it the delegate, with its driver's properties and then its own; an unknown name
    /// removes the delegate.
    void SetValue(std::string_view value) override;
};

/// ConnectionName, marked with "*" while the connection's parameters differ from the stored ones.
class TSQLConnectionsProperty : public TSQLConnectionsListProperty {
public:
    using TSQLConnectionsListProperty::TSQLConnectionsListProperty;
    std::string GetName() override;
};

/// The monitor's trace file, picked in an open-file dialog.
class TSQLMonitorFileNameProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
};

/// Parameter collections: items can be added and deleted, not moved.
class TQueryParamsProperty : public TCollectionProperty {
public:
    using TCollectionProperty::TCollectionProperty;
};

class TParamsProperty : public TCollectionProperty {
public:
    using TCollectionProperty::TCollectionProperty;
};

}  // namespace fennick
