/*
 * Compiles one Pascal program, runs it against a PostgreSQL server started for this test, and
 * checks the lines it prints by their index. The server object comes first: its constructor makes
 * and starts the cluster, its parameters go to a file, and the program gets that file's path as
 * its argument. The program's sections share one database, so later ones rest on tables and
 * functions that earlier ones made. A line more or less in the output shifts the indexes of those
 * after it.
 */
#include <gmock/gmock.h>

#include "tests/compiler/Workshop.h"
#include "tests/fennick/PostgresServer.h"

// A program reads a PostgreSQL server through the Datavell components and runs its stored procedures.
namespace ormic {
namespace {

// Quotes pass through two languages here: ''O''''Brien'' in the Pascal text reaches the server as
// 'O''Brien' and is stored as O'Brien. Fails sets the name and runs the procedure inside one try,
// so it prints the message whichever of the two steps raises. Where a section ends with Write, the
// next WriteLn finishes its line: the master loop and the table names after it make one line of
// output.
constexpr char Program[] = R"(program Shop;
uses SysUtils, Classes, DB, SqlDrivers, SqlData, PostgresDriver;
var
  Connection: TSQLConnection;
  Proc: TSQLStoredProc;
  Masters: TSQLQuery;
  Details: TSQLTable;
  Source: TDataSource;
  Names: TStringList;
  I: Integer;

procedure ShowParams;
const
  Kinds: array[TParamType] of string = ('?', 'in', 'out', 'inout', 'result');
var
  I: Integer;
begin
  for I := 0 to Proc.Params.Count - 1 do
    Write(Proc.Params[I].Name, ':', Kinds[Proc.Params[I].ParamType], ':', FieldTypeNames[Proc.Params[I].DataType], ' ');
  WriteLn;
end;

procedure Fails(const What: string);
begin
  try
    Proc.StoredProcName := What;
    Proc.ExecProc;
    WriteLn('no error');
  except
    on E: Exception do WriteLn(E.Message);
  end;
end;

begin
  Connection := TSQLConnection.Create(nil);
  Connection.Params.LoadFromFile(ParamStr(1));
  Connection.DriverName := 'PostgreSQL';
  Connection.ExecuteDirect('create table customers (id integer primary key, name text, credit numeric)');
  Connection.ExecuteDirect('insert into customers values (1, ''Ann'', 10.5), (2, ''O''''Brien'', null), (3, ''Cy'', 3)');
  Connection.ExecuteDirect('create function with_tax(amount numeric, rate numeric) returns numeric ' +
    'language sql as $$ select amount * (1 + rate) $$');
  Connection.ExecuteDirect('create procedure split_name(full_name text, out first text, inout rest text) ' +
    'language plpgsql as $$ begin first := split_part(full_name, '' '', 1); ' +
    'rest := coalesce(rest, '''') || split_part(full_name, '' '', 2); end $$');
  Connection.ExecuteDirect('create function customers_above(floor_credit numeric) returns table(id integer, name text) ' +
    'language sql as $$ select id, name from customers where credit > floor_credit order by id $$');
  Connection.ExecuteDirect('create function find_id(who text) returns integer ' +
    'language sql as $$ select id from customers where name = who $$');
  Names := TStringList.Create;
  Connection.GetProcedureNames('', '', Names);
  WriteLn(Names.CommaText);
  Connection.GetTableNames(Names, '');
  Write(Names.CommaText, ' ');
  Connection.GetKeyFieldNames('customers', '', Names);
  WriteLn(Names.CommaText);

  Proc := TSQLStoredProc.Create(nil);
  Proc.SQLConnection := Connection;
  // Named on a live connection, the procedure takes its parameters from the database.
  Proc.StoredProcName := 'with_tax';
  ShowParams;
  Proc.ParamByName('amount').AsFloat := 200;
  Proc.ParamByName('rate').AsFloat := 0.25;
  Proc.ExecProc;
  WriteLn(Proc.ParamByName('ReturnValue').AsFloat:0:2);

