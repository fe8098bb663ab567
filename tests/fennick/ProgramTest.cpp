/*
 * Runs three compiled Pascal programs as processes of their own and compares what they print: a
 * query on SQLite, a multi-tier server with its client, and master-detail tables on SQLite. Each
 * test writes the source, compiles it, and passes one argument, a database path or a port. The
 * SQLite programs create their tables without a check for existing ones, so they need a database
 * that does not hold them yet. Their monitors log to the database path plus ".log", which the
 * tests read once the process has ended.
 */
#include <unistd.h>

#include <gmock/gmock.h>

#include "tests/compiler/Workshop.h"
#include "tests/support/Loopback.h"

// A program built the way the IDE builds it reads a SQLite file through the Datavell components.
namespace ormic {
namespace {

// The monitor is active just around the three ExecuteDirect calls, which fixes the number of
// statements in its log. The column "it''s" puts a quote into an identifier: the Pascal text
// doubles it, while SQL sees it's between double quotes. Customers go in as Cy, Bob, Ann, so that
// sorting by name gives an order different from that of insertion.
constexpr char Program[] = R"(program Shop;
uses SysUtils, Classes, SqlData, SqliteDriver;
var
  Connection: TSQLConnection;
  Query: TSQLQuery;
  Table: TSQLDataSet;
  Tables: TStringList;
  Monitor: TSQLMonitor;
begin
  Connection := TSQLConnection.Create(nil);
  Monitor := TSQLMonitor.Create(nil);
  Monitor.SQLConnection := Connection;
  Monitor.FileName := ParamStr(1) + '.log';
  Monitor.AutoSave := True;
  Monitor.Active := True;
  Connection.DriverName := 'Sqlite';
  Connection.Params.Values['Database'] := ParamStr(1);
  Connection.Params.Values['CreateDatabase'] := 'True';
  Connection.ExecuteDirect('create table customers (id integer primary key, name text, "it''s" real)');
  Connection.ExecuteDirect('create table orders (no integer, customer integer)');
  Connection.ExecuteDirect('insert into customers values (1, ''Cy'', 1.5), (2, ''Bob'', null), (3, ''Ann'', 3)');
  Monitor.Active := False;
  Tables := TStringList.Create;
  Connection.GetTableNames(Tables, '');
  WriteLn(Tables.CommaText);
  Query := TSQLQuery.Create(nil);
  Query.SQLConnection := Connection;
  Query.SQL.Text := 'select name, "it''s" from customers where id > 1';
  Query.Open;
  while not Query.EOF do
  begin
    WriteLn(Query.Fields[0].AsString, ' ', Query.FieldByName('it''s').IsNull, ' ', Query.RecordCount);
    Query.Next;
  end;
  Query.Free;
  // A table as the designer writes it: its name quoted, sorted by the fields the sort-fields dialog chose.
  Table := TSQLDataSet.Create(nil);
  Table.SQLConnection := Connection;
  Table.CommandType := ctTable;
  Table.CommandText := '"customers"';
  Table.SortFieldNames := '"name"';
  Table.Open;
  while not Table.EOF do
  begin
    Write(Table.FieldByName('name').AsString, ' ');
    Table.Next;
  end;
  WriteLn;
  Table.Free;
  Connection.Free;
end.
)";

TEST_F(Workshop, AProgramPrintsTheRowsOfItsQuery) {
    Write("Shop.dpr", Program);
    const auto result = Compile("Shop.dpr");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    const auto run = RunProcess({{result->ExeFileName, Temporary / "shop.db"}});
    // Customers 2 and 3 pass id > 1: Bob's "it's" is null, Ann's is 3, and RecordCount is 2 on
    // both rows. The query has no order by, so Bob before Ann rests on SQLite walking the integer
    // primary key.
    EXPECT_EQ(Trim(run.Output), "customers,orders\nBob TRUE 2\nAnn FALSE 2\nAnn Bob Cy");
    // The monitor kept what ran while it was active.
    const auto traced = SplitLines(ReadFile(Temporary / "shop.db.log"));
    // One create for each of the two tables and one insert; the table listing and the queries ran
    // after the monitor was switched off. An assertion, as traced[0] is read next.
    ASSERT_EQ(traced.size(), 3u);
    EXPECT_THAT(traced[0], testing::StartsWith("create table customers"));
}

// Server and client live in one process, so the server needs threads, and on Unix cthreads has to
// come first among the units to supply them. {$M+} gives the interface the run-time type
// information from which its methods can be listed. After the server stops, Close drops the old
// connection so that Open must reach for the server anew. The last message is cut after "reached":
// ' reached' has 8 characters, so a copy of Pos + 7 characters ends on its "d".
constexpr char ServerProgram[] = R"(program Methods;
uses cthreads, SysUtils, Classes, SqlData, LinkvaultDriver, LinkvaultServer;
type
  {$M+}
  IServerMethods1 = interface ['{7D0B0E1A-3C55-4B7E-9A51-2E60F1C0A002}']
    function EchoString(const Args: array of string): string;
    function ReverseString(const Args: array of string): string;
  end;
  {$M-}
  TServerMethods1 = class(TInterfacedObject, IServerMethods1)
  public
    function EchoString(const Args: array of string): string;
    function ReverseString(const Args: array of string): string;
  end;
function TServerMethods1.EchoString(const Args: array of string): string; begin Result := Args[0]; end;
function TServerMethods1.ReverseString(const Args: array of string): string; begin Result := Args[0]; end;
var
  Server: TLinkvaultServer;
  Connection: TSQLConnection;
  Names: TStringList;
begin
  Server := TLinkvaultServer.Create(nil);
  Server.Port := StrToInt(ParamStr(1));
  Server.RegisterServerClass(TServerMethods1, TypeInfo(IServerMethods1));
  Server.Active := True;
  Connection := TSQLConnection.Create(nil);
  Connection.DriverName := 'Linkvault';
  Connection.Params.Values['HostName'] := '127.0.0.1';
  Connection.Params.Values['Port'] := ParamStr(1);
  Names := TStringList.Create;
  Connection.GetServerMethodNames(Names);
  WriteLn(Names.CommaText);
  try
    Connection.ExecuteDirect('select 1');
  except
    on E: Exception do WriteLn(E.Message);
  end;
  Server.Active := False;
  try
    Connection.Close;
    Connection.Open;
  except
    on E: Exception do WriteLn(Copy(E.Message, 1, Pos(' reached', E.Message) + 7));
  end;
end.
)";

