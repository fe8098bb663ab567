#include "fennick/SqlReg.h"

#include "fennick/FieldLinks.h"
#include "fennick/SqlDesign.h"
#include "fennick/SqlEditors.h"
#include "fennick/SqlProperties.h"
#include "fennick/SqlSprigs.h"
#include "form-designer/properties/PropKinds.h"
#include "plugin-api/DesignEditors.h"

namespace fennick {
namespace {

/// The Datavell units the design library links, where the installation keeps them with their sources.
constexpr char DatavellSources[] = "lib/datavell";

/// E is made for the site, then told to take its kind from the edited component.
template <class E>
void RegisterSqlEditor(std::string_view propertyType, std::string_view componentClass, std::string_view propertyName) {
    RegisterPropertyEditor(
        propertyType, componentClass, propertyName,
        [](const TPropertyEditorSite& site) -> Ref<IProperty> {
            auto editor = New<E>(site.Designer, site.Objects, site.Path, site.Description);
            editor->Activate();
            return editor;
        },
        DisplayClassName(typeid(E)));
}

}  // namespace

void Register() {
    // The components are the design library's and every editor serves a designed form; the IDE designs none before
    // it has loaded each package that the cache stood in for, so until then the cache can stand in for this one too.
    ForceDemandLoadState(2);
    RegisterDesignUnits(DatavellSources,
                        {"DatavellSecrets", "SqlDrivers", "SqliteDriver", "PostgresDriver", "TabryCommon", "LinkvaultDriver", "SqlData"});
    RegisterDesignUnits(DatavellSources, {"DatavellReg"}, true);

    RegisterComponents(srSQL, {"TSQLConnection", "TSQLDataSet", "TSQLQuery", "TSQLStoredProc", "TSQLTable",
                               "TSqlServerMethod"});
    RegisterComponents(srSQL, {"TSQLMonitor"});
    // What links a detail table to its master.
    RegisterComponents(srSQL, {"TDataSource", "TSQLClientDataSet"});
    RegisterPropertyEditor<TSQLMonitorFileNameProperty>("AnsiString", "TSQLMonitor", "FileName");
    RegisterSprigType("TSQLMonitor", SprigTypeOf<TSQLMonitorSprig>(), "fennick::TSQLMonitorSprig");

    RegisterSqlEditor<TSQLDriversProperty>("AnsiString", "TSQLConnection", "DriverName");
    RegisterSqlEditor<TSQLConnectionsProperty>("AnsiString", "TSQLConnection", "ConnectionName");
    RegisterPropertyEditor<TValueListProperty>("TStrings", "TSQLConnection", "Params");
    RegisterPropertyEditor<TQueryParamsProperty>("TParams");
    RegisterSqlEditor<TSQLEditProperty>("AnsiString", "TCustomSQLDataSet", "CommandText");
    RegisterSqlEditor<TSQLTableNameProperty>("AnsiString", "TSQLTable", "TableName");
    RegisterSqlEditor<TSQLStoredProcNameProperty>("AnsiString", "TSQLStoredProc", "StoredProcName");
    RegisterSqlEditor<TSQLServerMethodNameProperty>("AnsiString", "TSqlServerMethod", "ServerMethodName");
    RegisterSqlEditor<TSQLPackageNameProperty>("AnsiString", "TSQLStoredProc", "PackageName");
    RegisterSqlEditor<TSQLTabryCommandTypeProperty>("AnsiString", "TCustomSQLDataSet", "TabryCommandType");
    RegisterSqlEditor<TSQLSchemaNameProperty>("AnsiString", "TCustomSQLDataSet", "SchemaName");
    RegisterSqlEditor<TSQLSortFieldsNameProperty>("AnsiString", "TCustomSQLDataSet", "SortFieldNames");
    RegisterSqlEditor<TSQLIndexNameProperty>("AnsiString", "TSQLTable", "IndexName");
    RegisterSqlEditor<TIdxColNamesProperty>("AnsiString", "TSQLTable", "IndexFieldNames");
    RegisterPropertyEditor<TSQLTableFieldLinkProperty>("AnsiString", "TSQLTable", "MasterFields");

    // Every data set has the Fields Editor; the SQL data sets add their own verbs after it.
    RegisterComponentEditor<TDataSetEditor>("TDataSet");
    RegisterComponentEditor<TSQLConnectionEditor>("TSQLConnection");
    RegisterComponentEditor<TSqlDataSetEditor>("TSQLDataSet");
    RegisterComponentEditor<TSqlStoredProcEditor>("TSQLStoredProc");
    RegisterComponentEditor<TSqlQueryEditor>("TSQLQuery");

    RegisterPropertiesInCategory(sDatabaseCategoryName, "TSQLConnection",
                                 {"Connect*", "ServerName", "DriverName", "TransIsolation", "LoginPrompt", "Param*"});
    RegisterPropertiesInCategory(sDatabaseCategoryName, "TSQLDataSet",
                                 {"Command*", "DataSource", "Max*", "Param*", "SortFieldNames", "SQL*"});
    RegisterPropertiesInCategory(sDatabaseCategoryName, "TSQLQuery", {"DataSource", "Max*", "Param*", "SQL*"});

    RegisterSelectionEditor<TCustomSQLDataSetSelectionEditor>("TCustomSQLDataSet");
    RegisterSelectionEditor<TSQLConnectionSelectionEditor>("TSQLConnection");

    RegisterSprigType("TSQLConnection", SprigTypeOf<TSQLConnectionSprig>(), "fennick::TSQLConnectionSprig");
    RegisterSprigType("TSQLDataSet", SprigTypeOf<TSqlDataSetSprig>(), "fennick::TSqlDataSetSprig");
    RegisterSprigType("TSQLQuery", SprigTypeOf<TSQLQuerySprig>(), "fennick::TSQLQuerySprig");
    RegisterSprigType("TSQLTable", SprigTypeOf<TSQLTableSprig>(), "fennick::TSQLTableSprig");
    RegisterSprigType("TSQLStoredProc", SprigTypeOf<TSQLStoredProcSprig>(), "fennick::TSQLStoredProcSprig");
}

}  // namespace fennick
