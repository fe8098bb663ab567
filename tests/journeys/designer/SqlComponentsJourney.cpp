/*
 * Builds database forms in the designer and then runs programs that use them, so both the
 * design-time editors and the resulting output are checked. The databases are SQLite files filled
 * by the sqlite3 tool, or a PostgreSQL server started for one test. SqlComponents places
 * connections and reads the values a property offers. Editors that open dialogs are driven by
 * handlers given to ExpectDialog before the editor runs, as the dialog is answered while the
 * editor is still at work. THangingBus replaces the session bus for the test in which the secret
 * store must not answer.
 */
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/EnvironmentVariables.h"
#include "fennick/SqlDesign.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/DesignIntf.h"
#include "tests/fennick/PostgresServer.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who puts a database on a form: a connection to a SQLite file and a table of it, which the program reads.
class SqlComponents : public DesignerUser {
protected:
    /// What the desktop's sqlite3 tool prints for the statements, run in the database file, which it makes if it is
    /// not there: the user makes and fills a database outside the IDE.
    static std::string Sqlite(const std::string& database, const TStrings& statements) {
        // Each statement is an argument of its own after the file name, so none needs quoting for
        // a shell.
        TProcessOptions options{.Arguments = {"sqlite3", database}};
        options.Arguments.insert(options.Arguments.end(), statements.begin(), statements.end());
        const auto result = RunProcess(options);
        // A failed statement ends the test here with the tool's own message, rather than later as
        // a puzzling lack of tables.
        if (result.ExitCode != 0)
            throw Exception("sqlite3 failed: " + result.Output);
        return result.Output;
    }

    /// A connection placed on the form to a database in the file, which the statements have made and filled first.
    static Ref<IDesignComponent> PlaceSqliteConnection(const std::string& database, const TStrings& statements) {
        // Runs first, so the file and its tables exist before the connection is pointed at them.
        Sqlite(database, statements);
        const auto connection = Place("TSQLConnection", QPoint(40, 40));
        // A failed placing is passed on as null, which the callers check with ASSERT_TRUE.
        if (!connection)
            return connection;
        // Params is one text with a name=value pair on each line.
        connection->SetPropValue("Params", "DriverName=Sqlite\nDatabase=" + database + "\nCreateDatabase=True");
        return connection;
    }

    /// The values that the Object Inspector drops down for the selected component's property.
    static TStrings Offered(const Ref<IDesignComponent>& component, std::string_view name) {
        // Finds the property by name and asks its registered editor for the values, without
        // opening the drop-down. An unknown property or one without an editor gives an empty list,
        // which fails an ElementsAre that names values.
        const auto& properties = component->GetProperties();
        const auto found = std::ranges::find_if(properties, [&](const auto& each) { return each.Name == name; });
        if (found == properties.end())
            return {};
        auto row = CreateRegisteredPropertyEditor({ActiveDesigner(), {component}, std::string(name), *found});
        return row ? row->GetValues() : TStrings{};
    }
};

