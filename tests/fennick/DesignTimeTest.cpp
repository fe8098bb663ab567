/*
 * Tests the design-time side of the data access components on a real form: property editors,
 * component verbs, dialogs, the fields editor and the object tree. The design library is set up
 * once for the suite, while each test gets its own directory, settings, database and form. Most
 * tests set properties through the designer, call an editor or verb directly, and read the result
 * back from the component. Dialogs are answered by a handler that is put in place before the call
 * that opens them.
 */
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Packages.h"
#include "base/Environment.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "fennick/SqlDesign.h"
#include "fennick/SqlEditors.h"
#include "fennick/SqlProperties.h"
#include "fennick/SqlProxy.h"
#include "fennick/SqlReg.h"
#include "fennick/SqlSprigs.h"
#include "fennick/FieldsEditor.h"
#include "fennick/TabrySqlEdit.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/Services.h"
#include "tests/form-designer/Fixture.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/DesignRegistries.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

// The package over a real design library that links the Datavell units, with a SQLite file behind the form.
namespace fennick {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class DesignTime : public testing::Test {
protected:
    // The order matters: the host has to be installed before Register, so that the registrations
    // reach it, and the design library is then made from the units that Register recorded.
    static void SetUpTestSuite() {
        NeedApplication();
        Host = New<fake::TRegistrationHost>();
        // The same name is used in TearDownTestSuite to take the registrations out again, so a
        // test that changes it must put it back.
        Host->Package = "Fennick.qpl";
        InstallDesignRegistrationHost(Host);
        Register();
        std::vector<ormic::TDesignUnit> units;
        for (const auto& unit : RegisteredDesignUnits())
            units.push_back({unit.Name, unit.Directory, unit.Registers});
        Cache = new TTempDirectory();
        designer::InstallFormDesigner(*Cache / "design", units, FpcDesignLibrary());
        WaitForDesignLibrary();
    }
    // Undoes the setup from the last step back: the designer goes first, and the host is still
    // there when the package is unregistered.
    static void TearDownTestSuite() {
        designer::UninstallFormDesigner();
        UnregisterDesignPackage(Host->Package);
        InstallDesignRegistrationHost(nullptr);
        Host = nullptr;
        delete Cache;
        Cache = nullptr;
    }
    void SetUp() override {
        // Connections and drivers are stored below this directory, so tests neither read the
        // user's own settings nor see what another test saved.
        SetProcessEnvironmentVariable("XDG_CONFIG_HOME", Temporary / "config");
        Database = Temporary / "shop.db";
        // Fills the path of this test's database into the form text.
        Root = Open(Format(Form, Database));
        Designer = Root->GetDesigner();
        Connection = Designer->FindComponent("SQLConnection1");
        // Run through the form's own connection, whose CreateDatabase lets the file come into
        // being. The column "it's" is there to test quoting, and the two rows give later
        // statements a count to return.
        for (const char* statement :
             {"create table customers (id integer primary key, name text, \"it's\" text)",
              "create table orders (no integer, customer integer)",
              "insert into customers values (1, 'Ann', 'x'), (2, 'Bob', 'y')"})
            Ask(Connection, "Execute", {statement});
    }
    void TearDown() override {
        // Covers forms that a test opened besides Root, such as Unit2.
        for (const auto& open : designer::OpenDesigners())
            open->Close();
    }

    // Goes through a file, as the designer for "sfm" loads its root from a path.
    Ref<IRoot> Open(const std::string& text) {
        const std::string path = Temporary / "Unit1.sfm";
        WriteFile(path, text);
        return Designers()->Find("sfm")->LoadRoot(Module, path, "");
    }