TEST_F(Workshop, TheMultiTierDriverListsTheMethodsOfAServerOnThisMachine) {
    Write("Methods.dpr", ServerProgram);
    const auto result = Compile("Methods.dpr");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    // Picked before the program starts, because both its argument and the expected message need
    // the number.
    const int port = FreePort();
    const auto run = RunProcess({{result->ExeFileName, std::to_string(port)}});
    // The methods are listed, not called, so their bodies do not affect the result. The SQL
    // message comes from the except block around ExecuteDirect, after which the program goes on.
    EXPECT_EQ(Trim(run.Output), Format("TServerMethods1.EchoString,TServerMethods1.ReverseString\n"
                                       "The multi-tier driver runs no SQL: call the server's methods\n"
                                       "The server at 127.0.0.1:%d cannot be reached", port));
}

// Fields pair by position: the first of IndexFieldNames, customer, is matched with the master's
// id, and the one left over, no, sorts the rows. One customer's name holds a quote and a drop
// statement, and the notes have an owner with that whole name and another called just x. Were the
// value cut at its quote, note n3 would appear instead of n2. The monitor starts after the
// inserts, as their own text contains those words.
constexpr char MasterDetailProgram[] = R"(program Orders;
uses SysUtils, Classes, DB, SqlData, SqliteDriver;
var
  Connection: TSQLConnection;
  Customers, Orders, Notes: TSQLTable;
  Source: TDataSource;
  Monitor: TSQLMonitor;

procedure ShowOrders;
begin
  Write(Customers.FieldByName('name').AsString, ':');
  Orders.First;
  while not Orders.EOF do
  begin
    Write(' ', Orders.FieldByName('no').AsString);
    Orders.Next;
  end;
  WriteLn;
end;

