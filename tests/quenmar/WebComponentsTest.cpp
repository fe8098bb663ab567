#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Text.h"
#include "tests/support/PascalFormStreams.h"

// The Pagewell components on their own, in small programs: producers, adapters, user lists and XML brokers.
namespace quenmar {
namespace {

using namespace testing;

/// What the probes share: their data sets.
constexpr char ProbeUnit[] = R"(unit ProbeData;
interface
uses
  DB, BufDataset;
{ An open data set without rows whose fields have those names; a field of size 0 holds a float, another a string of
  that size. }
function OpenDataSet(const Names: array of string; const Sizes: array of Integer): TBufDataset;
implementation
function OpenDataSet(const Names: array of string; const Sizes: array of Integer): TBufDataset;
var
  I: Integer;
begin
  Result := TBufDataset.Create(nil);
  for I := 0 to High(Names) do
    if Sizes[I] = 0 then
      Result.FieldDefs.Add(Names[I], ftFloat)
    else
      Result.FieldDefs.Add(Names[I], ftString, Sizes[I]);
  Result.CreateDataset;
  Result.Open;
end;
end.
)";

/// Compiles the program Probe.dpr of the folder against the Pagewell units and runs it: what it wrote.
std::string RunProbe(const TTempDirectory& folder) {
    WriteFile(folder / "ProbeData.pas", ProbeUnit);
    ForceDirectories(folder / "units");
    const auto build =
        RunProcess({.Arguments = {"fpc", "-Sd", "-v0e", "-l-", "-Fu" + JoinPath(InstallDirectory(), "lib/pagewell"),
                                  "-FU" + (folder / "units"), "Probe.dpr"},
                    .Directory = folder.Path()});
    if (build.ExitCode != 0)
        throw Exception("The probe does not compile:\n" + build.Output);
    return RunProcess({.Arguments = {folder / "Probe"}, .Directory = folder.Path()}).Output;
}

// A data-set producer answers its fields' tags with the current record's text, escaped, and forgets a data set that
// goes.
TEST(WebComponents, ADataSetProducerAnswersTheTagsOfItsFieldsEscaped) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  SysUtils, Classes, DB, BufDataset, AdaptProd, ProbeData;
var
  Data: TBufDataset;
  Producer: TDataSetPageProducer;
begin
  Data := OpenDataSet(['Name'], [40]);
  Producer := TDataSetPageProducer.Create(nil);
  Producer.HTMLDoc.Text := '<p><#Name> [<#Other>]</p>';
  Producer.DataSet := Data;
  Write(Producer.Content, '|');
  Data.Append;
  Data.FieldByName('Name').AsString := 'Tom''s <b>100%</b>';
  Data.Post;
  Write(Producer.Content, '|');
  Data.Free;
  Write(Producer.Content);
  Producer.Free;
end.
)");
    EXPECT_EQ(RunProbe(folder), "<p> []</p>\n|<p>Tom&#39;s &lt;b&gt;100%&lt;/b&gt; []</p>\n|<p> []</p>\n");
}

// What goes wrong on an adapter page is said on it, and nothing is lost: a row that is not there reaches the error
// list, a master chain that comes back to an adapter is refused, a values list reads its two fields.
TEST(WebComponents, AdapterComponentsReportWhatWentWrongAndKeepTheirData) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  SysUtils, Classes, DB, BufDataset, WebAdapt, DBAdapt, WebComps, ProbeData;
var
  Data: TBufDataset;
  Adapter, Other: TDataSetAdapter;
  Action: TDataSetAdapterDeleteRowAction;
  Errors: TAdapterErrorList;
  Values: TDataSetValuesList;
  List: TStringList;
  Params: TStringList;
