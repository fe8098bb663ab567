/*
 * Compiles one Pascal program, runs it against a real database and compares its output line by
 * line with a fixed list. The program is put together from a head, shared connecting code and a
 * body, and the tests differ only in the arguments they run it with, so SQLite and PostgreSQL must
 * print the same. Its steps build on one another: each starts from the rows, the current row and
 * the pending changes that the step before it left, so a step added in the middle changes the
 * lines that follow.
 */
#include <gmock/gmock.h>

#include "tests/compiler/Workshop.h"
#include "tests/fennick/PostgresServer.h"

// A client data set keeps the changes a program makes to its rows, takes them back, and sends them to the table
// its command reads, without writing over what another user changed meanwhile.
namespace ormic {
namespace {

// Ends among the declarations, so that the routines of the connecting code and of the body can
// follow and use these variables. Both driver units are linked in, which lets one program open
// either database.
constexpr char Head[] = R"(program Clients;
uses SysUtils, Classes, Variants, DB, SqlData, SqliteDriver, PostgresDriver;
var
  Connection, Other: TSQLConnection;
  Clients: TSQLClientDataSet;
  Query: TSQLQuery;

)";
// Show puts the bookmark back, so the next Edit works on the row that was current before printing.
// The first count is 4: two posts on row 1 count once, with rows 4 and 5 added and row 3 deleted.
// The first undo brings back row 3 and moves to it; two more take away rows 5 and 4, which leaves
// 1. Later the edit that restores Ann and 10.5 brings the count to 0 without any undo.
constexpr char Body[] = R"(
{ The rows as the client data set shows them, then its count of changes. }
procedure Show;
var
  Mark: TBookmark;
begin
  Mark := Clients.Bookmark;
  Clients.First;
  while not Clients.EOF do
  begin
    Write(Clients.FieldByName('id').AsString, '=', Clients.FieldByName('name').AsString, '/',
      Clients.FieldByName('credit').AsString, ' ');
    Clients.Next;
  end;
  WriteLn('(', Clients.ChangeCount, ')');
  if not Clients.IsEmpty then
    Clients.Bookmark := Mark;
end;

{ The rows as the database holds them. }
procedure ShowTable;
begin
  Query.Close;
  Query.Open;
  while not Query.EOF do
  begin
    Write(Query.Fields[0].AsString, '=', Query.Fields[1].AsString, '/', Query.Fields[2].AsString, ' ');
    Query.Next;
  end;
  WriteLn;
end;

procedure Tell(E: Exception);
begin
  WriteLn(E.ClassName, ': ', E.Message);
end;

begin
  Connection := Connect;
  Connection.ExecuteDirect('create table customers (id integer primary key, name varchar(40), credit numeric)');
  Connection.ExecuteDirect('insert into customers values (1, ''Ann'', 10.5), (2, ''Bob'', null), (3, ''Cy'', 3)');
  Query := TSQLQuery.Create(nil);
  Query.SQLConnection := Connection;
  Query.SQL.Text := 'select id, name, credit from customers order by id';
  // A query shows what its command gives: it keeps no changes, and says so.
  Query.Open;
  try
    Query.Edit;
  except
    on E: Exception do Tell(E);
  end;

  Clients := TSQLClientDataSet.Create(nil);
  Clients.Name := 'Clients';
  Clients.SQLConnection := Connection;
  Clients.CommandText := 'select id, name, credit from customers order by id';
  Clients.Open;
  Show;
  // Edited, inserted, appended and deleted rows are kept, each counted once.
  Clients.Edit;
  Clients.FieldByName('name').AsString := 'Ann Longer-Than-Any-Name-Read';
  Clients.FieldByName('credit').AsFloat := 12.25;
  Clients.Post;
  Clients.Edit;
  Clients.FieldByName('credit').Clear;
  Clients.Post;
  Clients.Next;
  Clients.Insert;
  Clients.FieldByName('id').AsInteger := 4;
  Clients.FieldByName('name').AsString := 'O''Dea';
  Clients.Post;
  Clients.Append;
  Clients.FieldByName('id').AsInteger := 5;
  Clients.FieldByName('name').AsString := 'Eve';
  Clients.Post;
  Clients.Locate('id', 3, []);
  Clients.Delete;
  Show;
  // Undone one at a time, last first.
  WriteLn(Clients.UndoLastChange(True), ' ', Clients.FieldByName('id').AsString);
  Show;
  Clients.UndoLastChange(False);
  Clients.UndoLastChange(False);
  Show;
  // Rows are found by the values of their fields, as the fields compare them; one not found moves nothing.
  WriteLn(Clients.Locate('name;credit', VarArrayOf(['BOB', Null]), [loCaseInsensitive]), ' ',
    Clients.FieldByName('id').AsString, ' ', Clients.Locate('credit', 3.0, []), ' ',
    Clients.FieldByName('id').AsString, ' ', Clients.Locate('name', 'an', [loPartialKey]), ' ',
    Clients.Locate('name', 'An', [loPartialKey]), ' ', Clients.FieldByName('id').AsString);
  // An edit that puts back what was read is no change.
  Clients.First;
  Clients.Edit;
  Clients.FieldByName('name').AsString := 'Ann';
  Clients.FieldByName('credit').AsFloat := 10.5;
  Clients.Post;
  Show;
  Clients.CancelUpdates;
  Show;
  WriteLn(Clients.UndoLastChange(True));

