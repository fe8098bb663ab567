{ The services of an application module: which page answers a request, where templates lie, sessions and users. }
unit WebDisp;

interface

uses
  SysUtils, Classes, HTTPApp, HTTPProd, SiteComp, WebModu;

type
  { Answers "/Name" with the published page of that name, and "/" with the default page. }
  TPageDispatcher = class(TComponent, IPageDispatcher)
  private
    FDefaultPage: string;
  public
    function DefaultPageName: string;
    { False when no page has the request's name; raises for a page that needs a login. }
    function DispatchPage(Request: TWebRequest; Response: TWebResponse): Boolean;
  published
    property DefaultPage: string read FDefaultPage write FDefaultPage;
  end;

  TAdapterDispatcher = class(TComponent, IAdapterDispatcher);

  { Finds template files: in its folder when it has one, else beside the program. Names with a folder part are
    refused, so that a page cannot reach outside it. }
  TLocateFileService = class(TComponent, ILocateFileService)
  private
    FFolder: string;
  public
    function FindTemplateFile(const FileName: string; out Text: string): Boolean;
  published
    property Folder: string read FFolder write FFolder;
  end;

  TSessionsService = class;

  TWebSession = class(TAbstractWebSession)
  private
    FService: TSessionsService;
    FID: string;
    FValues: TStringList;
    FTimeout: Integer;
    FExpires: QWord;
    FTerminated: Boolean;
    procedure Touch;
  public
    constructor Create(AService: TSessionsService; const AID: string);
    destructor Destroy; override;
    function GetValue(const Name: string): string; override;
    procedure SetValue(const Name, Value: string); override;
    function GetTimeoutMinutes: Integer; override;
    procedure SetTimeoutMinutes(Value: Integer); override;
    function GetSessionID: string; override;
    procedure RenewSessionID; override;
    procedure Terminate; override;
    property Terminated: Boolean read FTerminated;
  end;

  { Keeps a session per client, named by the cookie "SessionID": 128 random bits from the system's random source. A
    session ends once DefaultTimeout minutes pass without a request of its client, or when it is terminated. The
    service holds at most MaxSessions at once (10000 when MaxSessions is below 1); while it holds that many, a new
    client is answered without a session. }
  TSessionsService = class(TComponent, ISessionsService)
  private
    FMaxSessions, FDefaultTimeout: Integer;
    FSessions: TStringList;
    FResponse: TWebResponse;
    procedure Purge;
    procedure SetCookie(const ID: string; MaxAge: Integer);
    function NewID: string;
    procedure Renew(Session: TWebSession);
  published
    property MaxSessions: Integer read FMaxSessions write FMaxSessions default -1;
    property DefaultTimeout: Integer read FDefaultTimeout write FDefaultTimeout default 20;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { The session of the request's client: the one its cookie names while it lasts, else a new one whose cookie
      goes into the response; nil while the service holds as many sessions as it may. }
    function SessionFor(Request: TWebRequest; Response: TWebResponse): TWebSession;
    function Count: Integer;
  end;

  TWebUserList = class;

  { A user of the application. Its password is kept as a salted hash, which the form file records as PasswordHash:
    whatever is given as Password is hashed, even a text that looks like a hash, and Password reads back as the
    hash. A form file written before PasswordHash held the hash as Password, which is read as the hash it is. }
  TWebUserItem = class(TCollectionItem)
  private
    FUserName, FPassword, FAccessRights: string;
    procedure SetPassword(const Value: string);
    function GetPasswordHash: string;
    procedure SetPasswordHash(const Value: string);
    function Reading: Boolean;
    function Designing: Boolean;
    function Writing: Boolean;
    function UserList: TWebUserList;
  public
    procedure Assign(Source: TPersistent); override;
    function CheckPassword(const Password: string): Boolean;
  published
    property UserName: string read FUserName write FUserName;
    { The stored form of the password: empty, or a hash that HashPassword made; anything else is refused. Before
      Password, so that a password typed after it in an item's text is the one that counts. At design time a
      password is hashed aside, so that the designer's window goes on meanwhile: until the hash has come this is a
      placeholder that names it, which the item's text can be set from again, and a form that is written waits for
      it, but for a state that the designer keeps to go back to, which keeps the placeholder, and a write that would
      rather be given up than wait, which is given up (RefuseToWaitProc). }
    property PasswordHash: string read GetPasswordHash write SetPasswordHash;
    property Password: string read GetPasswordHash write SetPassword stored False;
    property AccessRights: string read FAccessRights write FAccessRights;
  end;

  { The users of the application by name and access rights. }
  TWebUserList = class(TComponent, IWebUserList)
  private
    FUserItems: TOwnedCollection;
    procedure SetUserItems(Value: TOwnedCollection);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function IsUser(const UserName: string): Boolean;
    function ValidateUser(const UserName, Password: string): Boolean;
  published
    property UserItems: TOwnedCollection read FUserItems write SetUserItems;
  end;

const
  SessionCookie = 'SessionID';

{ The salted hash of a password, in the system's password hash format; raises when the system cannot make one. }
function HashPassword(const Password: string): string;
{ Whether the text is a hash that HashPassword made. }
function IsPasswordHash(const Text: string): Boolean;
{ Hexadecimal text of Count bytes from the system's random source. }
function RandomHex(Count: Integer): string;

var
  { At design time, on the main thread: the hash of a password given to one of the list's users has come, and what
    shows the user's item can show it in place of its placeholder. The designer's side sets it. }
  PasswordHashedProc: procedure(Users: TWebUserList);
  { At design time: whether the form being written is a state that the designer keeps to go back to, read back only
    by this library, which may hold the placeholder of a hash still on its way rather than wait for it. The
    designer's side sets it. }
  WritingDesignStateProc: function: Boolean;
  { At design time, asked before a form that is written waits for a hash still on its way: True when the writer
    would rather give the write up and write the form again later, as the IDE's recovery copies do. The designer's
    side sets it. }
  RefuseToWaitProc: function: Boolean;

{ The page that a request names: its path's first segment, else the default page. }
function RequestedPageName(Request: TWebRequest; const DefaultPage: string): string;
{ Writes the page of that factory into the response. }
procedure ProducePage(Page: TBaseWebPageModuleFactory; Request: TWebRequest; Response: TWebResponse);

implementation

{$linklib crypt}

function crypt_rn(Phrase, Setting: PChar; Data: Pointer; Size: Integer): PChar; cdecl; external;
function crypt_gensalt_rn(Prefix: PChar; Count: PtrUInt; RBytes: PChar; NRBytes: Integer; Output: PChar;
  OutputSize: Integer): PChar; cdecl; external;

const
  { Big enough for the C library's struct crypt_data. }
  CryptDataSize = 32768;
  HashPrefix = '$y$';
  DefaultMaxSessions = 10000;

function CryptText(const Password, Setting: string): string;
var
  Data: Pointer;
  Hashed: PChar;
begin
  Data := AllocMem(CryptDataSize);
  try
    Hashed := crypt_rn(PChar(Password), PChar(Setting), Data, CryptDataSize);
    if (Hashed = nil) or (Hashed^ = '*') then
      Result := ''
    else
      Result := StrPas(Hashed);
  finally
    FillChar(Data^, CryptDataSize, 0);
    FreeMem(Data);
  end;
end;

function HashPassword(const Password: string): string;
var
  Setting: array[0..191] of Char;
begin
  if crypt_gensalt_rn(HashPrefix, 0, nil, 0, @Setting[0], SizeOf(Setting)) = nil then
    raise EWebBrokerException.Create('The system gives no salt for a password hash');
  Result := CryptText(Password, StrPas(@Setting[0]));
  if Result = '' then
    raise EWebBrokerException.Create('The system cannot hash a password');
end;

{ Passwords given at design time are hashed aside. Each hash on its way has a placeholder, which stands for it
  wherever an item's text is read back before it has come; the placeholders of one run of the library stay known, so
  that a text read back meanwhile still sets the hash once it has come. }
type
  TPendingHash = class(TThread)
  private
    FPassword, FHash, FError: string;
    { Set once FHash or FError holds what hashing gave, which is before the thread has ended. }
    FMade: Boolean;
    FMadeEvent: PRTLEvent;
    { The list whose user was given the password, while it lasts; main thread only. }
    FUsers: TWebUserList;
    { Set once the call that tells of the hash has run; main thread only. }
    FAnnounced: Boolean;
    procedure Announce;
  protected
    procedure Execute; override;
  public
    constructor Create(const Password: string; Users: TWebUserList);
    destructor Destroy; override;
    { Waits until the hash has been made, running nothing meanwhile (WaitFor would run the queued calls). }
    procedure WaitUntilMade;
  end;

  TPendingEntry = record
    Placeholder, Hash, Error: string;
    { Set once Hash and Error hold what the job made. }
    Taken: Boolean;
    Job: TPendingHash;
  end;

const
  PendingPrefix = '(hashing ';

var
  PendingHashes: array of TPendingEntry;
  PendingCount: Integer;
  { While the jobs are waited for as the library ends, none is freed by what runs meanwhile. }
  FinishingJobs: Boolean;

{ Overwrites a string's characters in place before it goes, so that no copy of a password stays in freed memory. }
procedure Wipe(var Text: string);
begin
  if Text = '' then
    Exit;
  UniqueString(Text);
  FillChar(Text[1], Length(Text), 0);
  Text := '';
end;

constructor TPendingHash.Create(const Password: string; Users: TWebUserList);
begin
  FPassword := Password;
  UniqueString(FPassword);
  FUsers := Users;
  FMadeEvent := RTLEventCreate;
  inherited Create(False);
end;

destructor TPendingHash.Destroy;
begin
  inherited Destroy;
  RTLEventDestroy(FMadeEvent);
end;

procedure TPendingHash.WaitUntilMade;
begin
  while not FMade do
    RTLEventWaitFor(FMadeEvent);
  ReadBarrier;
end;

{ On the main thread once the hash has come, whether or not its text was read meanwhile. The job is not freed here:
  its thread may not have ended yet (ReleaseJobs frees it later), and nothing of it is touched once the list has been
  told, which may free it. }
procedure TPendingHash.Announce;
var
  Users: TWebUserList;
begin
  FAnnounced := True;
  Users := FUsers;
  if Assigned(Users) and Assigned(PasswordHashedProc) then
    PasswordHashedProc(Users);
end;

procedure TPendingHash.Execute;
begin
  try
    FHash := HashPassword(FPassword);
  except
    on E: Exception do
      FError := E.Message;
  end;
  Wipe(FPassword);
  WriteBarrier;
  FMade := True;
  RTLEventSetEvent(FMadeEvent);
  Queue(Announce);
end;

{ What the entry's job made, once it has made it. }
procedure TakeHash(var Entry: TPendingEntry);
begin
  if Entry.Taken or not Assigned(Entry.Job) or not Entry.Job.FMade then
    Exit;
  ReadBarrier;
  Entry.Hash := Entry.Job.FHash;
  Entry.Error := Entry.Job.FError;
  Entry.Taken := True;
end;

{ Frees the jobs whose threads have ended, but only once every job's hash has been told of. Freeing a thread drops
  the calls still queued by it, and by any thread that had the same thread identifier: a job freed as soon as its hash
  was read would drop the call that tells of it, or of another job's hash. }
procedure ReleaseJobs;
var
  I: Integer;
begin
  if FinishingJobs then
    Exit;
  for I := 0 to High(PendingHashes) do
    with PendingHashes[I] do
      if Assigned(Job) and not (Job.FAnnounced and Job.Finished) then
        Exit;
  for I := 0 to High(PendingHashes) do
  begin
    TakeHash(PendingHashes[I]);
    FreeAndNil(PendingHashes[I].Job);
  end;
end;

function StartPendingHash(const Password: string; Users: TWebUserList): string;
begin
  ReleaseJobs;
  Inc(PendingCount);
  Result := PendingPrefix + IntToStr(PendingCount) + ')';
  SetLength(PendingHashes, Length(PendingHashes) + 1);
  PendingHashes[High(PendingHashes)].Placeholder := Result;
  PendingHashes[High(PendingHashes)].Job := TPendingHash.Create(Password, Users);
end;

{ The list goes: the hashes on their way for its users come unannounced. }
procedure ForgetPendingUsers(Users: TWebUserList);
var
  I: Integer;
begin
  for I := 0 to High(PendingHashes) do
    if Assigned(PendingHashes[I].Job) and (PendingHashes[I].Job.FUsers = Users) then
      PendingHashes[I].Job.FUsers := nil;
end;

function FindPending(const Placeholder: string): Integer;
var
  I: Integer;
begin
  for I := High(PendingHashes) downto 0 do
    if PendingHashes[I].Placeholder = Placeholder then
      Exit(I);
  Result := -1;
end;

{ The hash that the placeholder stands for once it has come, else the placeholder itself; with Wait, the hash, which
  it waits for if it has not come. Raises, once, what hashing raised. }
function PendingHash(const Placeholder: string; Wait: Boolean): string;
var
  I: Integer;
  Error: string;
begin
  I := FindPending(Placeholder);
  if I < 0 then
    Exit(Placeholder);
  if not PendingHashes[I].Taken then
  begin
    if not PendingHashes[I].Job.FMade then
      if Wait then
        PendingHashes[I].Job.WaitUntilMade
      else
        Exit(Placeholder);
    TakeHash(PendingHashes[I]);
  end;
  Error := PendingHashes[I].Error;
  PendingHashes[I].Error := '';
  Result := PendingHashes[I].Hash;
  ReleaseJobs;
  if Error <> '' then
    raise EWebBrokerException.Create(Error);
end;

{ Whether the hash that the placeholder stands for is still being made and the writer gives its write up rather
  than wait for it. }
function RefusesToWait(const Placeholder: string): Boolean;
var
  I: Integer;
begin
  I := FindPending(Placeholder);
  Result := (I >= 0) and not PendingHashes[I].Taken and not PendingHashes[I].Job.FMade and
    Assigned(RefuseToWaitProc) and RefuseToWaitProc;
end;

function IsPlaceholder(const Text: string): Boolean;
begin
  Result := (Copy(Text, 1, Length(PendingPrefix)) = PendingPrefix) and (FindPending(Text) >= 0);
end;

{ The library ends: what is still queued for its jobs goes with them. }
procedure FinishPendingHashes;
var
  I: Integer;
begin
  FinishingJobs := True;
  for I := 0 to High(PendingHashes) do
    if Assigned(PendingHashes[I].Job) then
    begin
      PendingHashes[I].Job.WaitFor;
      FreeAndNil(PendingHashes[I].Job);
    end;
end;

function IsPasswordHash(const Text: string): Boolean;
begin
  Result := (Copy(Text, 1, Length(HashPrefix)) = HashPrefix) and (Length(Text) > 20) and (Pos(' ', Text) = 0);
end;

function SameInConstantTime(const A, B: string): Boolean;
var
  I: Integer;
  Diff: Byte;
begin
  if Length(A) <> Length(B) then
    Exit(False);
  Diff := 0;
  for I := 1 to Length(A) do
    Diff := Diff or (Ord(A[I]) xor Ord(B[I]));
  Result := Diff = 0;
end;

function RandomHex(Count: Integer): string;
var
  Source: TFileStream;
  Bytes: array of Byte;
  I: Integer;
begin
  SetLength(Bytes, Count);
  Source := TFileStream.Create('/dev/urandom', fmOpenRead or fmShareDenyNone);
  try
    Source.ReadBuffer(Bytes[0], Count);
  finally
    Source.Free;
  end;
  Result := '';
  for I := 0 to Count - 1 do
    Result := Result + IntToHex(Bytes[I], 2);
  Result := LowerCase(Result);
end;

function RequestedPageName(Request: TWebRequest; const DefaultPage: string): string;
var
  Slash: Integer;
begin
  Result := Copy(Request.PathInfo, 2, MaxInt);
  Slash := Pos('/', Result);
  if Slash > 0 then
    Result := Copy(Result, 1, Slash - 1);
  if Result = '' then
    Result := DefaultPage;
end;

procedure ProducePage(Page: TBaseWebPageModuleFactory; Request: TWebRequest; Response: TWebResponse);
var
  Module: TWebModuleBase;
begin
  Module := Page.GetModule;
  try
    Module.Request := Request;
    Module.Response := Response;
    if Module is TWebPageModule then
      Response.Content := TWebPageModule(Module).PageContent;
  finally
    Page.ReleaseModule(Module);
  end;
end;

{ TPageDispatcher }

function TPageDispatcher.DefaultPageName: string;
var
  I: Integer;
begin
  Result := FDefaultPage;
  if Result <> '' then
    Exit;
  if Owner is TWebPageModule then
    Exit(TWebPageModule(Owner).PageName);
  for I := 0 to WebRequestHandler.Count - 1 do
    if (WebRequestHandler[I] is TBaseWebPageModuleFactory)
        and (wpPublished in TBaseWebPageModuleFactory(WebRequestHandler[I]).PageInfo.Access) then
      Exit(TBaseWebPageModuleFactory(WebRequestHandler[I]).PageName);
end;

function TPageDispatcher.DispatchPage(Request: TWebRequest; Response: TWebResponse): Boolean;
var
  Page: TBaseWebPageModuleFactory;
begin
  Page := WebRequestHandler.FindPage(RequestedPageName(Request, DefaultPageName));
  Result := Assigned(Page) and (wpPublished in Page.PageInfo.Access);
  if not Result then
    Exit;
  if (wpLoginRequired in Page.PageInfo.Access)
      and ((CurrentSession = nil) or (CurrentSession.GetValue(SessionUserName) = '')) then
  begin
    Response.StatusCode := 403;
    Response.ContentType := 'text/html; charset=utf-8';
    Response.Content := '<html><body>This page needs a login.</body></html>';
    Exit;
  end;
  ProducePage(Page, Request, Response);
end;

{ TLocateFileService }

function TLocateFileService.FindTemplateFile(const FileName: string; out Text: string): Boolean;
var
  Folder, Path: string;
  Lines: TStringList;
begin
  Text := '';
  if (FileName = '') or (Pos('/', FileName) > 0) or (FileName = '.') or (FileName = '..') then
    Exit(False);
  Folder := FFolder;
  if Folder = '' then
    Folder := ProgramFolder;
  Path := IncludeTrailingPathDelimiter(Folder) + FileName;
  Result := FileExists(Path);
  if not Result then
    Exit;
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(Path);
    Text := Lines.Text;
  finally
    Lines.Free;
  end;
end;

{ TSessionsService }

constructor TSessionsService.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FMaxSessions := -1;
  FDefaultTimeout := 20;
  FSessions := TStringList.Create;
  FSessions.Sorted := True;
  FSessions.OwnsObjects := True;
end;

destructor TSessionsService.Destroy;
begin
  if Assigned(CurrentSession) and (CurrentSession is TWebSession) and (TWebSession(CurrentSession).FService = Self)
  then
    CurrentSession := nil;
  FSessions.Free;
  inherited Destroy;
end;

function TSessionsService.Count: Integer;
begin
  Result := FSessions.Count;
end;

procedure TSessionsService.Purge;
var
  I: Integer;
  Session: TWebSession;
begin
  for I := FSessions.Count - 1 downto 0 do
  begin
    Session := TWebSession(FSessions.Objects[I]);
    if (Session.FTerminated or (GetTickCount64 >= Session.FExpires)) and (Session <> CurrentSession)
        and (Session.Holders = 0) then
      FSessions.Delete(I);
  end;
end;

procedure TSessionsService.SetCookie(const ID: string; MaxAge: Integer);
var
  I: Integer;
begin
  if not Assigned(FResponse) then
    Exit;
  // One cookie of the session per answer: the last word on it, a renewed identifier or an ended session.
  for I := FResponse.CustomHeaders.Count - 1 downto 0 do
    if Pos('Set-Cookie: ' + SessionCookie + '=', FResponse.CustomHeaders[I]) = 1 then
      FResponse.CustomHeaders.Delete(I);
  FResponse.CustomHeaders.Add(Format('Set-Cookie: %s=%s; Path=/; Max-Age=%d; HttpOnly; SameSite=Lax',
      [SessionCookie, ID, MaxAge]));
end;

function TSessionsService.SessionFor(Request: TWebRequest; Response: TWebResponse): TWebSession;
var
  ID: string;
  I, Limit: Integer;
begin
  FResponse := Response;
  Purge;
  ID := Request.CookieFields.Values[SessionCookie];
  // An ended session that a request still holds is no client's any more.
  if (ID <> '') and FSessions.Find(ID, I) and not TWebSession(FSessions.Objects[I]).FTerminated then
  begin
    Result := TWebSession(FSessions.Objects[I]);
    Result.Touch;
    Exit;
  end;
  Limit := FMaxSessions;
  if Limit < 1 then
    Limit := DefaultMaxSessions;
  if FSessions.Count >= Limit then
    Exit(nil);
  ID := NewID;
  Result := TWebSession.Create(Self, ID);
  FSessions.AddObject(ID, Result);
  SetCookie(ID, Result.FTimeout * 60);
end;

function TSessionsService.NewID: string;
var
  I: Integer;
begin
  repeat
    Result := RandomHex(16);
  until not FSessions.Find(Result, I);
end;

procedure TSessionsService.Renew(Session: TWebSession);
var
  I: Integer;
begin
  if not FSessions.Find(Session.FID, I) then
    Exit;
  // Taken out without being freed: the request under way goes on with it.
  FSessions.Objects[I] := nil;
  FSessions.Delete(I);
  Session.FID := NewID;
  FSessions.AddObject(Session.FID, Session);
  SetCookie(Session.FID, Session.FTimeout * 60);
end;

{ TWebSession }

constructor TWebSession.Create(AService: TSessionsService; const AID: string);
begin
  inherited Create;
  FService := AService;
  FID := AID;
  FValues := TStringList.Create;
  FTimeout := AService.DefaultTimeout;
  if FTimeout < 1 then
    FTimeout := 20;
  Touch;
end;

destructor TWebSession.Destroy;
begin
  FValues.Free;
  inherited Destroy;
end;

procedure TWebSession.Touch;
begin
  FExpires := GetTickCount64 + QWord(FTimeout) * 60000;
end;

function TWebSession.GetValue(const Name: string): string;
begin
  Result := FValues.Values[Name];
end;

procedure TWebSession.SetValue(const Name, Value: string);
begin
  if not FTerminated then
    FValues.Values[Name] := Value;
end;

function TWebSession.GetTimeoutMinutes: Integer;
begin
  Result := FTimeout;
end;

procedure TWebSession.SetTimeoutMinutes(Value: Integer);
begin
  if Value > 0 then
  begin
    FTimeout := Value;
    Touch;
  end;
end;

function TWebSession.GetSessionID: string;
begin
  Result := FID;
end;

procedure TWebSession.RenewSessionID;
begin
  if not FTerminated then
    FService.Renew(Self);
end;

procedure TWebSession.Terminate;
begin
  if FTerminated then
    Exit;
  FTerminated := True;
  FValues.Clear;
  FService.SetCookie('', 0);
end;

{ TWebUserItem }

function TWebUserItem.Reading: Boolean;
begin
  Result := Assigned(Collection) and (Collection.Owner is TComponent)
    and (csReading in TComponent(Collection.Owner).ComponentState);
end;

function TWebUserItem.Designing: Boolean;
begin
  Result := Assigned(Collection) and (Collection.Owner is TComponent)
    and (csDesigning in TComponent(Collection.Owner).ComponentState);
end;

function TWebUserItem.UserList: TWebUserList;
begin
  if Assigned(Collection) and (Collection.Owner is TWebUserList) then
    Result := TWebUserList(Collection.Owner)
  else
    Result := nil;
end;

function TWebUserItem.Writing: Boolean;
begin
  Result := Assigned(Collection) and (Collection.Owner is TComponent)
    and (csWriting in TComponent(Collection.Owner).ComponentState);
end;

procedure TWebUserItem.SetPassword(const Value: string);
begin
  if Value = '' then
    FPassword := ''
  // Only a form file of before PasswordHash gives the hash as Password; what anybody types is a password.
  else if Reading and IsPasswordHash(Value) then
    FPassword := Value
  // Hashing takes tens of milliseconds, which the designer's window does not wait for.
  else if Designing then
    FPassword := StartPendingHash(Value, UserList)
  else
    FPassword := HashPassword(Value);
end;

function TWebUserItem.GetPasswordHash: string;
begin
  // What is written is always the hash itself, but for the designer's own states, which this library reads back;
  // the text of an item read back meanwhile may name it.
  if IsPlaceholder(FPassword) then
    FPassword := PendingHash(FPassword,
      Writing and not (Assigned(WritingDesignStateProc) and WritingDesignStateProc) and not RefusesToWait(FPassword));
  Result := FPassword;
end;

procedure TWebUserItem.SetPasswordHash(const Value: string);
begin
  if IsPlaceholder(Value) then
    FPassword := PendingHash(Value, False)
  else if (Value <> '') and not IsPasswordHash(Value) then
    raise EWebBrokerException.CreateFmt('The password hash of the user %s is no password hash: give the password ' +
      'itself as Password', [FUserName])
  else
    FPassword := Value;
end;

procedure TWebUserItem.Assign(Source: TPersistent);
begin
  if Source is TWebUserItem then
  begin
    FUserName := TWebUserItem(Source).FUserName;
    FPassword := TWebUserItem(Source).FPassword;
    FAccessRights := TWebUserItem(Source).FAccessRights;
  end
  else
    inherited Assign(Source);
end;

function TWebUserItem.CheckPassword(const Password: string): Boolean;
begin
  if IsPlaceholder(FPassword) then
    FPassword := PendingHash(FPassword, True);
  Result := (FPassword <> '') and SameInConstantTime(CryptText(Password, FPassword), FPassword);
end;

{ TWebUserList }

constructor TWebUserList.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FUserItems := TOwnedCollection.Create(Self, TWebUserItem);
end;

destructor TWebUserList.Destroy;
begin
  ForgetPendingUsers(Self);
  FUserItems.Free;
  inherited Destroy;
end;

procedure TWebUserList.SetUserItems(Value: TOwnedCollection);
begin
  FUserItems.Assign(Value);
end;

function TWebUserList.IsUser(const UserName: string): Boolean;
var
  I: Integer;
begin
  for I := 0 to FUserItems.Count - 1 do
    if TWebUserItem(FUserItems.Items[I]).UserName = UserName then
      Exit(True);
  Result := False;
end;

function TWebUserList.ValidateUser(const UserName, Password: string): Boolean;
var
  I: Integer;
begin
  for I := 0 to FUserItems.Count - 1 do
    if TWebUserItem(FUserItems.Items[I]).UserName = UserName then
      Exit(TWebUserItem(FUserItems.Items[I]).CheckPassword(Password));
  Result := False;
end;

initialization
  RegisterClasses([TPageDispatcher, TAdapterDispatcher, TLocateFileService, TSessionsService, TWebUserList]);
finalization
  FinishPendingHashes;
end.