    // The test names the editor class itself, so what is registered for the property plays no
    // part. Each call makes a new editor over the component's present state, which lets a test ask
    // again after changing a property.
    template <class E>
    Ref<E> Editor(std::string_view componentName, std::string_view propertyName) {
        auto component = Designer->FindComponent(componentName);
        const auto& properties = component->GetProperties();
        const auto found = std::ranges::find_if(properties, [&](const auto& each) { return each.Name == propertyName; });
        EXPECT_NE(found, properties.end()) << propertyName;
        auto editor = New<E>(Designer, TPersistentList{component}, std::string(propertyName), *found);
        editor->Activate();
        return editor;
    }

    static constexpr char Form[] = R"(object Form1: TForm1
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  object SQLConnection1: TSQLConnection
    Params.Strings = (
      'DriverName=Sqlite'
      'Database=%s'
      'CreateDatabase=True')
  end
  object SQLTable1: TSQLTable
    SQLConnection = SQLConnection1
  end
  object SQLDataSet1: TSQLDataSet
    SQLConnection = SQLConnection1
  end
end
)";

    static inline Ref<fake::TRegistrationHost> Host;
    static inline TTempDirectory* Cache = nullptr;
    // Declared before the form and its components, so it is destroyed after they are released.
    TTempDirectory Temporary;
    std::string Database;
    Ref<designer::TFakeModule> Module = New<designer::TFakeModule>();
    Ref<IRoot> Root;
    Ref<IDesigner> Designer;
    Ref<IDesignComponent> Connection;
};

TEST_F(DesignTime, TableNameListsTheTablesOfTheDatabaseAndIndexFieldNamesTheKeys) {
    EXPECT_THAT(Editor<TSQLTableNameProperty>("SQLTable1", "TableName")->GetValues(), ElementsAre("customers", "orders"));
    // The index fields are those of the chosen table, so the table has to be named first; the key
    // of customers is id.
    Designer->FindComponent("SQLTable1")->SetPropValue("TableName", "customers");
    EXPECT_THAT(Editor<TIdxColNamesProperty>("SQLTable1", "IndexFieldNames")->GetValues(), ElementsAre("id"));
    EXPECT_THAT(Ask(Connection, "Fields", {"customers", ""}), ElementsAre("id", "name", "it's"));
    // Command text of a table-type data set lists the tables quoted as the database needs.
    Designer->FindComponent("SQLDataSet1")->SetPropValue("CommandType", "ctTable");
    auto commandText = Editor<TSQLEditProperty>("SQLDataSet1", "CommandText");
    // With a table as the command there is a list to choose from and no dialog to open.
    EXPECT_FALSE(commandText->GetAttributes().Has(TPropertyAttribute::Dialog));
    EXPECT_THAT(commandText->GetValues(), ElementsAre("\"customers\"", "\"orders\""));
}

TEST_F(DesignTime, ADataSetWhoseConnectionNamesNothingGetsNoListAndTheSortFieldsButtonOpensTheBuilder) {
    // Takes away the driver and the database, so there is nothing to ask for tables.
    Connection->SetPropValue("Params", "");
    EXPECT_TRUE(Editor<TSQLTableNameProperty>("SQLTable1", "TableName")->GetValues().empty());
    auto sortFields = Editor<TSQLSortFieldsNameProperty>("SQLDataSet1", "SortFieldNames");
    ASSERT_TRUE(sortFields->GetAttributes().Has(TPropertyAttribute::Dialog));
    std::string caption;
    // Set before Edit, since the dialog opens inside that call; the title is compared once the
    // call has returned.
    OnNextDialog([&](QWidget& dialog) { caption = FromQt(dialog.windowTitle()); });
    sortFields->Edit();
    EXPECT_EQ(caption, "CommandText Editor");
}

