/*
 * Builds one Pascal program and runs it twice, on a SQLite file and on a PostgreSQL server,
 * holding both runs to the same expected lines. The source is joined from Head, the shared Connect
 * function and Body, in that order, because Pascal wants units and variables declared before their
 * use. The second argument "pg" chooses the server and also turns on a stored procedure section,
 * which adds one line to that run.
 */
#include <gmock/gmock.h>

#include "tests/compiler/Workshop.h"
#include "tests/fennick/PostgresServer.h"

// A program finds the rows of a Datavell data set by their values and by their numbers, and reads and writes the
// database's numbers as the database writes them, in a locale that writes a decimal comma.
namespace ormic {
namespace {

// Both drivers are among the units, so the same executable can open either database. The text ends
// inside the var section, which the function that follows closes.
constexpr char Head[] = R"(program Rows;
uses SysUtils, Classes, Variants, DB, SqlData, SqliteDriver, PostgresDriver;
var
  Connection: TSQLConnection;
  Query, Masters: TSQLQuery;
  Clients: TSQLClientDataSet;
  Details: TSQLTable;
  Source: TDataSource;
  Proc: TSQLStoredProc;
  Point: TFormatSettings;
  Scrolls: Integer = 0;

)";
// Shown puts a letter before a value to tell its type: f1234.5 is a double, i2 an ordinal, s a
// text, so a number that arrived as text would be seen. Point is copied with a decimal point
// before the program switches the defaults to a comma, and keeps the checks free of that switch.
// TCounter(nil).Scrolled works without an object because it touches nothing but the global
// Scrolls. Setting Clients.RecNo while the appended record is still being edited posts it, which
// the dsBrowse check and the lookup of id 4 confirm.
constexpr char Body[] = R"(
{ A value as the test reads it: numbers with a point, so that a number read as text shows. }
function Shown(const Value: Variant): string;
var
  I: Integer;
begin
  if VarIsArray(Value) then
  begin
    Result := '';
    for I := VarArrayLowBound(Value, 1) to VarArrayHighBound(Value, 1) do
      Result := Result + '[' + Shown(Value[I]) + ']';
  end
  else if VarIsNull(Value) then
    Result := 'null'
  else if VarType(Value) = varDouble then
    Result := 'f' + FloatToStr(Double(Value), Point)
  else if VarIsOrdinal(Value) then
    Result := 'i' + VarToStr(Value)
  else
    Result := 's' + VarToStr(Value);
end;

procedure Tell(E: Exception);
begin
  WriteLn(E.ClassName, ': ', E.Message);
end;

type
  TCounter = class
    procedure Scrolled(DataSet: TDataSet);
  end;

procedure TCounter.Scrolled(DataSet: TDataSet);
begin
  Inc(Scrolls);
end;

procedure WriteRows(DataSet: TDataSet);
begin
  DataSet.First;
  while not DataSet.EOF do
  begin
    Write(DataSet.Fields[0].AsString, '=', FloatToStr(DataSet.Fields[2].AsFloat, Point), ' ');
    DataSet.Next;
  end;
  WriteLn;
end;

begin
  Point := DefaultFormatSettings;
  Point.DecimalSeparator := '.';
  Connection := Connect;
  Connection.ExecuteDirect('create table items (id integer primary key, name varchar(20), price numeric)');
  Connection.ExecuteDirect('insert into items values (1, ''Nut'', 0.25), (2, ''Bolt'', 1234.5), (3, ''Gear'', null)');
  // The program takes a locale that writes a decimal comma; the database's numbers are still its own.
  DefaultFormatSettings.DecimalSeparator := ',';
  DefaultFormatSettings.ThousandSeparator := '.';
  Query := TSQLQuery.Create(nil);
  Query.Name := 'Query';
  Query.SQLConnection := Connection;
  Query.SQL.Text := 'select id, name, price from items order by id';
  Query.AfterScroll := TCounter(nil).Scrolled;
  Query.Open;
  WriteRows(Query);
  // What the program shows of a number is in its own format.
  Query.First;
  WriteLn(Query.FieldByName('price').AsString, ' ', Query.Locate('price', 1234.5, []), ' ',
    Query.FieldByName('name').AsString);

