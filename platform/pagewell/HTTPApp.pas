{ The request and response of a web application, the actions that answer requests, and the producers that write
  content. Every other Pagewell unit stands on this one. }
unit HTTPApp;

interface

uses
  SysUtils, Classes;

type
  EWebBrokerException = class(Exception);

  TMethodType = (mtAny, mtGet, mtPut, mtPost, mtHead);

  { One request as the server received it. Fields are "name=value" lines, already decoded. }
  TWebRequest = class
  private
    FMethod, FPathInfo, FQuery, FContent, FContentType, FHost, FRemoteAddr: string;
    FQueryFields, FContentFields, FCookieFields: TStringList;
    function GetMethodType: TMethodType;
  public
    constructor Create(const AMethod, APathInfo, AQuery, AContentType, AContent, AHost, ARemoteAddr: string);
    destructor Destroy; override;
    { A content field wins over a query field of the same name. }
    function FieldValue(const Name: string): string;
    property Method: string read FMethod;
    property MethodType: TMethodType read GetMethodType;
    { Always begins with "/". }
    property PathInfo: string read FPathInfo;
    property Query: string read FQuery;
    property QueryFields: TStringList read FQueryFields;
    property ContentFields: TStringList read FContentFields;
    property CookieFields: TStringList read FCookieFields;
    property Content: string read FContent;
    property ContentType: string read FContentType;
    property Host: string read FHost;
    property RemoteAddr: string read FRemoteAddr;
  end;

  TWebResponse = class
  private
    FStatusCode: Integer;
    FContentType, FContent, FLocation: string;
    FCustomHeaders: TStringList;
    FSent: Boolean;
  public
    constructor Create;
    destructor Destroy; override;
    procedure SendRedirect(const URI: string);
    property StatusCode: Integer read FStatusCode write FStatusCode;
    property ContentType: string read FContentType write FContentType;
    property Content: string read FContent write FContent;
    property Location: string read FLocation write FLocation;
    { "Name: value" lines. }
    property CustomHeaders: TStringList read FCustomHeaders;
    { Set once the content is final; the server writes it as it stands. }
    property Sent: Boolean read FSent write FSent;
  end;

  { Writes the content of a response. }
  TCustomContentProducer = class(TComponent)
  public
    function Content: string; virtual; abstract;
  end;

  THTTPMethodEvent = procedure(Sender: TObject; Request: TWebRequest; Response: TWebResponse;
    var Handled: Boolean) of object;

  { Answers the requests whose path it names, with its producer or its event. }
  TWebActionItem = class(TCollectionItem)
  private
    FName, FPathInfo: string;
    FMethodType: TMethodType;
    FDefault, FEnabled: Boolean;
    FProducer: TCustomContentProducer;
    FOnAction: THTTPMethodEvent;
  protected
    function GetDisplayName: string; override;
  public
    constructor Create(ACollection: TCollection); override;
    function Matches(Request: TWebRequest): Boolean;
    function DispatchAction(Request: TWebRequest; Response: TWebResponse): Boolean;
  published
    property Default: Boolean read FDefault write FDefault default False;
    property Enabled: Boolean read FEnabled write FEnabled default True;
    property MethodType: TMethodType read FMethodType write FMethodType default mtAny;
    property Name: string read FName write FName;
    property PathInfo: string read FPathInfo write FPathInfo;
    property Producer: TCustomContentProducer read FProducer write FProducer;
    property OnAction: THTTPMethodEvent read FOnAction write FOnAction;
  end;

  TWebActionItems = class(TOwnedCollection)
  private
    function GetItem(Index: Integer): TWebActionItem;
  public
    constructor Create(AOwner: TPersistent);
    function Add: TWebActionItem;
    { The enabled action of the path, else the default one, else none. }
    function Find(Request: TWebRequest): TWebActionItem;
    property Items[Index: Integer]: TWebActionItem read GetItem; default;
  end;

  { Dispatches by its actions; a module holds at most one. }
  TWebDispatcher = class(TComponent)
  private
    FActions: TWebActionItems;
    FBeforeDispatch, FAfterDispatch: THTTPMethodEvent;
    procedure SetActions(Value: TWebActionItems);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function HandleRequest(Request: TWebRequest; Response: TWebResponse): Boolean; virtual;
  published
    property Actions: TWebActionItems read FActions write SetActions;
    property BeforeDispatch: THTTPMethodEvent read FBeforeDispatch write FBeforeDispatch;
    property AfterDispatch: THTTPMethodEvent read FAfterDispatch write FAfterDispatch;
  end;

  { The kinds of tag that a page producer finds in its template. }
  TTag = (tgCustom, tgLink, tgImage, tgTable, tgImageMap, tgObject, tgEmbed);

  THTMLTagEvent = procedure(Sender: TObject; Tag: TTag; const TagString: string; TagParams: TStrings;
    var ReplaceText: string) of object;