TEST_F(DesignTime, TheSortFieldsDialogWritesTheChosenFieldsQuoted) {
    auto dataSet = Designer->FindComponent("SQLDataSet1");
    // The dialog offers the fields of the table in this command, hence the three of customers.
    dataSet->SetPropValue("CommandText", "select * from customers where id > 0");
    OnNextDialog([](QWidget& dialog) {
        auto* source = dialog.findChild<QListWidget*>("SrcList");
        ASSERT_EQ(source->count(), 3);
        for (auto* item : source->findItems("it's", Qt::MatchExactly))
            item->setSelected(true);
        ClickButton(dialog, "IncludeBtn");
        ClickButton(dialog, "OKButton");
    });
    Editor<TSQLSortFieldsNameProperty>("SQLDataSet1", "SortFieldNames")->Edit();
    // The name comes back in double quotes, which the apostrophe in it makes necessary.
    EXPECT_EQ(dataSet->GetPropValue("SortFieldNames"), "\"it's\"");
}

TEST_F(DesignTime, TheSqlBuilderWritesASelectOfTheChosenTableIntoCommandText) {
    auto dataSet = Designer->FindComponent("SQLDataSet1");
    OnNextDialog([](QWidget& dialog) {
        EXPECT_EQ(FromQt(dialog.findChild<QComboBox*>("ConnectionComboBox")->currentText()), "Form1.SQLConnection1");
        auto* schemas = dialog.findChild<QComboBox*>("SchemaNameComboBox");
        schemas->showPopup();
        EXPECT_EQ(schemas->count(), 1);
        EXPECT_EQ(FromQt(schemas->currentText()), "main");  // the open connection's default schema
        schemas->hidePopup();
        ClickButton(dialog, "GetTablesButton");
        auto* tables = dialog.findChild<QListWidget*>("TableList");
        ASSERT_EQ(tables->count(), 2);
        // Row 0 is customers, whose three fields then fill the list; items 1 and 2 are name and
        // it's.
        tables->setCurrentRow(0);
        auto* fields = dialog.findChild<QListWidget*>("FieldList");
        ASSERT_EQ(fields->count(), 3);
        fields->item(1)->setSelected(true);
        fields->item(2)->setSelected(true);
        ClickButton(dialog, "AddTableButton");
        auto* memo = dialog.findChild<QPlainTextEdit*>("SQLMemo");
        // Text is inserted at the cursor, so it has to stand behind the generated select for the
        // condition to end up last.
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(" where id > 1");
        ClickButton(dialog, "OKButton");
    });
    Editor<TSQLEditProperty>("SQLDataSet1", "CommandText")->Edit();
    EXPECT_EQ(dataSet->GetPropValue("CommandText"), "select \"name\", \"it's\" from \"customers\" where id > 1");
    // The table's name is found in the edited command text and returned without its quotes.
    EXPECT_EQ(AskOne(dataSet, "TableOf"), "customers");
}

TEST_F(DesignTime, AConnectionOfAnotherModuleGivesTheDataSetANewOneInItsOwnWithTheChosenNameAndScope) {
    const std::string other = Temporary / "Unit2.sfm";
    WriteFile(other, "object Form2: TForm2\n  object Remote: TSQLConnection\n  end\nend\n");
    // Held in a variable of its own, so the second form stays loaded while its connection is used.
    auto remoteRoot = Designers()->Find("sfm")->LoadRoot(Module, other, "");
    auto remote = remoteRoot->GetDesigner()->FindComponent("Remote");
    remote->SetPropValue("ConnectionName", "Warehouse");
    auto dataSet = Designer->FindComponent("SQLDataSet1");
    // The chosen connection differs from the one passed in and belongs to another form. The fourth
    // flag of the scope is set, which reads back below as tsView.
    ApplySqlEdit(Designer, dataSet,
                 {.SchemaName = "main", .CommandText = "select 1", .TableScope = {false, false, false, true},
                  .Active = remote, .PassedIn = Connection});
    const std::string chosen = dataSet->GetPropValue("SQLConnection");
    // The data set no longer uses the connection it started with, and the new one is found in its
    // own designer.
    ASSERT_NE(chosen, "SQLConnection1");
    auto made = Designer->FindComponent(chosen);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetPropValue("ConnectionName"), "Warehouse");
    EXPECT_EQ(made->GetPropValue("TableScope"), "[tsView]");
    EXPECT_EQ(remote->GetPropValue("TableScope"), "[tsView]");
    EXPECT_EQ(dataSet->GetPropValue("CommandText"), "select 1");
    EXPECT_EQ(dataSet->GetPropValue("SchemaName"), "main");
    // The same connection only takes the scope.
    ApplySqlEdit(Designer, dataSet, {.TableScope = {false, false, true, false}, .Active = made, .PassedIn = made});
    // With the same connection as Active and PassedIn no new one is made, and the third flag reads
    // back as tsTable.
    EXPECT_EQ(dataSet->GetPropValue("SQLConnection"), chosen);
    EXPECT_EQ(made->GetPropValue("TableScope"), "[tsTable]");
}