  Proc.StoredProcName := 'split_name';
  ShowParams;
  Proc.ParamByName('full_name').AsString := 'Ann Lee';
  Proc.ParamByName('rest').AsString := '>';
  Proc.ExecProc;
  WriteLn(Proc.ParamByName('first').AsString, '|', Proc.ParamByName('rest').AsString);

  // A value travels apart from the statement: a quote in it is only a quote.
  Proc.StoredProcName := 'find_id';
  Proc.ParamByName('who').AsString := 'O''Brien';
  Proc.ExecProc;
  WriteLn(Proc.ParamByName('ReturnValue').AsInteger);
  Proc.ParamByName('who').AsString := 'x''); drop table customers; --';
  Proc.ExecProc;
  WriteLn(Proc.ParamByName('ReturnValue').IsNull);

  // Opened, it shows the rows that the procedure gives.
  Proc.StoredProcName := 'customers_above';
  Proc.ParamByName('floor_credit').AsInteger := 1;
  Proc.Open;
  while not Proc.EOF do
  begin
    Write(Proc.FieldByName('id').AsInteger, '=', Proc.FieldByName('name').AsString, ' ');
    Proc.Next;
  end;
  WriteLn;
  Proc.Close;

  Fails('no_such_proc');
  Proc.StoredProcName := 'with_tax';
  Proc.Params.Delete(1);
  try
    Proc.ExecProc;
  except
    on E: Exception do WriteLn(E.Message);
  end;
  Proc.Free;

  // A detail table sends its master's values as parameters: a quote in one is only a quote.
  Masters := TSQLQuery.Create(nil);
  Masters.SQLConnection := Connection;
  Masters.SQL.Text := 'select text ''O''''Brien'' as who union all select ''x''''; drop table customers; --''';
  Source := TDataSource.Create(nil);
  Source.DataSet := Masters;
  Details := TSQLTable.Create(nil);
  Details.SQLConnection := Connection;
  Details.TableName := 'customers';
  Details.IndexFieldNames := 'name';
  Details.MasterSource := Source;
  Details.MasterFields := 'who';
  Masters.Open;
  Details.Open;
  while not Masters.EOF do
  begin
    Write(Details.RecordCount, ':', Details.FieldByName('id').AsString, ' ');
    Masters.Next;
  end;
  Details.Free;
  Source.Free;
  Masters.Free;
  Connection.GetTableNames(Names, '');
  WriteLn(Names.CommaText);