{ Splits "a=1&b=x%20y" into decoded "name=value" lines. }
procedure ExtractQueryFields(const Query: string; Fields: TStrings);
{ The "name=value" pairs of a Cookie header, separated by ";". }
procedure ExtractCookieFields(const Header: string; Fields: TStrings);
function HTTPDecode(const Text: string): string;
function HTTPEncode(const Text: string): string;
{ Escapes the characters that HTML gives a meaning. }
function HTMLEncode(const Text: string): string;

implementation

const
  MethodNames: array[TMethodType] of string = ('', 'GET', 'PUT', 'POST', 'HEAD');

function HTTPDecode(const Text: string): string;
var
  I, Code: Integer;
begin
  Result := '';
  I := 1;
  while I <= Length(Text) do
  begin
    if Text[I] = '+' then
      Result := Result + ' '
    else if (Text[I] = '%') and (I + 2 <= Length(Text)) and TryStrToInt('$' + Copy(Text, I + 1, 2), Code) then
    begin
      Result := Result + Chr(Code);
      Inc(I, 2);
    end
    else
      Result := Result + Text[I];
    Inc(I);
  end;
end;

function HTTPEncode(const Text: string): string;
var
  C: Char;
begin
  Result := '';
  for C in Text do
    if C in ['A'..'Z', 'a'..'z', '0'..'9', '-', '_', '.', '~'] then
      Result := Result + C
    else
      Result := Result + '%' + IntToHex(Ord(C), 2);
end;

function HTMLEncode(const Text: string): string;
var
  C: Char;