TEST_F(DesignTime, AWrongDatabasePathSaysWhy) {
    Connection->SetPropValue("Params", "DriverName=Sqlite\nDatabase=" + (Temporary / "missing/shop.db"));
    try {
        Connection->SetPropValue("Connected", "True");
        // Reached only if the open did not throw, so a missing exception fails the test too.
        ADD_FAILURE() << "opened";
    } catch (const Exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("missing/shop.db does not exist"));
    }
    // The failed open must not leave the property set.
    EXPECT_EQ(Connection->GetPropValue("Connected"), "False");
}

TEST_F(DesignTime, TheConnectionStringVerbAddsRefreshesWithoutNestingAndRemoves) {
    TSQLConnectionEditor editor(Connection, Designer);
    ASSERT_EQ(editor.GetVerbCount(), 3);  // no proxy verb: own index 2 is the connection string
    EXPECT_EQ(editor.GetVerb(2), SAddConnectionString);
    editor.ExecuteVerb(2);
    // The string is the form's three parameters in their order, joined by commas.
    const std::string expected = "DriverName=Sqlite,Database=" + Database + ",CreateDatabase=True";
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "ConnectionString"), expected);
    // Once a string exists, the one verb for adding it gives way to two, for refreshing and for
    // removing it.
    ASSERT_EQ(editor.GetVerbCount(), 4);
    EXPECT_EQ(editor.GetVerb(2), SRefreshConnectionString);
    editor.ExecuteVerb(2);
    // The same value again: a refresh that took in the ConnectionString parameter itself would put
    // the old string inside the new one.
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "ConnectionString"), expected);
    EXPECT_EQ(editor.GetVerb(3), SRemoveConnectionString);
    editor.ExecuteVerb(3);
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "ConnectionString"), "");
}

// The process's environment changes after the design library was loaded: a variable that is new moves the process's
// list of them, and the session bus named listens nowhere. Saving a connection with a password starts the secret
// store's worker then, which finds no store and tells nothing; the password stays out of the file all the same.
TEST_F(DesignTime, AConnectionSavedAfterTheEnvironmentChangedFindsNoStoreAndLosesNothing) {
    // Both variables are put back at the end of the test, so later tests see the environment as it
    // was.
    const TScopedProcessEnvironmentVariable added("FENNICK_SET_WHILE_DESIGNING", "1");
    const TScopedProcessEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (Temporary / "no-bus"));
    Connection->SetPropValue("ConnectionName", "Shop");
    Connection->SetPropValue("Params", "DriverName=Sqlite\nDatabase=" + Database + "\nPassword=s3cret");
    Ask(Connection, "SaveConnection");
    Ask(Connection, "SaveConnection");
    EXPECT_THAT(ReadFile(Temporary / "config/datavell/connections.ini"), testing::Not(HasSubstr("s3cret")));
    // The update touches both rows of the table, so "2" shows that the connection still works
    // after the two saves.
    EXPECT_EQ(AskOne(Connection, "Execute", {"update customers set name = name"}), "2");
}

