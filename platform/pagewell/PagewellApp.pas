{ A web application as a program: it makes its application module, then serves its pages over HTTP on the local
  machine. "--port=N" or "--port N" chooses the port (8080 without it). Once it listens it writes "Listening on
  http://127.0.0.1:N/" on a line of its own. }
unit PagewellApp;

interface

uses
  SysUtils, Classes, HTTPApp, HTTPProd, ReqMulti, SiteComp, WebModu, WebDisp, WebScriptAS, PagewellServer;

type
  TWebApplication = class(TComponent)
  private
    FServer: TPagewellServer;
    FPort: Word;
    FAppModule: TWebModuleBase;
    procedure ServeRequest(Request: TWebRequest; Response: TWebResponse);
    procedure Answer(Services: TWebAppComponents; Request: TWebRequest; Response: TWebResponse);
    procedure RunScript(Run: TThreadMethod; Module: TComponent);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { Reads the command line. }
    procedure Initialize;
    { Answers one request: the application module's actions first, then its pages. }
    procedure HandleRequest(Request: TWebRequest; Response: TWebResponse);
    { Serves until the program is stopped. }
    procedure Run;
    property Port: Word read FPort write FPort;
  end;

var
  Application: TWebApplication = nil;

implementation

constructor TWebApplication.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FPort := 8080;
end;

destructor TWebApplication.Destroy;
begin
  if Assigned(ActiveScriptEngine) and (TMethod(ActiveScriptEngine.Runner).Data = Pointer(Self)) then
    ActiveScriptEngine.Runner := nil;
  FServer.Free;
  inherited Destroy;
end;

procedure TWebApplication.Initialize;

  procedure UsePort(const Text: string);
  var
    Value: Integer;
  begin
    if not TryStrToInt(Text, Value) or (Value < 1) or (Value > 65535) then
      raise EWebBrokerException.CreateFmt('%s is no port number', [Text]);
    FPort := Value;
  end;

var
  I: Integer;
begin
  I := 1;
  while I <= ParamCount do
  begin
    if Copy(ParamStr(I), 1, 7) = '--port=' then
      UsePort(Copy(ParamStr(I), 8, MaxInt))
    else if ParamStr(I) = '--port' then
    begin
      if I = ParamCount then
        raise EWebBrokerException.Create('--port names no port number');
      Inc(I);
      UsePort(ParamStr(I));
    end;
    Inc(I);
  end;
end;

function AppServices(Module: TWebModuleBase): TWebAppComponents;
begin
  if Module is TWebAppPageModule then
    Result := TWebAppPageModule(Module).AppServices
  else if Module is TWebAppDataModule then
    Result := TWebAppDataModule(Module).AppServices
  else
    Result := nil;
end;

procedure TWebApplication.HandleRequest(Request: TWebRequest; Response: TWebResponse);
var
  Services: TWebAppComponents;
  Users: IWebUserList;
begin
  if (FAppModule = nil) and Assigned(WebRequestHandler.AppModuleFactory) then
    FAppModule := WebRequestHandler.AppModuleFactory.GetModule;
  Services := AppServices(FAppModule);
  if Assigned(FAppModule) then
  begin
    FAppModule.Request := Request;
    FAppModule.Response := Response;
  end;
  CurrentSession := nil;
  CurrentUserList := nil;
  try
    if Assigned(Services) and (Services.Sessions is TSessionsService) then
      CurrentSession := TSessionsService(Services.Sessions).SessionFor(Request, Response);
    if Assigned(Services) and Supports(Services.UserListService, IWebUserList, Users) then
      CurrentUserList := Users;
    Answer(Services, Request, Response);
  finally
    CurrentSession := nil;
    CurrentUserList := nil;
  end;
end;

procedure TWebApplication.Answer(Services: TWebAppComponents; Request: TWebRequest; Response: TWebResponse);
var
  Page: TBaseWebPageModuleFactory;
begin
  if Assigned(Services) and (Services.DispatchActions is TWebDispatcher)
      and TWebDispatcher(Services.DispatchActions).HandleRequest(Request, Response) then
    Exit;
  if Assigned(Services) and (Services.PageDispatcher is TPageDispatcher) then
  begin
    if TPageDispatcher(Services.PageDispatcher).DispatchPage(Request, Response) then
      Exit;
  end
  else if (FAppModule is TWebPageModule) and (RequestedPageName(Request, '') = '') then
  begin
    Page := WebRequestHandler.FindPage(TWebPageModule(FAppModule).PageName);
    if Assigned(Page) then
    begin
      ProducePage(Page, Request, Response);
      Exit;
    end;
  end;
  Response.StatusCode := 404;
  Response.Content := '<html><body>There is no page ' + HTMLEncode(Request.PathInfo) + '.</body></html>';
end;

{ A page's script runs while other requests are answered: they may set the application module's request and the
  current session and user list to theirs, so the script's request takes its own back after; its session is held,
  so that none of them ends it for good meanwhile. A page module other than the application module is the
  request's own while it is taken (WebModu). The application module is every request's: a script of its own page
  holds it, and the requests that come meanwhile wait, so that none of them moves what the page shows after its
  script (its data sets' rows, its adapters' values) while the script runs. }
procedure TWebApplication.RunScript(Run: TThreadMethod; Module: TComponent);
var
  Session: TAbstractWebSession;
  Users: IWebUserList;
  Request: TWebRequest;
  Response: TWebResponse;
begin
  if Assigned(Module) and (Module = FAppModule) then
  begin
    Run;
    Exit;
  end;
  Session := CurrentSession;
  Users := CurrentUserList;
  Request := nil;
  Response := nil;
  if Assigned(FAppModule) then
  begin
    Request := FAppModule.Request;
    Response := FAppModule.Response;
  end;
  if Assigned(Session) then
    Inc(Session.Holders);
  try
    FServer.RunOutsideTurn(Run);
  finally
    if Assigned(Session) then
      Dec(Session.Holders);
    CurrentSession := Session;
    CurrentUserList := Users;
    if Assigned(FAppModule) then
    begin
      FAppModule.Request := Request;
      FAppModule.Response := Response;
    end;
  end;
end;

{ Runs on the client's thread, never on two at once but for their pages' scripts. }
procedure TWebApplication.ServeRequest(Request: TWebRequest; Response: TWebResponse);
begin
  if Pos('multipart/form-data', LowerCase(Request.ContentType)) = 1 then
    ExtractMultipartFields(Request.ContentType, Request.Content, Request.ContentFields);
  HandleRequest(Request, Response);
end;

procedure TWebApplication.Run;
var
  I: Integer;
begin
  for I := 0 to WebRequestHandler.Count - 1 do
    if (WebRequestHandler[I].CreateMode = crAlways) and (WebRequestHandler[I].CacheMode = caCache) then
      WebRequestHandler[I].ReleaseModule(WebRequestHandler[I].GetModule);
  FServer := TPagewellServer.Create('127.0.0.1', FPort, ServeRequest);
  ActiveScriptEngine.Runner := RunScript;
  WriteLn('Listening on http://127.0.0.1:', FPort, '/');
  Flush(Output);
  FServer.Run;
end;

initialization
  Application := TWebApplication.Create(nil);
finalization
  FreeAndNil(Application);
end.
