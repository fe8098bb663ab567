#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"

/// The field-list dialog ("SortFields Editor"): picks field names of a table and orders them. The rules live in
/// TFieldEditModel, which the dialog shows.
namespace fennick {

using TGetFieldNamesProc = std::function<void(const std::string& tableName, TStrings& list)>;
using TGetFieldNamesForSchemaProc =
    std::function<void(const std::string& tableName, const std::string& schemaName, TStrings& list)>;

/// The two lists of the dialog: each field name stands in exactly one of them.
class TFieldEditModel {
public:
    /// The chosen names are read from fieldNames (unquoted); names the table no longer has are dropped.
    TFieldEditModel(std::string_view fieldNames, TStrings available, std::string quoteChar);

    const TStrings& Source() const { return FSource; }
    const TStrings& Chosen() const { return FChosen; }
    /// Moves the entries at those indexes (of Source, or of Chosen) to the end of the other list; answers the
    /// index to select in the list they left.
    int Include(const std::vector<int>& indexes);
    int Exclude(const std::vector<int>& indexes);
    void IncludeAll();
    void ExcludeAll();
    /// Swaps the chosen entry with its neighbour; answers its new index.
    int MoveUp(int index);
    int MoveDown(int index);
    /// The result as SortFieldNames holds it.
    std::string Result() const;

private:
    TStrings FSource, FChosen;
    std::string FQuoteChar;
};

bool EditFields(std::string& fieldNames, std::string_view tableName, const TGetFieldNamesProc& getFieldNames,
                std::string_view quoteChar);
/// Works on the text of the lines, and writes the result back as their text.
bool EditFields(TStrings& strings, std::string_view tableName, const TGetFieldNamesProc& getFieldNames,
                std::string_view quoteChar);
bool EditFields(std::string& fieldNames, std::string_view tableName,
                const TGetFieldNamesForSchemaProc& getFieldNamesForSchema, std::string_view schemaName,
                std::string_view quoteChar);

}  // namespace fennick
