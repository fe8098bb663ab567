#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"

/// The SQL editor ("SQL Editor") of a client data set's command: the statement in a memo, beside the tables of the
/// connection and the fields of the chosen one, which the user adds to the statement where the cursor stands.
namespace fennick {

using TListTablesProc = std::function<TStrings()>;
using TListFieldsProc = std::function<TStrings(const std::string& table, const std::string& schema)>;

/// A name as the statement needs it: bare when it is capitals, digits and underscores, else in the quote
/// character, an embedded quote doubled.
std::string QuoteSqlName(std::string_view name, std::string_view quoteChar);

/// Edits sql; the table named by tableName is chosen first. True on OK, with sql the memo's text.
bool EditSQLText(std::string& sql, std::string_view tableName, std::string_view quoteChar, std::string_view schema,
                 const TListTablesProc& tables, const TListFieldsProc& fields);

}  // namespace fennick