  // Looked up, a row's values come in their fields' types, and the current record stays.
  Query.First;
  Scrolls := 0;
  WriteLn(Shown(Query.Lookup('name', 'Bolt', 'id;price;name')), ' ', Shown(Query.Lookup('price', 0.25, 'name')),
    ' ', Shown(Query.Lookup('name;price', VarArrayOf(['Gear', Null]), 'id')), ' ',
    Shown(Query.Lookup('id', 3, 'price')), ' ', Shown(Query.Lookup('id', 9, 'name')), ' ',
    Shown(Query.Lookup('name', 'bolt', 'id')), ' ', Query.FieldByName('id').AsString, ' ', Scrolls);
  try
    Query.Lookup('id', 1, 'weight');
  except
    on E: Exception do Tell(E);
  end;

  // A record is reached by its number; a number that no record has moves nothing.
  Query.RecNo := 3;
  WriteLn(Query.RecNo, ' ', Query.FieldByName('name').AsString, ' ', Scrolls);
  Query.RecNo := 3;
  Query.RecNo := 1;
  WriteLn(Query.RecNo, ' ', Query.FieldByName('name').AsString, ' ', Scrolls);
  try
    Query.RecNo := 4;
  except
    on E: Exception do Tell(E);
  end;
  try
    Query.RecNo := 0;
  except
    on E: Exception do Tell(E);
  end;
  WriteLn(Query.RecNo, ' ', Query.FieldByName('name').AsString);

  // A client data set's rows, changed and inserted, are looked up and numbered as they stand, and its numbers
  // reach the database as the database writes them.
  Clients := TSQLClientDataSet.Create(nil);
  Clients.Name := 'Clients';
  Clients.SQLConnection := Connection;
  Clients.CommandText := 'select id, name, price from items order by id';
  Clients.Open;
  Clients.Edit;
  Clients.FieldByName('price').AsFloat := 0.75;
  Clients.Post;
  Clients.Append;
  Clients.FieldByName('id').AsInteger := 4;
  Clients.FieldByName('name').AsString := 'Cam';
  Clients.FieldByName('price').AsFloat := 2.5;
  Clients.RecNo := 2;
  WriteLn(Clients.State = dsBrowse, ' ', Clients.FieldByName('name').AsString, ' ',
    Shown(Clients.Lookup('id', 4, 'price')), ' ', Shown(Clients.Lookup('id', 1, 'price')));
  Clients.RecNo := 4;
  WriteLn(Clients.FieldByName('name').AsString, ' ', Clients.ApplyUpdates(0));
  Query.Close;
  Query.Open;
  WriteRows(Query);

  // A detail table sends its master's number as the database reads it.
  Masters := TSQLQuery.Create(nil);
  Masters.SQLConnection := Connection;
  Masters.SQL.Text := 'select id, name, price from items where price is not null order by id';
  Source := TDataSource.Create(nil);
  Source.DataSet := Masters;
  Details := TSQLTable.Create(nil);
  Details.SQLConnection := Connection;
  Details.TableName := 'items';
  Details.IndexFieldNames := 'price';
  Details.MasterSource := Source;
  Details.MasterFields := 'price';
  Masters.Open;
  Details.Open;
  while not Masters.EOF do
  begin
    Write(Details.RecordCount, ':', Details.FieldByName('name').AsString, ' ');
    Masters.Next;
  end;
  WriteLn;