begin
  Data := OpenDataSet(['Code', 'Title'], [10, 40]);
  Data.AppendRecord(['a', 'Axe']);
  Data.AppendRecord(['b', 'Box & bag']);
  Adapter := TDataSetAdapter.Create(nil);
  Adapter.Name := 'Goods';
  Adapter.DataSet := Data;
  Action := TDataSetAdapterDeleteRowAction.Create(nil);
  Action.ParentAdapter := Adapter;
  Params := TStringList.Create;
  Params.Values['Row'] := '7';
  try
    Action.Execute(Params);
  except
    on E: Exception do
      Adapter.Errors.Add(E.Message);
  end;
  Errors := TAdapterErrorList.Create(nil);
  Errors.Adapter := Adapter;
  Write(Errors.Content, Data.RecordCount, '|');
  Params.Values['Row'] := '1';
  Action.Execute(Params);
  Data.First;
  Write(Data.RecordCount, ' ', Data.FieldByName('Code').AsString, '|');
  Other := TDataSetAdapter.Create(nil);
  Other.MasterAdapter := Adapter;
  try
    Adapter.MasterAdapter := Other;
  except
    on E: Exception do
      Write(E.Message, '|');
  end;
  Values := TDataSetValuesList.Create(nil);
  Values.DataSet := Data;
  Values.NameField := 'Title';
  Values.ValueField := 'Code';
  List := TStringList.Create;
  Values.GetValues(List);
  Write(List.CommaText, '|', Values.DataSetFieldNames);
  Data.Free;
  Write('|', Adapter.DataSet = nil, ' ', Adapter.AvailableFields = '');
end.
)");
    EXPECT_EQ(RunProbe(folder),
              "<ul>\n<li>Goods has no row 7</li>\n</ul>\n2|1 b|Goods cannot be its own master|"
              "\"Box & bag=b\"|Code\nTitle\n|TRUE TRUE");
}

// What a designer shows for a web component or an adapter's item without a name: the field or action it stands for,
// through the display-name interface and the question the designer asks the component.
TEST(WebComponents, ComponentsWithoutANameGiveTheDesignerTheFieldOrActionTheyShow) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  SysUtils, Classes, SiteComp, WebAdapt, WebComps;
type
  TQuery = function(const Request: string): string of object;
procedure Show(Component: TComponent);
var
  Named: IWebGetDisplayName;
  Method: TMethod;
begin
  Method.Code := Component.MethodAddress('DesignQuery');
  Method.Data := Component;
  if Supports(Component, IWebGetDisplayName, Named) and (Method.Code <> nil) then
    Write(Component.ClassName, '=', Named.GetDisplayName, '/', TQuery(Method)('DisplayName'), ' ')
  else
    Write(Component.ClassName, ' says nothing ');
end;
var
  Column: TAdapterDisplayColumn;
  Button: TAdapterActionButton;
  Field: TAdapterField;
  Adapter: TAdapter;
begin
  Write(GUIDToString(IWebGetDisplayName), ' ');
  Column := TAdapterDisplayColumn.Create(nil);
  Column.FieldName := 'Price';
  Show(Column);
  Button := TAdapterActionButton.Create(nil);
  Button.ActionName := 'Next';
  Show(Button);
  Field := TAdapterField.Create(nil);
  Field.FieldName := 'Title';
  Show(Field);
  Show(TAdapterErrorList.Create(nil));
  Adapter := TAdapter.Create(nil);
  Show(Adapter);
  Show(Adapter.Data);
  Show(Adapter.Actions);
  Write(csSubComponent in Adapter.Data.ComponentStyle);
end.
)");
    EXPECT_EQ(RunProbe(folder),
              "{CB84BC91-4C65-11D4-A48B-00C04F6BB853} TAdapterDisplayColumn=Price/Price "
              "TAdapterActionButton=Next/Next TAdapterField=Title/Title TAdapterErrorList=/ "
              "TAdapter says nothing TAdapterDefaultFields=Data/Data "
              "TAdapterDefaultActions=Actions/Actions TRUE");
}

// A user's password is kept as a salted hash, in the object and in the form file; two users with one password have
// two hashes, and only the password itself passes. What is given as a password is hashed even when it looks like a
// hash; the form file keeps the hash apart, and one written before that, with the hash as the password, still reads.
TEST(WebComponents, AUserListKeepsPasswordsAsSaltedHashes) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  SysUtils, Classes, WebDisp, FormStreams;
var
  Users: TWebUserList;
  Ann, Bob: TWebUserItem;
  Hash, Text: string;

function FromText(const Form: string): TWebUserList;
begin
  Result := FromFormText(Form) as TWebUserList;
end;