/// A session bus that takes every caller and never answers, as a desktop's bus that hangs: it listens at the path
/// and is the IDE's bus while it lasts.
class THangingBus {
public:
    explicit THangingBus(const std::string& path) : FPath(path) {
        // Non-blocking, so that HoldsACaller can take what is queued and come back at once when
        // nobody waits.
        FListener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
        // The copy stops one byte short of the array, which was zeroed above, so the path stays
        // zero-terminated.
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        // Once the socket listens, a caller's connect succeeds from the queue even before it is
        // accepted. That is what makes this bus look alive while it says nothing.
        if (bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(FListener, 8) != 0)
            throw Exception("The bus cannot listen at " + path);
        // Kept before it is overwritten, and the new address is set only once the socket listens,
        // so no caller is sent to a path without a listener.
        FBefore = FindEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        SetEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    }
    // Puts the environment back first, so new callers no longer come here, then closes what was
    // taken. Closing a Unix socket leaves its file behind, so the path is unlinked as well.
    ~THangingBus() {
        if (FBefore)
            SetEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", *FBefore);
        else
            DeleteEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        for (const int caller : FCallers)
            close(caller);
        close(FListener);
        unlink(FPath.c_str());
    }
    /// Whether a caller waits for the bus now: one that gave up has closed its end.
    bool HoldsACaller() {
        // Takes all that are queued and keeps their descriptors open: closing one would tell the
        // caller that the bus is gone, and it would stop waiting.
        for (int caller; (caller = accept4(FListener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;)
            FCallers.push_back(caller);
        // Polls each caller without waiting. A result of 0 means that nothing is reported, so its
        // end is still open; a hang-up or an error gives another result. POLLIN is not asked for,
        // so bytes that a caller has sent do not count as its leaving.
        return std::ranges::any_of(FCallers, [](int caller) {
            pollfd state{.fd = caller, .events = POLLRDHUP, .revents = 0};
            return poll(&state, 1, 0) == 0;
        });
    }

private:
    std::string FPath;
    // Empty when the variable was not set at all, so that the destructor removes it instead of
    // leaving it set to an empty text.
    std::optional<std::string> FBefore;
    int FListener = -1;
    // Callers accepted so far, including those that have given up; they are closed only in the
    // destructor.
    std::vector<int> FCallers;
};

TEST_F(SqlComponents, TableNameListsTheFilesTablesTheFieldsEditorAddsTheirFieldsAndTheProgramPrintsTheRows) {
    const std::string database = Path("shop.db");
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        const auto connection =
            PlaceSqliteConnection(database, {"create table customers (id integer primary key, name text)",
                                             "create table orders (no integer, customer integer)",
                                             "insert into customers values (1, 'Ann'), (2, 'Bob')"});
        ASSERT_TRUE(connection);

        const auto table = Place("TSQLTable", QPoint(120, 40));
        ASSERT_TRUE(table);
        // Goes to the component just placed, as the next line shows, so the steps after each Place
        // depend on their order.
        Enter("SQLConnection", connection->GetName());
        EXPECT_EQ(table->GetPropValue("SQLConnection"), connection->GetName());
        EXPECT_THAT(Offered(table, "TableName"), ElementsAre("customers", "orders"));
        Enter("TableName", "customers");
        // The Fields Editor adds the table's fields; the program reads them by their own names.
        const auto editor = designer->GetComponentEditor(table);
        ASSERT_EQ(editor->GetVerb(0), fennick::SFieldsEditor);
        // The two dialogs are nested. ExecuteVerb opens this one, its Add button opens "Add
        // Fields", and click returns only when that is closed, so the count of 2 can be read on
        // the next line.
        ExpectDialog("Fields of " + table->GetName(), [](QWidget& dialog) {
            dialog.findChild<QPushButton*>("AddFieldsButton")->click();
            EXPECT_EQ(dialog.findChild<QListWidget*>("FieldList")->count(), 2);
            dialog.findChild<QPushButton*>("OKButton")->click();
        });
        ExpectDialog("Add Fields", [](QWidget& dialog) {
            // Both fields are already selected when the dialog opens, so OK alone adds them.
            EXPECT_EQ(dialog.findChild<QListWidget*>("AvailableList")->selectedItems().size(), 2);
            dialog.findChild<QPushButton*>("OKButton")->click();
        });
        editor->ExecuteVerb(0);
        WaitForDialogs();
        // A field component is named after its table and its field together: for a table SQLTable1
        // it would be SQLTable1name.
        const std::string nameField = table->GetName() + "name";
        ASSERT_TRUE(designer->FindComponent(nameField));
        // A name longer than any the fields were made from is read whole.
        Sqlite(database, {"insert into customers values (3, 'Maximiliane von Hohenberg-Ast')"});
        Screenshot("sql-table");

        // The program goes by the field component and not by a column number. The third row was
        // added after the fields were made, and it must still be printed whole.
        EXPECT_EQ(ProgramOutput(Format("Form1.%s.Open;\n  while not Form1.%s.EOF do\n  begin\n"
                                       "    Writeln(Form1.%s.AsString);\n    Form1.%s.Next;\n  end;\n  ",
                                       table->GetName(), table->GetName(), nameField, table->GetName())),
                  "Ann\nBob\nMaximiliane von Hohenberg-Ast\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

// Saving a stored connection hands its password to the desktop's secret store without waiting for it: the store
// hangs, and the window goes on while it does; the connections file never holds the password, and the failure is
// told once the store gives up.
TEST_F(SqlComponents, SavingAStoredConnectionLeavesTheWindowLiveWhileTheSecretStoreHangs) {
    const std::string database = Path("shop.db");
    // Made before Run and destroyed after it, so the IDE sees this bus for its whole life.
    THangingBus bus(Path("bus"));
    Run({"-NS"}, [&] {
        const std::string config = GetEnvironmentVariable("XDG_CONFIG_HOME");
        // Follows the usual rule for settings: the folder in XDG_CONFIG_HOME, or .config when that
        // is empty.
        const std::string connections = (!config.empty() ? config : Path(".config")) + "/datavell/connections.ini";
        ForceDirectories(ExtractFileDir(connections));
        WriteFile(connections, "[Shop]\nDriverName=Sqlite\nDatabase=" + database +
                                   "\nCreateDatabase=True\nUser_Name=ann\nPassword=\n");
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        const auto connection = Place("TSQLConnection", QPoint(40, 40));
        ASSERT_TRUE(connection);
        Enter("ConnectionName", "Shop");
        // The user name stands only in the stored section, so finding it here shows that choosing
        // the name has loaded the connection's parameters.
        ASSERT_EQ(fennick::ParamValue(fennick::ParamsOf(connection), "User_Name"), "ann");
        auto params = fennick::ParamsOf(connection);
        fennick::SetParamValue(params, "Password", "s3cret");
        fennick::WriteParams(connection, params);

        const auto editor = designer->GetComponentEditor(connection);
        // The verb is searched for by its text, as its place in the menu is not fixed here. If it
        // is missing, save ends up equal to the count and the assert stops the test before an
        // index out of range is used.
        int save = 0;
        while (save < editor->GetVerbCount() && editor->GetVerb(save) != fennick::SSaveConnectionParams)
            ++save;
        ASSERT_LT(save, editor->GetVerbCount());
        // Announced before the verb runs, because the message comes at a later moment, when the
        // store has given up.
        ExpectMessage("The Password of the stored connection Shop was not kept in the desktop's secret store");
        editor->ExecuteVerb(save);
        // The verb is done while the store has still to answer.
        const std::string saved = ReadFile(connections);
        EXPECT_THAT(saved, AllOf(HasSubstr("User_Name=ann"), Not(HasSubstr("s3cret"))));
        // A caller that still holds its end open shows that the store's answer is pending while
        // the window goes on handling events.
        WaitFor([&] { return bus.HoldsACaller(); });
        WaitForDialogs();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(SqlComponents, TheSqlBuilderQuotesAFieldWithAQuoteAndTheProgramPrintsTheRowsItSelects) {
    const std::string database = Path("shop.db");
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        const auto connection = Place("TSQLConnection", QPoint(40, 40));
        ASSERT_TRUE(connection);
        // A file that is not there: the connection says which, and stays closed.
        connection->SetPropValue("Params", "DriverName=Sqlite\nDatabase=" + Path("nowhere/shop.db"));
        ExpectMessage("nowhere/shop.db does not exist");
        Enter("Connected", "True");
        WaitForDialogs();
        EXPECT_EQ(connection->GetPropValue("Connected"), "False");

        // In SQL a quote inside a quoted name is doubled, so the column made here is called say
        // "hi", with one pair of quotes in its name.
        Sqlite(database, {"create table customers (id integer primary key, \"say \"\"hi\"\"\" text)",
                          "create table orders (no integer)",
                          "insert into customers values (1, 'hello'), (2, 'bye'), (3, 'ciao')"});
        connection->SetPropValue("Params", "DriverName=Sqlite\nDatabase=" + database + "\nCreateDatabase=True");
        // Refreshed, the connection string holds the parameters once, and no earlier connection string.
        const auto editor = designer->GetComponentEditor(connection);
        ASSERT_EQ(editor->GetVerb(2), fennick::SAddConnectionString);
        editor->ExecuteVerb(2);
        const std::string added = fennick::ParamValue(fennick::ParamsOf(connection), "ConnectionString");
        // The verb at the same index has changed its text from adding to refreshing, now that the
        // parameters hold a connection string.
        ASSERT_EQ(editor->GetVerb(2), fennick::SRefreshConnectionString);
        editor->ExecuteVerb(2);
        // Refreshing with unchanged parameters must give the same text; one that took in its own
        // earlier result would grow each time.
        EXPECT_EQ(fennick::ParamValue(fennick::ParamsOf(connection), "ConnectionString"), added);
        EXPECT_THAT(added, testing::AllOf(HasSubstr("Database=" + database), Not(HasSubstr("ConnectionString"))));

        const auto dataSet = Place("TSQLDataSet", QPoint(120, 40));
        ASSERT_TRUE(dataSet);
        Enter("SQLConnection", connection->GetName());
        ExpectDialog("CommandText Editor", [](QWidget& dialog) {
            // The table list is read right after this click, so the button fills it before it
            // returns. Choosing a table fills the field list in the same way.
            dialog.findChild<QPushButton*>("GetTablesButton")->click();
            auto* tables = dialog.findChild<QListWidget*>("TableList");
            ASSERT_EQ(tables->count(), 2);
            tables->setCurrentItem(tables->findItems("customers", Qt::MatchExactly).value(0));
            auto* fields = dialog.findChild<QListWidget*>("FieldList");
            // The list shows the column's plain name; the quoting is added when the statement is
            // written.
            const auto quoted = fields->findItems("say \"hi\"", Qt::MatchExactly);
            ASSERT_EQ(quoted.size(), 1);
            quoted.front()->setSelected(true);
            // With one field selected, this writes the whole statement, select and from included,
            // with both names quoted.
            dialog.findChild<QPushButton*>("AddTableButton")->click();
            auto* memo = dialog.findChild<QPlainTextEdit*>("SQLMemo");
            // Text goes in at the cursor, so it is moved to the end first; otherwise the condition
            // could land inside the statement.
            memo->moveCursor(QTextCursor::End);
            memo->insertPlainText(" where id > 1");
            dialog.findChild<QPushButton*>("OKButton")->click();
        });
        const auto& properties = dataSet->GetProperties();
        const auto commandText =
            std::ranges::find_if(properties, [](const auto& each) { return each.Name == "CommandText"; });
        ASSERT_NE(commandText, properties.end());
        CreateRegisteredPropertyEditor({ActiveDesigner(), {dataSet}, "CommandText", *commandText})->Edit();
        WaitForDialogs();
        EXPECT_EQ(dataSet->GetPropValue("CommandText"), "select \"say \"\"hi\"\"\" from \"customers\" where id > 1");

        // Reads Fields[0], since the query has a single column and no field components were made.
        // Of the ids 1, 2 and 3 the condition keeps 2 and 3, which gives bye and ciao.
        EXPECT_EQ(ProgramOutput(Format("Form1.%s.Open;\n  while not Form1.%s.EOF do\n  begin\n"
                                       "    Writeln(Form1.%s.Fields[0].AsString);\n    Form1.%s.Next;\n  end;\n  ",
                                       dataSet->GetName(), dataSet->GetName(), dataSet->GetName(),
                                       dataSet->GetName())),
                  "bye\nciao\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(SqlComponents, TheLinkEditorMakesATableTheDetailOfAnotherAndTheProgramPrintsEachMastersRows) {
    const std::string database = Path("shop.db");
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        const auto connection =
            PlaceSqliteConnection(database, {"create table customers (id integer primary key, name text)",
                                             "create table orders (no integer, customer integer, total real)",
                                             "insert into customers values (1, 'Ann'), (2, 'Bob'), (3, 'Cy')",
                                             "insert into orders values (11, 1, 5), (12, 1, 7), (21, 2, 3)"});
        ASSERT_TRUE(connection);

        const auto customers = Place("TSQLTable", QPoint(120, 40));
        ASSERT_TRUE(customers);
        Enter("SQLConnection", connection->GetName());
        Enter("TableName", "customers");
        // Puts the customers in the order of their ids, on which the printed order of the masters
        // rests.
        Enter("IndexFieldNames", "id");
        const auto source = Place("TDataSource", QPoint(200, 40));
        ASSERT_TRUE(source);
        Enter("DataSet", customers->GetName());
        const auto orders = Place("TSQLTable", QPoint(280, 40));
        ASSERT_TRUE(orders);
        Enter("SQLConnection", connection->GetName());
        Enter("TableName", "orders");

        // Without a master source there is nothing to link to: the editor says so.
        const auto& properties = orders->GetProperties();
        const auto masterFields =
            std::ranges::find_if(properties, [](const auto& each) { return each.Name == "MasterFields"; });
        ASSERT_NE(masterFields, properties.end());
        // The error comes before any dialog opens, so no handler is set up for this call.
        EXPECT_THROW(CreateRegisteredPropertyEditor({ActiveDesigner(), {orders}, "MasterFields", *masterFields})->Edit(),
                     Exception);

        Enter("MasterSource", source->GetName());
        ExpectDialog("Field Link Designer", [](QWidget& dialog) {
            auto* details = dialog.findChild<QListWidget*>("DetailList");
            auto* masters = dialog.findChild<QListWidget*>("MasterList");
            // Orders has three columns and customers two. Joining a pair takes its field off the
            // detail list, which is why 2 are left there further down.
            ASSERT_EQ(details->count(), 3);
            ASSERT_EQ(masters->count(), 2);
            details->setCurrentItem(details->findItems("customer", Qt::MatchExactly).value(0));
            masters->setCurrentItem(masters->findItems("id", Qt::MatchExactly).value(0));
            dialog.findChild<QPushButton*>("AddButton")->click();
            auto* joined = dialog.findChild<QListWidget*>("JoinedList");
            ASSERT_EQ(joined->count(), 1);
            EXPECT_EQ(FromQt(joined->item(0)->text()), "customer -> id");
            EXPECT_EQ(details->count(), 2);
            dialog.findChild<QPushButton*>("OKButton")->click();
        });
        CreateRegisteredPropertyEditor({ActiveDesigner(), {orders}, "MasterFields", *masterFields})->Edit();
        WaitForDialogs();
        // The link is stored in two halves: the master's field in MasterFields, and the detail's
        // own field in its IndexFieldNames.
        EXPECT_EQ(orders->GetPropValue("MasterFields"), "id");
        EXPECT_EQ(orders->GetPropValue("IndexFieldNames"), "customer");
        Screenshot("master-detail");

        const auto master = "Form1." + customers->GetName(), detail = "Form1." + orders->GetName();
        // The inner loop never goes back to the start of the orders: moving the master on gives
        // the detail its next set of rows. Ann has id 1 and gets 11 and 12, Bob gets 21, and Cy
        // has no orders, so the inner loop is skipped and only "Cy:" is printed.
        EXPECT_EQ(ProgramOutput(Format("%s.Open;\n  %s.Open;\n  while not %s.EOF do\n  begin\n"
                                       "    Write(%s.FieldByName('name').AsString, ':');\n"
                                       "    while not %s.EOF do\n    begin\n"
                                       "      Write(' ', %s.FieldByName('no').AsString);\n      %s.Next;\n    end;\n"
                                       "    Writeln;\n    %s.Next;\n  end;\n  ",
                                       master, detail, master, master, detail, detail, detail, master)),
                  "Ann: 11 12\nBob: 21\nCy:\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(SqlComponents, AStoredProcedureOfAPostgresServerTakesItsParametersAndTheProgramCallsIt) {
    // Declared outside Run, so the server is still there while the IDE and the program use it.
    TPostgresServer server;
    // A reason to skip is kept apart from a failure: the first leaves the test out, while a server
    // that should run and does not makes it fail.
    if (!server.Skipped.empty())
        GTEST_SKIP() << server.Skipped;
    ASSERT_TRUE(server.Running) << server.Failure;
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        const auto connection = Place("TSQLConnection", QPoint(40, 40));
        ASSERT_TRUE(connection);
        connection->SetPropValue("Params", "DriverName=PostgreSQL\n" + server.Params());
        // The routines are made through the designer's own connection, before a procedure
        // component asks for the names to offer.
        fennick::Ask(connection, "Execute",
                     {"create function with_tax(amount numeric, rate numeric) returns numeric language sql "
                      "as $$ select amount * (1 + rate) $$"});
        fennick::Ask(connection, "Execute",
                     {"create procedure greet(who text, out greeting text) language plpgsql "
                      "as $$ begin greeting := 'Hello, ' || who; end $$"});
        // Another routine of the name: the two are offered with their parameter types, and the one chosen is called.
        fennick::Ask(connection, "Execute",
                     {"create function with_tax(amount numeric) returns numeric language sql "
                      "as $$ select amount * 2 $$"});

        const auto proc = Place("TSQLStoredProc", QPoint(120, 40));
        ASSERT_TRUE(proc);
        Enter("SQLConnection", connection->GetName());
        // Only a name that occurs twice carries its parameter types; greet is unique and stands
        // alone.
        EXPECT_THAT(Offered(proc, "StoredProcName"),
                    ElementsAre("greet", "with_tax(numeric)", "with_tax(numeric, numeric)"));
        Enter("StoredProcName", "with_tax(numeric, numeric)");
        // Named, it offers to run the procedure from its local menu.
        const auto editor = designer->GetComponentEditor(proc);
        // Taken from the end of the list, so the verbs that come before it do not matter.
        EXPECT_EQ(editor->GetVerb(editor->GetVerbCount() - 1), fennick::SCommandExecute);
        ShowDesign();
        const auto greet = Place("TSQLStoredProc", QPoint(200, 40));
        ASSERT_TRUE(greet);
        Enter("SQLConnection", connection->GetName());
        Enter("StoredProcName", "greet");
        Screenshot("stored-procedure");
        // The form keeps no password and this desktop no secret store: the program gives it before connecting.
        connection->SetPropValue("Connected", "False");

        const auto tax = "Form1." + proc->GetName(), hello = "Form1." + greet->GetName();
        // The chosen routine gives 200 * (1 + 0.25) = 250.00, while the one with a single
        // parameter would give 400.00. The second call passes a name with a quote, written twice
        // as Pascal needs it, and it must come back unchanged through the out parameter.
        EXPECT_EQ(
            ProgramOutput(
                Format("Form1.%s.Params.Values['Password'] := '%s';\n  ", connection->GetName(), server.Password) +
                Format("%s.ParamByName('amount').AsFloat := 200;\n  %s.ParamByName('rate').AsFloat := 0.25;\n"
                       "  %s.ExecProc;\n  Writeln(%s.ParamByName('ReturnValue').AsFloat:0:2);\n"
                       "  %s.ParamByName('who').AsString := 'O''Neil';\n  %s.ExecProc;\n"
                       "  Writeln(%s.ParamByName('greeting').AsString);\n  ",
                       tax, tax, tax, tax, hello, hello, hello)),
            "250.00\nHello, O'Neil\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(SqlComponents, TheSqlEditorWritesTheCommandOfAClientDataSetWhoseChangesTheProgramSends) {
    const std::string database = Path("shop.db");
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto connection =
            PlaceSqliteConnection(database, {"create table customers (id integer primary key, name text)",
                                             "create table orders (no integer)",
                                             "insert into customers values (1, 'Ann'), (2, 'Bob')"});
        ASSERT_TRUE(connection);
        const auto client = Place("TSQLClientDataSet", QPoint(120, 40));
        ASSERT_TRUE(client);
        const auto& properties = client->GetProperties();
        const auto commandText =
            std::ranges::find_if(properties, [](const auto& each) { return each.Name == "CommandText"; });
        ASSERT_NE(commandText, properties.end());
        // Without a connection there are no tables to offer: the editor says so.
        EXPECT_THROW(CreateRegisteredPropertyEditor({ActiveDesigner(), {client}, "CommandText", *commandText})->Edit(),
                     Exception);
        Enter("SQLConnection", connection->GetName());
        ExpectDialog("SQL Editor", [](QWidget& dialog) {
            auto* tables = dialog.findChild<QListWidget*>("TableList");
            // This editor has its tables listed as soon as it opens, with no button to fetch them.
            ASSERT_EQ(tables->count(), 2);
            tables->setCurrentItem(tables->findItems("customers", Qt::MatchExactly).value(0));
            auto* fields = dialog.findChild<QListWidget*>("FieldList");
            ASSERT_EQ(fields->count(), 2);
            auto* memo = dialog.findChild<QPlainTextEdit*>("SQLMemo");
            // The statement grows at the memo's cursor in the order of these steps. The buttons
            // add only a quoted name, so the words between are typed: select, then "name", then
            // from, then "customers", then the order.
            memo->insertPlainText("select ");
            fields->findItems("name", Qt::MatchExactly).value(0)->setSelected(true);
            dialog.findChild<QPushButton*>("AddFieldButton")->click();
            memo->insertPlainText(" from ");
            dialog.findChild<QPushButton*>("AddTableButton")->click();
            memo->insertPlainText(" order by id desc");
            dialog.findChild<QPushButton*>("OKButton")->click();
        });
        CreateRegisteredPropertyEditor({ActiveDesigner(), {client}, "CommandText", *commandText})->Edit();
        WaitForDialogs();
        EXPECT_EQ(client->GetPropValue("CommandText"), "select \"name\" from \"customers\" order by id desc");

        // The program changes a row and sends the change; read again, the row holds it.
        const auto name = "Form1." + client->GetName();
        // In descending order of id the first row is Bob, so Bob becomes Bea. Post leaves the
        // change with the client, counted as 1, and ApplyUpdates sends it and returns 0 errors.
        // Closing and opening again reads the rows anew, which gives Bea and then Ann.
        EXPECT_EQ(ProgramOutput(Format("%s.Open;\n  %s.Edit;\n  %s.Fields[0].AsString := 'Bea';\n  %s.Post;\n"
                                       "  Writeln(%s.ChangeCount);\n  Writeln(%s.ApplyUpdates(0));\n  %s.Close;\n",
                                       name, name, name, name, name, name, name) +
                                Format("%s.Open;\n  while not %s.EOF do\n  begin\n    Writeln(%s.Fields[0].AsString);\n"
                                       "    %s.Next;\n  end;\n  ",
                                       name, name, name, name)),
                  "1\n0\nBea\nAnn\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
