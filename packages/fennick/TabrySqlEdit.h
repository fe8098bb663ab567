#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

/// The SQL builder: edits a data set's command text together with its connection, schema and table scope, with
/// the tables and fields of the chosen connection at hand.
namespace fennick {

/// The table scope's items, in the order of the connection's set.
inline constexpr std::string_view TableScopeItems[] = {"tsSynonym", "tsSysTable", "tsTable", "tsView"};
/// "[tsTable,tsView]" as a tick per item, and back.
std::vector<bool> ParseTableScope(std::string_view scope);
std::string TableScopeText(const std::vector<bool>& ticked);

/// "select a, "b c" from T": the fields (all of them for none) of the table, quoted where they need it.
std::string SelectStatement(std::string_view table, const TStrings& fields, std::string_view quoteChar);

/// What OK writes: the data set's schema and command text, and, when another connection was chosen, the
/// connection of the data set's own module that takes the chosen one's name and scope.
struct TSqlEditResult {
    std::string SchemaName;
    std::string CommandText;
    std::vector<bool> TableScope;
    Ref<IDesignComponent> Active;
    Ref<IDesignComponent> PassedIn;
};
void ApplySqlEdit(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& dataSet, const TSqlEditResult& result);

/// The connection of the designer's module to use for connection: itself when the module owns it, else a new
/// TSQLConnection in the data set's module.
Ref<IDesignComponent> GetSqlConnection(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& dataSet,
                                       const Ref<IDesignComponent>& connection);

/// Runs the builder; sql is not used, the dialog starts from the data set's command text. Answers whether OK was
/// chosen, after which the data set holds the new text.
bool EditSQL(std::string_view sql, const std::vector<Ref<IDesignComponent>>& connections,
             const Ref<IDesignComponent>& dataSet, const Ref<IDesigner>& designer);

}  // namespace fennick
