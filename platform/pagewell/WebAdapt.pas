{ Adapters: what a page shows of a module's data, as fields with values and actions that a request can run. Fields
  and actions are components of the module whose parent is their adapter; the form file records them inside it. }
unit WebAdapt;

interface

uses
  SysUtils, Classes, Contnrs, HTTPApp, SiteComp;

type
  TCustomAdapter = class;
  TAdapterFields = class;
  TAdapterActions = class;

  { A field or an action of an adapter. Without a name of its own, a designer names it by its field's or its
    action's name. }
  TAdapterItem = class(TComponent, IWebGetDisplayName)
  private
    FList: TComponent;
    FDisplayLabel: string;
    function GetIndex: Integer;
    procedure SetIndex(Value: Integer);
    function GetParentAdapter: TComponent;
    procedure SetParentAdapter(Value: TComponent);
  protected
    procedure SetParentComponent(Value: TComponent); override;
    function GetDefaultName: string; virtual;
  public
    destructor Destroy; override;
    function HasParent: Boolean; override;
    function GetParentComponent: TComponent; override;
    function Adapter: TCustomAdapter;
    { The label that the field or action shows: its own, else its name. }
    function Caption: string;
    { The name the page's components refer to it by: its field's or its action's name, else its own. }
    function ItemName: string;
    function GetDisplayName: string;
  published
    { A designer's questions: 'DisplayName'. }
    function DesignQuery(const Request: string): string;
    property DisplayLabel: string read FDisplayLabel write FDisplayLabel;
    { Its place among its adapter's fields or actions, and that adapter. The form file keeps both as the order of the
      adapter's children, so neither is stored; a designer moves items with them. }
    property Index: Integer read GetIndex write SetIndex stored False;
    property ParentAdapter: TComponent read GetParentAdapter write SetParentAdapter stored False;
  end;

  TAdapterFieldGetValueEvent = procedure(Sender: TObject; var Value: Variant) of object;

  TBaseAdapterField = class(TAdapterItem)
  private
    FFieldName: string;
    FRequired: Boolean;
    FViewAccess, FModifyAccess: string;
  protected
    function GetDefaultName: string; override;
  public
    function Value: Variant; virtual;
  published
    property FieldName: string read FFieldName write FFieldName;
    property Required: Boolean read FRequired write FRequired default False;
    property ViewAccess: string read FViewAccess write FViewAccess;
    property ModifyAccess: string read FModifyAccess write FModifyAccess;
  end;

  TAdapterField = class(TBaseAdapterField)
  private
    FDefaultValue: string;
    FOnGetValue: TAdapterFieldGetValueEvent;
  public
    function Value: Variant; override;
  published
    property DefaultValue: string read FDefaultValue write FDefaultValue;
    property OnGetValue: TAdapterFieldGetValueEvent read FOnGetValue write FOnGetValue;
  end;

  TAdapterMultiValueField = class(TAdapterField);
  TAdapterImageField = class(TAdapterField);
  TAdapterFileField = class(TAdapterField);
  TAdapterMemoField = class(TAdapterField);
  TAdapterBooleanField = class(TAdapterField);

  TAdapterActionExecuteEvent = procedure(Sender: TObject; Params: TStrings) of object;

  TBaseAdapterAction = class(TAdapterItem)
  private
    FActionName: string;
    FOnExecute: TAdapterActionExecuteEvent;
  protected
    function GetDefaultName: string; override;
    procedure DoExecute(Params: TStrings); virtual;
  public
    procedure Execute(Params: TStrings);
  published
    property ActionName: string read FActionName write FActionName;
    property OnExecute: TAdapterActionExecuteEvent read FOnExecute write FOnExecute;
  end;

  TAdapterAction = class(TBaseAdapterAction);

  { A part of an adapter that the adapter makes and holds itself, such as the list of its fields: it has no name of
    its own, is named by what it is to its adapter (GetDisplayName), and goes only with its adapter. }
  TAdapterSubComponent = class(TComponent, IWebGetDisplayName)
  public
    constructor Create(AOwner: TComponent); override;
    function GetDisplayName: string; virtual; abstract;
  published
    { A designer's questions: 'DisplayName'. }
    function DesignQuery(const Request: string): string;
  end;

  { The fields or actions of one adapter, in their order. It does not own them: the module does. }
  TAdapterItems = class(TAdapterSubComponent)
  private
    FItems: TList;
    function GetCount: Integer;
    function GetItem(Index: Integer): TAdapterItem;
  protected
    function Accepts(Item: TAdapterItem): Boolean; virtual; abstract;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Add(Item: TAdapterItem);
    procedure Remove(Item: TAdapterItem);
    procedure Move(CurIndex, NewIndex: Integer);
    function IndexOf(Item: TAdapterItem): Integer;
    { The item whose field or action has that name, ignoring case; nil when none has. }
    function ItemByName(const Name: string): TAdapterItem;
    property Count: Integer read GetCount;
    property Items[Index: Integer]: TAdapterItem read GetItem; default;
  end;

  TAdapterFields = class(TAdapterItems)
  protected
    function Accepts(Item: TAdapterItem): Boolean; override;
  public
    { "Data", as its adapter holds it. }
    function GetDisplayName: string; override;
    function FieldByName(const Name: string): TBaseAdapterField;
  end;

  TAdapterActions = class(TAdapterItems)
  protected
    function Accepts(Item: TAdapterItem): Boolean; override;
  public
    { "Actions", as its adapter holds it. }
    function GetDisplayName: string; override;
    function ActionByName(const Name: string): TBaseAdapterAction;
  end;

  TAdapterDefaultFields = class(TAdapterFields);
  TAdapterDefaultActions = class(TAdapterActions);

  TCustomAdapter = class(TComponent)
  private
    FData: TAdapterDefaultFields;
    FActions: TAdapterDefaultActions;
    FErrors: TStrings;
    function GetAvailableFields: string;
    function GetAvailableActions: string;
  protected
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
    { The fields or actions that the adapter can have, one "Name=ClassName" line each; a plain adapter has none of
      its own. }
    procedure ListAvailableFields(List: TStrings); virtual;
    procedure ListAvailableActions(List: TStrings); virtual;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { The value of the field of that name, as text; raises for a field that the adapter lacks. }
    function FieldText(const Name: string): string;
    property Data: TAdapterDefaultFields read FData;
    property Actions: TAdapterDefaultActions read FActions;
    { What went wrong with the actions that ran for the request being answered, one message a line. }
    property Errors: TStrings read FErrors;
  published
    { What the designer's Add Fields and Add Actions commands offer. }
    property AvailableFields: string read GetAvailableFields;
    property AvailableActions: string read GetAvailableActions;
  end;

  TAdapter = class(TCustomAdapter);

  TPagedAdapter = class(TCustomAdapter)
  private
    FPageSize, FPageIndex: Integer;
  public
    property PageIndex: Integer read FPageIndex write FPageIndex;
  published
    property PageSize: Integer read FPageSize write FPageSize default 0;
  end;

  TPagedAdapterAction = class(TBaseAdapterAction)
  protected
    function PagedAdapter: TPagedAdapter;
  end;

  TAdapterPrevPageAction = class(TPagedAdapterAction)
  protected
    procedure DoExecute(Params: TStrings); override;
  end;

  TAdapterNextPageAction = class(TPagedAdapterAction)
  protected
    procedure DoExecute(Params: TStrings); override;
  end;

  { Its parameter "Page" is the page to go to, counted from 0. }
  TAdapterGotoPageAction = class(TPagedAdapterAction)
  protected
    procedure DoExecute(Params: TStrings); override;
  end;

  { A form of a user name and a password, checked against the application's user list by its Login action. The
    action runs on a posted form only, so that a password never stands in a link; once the user is let in, the
    session names them, and the client goes on to the page that the next-page field names, if any. }
  TLoginFormAdapter = class(TCustomAdapter)
  protected
    procedure ListAvailableFields(List: TStrings); override;
    procedure ListAvailableActions(List: TStrings); override;
  public
    { What the request gave for the adapter's field of that class, by the field's caption; the default name when
      the adapter has no such field. }
    function PostedValue(Params: TStrings; FieldClass: TClass; const DefaultName: string): string;
  end;

  TLoginFormAdapterLoginAction = class(TBaseAdapterAction)
  protected
    procedure DoExecute(Params: TStrings); override;
  end;
  TAdapterUserNameField = class(TAdapterField);
  TAdapterPasswordField = class(TAdapterField);
  TAdapterNextPageField = class(TAdapterField);

  { A list of names and values that other adapters offer as choices. }
  TStringsValuesList = class(TCustomAdapter)
  private
    FStrings: TStrings;
    procedure SetStrings(Value: TStrings);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Strings: TStrings read FStrings write SetStrings;
  end;

  TValuesListNameField = class(TBaseAdapterField);
  TValuesListValueField = class(TBaseAdapterField);

  TApplicationAdapter = class(TCustomAdapter, IApplicationAdapter)
  private
    FApplicationTitle: string;
  protected
    procedure ListAvailableFields(List: TStrings); override;
  public
    function GetApplicationTitle: string;
  published
    property ApplicationTitle: string read FApplicationTitle write FApplicationTitle;
  end;

  TAdapterApplicationTitleField = class(TBaseAdapterField)
  public
    function Value: Variant; override;
  end;

  TEndUserAdapter = class(TCustomAdapter, IEndUserAdapter)
  private
    FDisplayName: string;
    FLoggedIn: Boolean;
  protected
    procedure ListAvailableFields(List: TStrings); override;
    procedure ListAvailableActions(List: TStrings); override;
  public
    function GetDisplayName: string; virtual;
    function GetLoggedIn: Boolean; virtual;
    property LoggedIn: Boolean read GetLoggedIn write FLoggedIn;
  published
    property DisplayName: string read FDisplayName write FDisplayName;
  end;

  { The end user of the session: logged in while the session names a user, who is its display name. }
  TEndUserSessionAdapter = class(TEndUserAdapter)
  public
    function GetDisplayName: string; override;
    function GetLoggedIn: Boolean; override;
  end;
  TEndUserAdapterLoginFormAction = class(TBaseAdapterAction);

  TEndUserAdapterLogoutAction = class(TBaseAdapterAction)
  protected
    procedure DoExecute(Params: TStrings); override;
  end;

  TAdapterEndUserLoggedInField = class(TBaseAdapterField)
  public
    function Value: Variant; override;
  end;

  TAdapterEndUserDisplayNameField = class(TBaseAdapterField)
  public
    function Value: Variant; override;
  end;

{ What the server-side scripts of a page see of its module: each adapter by its name, its value JSON text with its
  name, its fields and its actions in their order (Fields, Actions), and each field also by its field name. An item
  has its Name, FieldName or ActionName (the name the page's components refer to it by), DisplayLabel, DisplayText
  (its caption) and Value, a field's value as the request sees it. }
procedure AdapterScriptObjects(Module: TComponent; Names, Values: TStrings);

implementation

uses
  Variants, WebModu, WebScriptAS;

{ TAdapterItem }

function TAdapterItem.GetDisplayName: string;
begin
  Result := ItemName;
end;

function TAdapterItem.DesignQuery(const Request: string): string;
begin
  if SameText(Request, 'DisplayName') then
    Result := GetDisplayName
  else
    raise Exception.CreateFmt('%s answers no question %s', [ClassName, Request]);
end;

destructor TAdapterItem.Destroy;
begin
  if FList is TAdapterItems then
    TAdapterItems(FList).Remove(Self);
  inherited Destroy;
end;

function TAdapterItem.HasParent: Boolean;
begin
  Result := True;
end;

function TAdapterItem.GetParentComponent: TComponent;
begin
  Result := Adapter;
end;

function TAdapterItem.Adapter: TCustomAdapter;
begin
  if Assigned(FList) and (FList.Owner is TCustomAdapter) then
    Result := TCustomAdapter(FList.Owner)
  else
    Result := nil;
end;

procedure TAdapterItem.SetParentComponent(Value: TComponent);
var
  List: TAdapterItems;
begin
  if Value is TCustomAdapter then
  begin
    if Self is TBaseAdapterField then
      List := TCustomAdapter(Value).Data
    else
      List := TCustomAdapter(Value).Actions;
  end
  else if Value is TAdapterItems then
    List := TAdapterItems(Value)
  else
    List := nil;
  if Assigned(FList) then
    TAdapterItems(FList).Remove(Self);
  if Assigned(List) then
    List.Add(Self);
end;

function TAdapterItem.GetIndex: Integer;
begin
  if FList is TAdapterItems then
    Result := TAdapterItems(FList).IndexOf(Self)
  else
    Result := -1;
end;

procedure TAdapterItem.SetIndex(Value: Integer);
var
  Items: TAdapterItems;
begin
  if not (FList is TAdapterItems) then
    Exit;
  Items := TAdapterItems(FList);
  if Value < 0 then
    Value := 0;
  if Value >= Items.Count then
    Value := Items.Count - 1;
  if Value <> GetIndex then
    Items.Move(GetIndex, Value);
end;

function TAdapterItem.GetParentAdapter: TComponent;
begin
  Result := Adapter;
end;

procedure TAdapterItem.SetParentAdapter(Value: TComponent);
begin
  if Value = nil then
  begin
    if FList is TAdapterItems then
      TAdapterItems(FList).Remove(Self);
  end
  else if Value is TCustomAdapter then
    SetParentComponent(Value)
  else
    raise EWebBrokerException.CreateFmt('%s is no adapter', [Value.Name]);
end;

function TAdapterItem.GetDefaultName: string;
begin
  Result := Name;
end;

function TAdapterItem.ItemName: string;
begin
  Result := GetDefaultName;
end;

function TAdapterItem.Caption: string;
begin
  Result := FDisplayLabel;
  if Result = '' then
    Result := GetDefaultName;
end;

{ TBaseAdapterField }

function TBaseAdapterField.GetDefaultName: string;
begin
  Result := FFieldName;
  if Result = '' then
    Result := Name;
end;

function TBaseAdapterField.Value: Variant;
begin
  Result := Null;
end;

function TAdapterField.Value: Variant;
begin
  Result := FDefaultValue;
  if Assigned(FOnGetValue) then
    FOnGetValue(Self, Result);
end;

{ TBaseAdapterAction }

function TBaseAdapterAction.GetDefaultName: string;
begin
  Result := FActionName;
  if Result = '' then
    Result := Name;
end;

procedure TBaseAdapterAction.DoExecute(Params: TStrings);
begin
end;

procedure TBaseAdapterAction.Execute(Params: TStrings);
begin
  DoExecute(Params);
  if Assigned(FOnExecute) then
    FOnExecute(Self, Params);
end;

{ TAdapterItems }

{ TAdapterSubComponent }

constructor TAdapterSubComponent.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  SetSubComponent(True);
end;

function TAdapterSubComponent.DesignQuery(const Request: string): string;
begin
  if SameText(Request, 'DisplayName') then
    Result := GetDisplayName
  else
    raise Exception.CreateFmt('%s answers no question %s', [ClassName, Request]);
end;

{ TAdapterItems }

constructor TAdapterItems.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TList.Create;
  SetSubComponent(True);
end;

destructor TAdapterItems.Destroy;
var
  I: Integer;
begin
  for I := 0 to FItems.Count - 1 do
    TAdapterItem(FItems[I]).FList := nil;
  FItems.Free;
  inherited Destroy;
end;

function TAdapterItems.GetCount: Integer;
begin
  Result := FItems.Count;
end;

function TAdapterItems.GetItem(Index: Integer): TAdapterItem;
begin
  Result := TAdapterItem(FItems[Index]);
end;

procedure TAdapterItems.Add(Item: TAdapterItem);
begin
  if not Accepts(Item) then
    raise EWebBrokerException.CreateFmt('%s does not belong in %s', [Item.ClassName, ClassName]);
  if FItems.IndexOf(Item) < 0 then
    FItems.Add(Item);
  Item.FList := Self;
end;

procedure TAdapterItems.Remove(Item: TAdapterItem);
begin
  FItems.Remove(Item);
  if Item.FList = Self then
    Item.FList := nil;
end;

procedure TAdapterItems.Move(CurIndex, NewIndex: Integer);
begin
  FItems.Move(CurIndex, NewIndex);
end;

function TAdapterItems.IndexOf(Item: TAdapterItem): Integer;
begin
  Result := FItems.IndexOf(Item);
end;

function TAdapterItems.ItemByName(const Name: string): TAdapterItem;
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    if SameText(Items[I].GetDefaultName, Name) then
      Exit(Items[I]);
  Result := nil;
end;

function TAdapterFields.GetDisplayName: string;
begin
  Result := 'Data';
end;

function TAdapterFields.Accepts(Item: TAdapterItem): Boolean;
begin
  Result := Item is TBaseAdapterField;
end;

function TAdapterFields.FieldByName(const Name: string): TBaseAdapterField;
begin
  Result := TBaseAdapterField(ItemByName(Name));
end;

function TAdapterActions.GetDisplayName: string;
begin
  Result := 'Actions';
end;

function TAdapterActions.Accepts(Item: TAdapterItem): Boolean;
begin
  Result := Item is TBaseAdapterAction;
end;

function TAdapterActions.ActionByName(const Name: string): TBaseAdapterAction;
begin
  Result := TBaseAdapterAction(ItemByName(Name));
end;

{ TCustomAdapter }

constructor TCustomAdapter.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FData := TAdapterDefaultFields.Create(Self);
  FActions := TAdapterDefaultActions.Create(Self);
  FErrors := TStringList.Create;
end;

destructor TCustomAdapter.Destroy;
begin
  FreeAndNil(FErrors);
  FreeAndNil(FActions);
  FreeAndNil(FData);
  inherited Destroy;
end;

procedure TCustomAdapter.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to FData.Count - 1 do
    if FData[I].Owner = Root then
      Proc(FData[I]);
  for I := 0 to FActions.Count - 1 do
    if FActions[I].Owner = Root then
      Proc(FActions[I]);
end;

function TCustomAdapter.GetAvailableFields: string;
var
  List: TStringList;
begin
  List := TStringList.Create;
  try
    ListAvailableFields(List);
    Result := List.Text;
  finally
    List.Free;
  end;
end;

function TCustomAdapter.GetAvailableActions: string;
var
  List: TStringList;
begin
  List := TStringList.Create;
  try
    ListAvailableActions(List);
    Result := List.Text;
  finally
    List.Free;
  end;
end;

procedure TCustomAdapter.ListAvailableFields(List: TStrings);
begin
end;

procedure TCustomAdapter.ListAvailableActions(List: TStrings);
begin
end;

procedure TLoginFormAdapter.ListAvailableFields(List: TStrings);
begin
  List.Add('UserName=TAdapterUserNameField');
  List.Add('Password=TAdapterPasswordField');
  List.Add('NextPage=TAdapterNextPageField');
end;

procedure TLoginFormAdapter.ListAvailableActions(List: TStrings);
begin
  List.Add('Login=TLoginFormAdapterLoginAction');
end;

procedure TApplicationAdapter.ListAvailableFields(List: TStrings);
begin
  List.Add('ApplicationTitle=TAdapterApplicationTitleField');
end;

procedure TEndUserAdapter.ListAvailableFields(List: TStrings);
begin
  List.Add('DisplayName=TAdapterEndUserDisplayNameField');
  List.Add('LoggedIn=TAdapterEndUserLoggedInField');
end;

procedure TEndUserAdapter.ListAvailableActions(List: TStrings);
begin
  List.Add('LoginForm=TEndUserAdapterLoginFormAction');
  List.Add('Logout=TEndUserAdapterLogoutAction');
end;

function TCustomAdapter.FieldText(const Name: string): string;
var
  Field: TBaseAdapterField;
begin
  Field := FData.FieldByName(Name);
  if Field = nil then
    raise EWebBrokerException.CreateFmt('%s has no field %s', [Self.Name, Name]);
  Result := VarToStr(Field.Value);
end;

{ Paging }

function TPagedAdapterAction.PagedAdapter: TPagedAdapter;
begin
  if not (Adapter is TPagedAdapter) then
    raise EWebBrokerException.CreateFmt('%s belongs to no paged adapter', [Name]);
  Result := TPagedAdapter(Adapter);
end;

procedure TAdapterPrevPageAction.DoExecute(Params: TStrings);
begin
  if PagedAdapter.PageIndex > 0 then
    PagedAdapter.PageIndex := PagedAdapter.PageIndex - 1;
end;

procedure TAdapterNextPageAction.DoExecute(Params: TStrings);
begin
  PagedAdapter.PageIndex := PagedAdapter.PageIndex + 1;
end;

procedure TAdapterGotoPageAction.DoExecute(Params: TStrings);
begin
  PagedAdapter.PageIndex := StrToIntDef(Params.Values['Page'], PagedAdapter.PageIndex);
end;

{ TStringsValuesList }

constructor TStringsValuesList.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FStrings := TStringList.Create;
end;

destructor TStringsValuesList.Destroy;
begin
  FStrings.Free;
  inherited Destroy;
end;

procedure TStringsValuesList.SetStrings(Value: TStrings);
begin
  FStrings.Assign(Value);
end;

{ Application and end user }

function TApplicationAdapter.GetApplicationTitle: string;
begin
  Result := FApplicationTitle;
end;

function TAdapterApplicationTitleField.Value: Variant;
begin
  if Adapter is TApplicationAdapter then
    Result := TApplicationAdapter(Adapter).ApplicationTitle
  else
    Result := Null;
end;

function TEndUserAdapter.GetDisplayName: string;
begin
  Result := FDisplayName;
end;

function TEndUserAdapter.GetLoggedIn: Boolean;
begin
  Result := FLoggedIn;
end;

procedure TEndUserAdapterLogoutAction.DoExecute(Params: TStrings);
begin
  if Adapter is TEndUserAdapter then
    TEndUserAdapter(Adapter).LoggedIn := False;
  if Assigned(CurrentSession) then
    CurrentSession.Terminate;
end;

function TEndUserSessionAdapter.GetDisplayName: string;
begin
  Result := '';
  if Assigned(CurrentSession) then
    Result := CurrentSession.GetValue(SessionUserName);
  if Result = '' then
    Result := inherited GetDisplayName;
end;

function TEndUserSessionAdapter.GetLoggedIn: Boolean;
begin
  Result := Assigned(CurrentSession) and (CurrentSession.GetValue(SessionUserName) <> '');
end;

{ Login }

function TLoginFormAdapter.PostedValue(Params: TStrings; FieldClass: TClass; const DefaultName: string): string;
var
  I: Integer;
begin
  for I := 0 to Data.Count - 1 do
    if Data[I] is FieldClass then
      Exit(Params.Values[Data[I].Caption]);
  Result := Params.Values[DefaultName];
end;

procedure TLoginFormAdapterLoginAction.DoExecute(Params: TStrings);
var
  Form: TLoginFormAdapter;
  Module: TWebModuleBase;
  UserName, NextPage: string;
begin
  if not (Adapter is TLoginFormAdapter) then
    raise EWebBrokerException.CreateFmt('%s belongs to no login form', [Name]);
  Form := TLoginFormAdapter(Adapter);
  Module := nil;
  if Form.Owner is TWebModuleBase then
    Module := TWebModuleBase(Form.Owner);
  if Assigned(Module) and Assigned(Module.Request) and (Module.Request.MethodType <> mtPost) then
    raise EWebBrokerException.Create('A login is sent by posting its form.');
  if CurrentUserList = nil then
    raise EWebBrokerException.Create('The application has no user list to log in to.');
  if CurrentSession = nil then
    raise EWebBrokerException.Create('The application keeps no session for you: try again later.');
  UserName := Form.PostedValue(Params, TAdapterUserNameField, 'UserName');
  if (UserName = '') or not CurrentUserList.ValidateUser(UserName,
      Form.PostedValue(Params, TAdapterPasswordField, 'Password')) then
    raise EWebBrokerException.Create('The user name or the password is wrong.');
  CurrentSession.RenewSessionID;
  CurrentSession.SetValue(SessionUserName, UserName);
  NextPage := Form.PostedValue(Params, TAdapterNextPageField, 'NextPage');
  // Only a page of this application: the name goes into the path of this server, never to another.
  if Assigned(Module) and Assigned(Module.Response) and IsValidIdent(NextPage) then
    Module.Response.SendRedirect('/' + NextPage);
end;

function TAdapterEndUserLoggedInField.Value: Variant;
begin
  Result := (Adapter is TEndUserAdapter) and TEndUserAdapter(Adapter).GetLoggedIn;
end;

function TAdapterEndUserDisplayNameField.Value: Variant;
begin
  if Adapter is TEndUserAdapter then
    Result := TEndUserAdapter(Adapter).GetDisplayName
  else
    Result := Null;
end;


{ The scripts' objects }

function JSONMember(const Name, JSON: string): string;
begin
  Result := JSONString(Name) + ':' + JSON;
end;

function ItemJSON(Item: TAdapterItem; const NameProperty, Value: string): string;
begin
  Result := '{' + JSONMember('Name', JSONString(Item.Name)) + ',' +
    JSONMember(NameProperty, JSONString(Item.ItemName)) + ',' +
    JSONMember('DisplayLabel', JSONString(Item.DisplayLabel)) + ',' +
    JSONMember('DisplayText', JSONString(Item.Caption)) + ',' + JSONMember('Value', JSONString(Value)) + '}';
end;

procedure AdapterScriptObjects(Module: TComponent; Names, Values: TStrings);
var
  I, J: Integer;
  Adapter: TCustomAdapter;
  Field: TBaseAdapterField;
  Action: TBaseAdapterAction;
  Members, Fields, Actions, Item, FieldName: string;
begin
  for I := 0 to Module.ComponentCount - 1 do
  begin
    if not (Module.Components[I] is TCustomAdapter) then
      Continue;
    Adapter := TCustomAdapter(Module.Components[I]);
    Members := JSONMember('Name', JSONString(Adapter.Name));
    Fields := '';
    for J := 0 to Adapter.Data.Count - 1 do
      if Adapter.Data[J] is TBaseAdapterField then
      begin
        Field := TBaseAdapterField(Adapter.Data[J]);
        FieldName := Field.ItemName;
        Item := ItemJSON(Field, 'FieldName', VarToStr(Field.Value));
        if Fields <> '' then
          Fields := Fields + ',';
        Fields := Fields + Item;
        if IsValidIdent(FieldName) and not SameText(FieldName, 'Name') and not SameText(FieldName, 'Fields')
            and not SameText(FieldName, 'Actions') then
          Members := Members + ',' + JSONMember(FieldName, Item);
      end;
    Actions := '';
    for J := 0 to Adapter.Actions.Count - 1 do
      if Adapter.Actions[J] is TBaseAdapterAction then
      begin
        Action := TBaseAdapterAction(Adapter.Actions[J]);
        if Actions <> '' then
          Actions := Actions + ',';
        Actions := Actions + ItemJSON(Action, 'ActionName', '');
      end;
    Names.Add(Adapter.Name);
    Values.Add('{' + Members + ',' + JSONMember('Fields', '[' + Fields + ']') + ',' +
      JSONMember('Actions', '[' + Actions + ']') + '}');
  end;
end;

initialization
  RegisterClasses([TAdapterFields, TAdapterActions, TAdapterDefaultFields, TAdapterDefaultActions, TAdapter,
    TPagedAdapter, TLoginFormAdapter, TStringsValuesList, TApplicationAdapter, TEndUserAdapter,
    TEndUserSessionAdapter, TAdapterField, TAdapterMultiValueField, TAdapterImageField, TAdapterFileField,
    TAdapterMemoField, TAdapterBooleanField, TAdapterAction, TAdapterPrevPageAction, TAdapterNextPageAction,
    TAdapterGotoPageAction, TLoginFormAdapterLoginAction, TAdapterUserNameField, TAdapterPasswordField,
    TAdapterNextPageField, TValuesListNameField, TValuesListValueField, TAdapterApplicationTitleField,
    TEndUserAdapterLoginFormAction, TEndUserAdapterLogoutAction, TAdapterEndUserLoggedInField,
    TAdapterEndUserDisplayNameField]);
end.