begin
  Connection := TSQLConnection.Create(nil);
  Connection.DriverName := 'Sqlite';
  Connection.Params.Values['Database'] := ParamStr(1);
  Connection.Params.Values['CreateDatabase'] := 'True';
  Connection.ExecuteDirect('create table customers (id integer primary key, name text)');
  Connection.ExecuteDirect('create table orders (no integer, customer integer)');
  Connection.ExecuteDirect('insert into customers values (1, ''Ann''), (2, ''O''''Brien''), (3, ''Cy''), ' +
    '(4, ''x''''; drop table orders; --'')');
  Connection.ExecuteDirect('insert into orders values (12, 1), (10, 1), (20, 2), (99, null)');
  Customers := TSQLTable.Create(nil);
  Customers.SQLConnection := Connection;
  Customers.TableName := 'customers';
  Customers.IndexFieldNames := 'id';
  Source := TDataSource.Create(nil);
  Source.DataSet := Customers;
  Orders := TSQLTable.Create(nil);
  Orders.SQLConnection := Connection;
  Orders.TableName := 'orders';
  Orders.IndexFieldNames := 'customer;no';
  Orders.MasterSource := Source;
  Orders.MasterFields := 'id';
  Customers.Open;
  Orders.Open;
  // The detail follows the master's record.
  while not Customers.EOF do
  begin
    ShowOrders;
    Customers.Next;
  end;
  // A master that is closed keeps no detail rows.
  Customers.Close;
  WriteLn(Orders.RecordCount);
  Customers.Open;
  WriteLn(Orders.RecordCount);
  // A master's value is a parameter of the detail's statement, never part of its text: no quote in it can end the
  // value and run what follows.
  Connection.ExecuteDirect('create table notes (owner text, body text)');
  Connection.ExecuteDirect('insert into notes values (''O''''Brien'', ''n1''), (''x''''; drop table orders; --'', ' +
    '''n2''), (''x'', ''n3'')');
  Monitor := TSQLMonitor.Create(nil);
  Monitor.SQLConnection := Connection;
  Monitor.FileName := ParamStr(1) + '.log';
  Monitor.AutoSave := True;
  Monitor.Active := True;
  Notes := TSQLTable.Create(nil);
  Notes.SQLConnection := Connection;
  Notes.TableName := 'notes';
  Notes.IndexFieldNames := 'owner';
  Notes.MasterSource := Source;
  Notes.MasterFields := 'name';
  Notes.Open;
  Customers.First;
  while not Customers.EOF do
  begin
    Write(Customers.FieldByName('name').AsString, ':');
    Notes.First;
    while not Notes.EOF do
    begin
      Write(' ', Notes.FieldByName('body').AsString);
      Notes.Next;
    end;
    WriteLn;
    Customers.Next;
  end;
  Monitor.Active := False;
  Notes.Free;
  // A master source that is freed leaves the detail without a master: it shows every row.
  Source.Free;
  WriteLn(Orders.MasterSource = nil);
  Orders.Close;
  Orders.Open;
  WriteLn(Orders.RecordCount);
  Orders.Free;
  Customers.Free;
  Connection.Free;
end.
)";

TEST_F(Workshop, ADetailTableShowsTheRowsOfItsMastersRecord) {
    Write("Orders.dpr", MasterDetailProgram);
    const auto result = Compile("Orders.dpr");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    const auto run = RunProcess({{result->ExeFileName, Temporary / "orders.db"}});
    // Orders 12 and 10 come out sorted as 10 12; order 99 has a null customer and shows under
    // nobody. Closing the master leaves 0 detail rows, and reopening it puts it back on Ann, who
    // has 2. With the source freed, MasterSource is nil and the reopened table counts all 4
    // orders, 99 included.
    EXPECT_EQ(Trim(run.Output), "Ann: 10 12\nO'Brien: 20\nCy:\nx'; drop table orders; --:\n0\n2\n"
                                "Ann:\nO'Brien: n1\nCy:\nx'; drop table orders; --: n2\nTRUE\n4");
    // The statements that ran held none of the master's values.
    const auto traced = ReadFile(Temporary / "orders.db.log");
    // ?1 is SQLite's numbered parameter, so the log shows the placeholder where the owner's name
    // would be.
    EXPECT_THAT(traced, testing::HasSubstr("where \"owner\" = ?1 order by"));
    // The fourth customer was visited while the monitor was active, so a name pasted into the
    // statement would show up here.
    EXPECT_THAT(traced, testing::Not(testing::HasSubstr("drop table")));
}

}  // namespace
}  // namespace ormic
