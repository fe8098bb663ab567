/*
 * Holds the rules that the package's editors share about connections, command types and field
 * lists. Whatever only a live component knows goes through Ask, which packs a question into a
 * property name and reads the answer as lines. Connection parameters travel as Name=Value lines:
 * ParamsOf reads them, ParamValue and SetParamValue work on that copy, and nothing reaches the
 * component until WriteParams. ParseFieldNames and FormatFieldNames are the two directions of the
 * sort-field text.
 */
#include "fennick/SqlDesign.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/StringList.h"

namespace fennick {
namespace {

// Both tables are indexed by the ordinal of TCommandType, so their entries must stay in the order
// of that enumeration.
constexpr std::string_view CommandTypeNames[] = {"", "Query", "Table", "StoredProc", "ServerMethod"};
constexpr std::string_view CommandTypeEnums[] = {"", "ctQuery", "ctTable", "ctStoredProc", "ctServerMethod"};

// Small letters count as needing quotes, because standard SQL folds an unquoted name to capitals.
// ORDER_NO stays bare; Name and ORDER NO are quoted. The empty name is tested apart, as all_of is
// true for it.
bool NeedsQuotes(std::string_view name) {
    if (name.empty())
        return true;
    return !std::ranges::all_of(name,
                                [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

std::string_view CommandTypeName(TCommandType type) {
    // A value outside the enumeration, even a negative one, becomes an index past the table and
    // gives the empty text.
    const auto index = static_cast<size_t>(type);
    return index < std::size(CommandTypeNames) ? CommandTypeNames[index] : std::string_view();
}

// The property is looked up before it is read, since a query component does not publish it. A
// published value that is unknown gives None, not Query.
TCommandType CommandTypeOfComponent(const Ref<IPersistentObject>& component) {
    const auto& properties = component->GetProperties();
    if (std::ranges::none_of(properties, [](const auto& each) { return SameText(each.Name, "CommandType"); }))
        return TCommandType::Query;
    return CommandTypeOf(component->GetPropValue("CommandType"));
}

TCommandType CommandTypeOf(std::string_view enumName) {
    for (size_t index = 1; index < std::size(CommandTypeEnums); ++index)
        if (SameText(CommandTypeEnums[index], enumName))
            return static_cast<TCommandType>(index);
    return TCommandType::None;
}

// A null object is of no class. The exact name is compared first, so that this case needs no
// design library; a descendant is recognised only when the library describes its class.
bool IsA(const Ref<IPersistentObject>& object, std::string_view className) {
    if (!object)
        return false;
    const std::string name = object->GetClassName();
    if (SameText(name, className))
        return true;
    if (auto designers = Designers())
        if (auto classes = designers->GetClasses())
            if (const auto* description = classes->FindClass(name))
                return description->InheritsFrom(className);
    return false;
}

// Asking "DriverInfo" with one argument X reads the property "?DriverInfo", a line feed and X.
TStrings Ask(const Ref<IPersistentObject>& component, std::string_view question, const TStrings& arguments) {
    std::string request = Concat({"?", question});
    for (const auto& argument : arguments) {
        // The line break separates the arguments, so one inside an argument would arrive as two.
        if (argument.find_first_of("\r\n") != std::string::npos)
            throw EConvertError(Format("'%s' is no name a database knows", argument));
        request += '\n';
        request += argument;
    }
    return SplitLines(component->GetPropValue(request));
}

std::string AskOne(const Ref<IPersistentObject>& component, std::string_view question, const TStrings& arguments) {
    const auto answer = Ask(component, question, arguments);
    return answer.empty() ? std::string() : answer.front();
}

TStrings ParamsOf(const Ref<IPersistentObject>& connection) {
    return SplitLines(connection->GetPropValue("Params"));
}

// The first line of that name counts, in any case. A missing parameter and an empty one both
// answer the empty text.
std::string ParamValue(const TStrings& params, std::string_view name) {
    for (const auto& line : params)
        if (SameText(NameOf(line), name))
            return std::string(ValueOf(line));
    return {};
}

// An existing parameter is replaced where it stands, so the order of the lines is kept; a new one
// goes to the end.
void SetParamValue(TStrings& params, std::string_view name, std::string_view value) {
    const auto found = std::ranges::find_if(params, [&](const auto& line) { return SameText(NameOf(line), name); });
    if (value.empty()) {
        if (found != params.end())
            params.erase(found);
    } else if (found != params.end())
        *found = Concat({name, "=", value});
    else
        params.push_back(Concat({name, "=", value}));
}

void WriteParams(const Ref<IPersistentObject>& connection, const TStrings& params) {
    connection->SetPropValue("Params", Join(params, "\n"));
}

Ref<IDesignComponent> FindConnection(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& component,
                                     bool open) {
    // An edited connection is returned before open is looked at, which is why it is never opened
    // here.
    if (IsA(component, "TSQLConnection"))
        return Supports<IDesignComponent>(component);
    if (!designer || !IsA(component, "TCustomSQLDataSet"))
        return nullptr;
    const std::string name = component->GetPropValue("SQLConnection");
    if (name.empty())
        return nullptr;
    auto connection = designer->FindComponent(name);
    if (!connection)
        return nullptr;
    // A connection component that names neither connection nor driver and has no parameters is not
    // set up yet and counts as none.
    if (connection->GetPropValue("ConnectionName").empty() && connection->GetPropValue("DriverName").empty() &&
        ParamsOf(connection).empty())
        return nullptr;
    // The answer is of no interest, but an exception from a failed opening passes on to the
    // caller.
    if (open)
        Ask(connection, "Open");
    return connection;
}

std::string ConnectionStringOf(const TStrings& params) {
    TStrings kept;
    for (const auto& line : params) {
        // A password stays apart: the form file and the connections file keep it in the desktop's secret store,
        // never in the clear.
        const std::string_view name = NameOf(line);
        // The test looks for the word anywhere in the name, so a parameter such as Proxy_Password
        // is left out too.
        if (!SameText(name, "ConnectionString") && !ContainsText(name, "password"))
            kept.push_back(line);
    }
    return ReplaceStr(ToDelimitedText(kept), "\"", "");
}

TStrings ParseFieldNames(std::string_view fieldNames, std::string_view quoteChar) {
    TStrings names = ParseDelimitedText(fieldNames);
    if (quoteChar.empty())
        return names;
    const std::string quote(quoteChar);
    // The length test keeps a lone quote character from serving as both opening and closing quote.
    // With the quote character `, the name `a``b` loses its outer pair and becomes a`b.
    for (auto& name : names)
        if (name.size() >= 2 * quote.size() && name.starts_with(quote) && name.ends_with(quote))
            name = ReplaceStr(name.substr(quote.size(), name.size() - 2 * quote.size()), quote + quote, quote);
    return names;
}

std::string FormatFieldNames(const TStrings& names, std::string_view quoteChar) {
    if (quoteChar.empty())
        return ToDelimitedText(names);
    const std::string quote(quoteChar);
    TStrings quoted;
    // With the double quote, CUST and Order No become CUST, "Order No".
    for (const auto& name : names)
        quoted.push_back(NeedsQuotes(name) ? Concat({quote, ReplaceStr(name, quote, quote + quote), quote}) : name);
    return Join(quoted, ", ");
}

// The units follow the order of the connections, and two connections with the same driver give its
// unit twice.
TStrings RequiredConnectionUnits(const std::vector<TStrings>& connectionParams,
                                 const std::function<std::string(std::string_view driver)>& driverUnit) {
    TStrings units{"Classes"};
    auto add = [&](const std::string& unit) {
        if (!unit.empty())
            units.push_back(unit);
    };
    for (const auto& params : connectionParams) {
        const std::string driver = ParamValue(params, "DriverName");
        const std::string unit = ParamValue(params, "DriverUnit");
        // A DriverUnit parameter wins over the lookup, and driverUnit is not asked then.
        if (!unit.empty())
            add(unit);
        else if (!driver.empty())
            add(driverUnit(driver));
        // For this driver over http with no known driver unit and no delegate, the list is
        // Classes, TabryCommon, LinkvaultHTTPLayer.
        if (SameText(driver, LinkvaultDriver)) {
            add("TabryCommon");
            if (SameText(ParamValue(params, "CommunicationProtocol"), "http"))
                add("LinkvaultHTTPLayer");
        }
        const std::string delegate = ParamValue(params, "DelegateConnection");
        if (!delegate.empty())
            add(driverUnit(delegate));
    }
    return units;
}

}  // namespace fennick