  // Of several routines of one name, each is listed and called with its parameter types; the name alone is too
  // little to call one.
  Connection.ExecuteDirect('create function with_tax(amount numeric) returns numeric ' +
    'language sql as $$ select amount * 1.2 $$');
  Connection.ExecuteDirect('create function with_tax(label text, amount numeric) returns text ' +
    'language sql as $$ select label || '' '' || amount * 1.5 $$');
  Connection.GetProcedureNames('', '', Names);
  WriteLn(StringReplace(Trim(Names.Text), LineEnding, ';', [rfReplaceAll]));
  Proc := TSQLStoredProc.Create(nil);
  Proc.SQLConnection := Connection;
  try
    Proc.StoredProcName := 'with_tax';
  except
    on E: Exception do WriteLn(E.Message);
  end;
  Proc.StoredProcName := 'with_tax(numeric)';
  ShowParams;
  Proc.ParamByName('amount').AsFloat := 100;
  Proc.ExecProc;
  WriteLn(Proc.ParamByName('ReturnValue').AsFloat:0:2);
  Proc.StoredProcName := 'with_tax(text,numeric)';
  Proc.ParamByName('label').AsString := 'sum';
  Proc.ParamByName('amount').AsFloat := 100;
  Proc.ExecProc;
  WriteLn(Proc.ParamByName('ReturnValue').AsString);
  Fails('with_tax(integer)');
  Proc.Free;
  Connection.Free;
  // A wrong password is refused with the server's reason.
  Connection := TSQLConnection.Create(nil);
  Connection.Params.LoadFromFile(ParamStr(1));
  Connection.DriverName := 'PostgreSQL';
  Connection.Params.Values['Password'] := 'wrong';
  try
    Connection.Open;
  except
    on E: Exception do WriteLn(Pos('password authentication failed', E.Message) > 0);
  end;
  Connection.Free;
end.
)";

TEST_F(Workshop, AProgramCallsTheStoredProceduresOfAPostgresServer) {
    TPostgresServer server;
    // Looked at before Running, which is false in this case as well: a machine without the
    // server's programs would otherwise fail the test rather than skip it.
    if (!server.Skipped.empty())
        GTEST_SKIP() << server.Skipped;
    ASSERT_TRUE(server.Running) << server.Failure;
    Write("Shop.dpr", Program);
    const auto result = Compile("Shop.dpr");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    // The password travels in a file with mode 0600, so the program's command line shows just a
    // path.
    const auto params = server.WriteParams(Temporary / "params");
    const auto run = RunProcess({{result->ExeFileName, params}});
    // Trim works on the ends of the whole output, so lines inside it keep their last space; that
    // is why some of the texts below end with one.
    const auto lines = SplitLines(Trim(run.Output));
    // An assertion, since the checks below index up to 18 and a program that stopped early would
    // leave fewer lines.
    ASSERT_EQ(lines.size(), 19u) << run.Output;
    EXPECT_EQ(lines[0], "customers_above,find_id,split_name,with_tax");
    EXPECT_EQ(lines[1], "customers id");
    EXPECT_EQ(lines[2], "amount:in:Float rate:in:Float ReturnValue:result:Float ");
    EXPECT_EQ(lines[3], "250.00");
    // A procedure has no ReturnValue; its out and inout parameters carry the values back.
    EXPECT_EQ(lines[4], "full_name:in:String first:out:String rest:inout:String ");
    EXPECT_EQ(lines[5], "Ann|>Lee");
    EXPECT_EQ(lines[6], "2");
    // No customer has the name with the quote and the drop statement in it, so find_id gives null;
    // lines[8] and lines[11] show that the table is still there.
    EXPECT_EQ(lines[7], "TRUE");
    // The floor is 1: credits 10.5 and 3 pass, and the null credit of customer 2 does not, as a
    // comparison with null is not true.
    EXPECT_EQ(lines[8], "1=Ann 3=Cy ");
    EXPECT_EQ(lines[9], "The database has no stored procedure no_such_proc");
    // Delete(1) took out rate, leaving amount and ReturnValue; the message counts inputs alone, so
    // 1 against 2.
    EXPECT_EQ(lines[10], "The stored procedure with_tax takes 2 input values, not 1");
    // O'Brien finds one detail row, with id 2; the second master finds none, so its count is 0 and
    // its id empty.
    EXPECT_EQ(lines[11], "1:2 0: customers");
    // The program joins the names with ';' because signatures hold commas themselves. with_tax now
    // has three forms and is listed with types, while names that occur once stay bare.
    EXPECT_EQ(lines[12],
              "customers_above;find_id;split_name;with_tax(numeric);with_tax(numeric, numeric);"
              "with_tax(text, numeric)");
    EXPECT_EQ(lines[13],
              "The database has 3 stored procedures named with_tax: name one with its parameter types, as "
              "with_tax(numeric, numeric), with_tax(numeric), with_tax(text, numeric)");
    EXPECT_EQ(lines[14], "amount:in:Float ReturnValue:result:Float ");
    EXPECT_EQ(lines[15], "120.00");
    // The server makes this text itself, and its numeric product 100 * 1.5 keeps the one decimal
    // of 1.5.
    EXPECT_EQ(lines[16], "sum 150.0");
    EXPECT_EQ(lines[17], "The database has no stored procedure with_tax(integer)");
    // The program prints whether the message holds the server's phrase, so the words around it do
    // not matter. The cluster was made with scram-sha-256 authentication, which is what makes a
    // wrong password count.
    EXPECT_EQ(lines[18], "TRUE");
}

}  // namespace
}  // namespace ormic