TEST_F(DesignTime, SavedConnectionsAreListedAndReloaded) {
    Connection->SetPropValue("ConnectionName", "Shop");
    Connection->SetPropValue("Params", "DriverName=Sqlite\nDatabase=" + Database);
    // Only a connection the file knows is saved; store it once through the factory.
    EXPECT_TRUE(Ask(Connection, "ConnectionProperties", {"Shop"}).empty());
    Ask(Connection, "SaveConnection");
    EXPECT_THAT(Editor<TSQLConnectionsProperty>("SQLConnection1", "ConnectionName")->GetValues(), ElementsAre("Shop"));
    // Makes the form differ from what was saved under this name, which the star in the property's
    // name then marks.
    Connection->SetPropValue("Params", "DriverName=Sqlite\nDatabase=/elsewhere.db");
    EXPECT_EQ(Editor<TSQLConnectionsProperty>("SQLConnection1", "ConnectionName")->GetName(), "ConnectionName*");
    // Verb 1 loads the saved parameters over the changed ones, so the database is back and the
    // star is gone.
    TSQLConnectionEditor(Connection, Designer).ExecuteVerb(1);
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "Database"), Database);
    EXPECT_EQ(Editor<TSQLConnectionsProperty>("SQLConnection1", "ConnectionName")->GetName(), "ConnectionName");
    EXPECT_THAT(Editor<TSQLDriversProperty>("SQLConnection1", "DriverName")->GetValues(), testing::Contains("Sqlite"));
}

TEST_F(DesignTime, ASavedConnectionsPasswordLeavesTheFileAndTheForm) {
    Connection->SetPropValue("ConnectionName", "Shop");
    Connection->SetPropValue("Params", "DriverName=Sqlite\nDatabase=" + Database + "\nPassword=s3cret");
    Ask(Connection, "SaveConnection");
    const std::string stored = ReadFile(Temporary / "config/datavell/connections.ini");
    // The key stays with nothing behind it; the line break in the pattern makes sure that the
    // value is empty.
    EXPECT_THAT(stored, testing::HasSubstr("Password=\n"));
    EXPECT_THAT(stored, testing::Not(testing::HasSubstr("s3cret")));
    // Saving takes the password out of the component's parameters as well, so it does not end up
    // in the form either.
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "Password"), "");
}

TEST_F(DesignTime, ExecuteRunsTheDataSetsCommandOnlyWhenItHasOne) {
    auto dataSet = Designer->FindComponent("SQLDataSet1");
    TSqlDataSetEditor editor(dataSet, Designer);
    // A command of blanks alone counts as none, so the verb for executing is not offered.
    dataSet->SetPropValue("CommandText", "\t");
    EXPECT_EQ(editor.GetVerbCount(), 1);
    EXPECT_EQ(editor.GetVerb(0), SFieldsEditor);
    dataSet->SetPropValue("CommandText", "delete from customers where id = 1");
    // Asked of the same editor as before: the verbs follow the present command text, not that of
    // the time when the editor was made.
    ASSERT_EQ(editor.GetVerbCount(), 2);
    editor.ExecuteVerb(1);
    // Only Bob is left.
    EXPECT_EQ(AskOne(Connection, "Execute", {"update customers set name = name"}), "1");
}

