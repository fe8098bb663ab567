/*
 * Checks the helpers behind the design-time editors of the SQL components: field name lists, field
 * links, connection strings, needed units, select statements, property rows and the generated
 * client unit. Most of this is text in and text out, so a case is a call and the text it must
 * give. The two dialog models keep state instead: a field moves between an offered and a chosen or
 * linked list, and the expectations follow one model through a sequence of calls, so their order
 * matters. The test of the property rows works on components of a fake designer.
 */
#include <gmock/gmock.h>

#include "fennick/FieldLinks.h"
#include "fennick/FldEdit.h"
#include "fennick/LinkvaultProxyWriter.h"
#include "fennick/SqlDesign.h"
#include "fennick/SqlEditors.h"
#include "tests/support/DesignFakes.h"
#include "fennick/TabrySqlEdit.h"

namespace fennick {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

// With a quote given, names are joined by a comma and a space. With an empty quote the comma
// stands alone and a name that needs quoting still gets double quotes: "a b" and C become "a b",C.
// An empty name is written as a pair of quotes, so that it is not lost when read back.
TEST(SortFieldNames, QuoteWhatIsNotCapitalsDigitsAndUnderscoresAndDoubleAnEmbeddedQuote) {
    const struct {
        TStrings names;
        std::string quote, expected;
    } cases[] = {
        {{"ID", "NAME_2"}, "\"", "ID, NAME_2"},
        {{"first name", "Total"}, "\"", "\"first name\", \"Total\""},
        {{"say \"hi\""}, "\"", "\"say \"\"hi\"\"\""},
        {{"it's"}, "'", "'it''s'"},
        {{""}, "\"", "\"\""},
        {{"a b", "C"}, "", "\"a b\",C"},
    };
    // Each case has at least one name, which front() needs.
    for (const auto& [names, quote, expected] : cases) {
        EXPECT_EQ(FormatFieldNames(names, quote), expected) << names.front();
        // What is written reads back as the same names.
        EXPECT_THAT(ParseFieldNames(FormatFieldNames(names, quote), quote), ElementsAreArray(names)) << expected;
    }
}

TEST(SortFieldNames, TheDialogDropsNamesTheTableNoLongerHasAndKeepsEachNameInOneList) {
    // The chosen names keep the order of the stored text, NAME before ID, and not that of the
    // table.
    TFieldEditModel model("NAME, \"gone\", ID", {"ID", "NAME", "city"}, "\"");
    EXPECT_THAT(model.Chosen(), ElementsAre("NAME", "ID"));
    EXPECT_THAT(model.Source(), ElementsAre("city"));
    // Index 0 counts in the source list, where only city is left; it goes to the end of the chosen
    // names.
    EXPECT_EQ(model.Include({0}), 0);
    EXPECT_THAT(model.Chosen(), ElementsAre("NAME", "ID", "city"));
    // The result is the row's new index: city moves from 2 to 1, which gives NAME, city, ID. Being
    // lower case, city is quoted in the result.
    EXPECT_EQ(model.MoveUp(2), 1);
    EXPECT_EQ(model.MoveUp(0), 0);  // nothing above the first
    EXPECT_EQ(model.Result(), "NAME, \"city\", ID");
    model.ExcludeAll();
    EXPECT_TRUE(model.Chosen().empty());
    EXPECT_EQ(model.Source().size(), 3u);
}

TEST(FieldLinks, PairTheTwoListsInOrderDropWhatEitherSideLacksAndGiveEachFieldBackWhenUnlinked) {
    // Stored links are read ignoring case; a pair naming a field that is gone, or linked already, is dropped.
    TFieldLinkModel model({"no", "customer", "shop"}, {"id", "region"}, " Customer ; gone;shop", "id;region;id");
    // The lists are paired by position: Customer with id is kept, gone with region falls because
    // there is no such detail field, and shop with id falls because id is already linked. So
    // region and shop stay on offer.
    ASSERT_EQ(model.Links().size(), 1u);
    EXPECT_EQ(model.DetailResult(), "customer");
    EXPECT_EQ(model.MasterResult(), "id");
    EXPECT_THAT(model.DetailFields(), ElementsAre("no", "shop"));
    EXPECT_THAT(model.MasterFields(), ElementsAre("region"));
    // A field already linked is no longer offered.
    EXPECT_FALSE(model.Add("customer", "region"));
    // The name is found ignoring case, and the result carries the list's own spelling, shop.
    EXPECT_TRUE(model.Add("SHOP", "region"));
    EXPECT_EQ(model.DetailResult(), "customer;shop");
    EXPECT_EQ(model.MasterResult(), "id;region");
    // The first call unlinks customer and id. The second index is past the end and changes
    // nothing.
    model.Delete(0);
    model.Delete(5);
    EXPECT_EQ(model.DetailResult(), "shop");
    EXPECT_THAT(model.MasterFields(), ElementsAre("id"));
    model.Clear();
    EXPECT_EQ(model.MasterResult(), "");
    // The fields come back in their original order, not in the order they were unlinked.
    EXPECT_THAT(model.DetailFields(), ElementsAre("no", "customer", "shop"));
}

TEST(ConnectionString, IsTheOtherParametersWithoutQuotesAndNeverNestsTheOldOne) {
    TStrings params{"DriverName=Sqlite", "Database=/data/a b.db"};
    // The string is built from the parameters before it is stored among them. On the later refresh
    // the old ConnectionString is itself a parameter and has to be left out.
    SetParamValue(params, "ConnectionString", ConnectionStringOf(params));
    const std::string first = ParamValue(params, "ConnectionString");
    EXPECT_EQ(first, "DriverName=Sqlite,Database=/data/a b.db");
    // A refresh after a change takes the new values and only them.
    SetParamValue(params, "Database", "/data/c.db");
    SetParamValue(params, "ConnectionString", ConnectionStringOf(params));
    EXPECT_EQ(ParamValue(params, "ConnectionString"), "DriverName=Sqlite,Database=/data/c.db");
    // An empty value removes the entry rather than leaving "ConnectionString=" behind.
    SetParamValue(params, "ConnectionString", "");
    EXPECT_THAT(params, ElementsAre("DriverName=Sqlite", "Database=/data/c.db"));
    // Passwords would stand in the clear in the form file: they stay in their own parameters.
    EXPECT_EQ(ConnectionStringOf({"DriverName=PostgreSQL", "User_Name=ann", "Password=s3cret", "DBPassword=x"}),
              "DriverName=PostgreSQL,User_Name=ann");
}

TEST(RequiredUnits, NameTheDriverUnitsAndWhatTheMultiTierDriverNeeds) {
    // Stands in for the lookup of a driver's unit; an empty result means that the driver is
    // unknown.
    const auto driverUnit = [](std::string_view driver) -> std::string {
        if (SameText(driver, "Sqlite"))
            return "SqliteDriver";
        return SameText(driver, "Linkvault") ? "LinkvaultDriver" : "";
    };
    EXPECT_THAT(RequiredConnectionUnits({{"DriverName=Sqlite"}}, driverUnit), ElementsAre("Classes", "SqliteDriver"));
    // A DriverUnit among the parameters takes the place of the unit looked up.
    EXPECT_THAT(RequiredConnectionUnits({{"DriverName=Sqlite", "DriverUnit=MyDriver"}}, driverUnit),
                ElementsAre("Classes", "MyDriver"));
    // Both the driver's name and the protocol count in any case; HTTP is what brings in the HTTP
    // layer's unit.
    EXPECT_THAT(RequiredConnectionUnits({{"DriverName=linkVAULT", "CommunicationProtocol=HTTP"}}, driverUnit),
                ElementsAre("Classes", "LinkvaultDriver", "TabryCommon", "LinkvaultHTTPLayer"));
    // The unknown driver adds no unit, but the driver of the delegate connection does.
    EXPECT_THAT(RequiredConnectionUnits({{"DriverName=Unknown", "DelegateConnection=Sqlite"}}, driverUnit),
                ElementsAre("Classes", "SqliteDriver"));
}

TEST(SqlBuilder, SelectsTheChosenFieldsOfTheTableQuotedWhereNeeded) {
    EXPECT_EQ(SelectStatement("customers", {}, "\""), "select * from \"customers\"");
    // A quote inside a name is doubled, and ORDERS in capitals stays bare where customers above is
    // quoted.
    EXPECT_EQ(SelectStatement("ORDERS", {"ID", "it\"s"}, "\""), "select ID, \"it\"\"s\" from ORDERS");
    EXPECT_EQ(TableScopeText(ParseTableScope("[tsTable, tsView]")), "[tsTable,tsView]");
    EXPECT_EQ(TableScopeText(ParseTableScope("[]")), "[]");
}

TEST(ConnectionSelection, HidesThePeerCertificateRowUnlessTheOneConnectionUsesTheMultiTierDriver) {
    // A property row with nothing but a name, which is what the expectations compare.
    struct TRow : IProperty {
        explicit TRow(std::string name) : Name(std::move(name)) {}
        std::string GetName() override { return Name; }
        TPropertyAttributes GetAttributes() override { return {}; }
        std::string Name;
    };
    fake::TDesigner designer;
    const auto rowsFor = [&](const TPersistentList& selection) {
        // The row stands here twice, so that a filter taking out only the first one would be
        // noticed.
        TIPropertyArray rows{New<TRow>("ValidatePeerCertificate"), New<TRow>("DriverName"),
                             New<TRow>("ValidatePeerCertificate")};
        // The editor changes the array it is given; the names are read from it afterwards.
        TSQLConnectionSelectionEditor(Ref<IDesigner>(&designer)).FilterProperties(selection, rows);
        TStrings names;
        for (const auto& row : rows)
            names.push_back(row->GetName());
        return names;
    };
    auto sqlite = New<fake::TComponent>(designer, "SQLConnection1", "TSQLConnection", false);
    sqlite->Values["DriverName"] = "Sqlite";
    auto linkvault = New<fake::TComponent>(designer, "SQLConnection2", "TSQLConnection", false);
    linkvault->Values["DriverName"] = "LinkVault";
    EXPECT_THAT(rowsFor({sqlite}), ElementsAre("DriverName"));
    EXPECT_THAT(rowsFor({linkvault}), ElementsAre("ValidatePeerCertificate", "DriverName", "ValidatePeerCertificate"));
    // With two connections selected the rows stay as they are, even though one of them uses
    // Sqlite.
    EXPECT_EQ(rowsFor({sqlite, linkvault}).size(), 3u);
}

TEST(CommandTypes, HaveTheRuntimeOrdinalsAndNames) {
    EXPECT_EQ(CommandTypeOf("ctTable"), TCommandType::Table);
    // A name that is not known gives None, whose own name is empty.
    EXPECT_EQ(CommandTypeOf("ctOther"), TCommandType::None);
    EXPECT_EQ(CommandTypeName(TCommandType::ServerMethod), "ServerMethod");
    EXPECT_EQ(CommandTypeName(TCommandType::None), "");
}

TEST(ClientClasses, OneClientClassPerServerClassInTheServersOrder) {
    // Ping stands between the two methods of TServerMethods1, so the methods have to be gathered
    // by class and not written as they come.
    const std::string unit = WriteClientClasses(
        "ServerProxy", {"TServerMethods1.EchoString", "TAdmin.Ping", "TServerMethods1.ReverseString"});
    EXPECT_TRUE(unit.starts_with("unit ServerProxy;\r\n"));
    const auto echo = unit.find("    function EchoString(const Args: array of string): string;");
    const auto reverse = unit.find("    function ReverseString(const Args: array of string): string;");
    const auto admin = unit.find("  TAdminClient = class");
    // find gives the greatest possible number when nothing is found, which would satisfy the last
    // comparison below; hence this check first.
    ASSERT_NE(admin, std::string::npos);
    EXPECT_LT(unit.find("  TServerMethods1Client = class"), echo);
    EXPECT_LT(echo, reverse);
    EXPECT_LT(reverse, admin);  // the second method of the first class stays in that class
    EXPECT_THAT(unit, HasSubstr("function TAdminClient.Ping(const Args: array of string): string;\r\nbegin\r\n"
                                "  Result := CallServerMethod('TAdmin.Ping', Args);\r\nend;"));
    // The first line feed comes right after the first carriage return, so the unit does not begin
    // with a bare line feed.
    EXPECT_EQ(unit.find('\n'), unit.find("\r\n") + 1);
}

TEST(ClientClasses, RefuseANameThatWouldWriteOtherTextIntoTheUnitOrClashWithTheClassesOwn) {
    // In turn: a quote that would end the Pascal string, no method name, no class name, a space in
    // the name, an empty class name, and a method that collides with the constructor Create, since
    // Pascal ignores case.
    for (const char* entry :
         {"TServer.Echo'); Halt; //", "TServer.", "Echo", "TServer.Echo String", ".Echo", "TServer.create"})
        EXPECT_THROW(WriteClientClasses("ServerProxy", {entry}), Exception) << entry;
    // The unit's name is checked as well, even when there are no methods to write.
    EXPECT_THROW(WriteClientClasses("Server Proxy", {}), Exception);
}

}  // namespace
}  // namespace fennick