  // A stored procedure takes and gives its numbers as the database writes them.
  if ParamStr(2) = 'pg' then
  begin
    Connection.ExecuteDirect('create function with_tax(amount numeric, rate numeric) returns numeric ' +
      'language sql as $$ select amount * (1 + rate) $$');
    Proc := TSQLStoredProc.Create(nil);
    Proc.SQLConnection := Connection;
    Proc.StoredProcName := 'with_tax';
    Proc.ParamByName('amount').AsFloat := 200.5;
    Proc.ParamByName('rate').AsFloat := 0.25;
    try
      Proc.ExecProc;
      WriteLn(FloatToStr(Proc.ParamByName('ReturnValue').AsFloat, Point));
    except
      on E: Exception do Tell(E);
    end;
    Proc.Free;
  end;
  Details.Free;
  Source.Free;
  Masters.Free;
  Clients.Free;
  Query.Free;
  Connection.Free;
end.
)";
// The program's first argument makes the connection: a SQLite file, or a file of PostgreSQL parameters.
const std::string Program = Head + std::string(PascalConnect) + Body;

// The null price of item 3 reads as 0 through AsFloat but as null through Lookup. The three nulls
// in the third line have different causes: item 3's price is null, no row has id 9, and 'bolt'
// differs from 'Bolt' in case. The 0 ending that line is Scrolls, as lookups leave the current
// record alone. RecNo 3 scrolls once, setting 3 again adds nothing, and going to 1 makes 2. In
// "Cam 0" the number is the error count of ApplyUpdates.
const char* const Expected[] = {
    "1=0.25 2=1234.5 3=0 ",
    "0,25 TRUE Bolt",
    "[i2][f1234.5][sBolt] sNut i3 null null null 1 0",
    "EDatabaseError: Query : Field not found : \"weight\"",
    "3 Gear 1",
    "1 Nut 2",
    "EDatabaseError: Query : There is no record 4: the data set holds 3",
    "EDatabaseError: Query : There is no record 0: the data set holds 3",
    "1 Nut",
    "TRUE Bolt f2.5 f0.75",
    "Cam 0",
    "1=0.75 2=1234.5 3=0 4=2.5 ",
    "1:Nut 1:Bolt 1:Cam ",
};

// Returns void because ASSERT_EQ needs that in a helper. A failed assertion leaves this function
// but not its caller, so the tests call it as their last step.
void ExpectRows(const TProcessResult& run, std::vector<std::string> expected) {
    const auto lines = SplitLines(Trim(run.Output));
    // Stops before the loop, which would otherwise index past the end of a shorter output.
    ASSERT_EQ(lines.size(), expected.size()) << run.Output;
    // Both sides are trimmed: many expected lines end with a space, and the output's own last line
    // has already lost its space to the Trim above.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Trim(lines[i]), Trim(expected[i])) << "line " << i;
}

// Without a second argument ParamStr(2) is empty, so Connect takes its SQLite branch and the
// stored procedure section is passed over.
TEST_F(Workshop, ADataSetOfSQLiteFindsItsRowsByValueAndNumberAndReadsItsNumbersInAnyLocale) {
    Write("Rows.dpr", Program);
    const auto result = Compile("Rows.dpr");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    ExpectRows(RunProcess({{result->ExeFileName, Temporary / "rows.db"}}), {std::begin(Expected), std::end(Expected)});
}

TEST_F(Workshop, ADataSetOfPostgresFindsItsRowsByValueAndNumberAndReadsItsNumbersInAnyLocale) {
    TPostgresServer server;
    // Missing programs also leave Running false, so the skip has to come before the assertion.
    if (!server.Skipped.empty())
        GTEST_SKIP() << server.Skipped;
    ASSERT_TRUE(server.Running) << server.Failure;
    Write("Rows.dpr", Program);
    const auto result = Compile("Rows.dpr");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    const auto params = server.WriteParams(Temporary / "params");
    // A copy, since the shared list must stay as it is for the SQLite run.
    std::vector<std::string> expected(std::begin(Expected), std::end(Expected));
    // The stored procedure's line: 200.5 * (1 + 0.25) = 250.625, printed through Point and so with
    // a decimal point.
    expected.push_back("250.625");
    // The executable's path is argument 0, which makes "pg" the ParamStr(2) that the program
    // tests.
    ExpectRows(RunProcess({{result->ExeFileName, params, "pg"}}), expected);
}

}  // namespace
}  // namespace ormic