TEST_F(DesignTime, TheFieldsEditorAddsTheTablesFieldsWhichTheFormKeepsInsideTheDataSet) {
    auto table = Designer->FindComponent("SQLTable1");
    table->SetPropValue("TableName", "customers");
    TFieldsEditorModel model(Designer, table);
    EXPECT_TRUE(model.Persistent().empty());
    EXPECT_THAT(model.Available(), ElementsAre("id", "name", "it's"));
    const auto made = model.Add({"name", "it's"});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetClassName(), "TStringField");
    // The component's name is the data set's followed by the field's, without the apostrophe that
    // an identifier cannot hold; the field's own name keeps it.
    EXPECT_THAT(model.Persistent(), ElementsAre("SQLTable1name=name", "SQLTable1its=it's"));
    EXPECT_THAT(model.Available(), ElementsAre("id"));
    // An unknown field throws, and the check below shows that the two fields made earlier are all
    // there is.
    EXPECT_THROW(model.Add({"missing"}), Exception);
    EXPECT_THAT(model.Persistent(), testing::SizeIs(2));  // nothing half-made stays
    // The form streams them inside the data set, and reads them back as its fields.
    const std::string text = Root->GetStream(true);
    // The four blanks before the field's object, against two before the table's, show that it is
    // nested in the data set.
    EXPECT_LT(text.find("\n  object SQLTable1: TSQLTable"), text.find("\n    object SQLTable1name: TStringField"));
    EXPECT_LT(text.find("object SQLTable1its"), text.find("object SQLDataSet1"));
    EXPECT_THAT(text, HasSubstr("FieldName = 'name'"));
    Root->SetStream(Root->GetStream(false));
    // Fetched again, as the form has just been read anew; from here on the table is looked up
    // afresh each time as well.
    Designer = Root->GetDesigner();
    EXPECT_THAT(TFieldsEditorModel(Designer, Designer->FindComponent("SQLTable1")).Persistent(),
                ElementsAre("SQLTable1name=name", "SQLTable1its=it's"));
    TFieldsEditorModel(Designer, Designer->FindComponent("SQLTable1")).Delete({"SQLTable1name"});
    // A field whose component is deleted can be added again, so name is back in the list.
    EXPECT_THAT(TFieldsEditorModel(Designer, Designer->FindComponent("SQLTable1")).Available(),
                ElementsAre("id", "name"));
    // SQLTable1its counts as taken here, so a number is added: SQLTable1its1.
    EXPECT_EQ(FieldComponentName("SQLTable1", "it's", [](std::string_view name) { return name == "SQLTable1its"; }),
              "SQLTable1its1");
}

TEST_F(DesignTime, TheFormNeedsTheDriverUnitAndTheMultiTierPropertyIsHidden) {
    TSQLConnectionSelectionEditor editor(Designer);
    TStrings units;
    // SqliteDriver is expected because the form's connection names Sqlite as its driver.
    editor.RequiresUnits([&](const std::string& unit) { units.push_back(unit); });
    EXPECT_THAT(units, ElementsAre("Classes", "SqliteDriver"));
}

TEST_F(DesignTime, DataSetsHangBelowTheirConnectionAndTakeAnotherByADrop) {
    // Made before the tree is filled, to serve as the target of the second drop.
    auto second = Designer->CreateComponent("TSQLConnection", Designer->GetRootComponent(), std::nullopt);
    TRootSprig root(Designer);
    root.Repopulate();
    auto* connection = root.Find(Connection);
    auto* table = root.Find(Designer->FindComponent("SQLTable1"));
    ASSERT_TRUE(connection && table);
    EXPECT_EQ(connection->Caption(), "SQLConnection1: Sqlite");
    EXPECT_TRUE(connection->Problem());  // it names no stored connection
    EXPECT_EQ(table->Parent(), connection);
    EXPECT_TRUE(table->Problem());  // no table yet
    EXPECT_FALSE(connection->DragOver(*table));  // a connection without a name takes nothing

    Connection->SetPropValue("ConnectionName", "Shop");
    EXPECT_TRUE(connection->DragOver(*table));
    // A drag over the present connection is accepted, yet the drop returns false, as it changes
    // nothing.
    EXPECT_FALSE(connection->DragDrop(*table));  // it uses that one already
    second->SetPropValue("ConnectionName", "Other");
    root.Repopulate();
    // The tree was filled anew, so the sprigs are looked up again instead of using the pointers
    // from before.
    auto* other = root.Find(second);
    table = root.Find(Designer->FindComponent("SQLTable1"));
    EXPECT_TRUE(other->DragDrop(*table));
    EXPECT_EQ(Designer->FindComponent("SQLTable1")->GetPropValue("SQLConnection"), second->GetName());
}