begin
  Result := '';
  for C in Text do
    case C of
      '<': Result := Result + '&lt;';
      '>': Result := Result + '&gt;';
      '&': Result := Result + '&amp;';
      '"': Result := Result + '&quot;';
      '''': Result := Result + '&#39;';
    else
      Result := Result + C;
    end;
end;

procedure ExtractQueryFields(const Query: string; Fields: TStrings);
var
  Pairs: TStringArray;
  Pair: string;
  Equals: Integer;
begin
  Pairs := Query.Split(['&']);
  for Pair in Pairs do
  begin
    if Pair = '' then
      Continue;
    Equals := Pos('=', Pair);
    if Equals = 0 then
      Fields.Add(HTTPDecode(Pair) + '=')
    else
      Fields.Add(HTTPDecode(Copy(Pair, 1, Equals - 1)) + '=' + HTTPDecode(Copy(Pair, Equals + 1, MaxInt)));
  end;
end;

{ TWebRequest }

constructor TWebRequest.Create(const AMethod, APathInfo, AQuery, AContentType, AContent, AHost,
  ARemoteAddr: string);
begin
  inherited Create;
  FMethod := UpperCase(AMethod);
  FPathInfo := APathInfo;
  if (FPathInfo = '') or (FPathInfo[1] <> '/') then
    FPathInfo := '/' + FPathInfo;
  FQuery := AQuery;
  FContentType := AContentType;
  FContent := AContent;
  FHost := AHost;
  FRemoteAddr := ARemoteAddr;
  FQueryFields := TStringList.Create;
  FContentFields := TStringList.Create;
  FCookieFields := TStringList.Create;
  ExtractQueryFields(FQuery, FQueryFields);
  if SameText(Copy(FContentType, 1, 33), 'application/x-www-form-urlencoded') then
    ExtractQueryFields(FContent, FContentFields);
end;

destructor TWebRequest.Destroy;
begin
  FCookieFields.Free;
  FContentFields.Free;
  FQueryFields.Free;
  inherited Destroy;
end;

procedure ExtractCookieFields(const Header: string; Fields: TStrings);
var
  Rest, Pair: string;
  Semicolon: Integer;
begin
  Rest := Header;
  while Rest <> '' do
  begin
    Semicolon := Pos(';', Rest);
    if Semicolon = 0 then
      Semicolon := Length(Rest) + 1;
    Pair := Trim(Copy(Rest, 1, Semicolon - 1));
    Delete(Rest, 1, Semicolon);
    if Pos('=', Pair) > 1 then
      Fields.Add(Pair);
  end;
end;

function TWebRequest.GetMethodType: TMethodType;
var
  M: TMethodType;
begin
  for M := mtGet to High(TMethodType) do
    if MethodNames[M] = FMethod then
      Exit(M);
  Result := mtAny;
end;

function TWebRequest.FieldValue(const Name: string): string;
begin
  if FContentFields.IndexOfName(Name) >= 0 then
    Result := FContentFields.Values[Name]
  else
    Result := FQueryFields.Values[Name];
end;

{ TWebResponse }

constructor TWebResponse.Create;
begin
  inherited Create;
  FStatusCode := 200;
  FContentType := 'text/html; charset=utf-8';
  FCustomHeaders := TStringList.Create;
  FCustomHeaders.NameValueSeparator := ':';
end;

destructor TWebResponse.Destroy;
begin
  FCustomHeaders.Free;
  inherited Destroy;
end;

procedure TWebResponse.SendRedirect(const URI: string);
begin
  FStatusCode := 302;
  FLocation := URI;
  FContent := '';
  FSent := True;
end;

{ TWebActionItem }

constructor TWebActionItem.Create(ACollection: TCollection);
begin
  inherited Create(ACollection);
  FEnabled := True;
end;

function TWebActionItem.GetDisplayName: string;
begin
  Result := FName;
end;

function TWebActionItem.Matches(Request: TWebRequest): Boolean;
begin
  Result := FEnabled and ((FMethodType = mtAny) or (FMethodType = Request.MethodType))
    and ((FPathInfo = '') or SameText(FPathInfo, Request.PathInfo));
end;

function TWebActionItem.DispatchAction(Request: TWebRequest; Response: TWebResponse): Boolean;
begin
  Result := True;
  if Assigned(FProducer) then
    Response.Content := FProducer.Content;
  if Assigned(FOnAction) then
    FOnAction(Self, Request, Response, Result);
end;

{ TWebActionItems }

constructor TWebActionItems.Create(AOwner: TPersistent);
begin
  inherited Create(AOwner, TWebActionItem);
end;

function TWebActionItems.GetItem(Index: Integer): TWebActionItem;
begin
  Result := TWebActionItem(inherited Items[Index]);
end;

function TWebActionItems.Add: TWebActionItem;
begin
  Result := TWebActionItem(inherited Add);
end;

function TWebActionItems.Find(Request: TWebRequest): TWebActionItem;
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    if (Items[I].PathInfo <> '') and Items[I].Matches(Request) then
      Exit(Items[I]);
  for I := 0 to Count - 1 do
    if Items[I].Default and Items[I].Enabled then
      Exit(Items[I]);
  Result := nil;
end;

{ TWebDispatcher }

constructor TWebDispatcher.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FActions := TWebActionItems.Create(Self);
end;

destructor TWebDispatcher.Destroy;
begin
  FActions.Free;
  inherited Destroy;
end;

procedure TWebDispatcher.SetActions(Value: TWebActionItems);
begin
  FActions.Assign(Value);
end;

function TWebDispatcher.HandleRequest(Request: TWebRequest; Response: TWebResponse): Boolean;
var
  Action: TWebActionItem;
begin
  Result := False;
  if Assigned(FBeforeDispatch) then
    FBeforeDispatch(Self, Request, Response, Result);
  if not Result then
  begin
    Action := FActions.Find(Request);
    if Assigned(Action) then
      Result := Action.DispatchAction(Request, Response);
  end;
  if Assigned(FAfterDispatch) then
    FAfterDispatch(Self, Request, Response, Result);
end;

initialization
  DefaultSystemCodePage := CP_UTF8;
  RegisterClass(TWebDispatcher);
end.
