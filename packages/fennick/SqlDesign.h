#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

/// What the SQL-driver design package knows of the Datavell components, and the rules its editors and dialogs
/// follow. Components live in the design library; what only a live component knows (a database's tables, its
/// fields) is asked of the component itself, whose answer comes one entry a line. Main thread only; no Qt.
namespace fennick {

// The texts of the runtime that the package shows.
inline constexpr char srSQL[] = "Datavell";
inline constexpr char sDatabaseCategoryName[] = "Database";
inline constexpr char SSaveConnectionParams[] = "Save Connection Parameters";
inline constexpr char SReloadConnectionParams[] = "Reload Connection Parameters";
inline constexpr char SGenerateClientClasses[] = "Generate Client Classes";
inline constexpr char SAddConnectionString[] = "Add ConnectionString Parameter";
inline constexpr char SRefreshConnectionString[] = "Refresh ConnectionString Parameter";
inline constexpr char SRemoveConnectionString[] = "Remove ConnectionString Parameter";
inline constexpr char SCommandExecute[] = "Execute";
inline constexpr char SFieldsEditor[] = "Fields Editor...";
inline constexpr char SDlgFilterTxt[] = "Text files (*.txt);;All files (*)";
inline constexpr char SMissingConnection[] = "The data set has no SQLConnection";
/// The multi-tier driver.
inline constexpr char LinkvaultDriver[] = "Linkvault";

/// The runtime's command types, by ordinal (1 query to 4 server method); entry 0 is none.
enum class TCommandType { None = 0, Query = 1, Table = 2, StoredProc = 3, ServerMethod = 4 };
/// "Query", "Table", "StoredProc", "ServerMethod"; empty for none.
std::string_view CommandTypeName(TCommandType type);
/// The ordinal of "ctTable" and its kin; None for anything else.
TCommandType CommandTypeOf(std::string_view enumName);
/// The data set's command type: its published CommandType, or a query for a data set without one (TSQLQuery).
TCommandType CommandTypeOfComponent(const Ref<IPersistentObject>& component);

/// Whether the object's class is className or descends from it, as the design library describes it.
bool IsA(const Ref<IPersistentObject>& object, std::string_view className);

/// Asks the live component; the first line of the request names the question, the arguments follow one a line.
/// Throws with the component's own message when it cannot answer.
TStrings Ask(const Ref<IPersistentObject>& component, std::string_view question, const TStrings& arguments = {});
/// The one line of an answer; empty when there is none.
std::string AskOne(const Ref<IPersistentObject>& component, std::string_view question, const TStrings& arguments = {});

/// A connection's parameters, Name=Value lines.
TStrings ParamsOf(const Ref<IPersistentObject>& connection);
std::string ParamValue(const TStrings& params, std::string_view name);
/// Sets the parameter; an empty value removes it.
void SetParamValue(TStrings& params, std::string_view name, std::string_view value);
void WriteParams(const Ref<IPersistentObject>& connection, const TStrings& params);

/// The connection an editor works with (the edited connection itself, else a data set's SQLConnection when that
/// names a connection, a driver or any parameter); null when there is none. With open, the data set's connection is
/// opened; the connection itself never is.
Ref<IDesignComponent> FindConnection(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& component,
                                     bool open);

/// The "ConnectionString" parameter for the parameters as they stand: their comma text with every double quote
/// removed. The old "ConnectionString" is left out, so that a refresh does not nest the previous one in the new, and
/// so are passwords, which never stand in the clear in a file.
std::string ConnectionStringOf(const TStrings& params);

/// The field names of a sort-fields list ("a, "b c""), each without its enclosing quotes and with doubled quotes
/// inside made single again.
TStrings ParseFieldNames(std::string_view fieldNames, std::string_view quoteChar);
/// The names joined by ", ", each that holds anything but capitals, digits and the underscore enclosed in the
/// quote character, an embedded quote doubled; without a quote character their comma text.
std::string FormatFieldNames(const TStrings& names, std::string_view quoteChar);

/// The units a form with connections of those parameters needs: "Classes"; per connection its "DriverUnit"
/// parameter, else its driver's unit; for the multi-tier driver "TabryCommon", and "LinkvaultHTTPLayer" over http;
/// then the unit of its delegate driver ("DelegateConnection"). driverUnit answers a driver's unit, empty when unknown.
TStrings RequiredConnectionUnits(const std::vector<TStrings>& connectionParams,
                                 const std::function<std::string(std::string_view driver)>& driverUnit);

}  // namespace fennick