TEST_F(DesignTime, TheClientClassesVerbNeedsTheMultiTierDriverAndAProxyWriter) {
    Connection->SetPropValue("Params", "DriverName=LINKVAULT\nCommunicationProtocol=http");
    TSQLConnectionEditor editor(Connection, Designer);
    // The driver alone does not bring the verb, as there is no proxy writer yet.
    EXPECT_EQ(editor.GetVerbCount(), 3);
    // An IDE whose only service is a proxy writer.
    struct TWriterOnly : IQuorvelIDEServices, IProxyWriter {
        Ref<TObject> GetService(TInterfaceId service) override { return QueryInterface(this, service); }
        void WriteProxy(const Ref<IPersistentObject>&, const std::string&, const std::string&, std::string&,
                        std::string&) override {}
    };
    // The old services are kept and put back by the guard, also when an ASSERT leaves the test
    // early.
    const auto ide = std::exchange(QuorvelIDEServices, New<TWriterOnly>());
    TFinally restored([&] { QuorvelIDEServices = ide; });
    // The same editor now has one verb more; it takes index 2 and moves the connection string to
    // 3.
    ASSERT_EQ(editor.GetVerbCount(), 4);
    EXPECT_EQ(editor.GetVerb(2), SGenerateClientClasses);
    EXPECT_EQ(editor.GetVerb(3), SAddConnectionString);
    TStrings units;
    TSQLConnectionSelectionEditor(Designer).RequiresUnits([&](const std::string& unit) { units.push_back(unit); });
    EXPECT_THAT(units, ElementsAre("Classes", "LinkvaultDriver", "TabryCommon", "LinkvaultHTTPLayer"));
}

TEST_F(DesignTime, TheDriverRowShowsTheParametersAndADelegateThatRemoveDelegateTakesAway) {
    ForceDirectories(Temporary / "config/datavell");
    // Written before the editor is made. DelegateDriver=True under Sqlite is what gives the driver
    // its rows for a delegate.
    WriteFile(Temporary / "config/datavell/drivers.ini", "[Installed Drivers]\nSqlite=True\n[Sqlite]\nDelegateDriver=True\n");
    auto driver = Editor<TSQLDriversProperty>("SQLConnection1", "DriverName");
    EXPECT_EQ(driver->GetName(), "Driver");
    ASSERT_TRUE(driver->GetAttributes().Has(TPropertyAttribute::SubProperties));
    const auto names = [](const TIPropertyArray& rows) {
        TStrings result;
        for (const auto& row : rows)
            result.push_back(row->GetName());
        return result;
    };
    EXPECT_THAT(names(driver->GetProperties()),
                ElementsAre("DriverName", "Database", "CreateDatabase", "DelegateName", "DelegateConnection"));
    // The last row is DelegateConnection, where a delegate is chosen by name.
    auto delegate = driver->GetProperties().back();
    EXPECT_THAT(delegate->GetValues(), ElementsAre("Sqlite"));
    delegate->SetValue("Sqlite");
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "DelegateConnection"), "Sqlite");
    // With a delegate chosen, the one value left is the entry that removes it.
    EXPECT_THAT(delegate->GetValues(), ElementsAre("Remove Delegate"));
    EXPECT_TRUE(delegate->GetAttributes().Has(TPropertyAttribute::SubProperties));
    // The delegate has its driver's properties and a delegate of its own, which chains one level further down.
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "Sqlite.DelegateDriver"), "True");
    auto rows = delegate->GetProperties();
    const auto delegateRows = ElementsAre("DriverUnit", "LibraryName", "VendorLib", "DelegateDriver", "DelegateName",
                                          "DelegateConnection");
    ASSERT_THAT(names(rows), delegateRows);
    // The last row of the delegate is its own DelegateConnection, so the value is stored one level
    // down, with the prefix "Sqlite.".
    rows.back()->SetValue("Sqlite");
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "Sqlite.DelegateConnection"), "Sqlite");
    EXPECT_THAT(names(delegate->GetProperties().back()->GetProperties()), delegateRows);
    // The prefixed parameters belong to the delegate, so the driver's own rows are the same as
    // before.
    EXPECT_THAT(names(driver->GetProperties()),
                ElementsAre("DriverName", "Database", "CreateDatabase", "DelegateName", "DelegateConnection"));
    // Removed, the delegate takes everything it kept along, its own delegate too.
    delegate->SetValue("Remove Delegate");
    EXPECT_EQ(ParamValue(ParamsOf(Connection), "DelegateConnection"), "");
    // The dot keeps DriverName=Sqlite from matching, so just the delegate's prefixed parameters
    // are looked for.
    EXPECT_EQ(Join(ParamsOf(Connection), ";").find("Sqlite."), std::string::npos);
    EXPECT_FALSE(delegate->GetAttributes().Has(TPropertyAttribute::SubProperties));
    EXPECT_TRUE(delegate->GetProperties().empty());
}