begin
  RegisterClass(TWebUserList);
  Users := TWebUserList.Create(nil);
  Users.Name := 'Users';
  Ann := TWebUserItem(Users.UserItems.Add);
  Ann.UserName := 'ann';
  Ann.Password := 'same secret';
  Bob := TWebUserItem(Users.UserItems.Add);
  Bob.UserName := 'bob';
  Bob.Password := 'same secret';
  Hash := Ann.Password;
  Text := FormText(Users);
  WriteLn(Pos('same secret', Text) = 0, ' ', Pos('PasswordHash = ''' + Hash + '''', Text) > 0, ' ',
    Pos('Password = ', Text) = 0, ' ', Ann.Password <> Bob.Password, ' ', IsPasswordHash(Hash));
  WriteLn(Users.ValidateUser('ann', 'same secret'), ' ', Users.ValidateUser('ann', 'same secret '), ' ',
    Users.ValidateUser('ann', ''), ' ', Users.ValidateUser('carl', 'same secret'));
  // Typed, a hash is a password like any other.
  Bob.Password := Hash;
  WriteLn(Users.ValidateUser('bob', Hash), ' ', Users.ValidateUser('bob', 'same secret'), ' ', Bob.Password <> Hash);
  // Read back: as written now, as written before the hash was kept apart, and typed into the text as a password.
  WriteLn(FromText(Text).ValidateUser('bob', 'same secret'), ' ',
    FromText(StringReplace(Text, 'PasswordHash = ', 'Password = ', [rfReplaceAll])).ValidateUser('bob', 'same secret'),
    ' ', FromText(StringReplace(Text, 'PasswordHash = ''' + Hash, 'Password = ''typed', [])).ValidateUser('ann', 'typed'));
  try
    Bob.PasswordHash := 'same secret';
    WriteLn('a password taken as its hash');
  except
    on E: Exception do WriteLn(E.Message);
  end;
  WriteLn(Users.ValidateUser('bob', Hash));
end.
)");
    WriteFormStreamsUnit(folder.Path());
    EXPECT_EQ(RunProbe(folder),
              "TRUE TRUE TRUE TRUE TRUE\nTRUE FALSE FALSE FALSE\nTRUE FALSE TRUE\nTRUE TRUE TRUE\n"
              "The password hash of the user bob is no password hash: give the password itself as "
              "Password\nTRUE\n");
}

// In the designer a password is hashed aside, and the window goes on at once: what the item shows meanwhile holds no
// password and sets the same hash again, a password typed again meanwhile is the one that counts whichever hash comes
// first, and what is written is the hash itself.
TEST(WebComponents, AUserListBeingDesignedHashesPasswordsAside) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  cthreads, SysUtils, Classes, WebDisp, FormStreams;
type
  TDesignedUsers = class(TWebUserList);
var
  Users: TWebUserList;
  Ann, Bob: TWebUserItem;
  Shown, Text: string;
