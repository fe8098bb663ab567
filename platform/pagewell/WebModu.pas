{ The modules of a web application: page modules, which answer one page each, data modules, which hold what pages
  share, and the factories through which the application finds and makes them. }
unit WebModu;

interface

uses
  SysUtils, Classes, Contnrs, HTTPApp, HTTPProd;

type
  TWebPageAccessFlags = (wpPublished, wpLoginRequired);
  TWebPageAccess = set of TWebPageAccessFlags;
  TWebModuleCreateMode = (crOnDemand, crAlways);
  TWebModuleCacheMode = (caCache, caDestroy);

  { What the application knows of a page before its module exists. }
  TWebPageInfo = class
  private
    FAccess: TWebPageAccess;
    FPageFile, FName, FTitle, FDescription: string;
  public
    { A page file that starts with "." is the extension of the module's template, which lies beside the program
      under the module's unit name. An empty name is the module's class name without its "T". }
    constructor Create(AAccess: TWebPageAccess = [wpPublished]; const APageFile: string = '.html';
      const AName: string = ''; const ATitle: string = ''; const ADescription: string = '');
    property Access: TWebPageAccess read FAccess;
    property PageFile: string read FPageFile;
    property Name: string read FName;
    property Title: string read FTitle;
    property Description: string read FDescription;
  end;

  { The services of an application, by kind; any may be empty. }
  TWebAppComponents = class(TComponent)
  private
    FServices: array[0..7] of TComponent;
    function GetService(Index: Integer): TComponent;
    procedure SetService(Index: Integer; Value: TComponent);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  published
    property ApplicationAdapter: TComponent index 0 read GetService write SetService;
    property EndUserAdapter: TComponent index 1 read GetService write SetService;
    property PageDispatcher: TComponent index 2 read GetService write SetService;
    property AdapterDispatcher: TComponent index 3 read GetService write SetService;
    property DispatchActions: TComponent index 4 read GetService write SetService;
    property LocateFileService: TComponent index 5 read GetService write SetService;
    property Sessions: TComponent index 6 read GetService write SetService;
    property UserListService: TComponent index 7 read GetService write SetService;
  end;

  TBaseWebModuleFactory = class;

  { The common root of web modules. It keeps the request being answered, and the design position that the form
    file records. }
  TWebModuleBase = class(TDataModule)
  private
    FRequest: TWebRequest;
    FResponse: TWebResponse;
    FFactory: TBaseWebModuleFactory;
    FLeft, FTop: Integer;
    procedure ReadLeft(Reader: TReader);
    procedure ReadTop(Reader: TReader);
    procedure WriteLeft(Writer: TWriter);
    procedure WriteTop(Writer: TWriter);
  protected
    procedure DefineProperties(Filer: TFiler); override;
  public
    property Request: TWebRequest read FRequest write FRequest;
    property Response: TWebResponse read FResponse write FResponse;
    property Factory: TBaseWebModuleFactory read FFactory;
  end;

  TWebDataModule = class(TWebModuleBase);

  TWebPageModule = class(TWebModuleBase, IPageProducerHost)
  private
    FPageProducer: TCustomContentProducer;
    function PageInfo: TWebPageInfo;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    function PageName: string;
    function PageTitle: string;
    { The module's own template, beside the program; False when it has none. }
    function GetTemplate(out Text: string): Boolean;
    { Answers "PageName", "PageTitle" and "PageLinks" (the links to the published pages). }
    function ReplaceTag(const TagString: string; TagParams: TStrings; out Text: string): Boolean;
    { The page, as its producer writes it. }
    function PageContent: string;
  published
    property PageProducer: TCustomContentProducer read FPageProducer write FPageProducer;
  end;

  { The application module also holds the application's services. }
  TWebAppDataModule = class(TWebDataModule)
  private
    FAppServices: TWebAppComponents;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  published
    property AppServices: TWebAppComponents read FAppServices write FAppServices;
  end;

  TWebAppPageModule = class(TWebPageModule)
  private
    FAppServices: TWebAppComponents;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  published
    property AppServices: TWebAppComponents read FAppServices write FAppServices;
  end;

  TWebModuleClass = class of TWebModuleBase;

  { Makes the modules of one class: at once or when first asked, kept or made anew for each request. A module is
    the request's own from GetModule to ReleaseModule: while the kept one is taken, another request gets one made for
    it alone. The application module is the exception: there is one, which every request shares. Called by one
    request at a time. }
  TBaseWebModuleFactory = class
  private
    FModuleClass: TWebModuleClass;
    FCreateMode: TWebModuleCreateMode;
    FCacheMode: TWebModuleCacheMode;
    FCached: TWebModuleBase;
    FCachedTaken: Boolean;
  public
    constructor Create(AModuleClass: TComponentClass; ACreateMode: TWebModuleCreateMode;
      ACacheMode: TWebModuleCacheMode);
    destructor Destroy; override;
    { A module to answer one request with; hand it back with ReleaseModule. }
    function GetModule: TWebModuleBase;
    procedure ReleaseModule(Module: TWebModuleBase);
    function IsAppModule: Boolean; virtual;
    property ModuleClass: TWebModuleClass read FModuleClass;
    property CreateMode: TWebModuleCreateMode read FCreateMode;
    property CacheMode: TWebModuleCacheMode read FCacheMode;
  end;

  TBaseWebPageModuleFactory = class(TBaseWebModuleFactory)
  private
    FPageInfo: TWebPageInfo;
  public
    { The factory owns the page info. }
    constructor Create(AModuleClass: TComponentClass; APageInfo: TWebPageInfo; ACreateMode: TWebModuleCreateMode;
      ACacheMode: TWebModuleCacheMode);
    destructor Destroy; override;
    function PageName: string;
    { The template's file name beside the program, or empty when the page has none. }
    function TemplateFileName: string;
    property PageInfo: TWebPageInfo read FPageInfo;
  end;

  TWebPageModuleFactory = class(TBaseWebPageModuleFactory);

  TWebAppPageModuleFactory = class(TBaseWebPageModuleFactory)
  public
    function IsAppModule: Boolean; override;
  end;

  TWebDataModuleFactory = class(TBaseWebModuleFactory);

  TWebAppDataModuleFactory = class(TBaseWebModuleFactory)
  public
    function IsAppModule: Boolean; override;
  end;

  { The factories of the program's modules, in the order the units registered them; owns them. }
  TWebModuleFactories = class
  private
    FItems: TObjectList;
    function GetCount: Integer;
    function GetItem(Index: Integer): TBaseWebModuleFactory;
  public
    constructor Create;
    destructor Destroy; override;
    procedure AddWebModuleFactory(Factory: TBaseWebModuleFactory);
    function FindPage(const Name: string): TBaseWebPageModuleFactory;
    function AppModuleFactory: TBaseWebModuleFactory;
    property Count: Integer read GetCount;
    property Items[Index: Integer]: TBaseWebModuleFactory read GetItem; default;
  end;

{ The program's one list of module factories. }
function WebRequestHandler: TWebModuleFactories;

implementation

var
  Handler: TWebModuleFactories = nil;

function WebRequestHandler: TWebModuleFactories;
begin
  if Handler = nil then
    Handler := TWebModuleFactories.Create;
  Result := Handler;
end;

{ TWebPageInfo }

constructor TWebPageInfo.Create(AAccess: TWebPageAccess; const APageFile, AName, ATitle, ADescription: string);
begin
  inherited Create;
  FAccess := AAccess;
  FPageFile := APageFile;
  FName := AName;
  FTitle := ATitle;
  FDescription := ADescription;
end;

{ TWebAppComponents }

function TWebAppComponents.GetService(Index: Integer): TComponent;
begin
  Result := FServices[Index];
end;

procedure TWebAppComponents.SetService(Index: Integer; Value: TComponent);
begin
  if FServices[Index] = Value then
    Exit;
  FServices[Index] := Value;
  if Assigned(Value) then
    Value.FreeNotification(Self);
end;

procedure TWebAppComponents.Notification(AComponent: TComponent; Operation: TOperation);
var
  I: Integer;
begin
  inherited Notification(AComponent, Operation);
  if Operation = opRemove then
    for I := Low(FServices) to High(FServices) do
      if FServices[I] = AComponent then
        FServices[I] := nil;
end;

{ TWebModuleBase }

procedure TWebModuleBase.ReadLeft(Reader: TReader);
begin
  FLeft := Reader.ReadInteger;
end;

procedure TWebModuleBase.ReadTop(Reader: TReader);
begin
  FTop := Reader.ReadInteger;
end;

procedure TWebModuleBase.WriteLeft(Writer: TWriter);
begin
  Writer.WriteInteger(FLeft);
end;

procedure TWebModuleBase.WriteTop(Writer: TWriter);
begin
  Writer.WriteInteger(FTop);
end;

procedure TWebModuleBase.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineProperty('Left', ReadLeft, WriteLeft, FLeft <> 0);
  Filer.DefineProperty('Top', ReadTop, WriteTop, FTop <> 0);
end;

{ TWebPageModule }

procedure TWebPageModule.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FPageProducer) then
    FPageProducer := nil;
end;

function TWebPageModule.PageInfo: TWebPageInfo;
begin
  if Factory is TBaseWebPageModuleFactory then
    Result := TBaseWebPageModuleFactory(Factory).PageInfo
  else
    Result := nil;
end;

function TWebPageModule.PageName: string;
begin
  if Factory is TBaseWebPageModuleFactory then
    Result := TBaseWebPageModuleFactory(Factory).PageName
  else
    Result := Copy(ClassName, 2, MaxInt);
end;

function TWebPageModule.PageTitle: string;
begin
  Result := '';
  if Assigned(PageInfo) then
    Result := PageInfo.Title;
  if Result = '' then
    Result := PageName;
end;

function TWebPageModule.GetTemplate(out Text: string): Boolean;
var
  FileName: string;
  Lines: TStringList;
begin
  Text := '';
  FileName := '';
  if Factory is TBaseWebPageModuleFactory then
    FileName := TBaseWebPageModuleFactory(Factory).TemplateFileName;
  Result := (FileName <> '') and FileExists(FileName);
  if not Result then
    Exit;
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(FileName);
    Text := Lines.Text;
  finally
    Lines.Free;
  end;
end;

function TWebPageModule.ReplaceTag(const TagString: string; TagParams: TStrings; out Text: string): Boolean;
var
  I: Integer;
  Page: TBaseWebPageModuleFactory;
begin
  Result := True;
  if SameText(TagString, 'PageName') then
    Text := HTMLEncode(PageName)
  else if SameText(TagString, 'PageTitle') then
    Text := HTMLEncode(PageTitle)
  else if SameText(TagString, 'PageLinks') then
  begin
    Text := '';
    for I := 0 to WebRequestHandler.Count - 1 do
      if WebRequestHandler[I] is TBaseWebPageModuleFactory then
      begin
        Page := TBaseWebPageModuleFactory(WebRequestHandler[I]);
        if not (wpPublished in Page.PageInfo.Access) then
          Continue;
        if Text <> '' then
          Text := Text + ' ';
        if Page.PageInfo.Title <> '' then
          Text := Text + '<a href="/' + HTTPEncode(Page.PageName) + '">' + HTMLEncode(Page.PageInfo.Title) + '</a>'
        else
          Text := Text + '<a href="/' + HTTPEncode(Page.PageName) + '">' + HTMLEncode(Page.PageName) + '</a>';
      end;
  end
  else
    Result := False;
end;

function TWebPageModule.PageContent: string;
begin
  if FPageProducer = nil then
    raise EWebBrokerException.CreateFmt('The page %s has no page producer', [PageName]);
  Result := FPageProducer.Content;
end;

{ TWebAppDataModule, TWebAppPageModule }

procedure TWebAppDataModule.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FAppServices) then
    FAppServices := nil;
end;

procedure TWebAppPageModule.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FAppServices) then
    FAppServices := nil;
end;

{ TBaseWebModuleFactory }

constructor TBaseWebModuleFactory.Create(AModuleClass: TComponentClass; ACreateMode: TWebModuleCreateMode;
  ACacheMode: TWebModuleCacheMode);
begin
  inherited Create;
  if not AModuleClass.InheritsFrom(TWebModuleBase) then
    raise EWebBrokerException.CreateFmt('%s is not a web module', [AModuleClass.ClassName]);
  FModuleClass := TWebModuleClass(AModuleClass);
  FCreateMode := ACreateMode;
  FCacheMode := ACacheMode;
end;

destructor TBaseWebModuleFactory.Destroy;
begin
  FCached.Free;
  inherited Destroy;
end;

function TBaseWebModuleFactory.GetModule: TWebModuleBase;
begin
  if Assigned(FCached) and (not FCachedTaken or IsAppModule) then
  begin
    FCachedTaken := True;
    Exit(FCached);
  end;
  Result := TWebModuleBase(FModuleClass.NewInstance);
  Result.FFactory := Self;
  Result.Create(nil);
  if (FCacheMode = caCache) and (FCached = nil) then
  begin
    FCached := Result;
    FCachedTaken := True;
  end;
end;

procedure TBaseWebModuleFactory.ReleaseModule(Module: TWebModuleBase);
begin
  Module.Request := nil;
  Module.Response := nil;
  if Module = FCached then
    FCachedTaken := False
  else
    Module.Free;
end;

function TBaseWebModuleFactory.IsAppModule: Boolean;
begin
  Result := False;
end;

{ TBaseWebPageModuleFactory }

constructor TBaseWebPageModuleFactory.Create(AModuleClass: TComponentClass; APageInfo: TWebPageInfo;
  ACreateMode: TWebModuleCreateMode; ACacheMode: TWebModuleCacheMode);
begin
  inherited Create(AModuleClass, ACreateMode, ACacheMode);
  FPageInfo := APageInfo;
  if FPageInfo = nil then
    FPageInfo := TWebPageInfo.Create;
end;

destructor TBaseWebPageModuleFactory.Destroy;
begin
  FPageInfo.Free;
  inherited Destroy;
end;

function TBaseWebPageModuleFactory.PageName: string;
begin
  Result := FPageInfo.Name;
  if Result = '' then
    Result := Copy(ModuleClass.ClassName, 2, MaxInt);
end;

function TBaseWebPageModuleFactory.TemplateFileName: string;
begin
  Result := FPageInfo.PageFile;
  if Result = '' then
    Exit;
  if Result[1] = '.' then
    Result := ModuleClass.UnitName + Result;
  { Beside the program, else in the folder it runs in: a program built into a folder of its own finds the templates
    that lie beside its sources when it is started there. }
  if Result[1] <> '/' then
    if FileExists(ProgramFolder + Result) or not FileExists(ExpandFileName(Result)) then
      Result := ProgramFolder + Result
    else
      Result := ExpandFileName(Result);
end;

function TWebAppPageModuleFactory.IsAppModule: Boolean;
begin
  Result := True;
end;

function TWebAppDataModuleFactory.IsAppModule: Boolean;
begin
  Result := True;
end;

{ TWebModuleFactories }

constructor TWebModuleFactories.Create;
begin
  inherited Create;
  FItems := TObjectList.Create(True);
end;

destructor TWebModuleFactories.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

function TWebModuleFactories.GetCount: Integer;
begin
  Result := FItems.Count;
end;

function TWebModuleFactories.GetItem(Index: Integer): TBaseWebModuleFactory;
begin
  Result := TBaseWebModuleFactory(FItems[Index]);
end;

procedure TWebModuleFactories.AddWebModuleFactory(Factory: TBaseWebModuleFactory);
begin
  if Factory.IsAppModule and Assigned(AppModuleFactory) then
  begin
    Factory.Free;
    raise EWebBrokerException.Create('A web application has only one application module');
  end;
  FItems.Add(Factory);
end;

function TWebModuleFactories.FindPage(const Name: string): TBaseWebPageModuleFactory;
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    if (Items[I] is TBaseWebPageModuleFactory) and SameText(TBaseWebPageModuleFactory(Items[I]).PageName, Name) then
      Exit(TBaseWebPageModuleFactory(Items[I]));
  Result := nil;
end;

function TWebModuleFactories.AppModuleFactory: TBaseWebModuleFactory;
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    if Items[I].IsAppModule then
      Exit(Items[I]);
  Result := nil;
end;

initialization
  RegisterClasses([TWebAppComponents, TWebPageModule, TWebDataModule, TWebAppPageModule, TWebAppDataModule]);
finalization
  FreeAndNil(Handler);
end.
