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

  TSessionsService = class(TComponent, ISessionsService)
  private
    FMaxSessions, FDefaultTimeout: Integer;
  published
    property MaxSessions: Integer read FMaxSessions write FMaxSessions default -1;
    property DefaultTimeout: Integer read FDefaultTimeout write FDefaultTimeout default 20;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TWebUserItem = class(TCollectionItem)
  private
    FUserName, FAccessRights: string;
  published
    property UserName: string read FUserName write FUserName;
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
  published
    property UserItems: TOwnedCollection read FUserItems write SetUserItems;
  end;

{ The page that a request names: its path's first segment, else the default page. }
function RequestedPageName(Request: TWebRequest; const DefaultPage: string): string;
{ Writes the page of that factory into the response. }
procedure ProducePage(Page: TBaseWebPageModuleFactory; Request: TWebRequest; Response: TWebResponse);

implementation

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
  if wpLoginRequired in Page.PageInfo.Access then
  begin
    Response.StatusCode := 403;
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
end;

{ TWebUserList }

constructor TWebUserList.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FUserItems := TOwnedCollection.Create(Self, TWebUserItem);
end;

destructor TWebUserList.Destroy;
begin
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

initialization
  RegisterClasses([TPageDispatcher, TAdapterDispatcher, TLocateFileService, TSessionsService, TWebUserList]);
end.