begin
  RegisterClass(TWebUserList);
  Users := TWebUserList.Create(nil);
  Users.Name := 'Users';
  TDesignedUsers(Users).SetDesigning(True);
  Ann := TWebUserItem(Users.UserItems.Add);
  Ann.UserName := 'ann';
  Ann.Password := 'first secret';
  Shown := Ann.PasswordHash;
  Bob := TWebUserItem(Users.UserItems.Add);
  Bob.UserName := 'bob';
  Bob.PasswordHash := Shown;
  Ann.Password := 'second secret';
  Text := FormText(Users);
  WriteLn(Pos('secret', Shown) = 0, ' ', Pos('secret', Text) = 0, ' ', IsPasswordHash(Ann.PasswordHash), ' ',
    Pos('PasswordHash = ''' + Ann.PasswordHash + '''', Text) > 0, ' ',
    Pos('PasswordHash = ''' + Bob.PasswordHash + '''', Text) > 0);
  WriteLn(Users.ValidateUser('ann', 'second secret'), ' ', Users.ValidateUser('ann', 'first secret'), ' ',
    Users.ValidateUser('bob', 'first secret'));
  try
    Bob.PasswordHash := '(hashing 9)';
    WriteLn('an unknown placeholder taken');
  except
    on E: Exception do WriteLn(E.Message);
  end;
end.
)");
    WriteFormStreamsUnit(folder.Path());
    EXPECT_EQ(RunProbe(folder),
              "TRUE TRUE TRUE TRUE TRUE\nTRUE FALSE TRUE\n"
              "The password hash of the user bob is no password hash: give the password itself as Password\n");
}

// Once a password's hash has been made aside, the list is told on the main thread, once for each password, naming the
// list only; also when the hash was read before the main thread turned to its queued calls, as it does under load,
// and when another list's hashes were on their way meanwhile.
TEST(WebComponents, AUserListBeingDesignedTellsOfEachHashOnceItHasCome) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  cthreads, SysUtils, Classes, WebDisp;
type
  TDesignedUsers = class(TWebUserList);
var
  Told: TStringList;
  Ann, Bob: TWebUserList;
  Deadline: QWord;
  I: Integer;
  Hash: string;

procedure Hashed(Users: TWebUserList);
begin
  Told.Add(Users.Name);
end;

function Designed(const Name: string; const Passwords: array of string): TWebUserList;
var
  I: Integer;
  Item: TWebUserItem;
begin
  Result := TWebUserList.Create(nil);
  Result.Name := Name;
  TDesignedUsers(Result).SetDesigning(True);
  for I := 0 to High(Passwords) do
  begin
    Item := TWebUserItem(Result.UserItems.Add);
    Item.UserName := Name + IntToStr(I);
    Item.Password := Passwords[I];
  end;
end;

function Hashes(Users: TWebUserList): string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to Users.UserItems.Count - 1 do
    Result := Result + BoolToStr(IsPasswordHash(TWebUserItem(Users.UserItems.Items[I]).PasswordHash), True) + ' ';
end;

begin
  Told := TStringList.Create;
  PasswordHashedProc := @Hashed;
  Deadline := GetTickCount64 + 60000;
  // Busy, as a loaded loop is, before it turns to what was queued: the hash is read as soon as it has come, and again
  // and again while its thread ends.
  Ann := Designed('Ann', ['first secret']);
  while not IsPasswordHash(TWebUserItem(Ann.UserItems.Items[0]).PasswordHash) and (GetTickCount64 < Deadline) do
    Sleep(1);
  for I := 1 to 50 do
  begin
    Sleep(10);
    Hash := TWebUserItem(Ann.UserItems.Items[0]).PasswordHash;
  end;
  // Waited for.
  Bob := Designed('Bob', ['second secret', 'third secret']);
  Write(Bob.ValidateUser('Bob1', 'third secret'), ' ', IsPasswordHash(Hash), ' ');
  while (Told.Count < 3) and (GetTickCount64 < Deadline) do
    CheckSynchronize(100);
  Told.Sort;
  WriteLn(Told.CommaText, ' ', Hashes(Ann), Hashes(Bob));
end.
)");
    EXPECT_EQ(RunProbe(folder), "TRUE TRUE Ann,Bob,Bob True True True \n");
}

// An XSL producer transforms its broker's data packet; a style sheet that reaches for a file, another style sheet or
// an entity outside is refused by name, and one that is no style sheet says so.
TEST(WebComponents, AnXSLProducerTransformsItsBrokersRowsAndReadsNothingOutside) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"pas(program Probe;
uses
  SysUtils, Classes, DB, BufDataset, AdaptProd, XMLBrokr, ProbeData;
const
  Sheet = '<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">';
var
  Data: TBufDataset;
  Broker: TXMLBroker;
  Producer: TXSLPageProducer;
  Count: Integer;

procedure Show(const Text: string);
begin
  Producer.HTMLDoc.Text := Text;
  try
    Write(Trim(Producer.Content));
  except
    on E: Exception do
      Write(E.Message);
  end;
  WriteLn('|');
end;

procedure Apply(const Packet: string);
begin
  try
    Write(Broker.ApplyXMLData(Packet));
  except
    on E: Exception do
      Write(E.Message);
  end;
  WriteLn(' ', Data.RecordCount, '|');
end;

begin
  Data := OpenDataSet(['Name', 'Price'], [40, 0]);
  Data.AppendRecord(['Axe & "Co"', 1.5]);
  Data.AppendRecord(['Box', Null]);
  Broker := TXMLBroker.Create(nil);
  Broker.Name := 'Broker';
  Broker.DataSet := Data;
  Producer := TXSLPageProducer.Create(nil);
  Producer.Name := 'Page';
  Show(Sheet + '<xsl:template match="/"><html><body>none</body></html></xsl:template></xsl:stylesheet>');
  Producer.XMLData := Broker;
  Show(Sheet + '<xsl:output method="html"/><xsl:template match="/DATAPACKET"><ul><xsl:for-each select="ROWDATA/ROW">' +
    '<li><xsl:value-of select="@Name"/>=<xsl:value-of select="@Price"/></li></xsl:for-each></ul></xsl:template>' +
    '</xsl:stylesheet>');
  Show(Sheet + '<xsl:template match="/"><p><xsl:value-of select="document(''/etc/hostname'')"/></p></xsl:template>' +
    '</xsl:stylesheet>');
  Show(Sheet + '<xsl:import href="other.xsl"/><xsl:template match="/"><p/></xsl:template></xsl:stylesheet>');
  Show('<!DOCTYPE x [<!ENTITY e SYSTEM "http://127.0.0.1:9/e">]>' + Sheet + '<xsl:template match="/"><p>&e;</p>' +
    '</xsl:template></xsl:stylesheet>');
  Show(Sheet + '<xsl:template match="/"><p>');
  Show('<p>no style sheet</p>');
  Apply('<DATAPACKET><ROWDATA><ROW Name="Cup" Price="2.25"/></ROWDATA></DATAPACKET>');
  Apply('<DATAPACKET><ROWDATA><ROW Name="Jug"/><ROW Name="Pot" Price="cheap"/></ROWDATA></DATAPACKET>');
  Apply('<DATAPACKET><ROWDATA><ROW Title="Jug"/></ROWDATA></DATAPACKET>');
  Apply('<DATAPACKET><ROWDATA>');
  Data.Last;
  Write(Data.FieldByName('Price').AsFloat:0:2);
end.
)pas");
    const std::string outside = ": a page reads nothing outside its own data and style sheet|\n";
    EXPECT_EQ(RunProbe(folder),
              "<html><body>none</body></html>|\n"
              "<ul>\n<li>Axe &amp; \"Co\"=1.5</li>\n<li>Box=</li>\n</ul>|\n"
              "Page: The style sheet reaches /etc/hostname" +
                  outside + "Page: The style sheet includes other.xsl" + outside +
                  "Page: The style sheet refers to http://127.0.0.1:9/e" + outside +
                  "Page: The style sheet is not well-formed XML|\n"
                  "Page: The style sheet is not a valid XSL style sheet|\n"
                  "1 3|\n"
                  "Broker: row 2 of the data packet: cheap is no value of the field Price 3|\n"
                  "Broker: the data set has no field Title 3|\n"
                  "Broker: the data packet is not well-formed XML (In 'stream:' (line 1 pos 22): "
                  "End-tag is missing for 'ROWDATA') 3|\n"
                  "2.25");
}

// An XML display group shows its broker's rows escaped, and an XML-broker producer answers the tags of the broker's
// fields with the current record; without a broker each says so.
TEST(WebComponents, XMLBrokerPagesShowTheBrokersRows) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"pas(program Probe;
uses
  SysUtils, Classes, DB, BufDataset, AdaptProd, WebComps, XMLBrokr, ProbeData;
var
  Data: TBufDataset;
  Broker: TXMLBroker;
  Group: TXMLDisplayGroup;
  Column: TXMLDisplayField;
  Producer: TQuillonPageProducer;

{ The group's rows, or why it shows none. }
procedure WriteRows;
begin
  try
    Write(Group.Content, '|');
  except
    on E: Exception do
      Write(E.Message, '|');
  end;
end;

begin
  Data := OpenDataSet(['Name'], [40]);
  Data.AppendRecord(['<Axe>']);
  Data.AppendRecord(['Box']);
  Data.First;
  Broker := TXMLBroker.Create(nil);
  Broker.Name := 'Broker';
  Broker.DataSet := Data;
  Broker.MaxRecords := 1;
  Group := TXMLDisplayGroup.Create(nil);
  Group.Name := 'Rows';
  WriteRows;
  Group.XMLBroker := Broker;
  Write(Group.Content, '|', Group.AvailableFields, '|');
  Column := TXMLDisplayField.Create(nil);
  Column.FieldName := 'Name';
  Column.DisplayLabel := 'Goods';
  Column.Container := Group;
  WriteRows;
  Column.FieldName := 'Nothing';
  WriteRows;
  Producer := TQuillonPageProducer.Create(nil);
  Producer.HTMLDoc.Text := '<p><#Name> <#Other></p>';
  Producer.XMLBroker := Broker;
  Data.Next;
  Write(Trim(Producer.Content), '|');
  Data.Delete;
  Data.Delete;
  Write(Trim(Producer.Content));
end.
)pas");
    EXPECT_EQ(RunProbe(folder),
              "Rows shows no XML broker|<table>\n<tr><th>Name</th></tr>\n"
              "<tr><td>&lt;Axe&gt;</td></tr>\n"
              "</table>\n|Name=TXMLDisplayField\n|"
              "<table>\n<tr><th>Goods</th></tr>\n<tr><td>&lt;Axe&gt;</td></tr>\n</table>\n|"
              "Broker has no field Nothing|<p>Box </p>|<p> </p>");
}

}  // namespace
}  // namespace quenmar