  // Sent, the changes are what the database holds, and none is left to send.
  Clients.First;
  Clients.Edit;
  Clients.FieldByName('credit').AsFloat := 99;
  Clients.Post;
  Clients.Append;
  Clients.FieldByName('id').AsInteger := 6;
  Clients.FieldByName('name').AsString := 'x''); drop table customers; --';
  Clients.Post;
  Clients.Locate('id', 2, []);
  Clients.Delete;
  WriteLn(Clients.ApplyUpdates(0));
  Show;
  ShowTable;
  WriteLn(Clients.UndoLastChange(False));

  // Another user changes a row meanwhile: it is not written over, and with no failure allowed nothing is sent.
  Other := Connect;
  Other.ExecuteDirect('update customers set name = ''Cyrus'' where id = 3');
  Clients.Locate('id', 3, []);
  Clients.Edit;
  Clients.FieldByName('name').AsString := 'Cyd';
  Clients.Post;
  Clients.Locate('id', 1, []);
  Clients.Edit;
  Clients.FieldByName('name').AsString := 'Anna';
  Clients.Post;
  try
    Clients.ApplyUpdates(0);
  except
    on E: Exception do Tell(E);
  end;
  ShowTable;
  // Allowed to fail, the others are sent and the failed change stays.
  WriteLn(Clients.ApplyUpdates(-1));
  Show;
  ShowTable;
  // A key typed twice fails in the database, and is told.
  Clients.Append;
  Clients.FieldByName('id').AsInteger := 1;
  Clients.Post;
  WriteLn(Clients.ApplyUpdates(5), ' ', Clients.ChangeCount);
  // Closing forgets the changes.
  Clients.Close;
  Clients.Open;
  Show;
  Clients.Free;
  Query.Free;
  Other.Free;
  Connection.Free;
end.
)";
// The program's first argument makes the connection: a SQLite file, or a file of PostgreSQL parameters.
const std::string Program = Head + std::string(PascalConnect) + Body;

// What the program prints, but for the database's own words on a key given twice.
const char* const Expected[] = {
    "EDatabaseError: Dataset is read-only.",
    "1=Ann/10.5 2=Bob/ 3=Cy/3 (0)",
    "1=Ann Longer-Than-Any-Name-Read/ 4=O'Dea/ 2=Bob/ 5=Eve/ (4)",
    "TRUE 3",
    "1=Ann Longer-Than-Any-Name-Read/ 4=O'Dea/ 2=Bob/ 3=Cy/3 5=Eve/ (3)",
    "1=Ann Longer-Than-Any-Name-Read/ 2=Bob/ 3=Cy/3 (1)",
    "TRUE 2 TRUE 3 FALSE TRUE 1",
    "1=Ann/10.5 2=Bob/ 3=Cy/3 (0)",
    "1=Ann/10.5 2=Bob/ 3=Cy/3 (0)",
    "FALSE",
    "0",
    "1=Ann/99 3=Cy/3 6=x'); drop table customers; --/ (0)",
    "1=Ann/99 3=Cy/3 6=x'); drop table customers; --/ ",
    "FALSE",
    ("EDatabaseError: Clients : None of the changes was sent, as one failed: The row was changed or deleted in the "
     "database since it was read"),
    "1=Ann/99 3=Cyrus/3 6=x'); drop table customers; --/ ",
    "1",
    "1=Anna/99 3=Cyd/3 6=x'); drop table customers; --/ (1)",
    "1=Anna/99 3=Cyrus/3 6=x'); drop table customers; --/ ",
    "2 2",
    "1=Anna/99 3=Cyrus/3 6=x'); drop table customers; --/ (0)",
};

// The later lines follow from one conflict. Rows 3 and 1 are changed, but row 3 was renamed in the
// table meanwhile, so ApplyUpdates(0) raises and row 1 stays Ann there too. ApplyUpdates(-1)
// returns 1: Anna is written and Cyd stays pending. The new row with id 1 then fails beside it,
// hence "2 2".
void ExpectClients(const TProcessResult& run) {
    // Trims the output as a whole, not its lines: those of ShowTable keep the blank they end in,
    // which the expected lines have too.
    const auto lines = SplitLines(Trim(run.Output));
    // Asserted before the loop, which indexes the output by the expected lines; on a mismatch the
    // whole output is shown.
    ASSERT_EQ(lines.size(), std::size(Expected)) << run.Output;
    for (size_t i = 0; i < std::size(Expected); ++i)
        EXPECT_EQ(lines[i], Expected[i]) << "line " << i;
}

TEST_F(Workshop, AClientDataSetKeepsItsChangesAndSendsThemToSQLite) {
    Write("Clients.dpr", Program);
    const auto result = Compile("Clients.dpr");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    // The program creates its table unconditionally, so it needs a database that has no customers
    // table yet.
    ExpectClients(RunProcess({{result->ExeFileName, Temporary / "clients.db"}}));
}

TEST_F(Workshop, AClientDataSetSendsItsChangesToPostgres) {
    // Lives until the end of the test, so it outlasts the program run against it.
    TPostgresServer server;
    // Asked before Running, so that a machine that cannot run the server skips the test instead of
    // failing it.
    if (!server.Skipped.empty())
        GTEST_SKIP() << server.Skipped;
    ASSERT_TRUE(server.Running) << server.Failure;
    Write("Clients.dpr", Program);
    const auto result = Compile("Clients.dpr");
    ASSERT_TRUE(result) << Join(Messages, "\n");
    // The connection's parameters go to the program by way of a file, whose path takes the place
    // of the SQLite database.
    const auto params = server.WriteParams(Temporary / "params");
    ExpectClients(RunProcess({{result->ExeFileName, params, "pg"}}));
}

}  // namespace
}  // namespace ormic