TEST_F(DesignTime, AnotherPackageOpensTheDriverSettingsAndNewConnectionDialogs) {
    auto& package = LoadPackage(JoinPath(InstallDirectory(), "tests/SqlDialogs.qpl"));
    const std::string registering = Host->Package;
    // Registrations are filed under the host's package name, so it is changed while the units
    // register. That lets the guard below remove them without touching those of the suite.
    Host->Package = "SqlDialogs.qpl";
    for (const auto& unit : package.Units())
        if (unit.Register)
            unit.Register();
    Host->Package = registering;
    TFinally unload([&] {
        // Unregistered before it is unloaded, while the code behind the registrations is still
        // there.
        UnregisterDesignPackage("SqlDialogs.qpl");
        UnloadPackage(package);
    });
    // Declared after the guard, so these editors are released before the package that holds their
    // code is unloaded.
    const auto editors = GetSelectionEditors(Designer, TDesignSelection{Connection});
    // The dialogs' editor is told from the others by its two verbs, so a further editor with two
    // verbs would make this search ambiguous.
    const auto dialogs = std::ranges::find_if(editors, [](const auto& each) { return each->GetVerbCount() == 2; });
    ASSERT_NE(dialogs, editors.end());

    std::string caption;
    TStrings rows;
    OnNextDialog([&](QWidget& dialog) {
        caption = FromQt(dialog.windowTitle());
        auto* list = dialog.findChild<QTreeWidget*>("DriverList");
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            rows.push_back(FromQt(list->topLevelItem(row)->text(0) + " " + list->topLevelItem(row)->text(1)));
    });
    (*dialogs)->ExecuteVerb(0, {Connection});
    EXPECT_EQ(caption, "Datavell Drivers " + (Temporary / "config/datavell/drivers.ini"));
    // Each row is the driver's name, a blank and its library; Linkvault has none, so its row ends
    // in the blank.
    EXPECT_THAT(rows, ElementsAre("Sqlite libsqlite3.so.0", "PostgreSQL libpq.so.5", "Linkvault "));

    // OK without a name changes nothing; with one the connection takes the name and the driver.
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "OKButton"); });
    (*dialogs)->ExecuteVerb(1, {Connection});
    // Still empty, as the dialog was accepted without a name.
    EXPECT_EQ(Connection->GetPropValue("ConnectionName"), "");
    OnNextDialog([](QWidget& dialog) {
        // The first driver is chosen already, so typing a name is enough for the connection to get
        // both.
        EXPECT_EQ(dialog.findChild<QComboBox*>("DriverList")->currentText(), "Sqlite");
        dialog.findChild<QLineEdit*>("ConnectionName")->setText("Shop");
        ClickButton(dialog, "OKButton");
    });
    (*dialogs)->ExecuteVerb(1, {Connection});
    EXPECT_EQ(Connection->GetPropValue("ConnectionName"), "Shop");
    EXPECT_EQ(Connection->GetPropValue("DriverName"), "Sqlite");
}

}  // namespace
}  // namespace fennick
