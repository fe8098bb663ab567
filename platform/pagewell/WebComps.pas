{ The web components of an adapter page: forms, field groups, grids with their columns, command groups with their
  buttons and error lists, each rendering itself as HTML from its adapter. Like an adapter's fields they are
  components of the module whose parent is their container; the form file records them inside it. }
unit WebComps;

interface

uses
  SysUtils, Classes, DB, HTTPApp, SiteComp, WebAdapt, DBAdapt;

type
  TWebComponent = class;

  { The web components of one container, in their order. It does not own them: the module does. }
  TWebComponentList = class(TComponent)
  private
    FItems: TList;
    function GetCount: Integer;
    function GetItem(Index: Integer): TWebComponent;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Add(Item: TWebComponent);
    procedure Remove(Item: TWebComponent);
    procedure Move(CurIndex, NewIndex: Integer);
    function IndexOf(Item: TWebComponent): Integer;
    { The HTML of each component in turn. }
    function Content: string;
    property Count: Integer read GetCount;
    property Items[Index: Integer]: TWebComponent read GetItem; default;
  end;

  { What holds web components: a page producer or a web component. }
  IWebComponentContainer = interface
    ['{5CDEB0F2-EEF9-11D2-AFB1-00C04FB16EC3}']
    function GetWebComponents: TWebComponentList;
  end;

  { Without a name of its own, a designer names it by what it shows (GetDisplayName). }
  TWebComponent = class(TComponent, IWebGetDisplayName)
  private
    FList: TWebComponentList;
    function GetIndex: Integer;
    procedure SetIndex(Value: Integer);
    function GetContainer: TComponent;
    procedure SetContainer(Value: TComponent);
  protected
    procedure SetParentComponent(Value: TComponent); override;
    { The adapter of the nearest group around the component that names one. }
    function FindAdapter: TCustomAdapter; virtual;
  public
    destructor Destroy; override;
    function HasParent: Boolean; override;
    function GetParentComponent: TComponent; override;
    function Content: string; virtual; abstract;
    { The field or action it shows; empty for one that shows none. }
    function GetDisplayName: string; virtual;
  published
    { A designer's questions: 'DisplayName'. }
    function DesignQuery(const Request: string): string;
    { Its place in its container and that container; the form file keeps both as the order of the container's
      children, so neither is stored. }
    property Index: Integer read GetIndex write SetIndex stored False;
    property Container: TComponent read GetContainer write SetContainer stored False;
  end;

  TWebContainerComponent = class(TWebComponent, IWebComponentContainer)
  private
    FWebComponents: TWebComponentList;
  protected
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function GetWebComponents: TWebComponentList;
    function Content: string; override;
    property WebComponents: TWebComponentList read FWebComponents;
  end;

  { A form that posts to the page it lies on. }
  TAdapterForm = class(TWebContainerComponent)
  public
    function Content: string; override;
  end;

  { A group that shows one adapter, in one of its modes. }
  TAdapterControlGroup = class(TWebContainerComponent)
  private
    FAdapter: TComponent;
    FAdapterMode: string;
    procedure SetAdapter(Value: TComponent);
    function GetAvailableFields: string;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    function FindAdapter: TCustomAdapter; override;
    { The class of the components that show one field of the adapter here. }
    function DisplayClassName: string; virtual;
  public
    { In "Edit", "Insert" or "Query" mode fields become inputs. }
    function Editing: Boolean;
  published
    property Adapter: TComponent read FAdapter write SetAdapter;
    property AdapterMode: string read FAdapterMode write FAdapterMode;
    { What the designer's Add Fields commands offer: one "FieldName=ClassName" line for each field of the adapter. }
    property AvailableFields: string read GetAvailableFields stored False;
  end;

  { One field of the group's adapter: its caption and value. }
  TAdapterDataDisplay = class(TWebComponent)
  private
    FFieldName, FCaption: string;
  public
    function GetDisplayName: string; override;
  protected
    function AdapterField: TBaseAdapterField;
    function FieldCaption: string;
    { The field's value, escaped, or an input holding it when the group edits. }
    function FieldHTML: string;
  published
    property FieldName: string read FFieldName write FFieldName;
    property Caption: string read FCaption write FCaption;
  end;

  TAdapterDisplayField = class(TAdapterDataDisplay)
  public
    function Content: string; override;
  end;

  { A table of the adapter's fields, those of its display fields or else all. }
  TAdapterFieldGroup = class(TAdapterControlGroup)
  protected
    function DisplayClassName: string; override;
  public
    function Content: string; override;
  end;

  TAdapterDisplayColumn = class(TAdapterDataDisplay)
  public
    function Content: string; override;
  end;

  TAdapterEditColumn = class(TAdapterDataDisplay)
  public
    function Content: string; override;
  end;

  { A table with a row per record of a data-set adapter (one row for other adapters) and a cell per column. }
  TAdapterGrid = class(TAdapterControlGroup)
  protected
    function DisplayClassName: string; override;
  public
    function Content: string; override;
  end;

  { A link that runs one of its adapter's actions, on the current row inside a grid. }
  TCustomAdapterActionButton = class(TWebComponent)
  private
    FActionName, FCaption: string;
  protected
    function ActionLink(Adapter: TCustomAdapter; const Action: string): string;
  public
    function Content: string; override;
    function GetDisplayName: string; override;
    property ActionName: string read FActionName write FActionName;
    property Caption: string read FCaption write FCaption;
  end;

  TAdapterActionButton = class(TCustomAdapterActionButton)
  published
    property ActionName;
    property Caption;
  end;

  { A group whose adapter is that of another web component, the display component. }
  TAdapterDisplayReferenceGroup = class(TWebContainerComponent)
  private
    FDisplayComponent: TComponent;
    procedure SetDisplayComponent(Value: TComponent);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    function FindAdapter: TCustomAdapter; override;
  published
    property DisplayComponent: TComponent read FDisplayComponent write SetDisplayComponent;
  end;

  { A column of an XML display group: one field of its broker's rows. }
  TXMLDisplayField = class(TWebComponent)
  private
    FFieldName, FDisplayLabel: string;
  public
    { The heading: its label, else its field's name. }
    function Caption: string;
    function GetDisplayName: string; override;
    { Its field's text in the current row, escaped. }
    function Content: string; override;
  published
    property FieldName: string read FFieldName write FFieldName;
    property DisplayLabel: string read FDisplayLabel write FDisplayLabel;
  end;

  { A table of an XML broker's rows, at most the broker's MaxRecords of them: a column for each of its display
    fields, else for each field of the broker. Its other components render after the table. }
  TXMLDisplayGroup = class(TWebContainerComponent)
  private
    FXMLBroker: TComponent;
    FCaption: string;
    procedure SetXMLBroker(Value: TComponent);
    function GetAvailableFields: string;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    function Content: string; override;
  published
    { An XML broker of the module. }
    property XMLBroker: TComponent read FXMLBroker write SetXMLBroker;
    property Caption: string read FCaption write FCaption;
    { The display fields it can have, one "FieldName=ClassName" line for each field of the broker. }
    property AvailableFields: string read GetAvailableFields stored False;
  end;

  { The components that go with the rows another web component shows, its display component: they render after
    it. }
  TXMLDisplayReferenceGroup = class(TWebContainerComponent)
  private
    FDisplayComponent: TComponent;
    procedure SetDisplayComponent(Value: TComponent);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    function Content: string; override;
  published
    property DisplayComponent: TComponent read FDisplayComponent write SetDisplayComponent;
  end;

  { Buttons of the adapter's actions: its own, else one per action. }
  TAdapterCommandGroup = class(TAdapterDisplayReferenceGroup)
  private
    function GetAvailableActions: string;
  public
    function Content: string; override;
  published
    { What the designer's Add Actions commands offer: one "ActionName=ClassName" line for each action of the
      adapter. }
    property AvailableActions: string read GetAvailableActions stored False;
  end;

  { The buttons of a grid's row. }
  TAdapterCommandColumn = class(TWebContainerComponent)
  private
    function GetAvailableActions: string;
  public
    function Content: string; override;
  published
    property AvailableActions: string read GetAvailableActions stored False;
  end;

  { The errors that the adapter's actions met in this request. }
  TCustomAdapterErrorList = class(TWebComponent)
  private
    FAdapter: TComponent;
    procedure SetAdapter(Value: TComponent);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    function FindAdapter: TCustomAdapter; override;
  public
    function Content: string; override;
    property Adapter: TComponent read FAdapter write SetAdapter;
  end;

  TAdapterErrorList = class(TCustomAdapterErrorList)
  published
    property Adapter;
  end;

  { A link to one action of a named adapter, anywhere on the page. }
  TAdapterActionName = class(TCustomAdapterActionButton)
  private
    FAdapter: TComponent;
    procedure SetAdapter(Value: TComponent);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    function FindAdapter: TCustomAdapter; override;
  published
    property Adapter: TComponent read FAdapter write SetAdapter;
    property ActionName;
    property Caption;
  end;

{ The query parameter that names the action a link runs, as "Adapter.Action". }
const
  ActionParam = '__action';

implementation

uses
  Variants, XMLBrokr;

{ The grid's row being rendered, counted from 1; 0 outside a grid. }
var
  CurrentRow: Integer = 0;

procedure Track(Self, Old: TComponent; New: TComponent);
begin
  if Assigned(Old) then
    Old.RemoveFreeNotification(Self);
  if Assigned(New) then
    New.FreeNotification(Self);
end;

{ Points Field at Value, which must be an adapter or nil, and hears of its freeing. }
procedure SetAdapterField(Self: TComponent; var Field: TComponent; Value: TComponent);
begin
  if Field = Value then
    Exit;
  if Assigned(Value) and not (Value is TCustomAdapter) then
    raise EWebBrokerException.CreateFmt('%s is no adapter', [Value.Name]);
  Track(Self, Field, Value);
  Field := Value;
end;

function ActionNameOf(Action: TBaseAdapterAction): string;
begin
  Result := Action.ActionName;
  if Result = '' then
    Result := Action.Name;
end;

{ TWebComponentList }

constructor TWebComponentList.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TList.Create;
  SetSubComponent(True);
end;

destructor TWebComponentList.Destroy;
var
  I: Integer;
begin
  for I := 0 to FItems.Count - 1 do
    TWebComponent(FItems[I]).FList := nil;
  FItems.Free;
  inherited Destroy;
end;

function TWebComponentList.GetCount: Integer;
begin
  Result := FItems.Count;
end;

function TWebComponentList.GetItem(Index: Integer): TWebComponent;
begin
  Result := TWebComponent(FItems[Index]);
end;

procedure TWebComponentList.Add(Item: TWebComponent);
var
  Up: TComponent;
begin
  Up := Owner;
  while Up is TWebComponent do
  begin
    if Up = Item then
      raise EWebBrokerException.CreateFmt('%s cannot lie inside itself', [Item.Name]);
    Up := TWebComponent(Up).GetParentComponent;
  end;
  if Assigned(Item.FList) and (Item.FList <> Self) then
    Item.FList.Remove(Item);
  if FItems.IndexOf(Item) < 0 then
    FItems.Add(Item);
  Item.FList := Self;
end;

procedure TWebComponentList.Remove(Item: TWebComponent);
begin
  FItems.Remove(Item);
  if Item.FList = Self then
    Item.FList := nil;
end;

procedure TWebComponentList.Move(CurIndex, NewIndex: Integer);
begin
  FItems.Move(CurIndex, NewIndex);
end;

function TWebComponentList.IndexOf(Item: TWebComponent): Integer;
begin
  Result := FItems.IndexOf(Item);
end;

function TWebComponentList.Content: string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to Count - 1 do
    Result := Result + Items[I].Content;
end;

{ TWebComponent }

destructor TWebComponent.Destroy;
begin
  if Assigned(FList) then
    FList.Remove(Self);
  inherited Destroy;
end;

function TWebComponent.GetDisplayName: string;
begin
  Result := '';
end;

function TWebComponent.DesignQuery(const Request: string): string;
begin
  if SameText(Request, 'DisplayName') then
    Result := GetDisplayName
  else
    raise Exception.CreateFmt('%s answers no question %s', [ClassName, Request]);
end;

function TWebComponent.HasParent: Boolean;
begin
  Result := True;
end;

function TWebComponent.GetParentComponent: TComponent;
begin
  if Assigned(FList) then
    Result := FList.Owner
  else
    Result := nil;
end;

procedure TWebComponent.SetParentComponent(Value: TComponent);
var
  Container: IWebComponentContainer;
begin
  if Value = nil then
  begin
    if Assigned(FList) then
      FList.Remove(Self);
  end
  else if Supports(Value, IWebComponentContainer, Container) then
    Container.GetWebComponents.Add(Self)
  else
    raise EWebBrokerException.CreateFmt('%s holds no web components', [Value.Name]);
end;

function TWebComponent.GetIndex: Integer;
begin
  if Assigned(FList) then
    Result := FList.IndexOf(Self)
  else
    Result := -1;
end;

procedure TWebComponent.SetIndex(Value: Integer);
begin
  if FList = nil then
    Exit;
  if Value < 0 then
    Value := 0;
  if Value >= FList.Count then
    Value := FList.Count - 1;
  if Value <> GetIndex then
    FList.Move(GetIndex, Value);
end;

function TWebComponent.GetContainer: TComponent;
begin
  Result := GetParentComponent;
end;

procedure TWebComponent.SetContainer(Value: TComponent);
begin
  SetParentComponent(Value);
end;

function TWebComponent.FindAdapter: TCustomAdapter;
var
  Up: TComponent;
begin
  Up := GetParentComponent;
  if Up is TWebComponent then
    Result := TWebComponent(Up).FindAdapter
  else
    Result := nil;
end;

{ TWebContainerComponent }

constructor TWebContainerComponent.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FWebComponents := TWebComponentList.Create(Self);
end;

destructor TWebContainerComponent.Destroy;
begin
  FreeAndNil(FWebComponents);
  inherited Destroy;
end;

function TWebContainerComponent.GetWebComponents: TWebComponentList;
begin
  Result := FWebComponents;
end;

procedure TWebContainerComponent.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to FWebComponents.Count - 1 do
    if FWebComponents[I].Owner = Root then
      Proc(FWebComponents[I]);
end;

function TWebContainerComponent.Content: string;
begin
  Result := FWebComponents.Content;
end;

{ TXMLDisplayGroup }

procedure TXMLDisplayGroup.SetXMLBroker(Value: TComponent);
begin
  if FXMLBroker = Value then
    Exit;
  if Assigned(Value) and not (Value is TXMLBroker) then
    raise EWebBrokerException.CreateFmt('%s is no XML broker', [Value.Name]);
  Track(Self, FXMLBroker, Value);
  FXMLBroker := Value;
end;

procedure TXMLDisplayGroup.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FXMLBroker) then
    FXMLBroker := nil;
end;

function TXMLDisplayGroup.GetAvailableFields: string;
var
  List: TStringList;
  I: Integer;
begin
  Result := '';
  if FXMLBroker = nil then
    Exit;
  List := TStringList.Create;
  try
    TXMLBroker(FXMLBroker).GetFieldNames(List);
    for I := 0 to List.Count - 1 do
      Result := Result + List[I] + '=TXMLDisplayField' + LineEnding;
  finally
    List.Free;
  end;
end;

function TXMLDisplayGroup.Content: string;
var
  Data: TDataSet;
  Field: TField;
  Columns: TList;
  Count, Limit, I: Integer;
  Mark: TBookmark;
begin
  if FXMLBroker = nil then
    raise EWebBrokerException.CreateFmt('%s shows no XML broker', [Name]);
  Data := TXMLBroker(FXMLBroker).ActiveDataSet;
  Limit := TXMLBroker(FXMLBroker).MaxRecords;
  Columns := TList.Create;
  try
    for I := 0 to WebComponents.Count - 1 do
      if WebComponents[I] is TXMLDisplayField then
      begin
        if Data.FindField(TXMLDisplayField(WebComponents[I]).FieldName) = nil then
          raise EWebBrokerException.CreateFmt('%s has no field %s', [FXMLBroker.Name,
            TXMLDisplayField(WebComponents[I]).FieldName]);
        Columns.Add(WebComponents[I]);
      end;
    Result := '<table>' + LineEnding;
    if FCaption <> '' then
      Result := Result + '<caption>' + HTMLEncode(FCaption) + '</caption>' + LineEnding;
    Result := Result + '<tr>';
    if Columns.Count > 0 then
      for I := 0 to Columns.Count - 1 do
        Result := Result + '<th>' + HTMLEncode(TXMLDisplayField(Columns[I]).Caption) + '</th>'
    else
      for Field in Data.Fields do
        Result := Result + '<th>' + HTMLEncode(Field.DisplayLabel) + '</th>';
    Result := Result + '</tr>' + LineEnding;
    Data.DisableControls;
    Mark := Data.GetBookmark;
    try
      Data.First;
      Count := 0;
      while not Data.EOF and ((Limit < 1) or (Count < Limit)) do
      begin
        Result := Result + '<tr>';
        if Columns.Count > 0 then
          for I := 0 to Columns.Count - 1 do
            Result := Result + '<td>' + TXMLDisplayField(Columns[I]).Content + '</td>'
        else
          for Field in Data.Fields do
            Result := Result + '<td>' + HTMLEncode(Field.DisplayText) + '</td>';
        Result := Result + '</tr>' + LineEnding;
        Inc(Count);
        Data.Next;
      end;
      if Data.BookmarkValid(Mark) then
        Data.GotoBookmark(Mark);
    finally
      Data.FreeBookmark(Mark);
      Data.EnableControls;
    end;
    Result := Result + '</table>' + LineEnding;
    for I := 0 to WebComponents.Count - 1 do
      if not (WebComponents[I] is TXMLDisplayField) then
        Result := Result + WebComponents[I].Content;
  finally
    Columns.Free;
  end;
end;

{ TXMLDisplayField }

function TXMLDisplayField.GetDisplayName: string;
begin
  Result := FFieldName;
end;

function TXMLDisplayField.Caption: string;
begin
  Result := FDisplayLabel;
  if Result = '' then
    Result := FFieldName;
end;

function TXMLDisplayField.Content: string;
var
  Group: TComponent;
  Field: TField;
begin
  Group := GetParentComponent;
  if not (Group is TXMLDisplayGroup) or (TXMLDisplayGroup(Group).XMLBroker = nil) then
    raise EWebBrokerException.CreateFmt('%s lies in no XML display group with a broker', [Name]);
  Field := TXMLBroker(TXMLDisplayGroup(Group).XMLBroker).ActiveDataSet.FindField(FFieldName);
  if Field = nil then
    raise EWebBrokerException.CreateFmt('%s has no field %s', [TXMLDisplayGroup(Group).XMLBroker.Name, FFieldName]);
  Result := HTMLEncode(Field.DisplayText);
end;

{ TXMLDisplayReferenceGroup }

procedure TXMLDisplayReferenceGroup.SetDisplayComponent(Value: TComponent);
begin
  if FDisplayComponent = Value then
    Exit;
  Track(Self, FDisplayComponent, Value);
  FDisplayComponent := Value;
end;

procedure TXMLDisplayReferenceGroup.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FDisplayComponent) then
    FDisplayComponent := nil;
end;

function TXMLDisplayReferenceGroup.Content: string;
begin
  if FDisplayComponent = nil then
    raise EWebBrokerException.CreateFmt('%s refers to no display component', [Name]);
  Result := inherited Content;
end;

function TAdapterForm.Content: string;
begin
  Result := '<form method="post">' + LineEnding + inherited Content + '</form>' + LineEnding;
end;

{ TAdapterControlGroup }

procedure TAdapterControlGroup.SetAdapter(Value: TComponent);
begin
  SetAdapterField(Self, FAdapter, Value);
end;

procedure TAdapterControlGroup.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FAdapter) then
    FAdapter := nil;
end;

function TAdapterControlGroup.FindAdapter: TCustomAdapter;
begin
  if Assigned(FAdapter) then
    Result := TCustomAdapter(FAdapter)
  else
    Result := inherited FindAdapter;
end;

function TAdapterControlGroup.DisplayClassName: string;
begin
  Result := 'TAdapterDisplayField';
end;

function TAdapterControlGroup.GetAvailableFields: string;
var
  Adapter: TCustomAdapter;
  I: Integer;
begin
  Result := '';
  Adapter := FindAdapter;
  if Adapter <> nil then
    for I := 0 to Adapter.Data.Count - 1 do
      Result := Result + TAdapterItem(Adapter.Data[I]).ItemName + '=' + DisplayClassName + LineEnding;
end;

{ The buttons the adapter's actions can have. }
function AvailableButtons(Adapter: TCustomAdapter): string;
var
  I: Integer;
begin
  Result := '';
  if Adapter <> nil then
    for I := 0 to Adapter.Actions.Count - 1 do
      Result := Result + TAdapterItem(Adapter.Actions[I]).ItemName + '=TAdapterActionButton' + LineEnding;
end;

function TAdapterCommandGroup.GetAvailableActions: string;
begin
  Result := AvailableButtons(FindAdapter);
end;

function TAdapterCommandColumn.GetAvailableActions: string;
begin
  Result := AvailableButtons(FindAdapter);
end;

function TAdapterFieldGroup.DisplayClassName: string;
begin
  Result := 'TAdapterDisplayField';
end;

function TAdapterGrid.DisplayClassName: string;
begin
  Result := 'TAdapterDisplayColumn';
end;

function TAdapterControlGroup.Editing: Boolean;
var
  Mode: string;
begin
  Mode := FAdapterMode;
  if (Mode = '') and (FindAdapter is TCustomDataSetAdapter) then
    Mode := TCustomDataSetAdapter(FindAdapter).Mode;
  Result := SameText(Mode, 'Edit') or SameText(Mode, 'Insert') or SameText(Mode, 'Query')
    or (FindAdapter is TLoginFormAdapter);
end;

{ An input of the field named so, holding its text; a password's input shows nothing of it. }
function FieldInput(Field: TBaseAdapterField; const InputName, Text: string): string;
begin
  if Field is TAdapterPasswordField then
    Result := Format('<input type="password" name="%s">', [HTMLEncode(InputName)])
  else
    Result := Format('<input name="%s" value="%s">', [HTMLEncode(InputName), Text]);
end;

{ TAdapterDataDisplay }

function TAdapterDataDisplay.GetDisplayName: string;
begin
  Result := FFieldName;
end;

function TAdapterDataDisplay.AdapterField: TBaseAdapterField;
var
  Adapter: TCustomAdapter;
begin
  Adapter := FindAdapter;
  if Adapter = nil then
    raise EWebBrokerException.CreateFmt('%s shows no adapter', [Name]);
  if Adapter is TCustomDataSetAdapter then
    TCustomDataSetAdapter(Adapter).ActiveDataSet;
  Result := Adapter.Data.FieldByName(FFieldName);
  if Result = nil then
    raise EWebBrokerException.CreateFmt('%s has no field %s', [Adapter.Name, FFieldName]);
end;

function TAdapterDataDisplay.FieldCaption: string;
begin
  Result := FCaption;
  if Result = '' then
    Result := AdapterField.Caption;
  Result := HTMLEncode(Result);
end;

function TAdapterDataDisplay.FieldHTML: string;
var
  Text: string;
  Group: TComponent;
begin
  Text := HTMLEncode(VarToStr(AdapterField.Value));
  Group := GetParentComponent;
  if (Group is TAdapterControlGroup) and TAdapterControlGroup(Group).Editing then
    Result := FieldInput(AdapterField, FFieldName, Text)
  else
    Result := Text;
end;

function TAdapterDisplayField.Content: string;
begin
  Result := Format('<tr><th>%s</th><td>%s</td></tr>', [FieldCaption, FieldHTML]) + LineEnding;
end;

function TAdapterFieldGroup.Content: string;
var
  Adapter: TCustomAdapter;
  I: Integer;
  Field: TBaseAdapterField;
  Text: string;
begin
  Result := '<table>' + LineEnding;
  if WebComponents.Count > 0 then
    Result := Result + inherited Content
  else
  begin
    Adapter := FindAdapter;
    if Adapter = nil then
      raise EWebBrokerException.CreateFmt('%s shows no adapter', [Name]);
    if Adapter is TCustomDataSetAdapter then
      TCustomDataSetAdapter(Adapter).ActiveDataSet;
    for I := 0 to Adapter.Data.Count - 1 do
    begin
      Field := TBaseAdapterField(Adapter.Data[I]);
      Text := HTMLEncode(VarToStr(Field.Value));
      if Editing then
        Text := FieldInput(Field, Field.Caption, Text);
      Result := Result + Format('<tr><th>%s</th><td>%s</td></tr>', [HTMLEncode(Field.Caption), Text])
        + LineEnding;
    end;
  end;
  Result := Result + '</table>' + LineEnding;
end;

function TAdapterDisplayColumn.Content: string;
begin
  Result := '<td>' + HTMLEncode(VarToStr(AdapterField.Value)) + '</td>';
end;

function TAdapterEditColumn.Content: string;
begin
  Result := Format('<td><input name="%s" value="%s"></td>', [HTMLEncode(FieldName),
    HTMLEncode(VarToStr(AdapterField.Value))]);
end;

{ TAdapterGrid }

function TAdapterGrid.Content: string;
var
  Adapter: TCustomAdapter;
  Data: TDataSet;
  I: Integer;

  function Row: string;
  begin
    Result := '<tr>' + WebComponents.Content + '</tr>' + LineEnding;
  end;

begin
  Adapter := FindAdapter;
  if Adapter = nil then
    raise EWebBrokerException.CreateFmt('%s shows no adapter', [Name]);
  Result := '<table>' + LineEnding + '<tr>';
  for I := 0 to WebComponents.Count - 1 do
    if WebComponents[I] is TAdapterDataDisplay then
      Result := Result + '<th>' + TAdapterDataDisplay(WebComponents[I]).FieldCaption + '</th>'
    else
      Result := Result + '<th></th>';
  Result := Result + '</tr>' + LineEnding;
  if Adapter is TCustomDataSetAdapter then
  begin
    Data := TCustomDataSetAdapter(Adapter).ActiveDataSet;
    Data.First;
    try
      while not Data.EOF do
      begin
        CurrentRow := Data.RecNo;
        Result := Result + Row;
        Data.Next;
      end;
    finally
      CurrentRow := 0;
    end;
    Data.First;
  end
  else
    Result := Result + Row;
  Result := Result + '</table>' + LineEnding;
end;

{ Buttons }

function TCustomAdapterActionButton.GetDisplayName: string;
begin
  Result := FActionName;
end;

function TCustomAdapterActionButton.ActionLink(Adapter: TCustomAdapter; const Action: string): string;
var
  Item: TBaseAdapterAction;
  Query, Text: string;
begin
  if Adapter = nil then
    raise EWebBrokerException.CreateFmt('%s shows no adapter', [Name]);
  Item := Adapter.Actions.ActionByName(Action);
  if Item = nil then
    raise EWebBrokerException.CreateFmt('%s has no action %s', [Adapter.Name, Action]);
  Query := '?' + ActionParam + '=' + HTTPEncode(Adapter.Name + '.' + Action);
  if CurrentRow > 0 then
    Query := Query + '&amp;Row=' + IntToStr(CurrentRow);
  Text := FCaption;
  if Text = '' then
    Text := Item.Caption;
  // A login form's action posts the form: its password is never put in a link.
  if Adapter is TLoginFormAdapter then
    Result := Format('<button type="submit" name="%s" value="%s">%s</button>', [ActionParam,
      HTMLEncode(Adapter.Name + '.' + Action), HTMLEncode(Text)])
  else
    Result := Format('<a href="%s">%s</a>', [Query, HTMLEncode(Text)]);
end;

function TCustomAdapterActionButton.Content: string;
begin
  Result := ActionLink(FindAdapter, FActionName) + LineEnding;
end;

procedure TAdapterDisplayReferenceGroup.SetDisplayComponent(Value: TComponent);
begin
  if FDisplayComponent = Value then
    Exit;
  Track(Self, FDisplayComponent, Value);
  FDisplayComponent := Value;
end;

procedure TAdapterDisplayReferenceGroup.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FDisplayComponent) then
    FDisplayComponent := nil;
end;

function TAdapterDisplayReferenceGroup.FindAdapter: TCustomAdapter;
begin
  if FDisplayComponent is TWebComponent then
    Result := TWebComponent(FDisplayComponent).FindAdapter
  else if FDisplayComponent is TCustomAdapter then
    Result := TCustomAdapter(FDisplayComponent)
  else
    Result := inherited FindAdapter;
end;

function TAdapterCommandGroup.Content: string;
var
  Adapter: TCustomAdapter;
  Button: TAdapterActionButton;
  I: Integer;
begin
  Result := '<p>' + LineEnding;
  if WebComponents.Count > 0 then
    Result := Result + inherited Content
  else
  begin
    Adapter := FindAdapter;
    if Adapter = nil then
      raise EWebBrokerException.CreateFmt('%s shows no adapter', [Name]);
    Button := TAdapterActionButton.Create(nil);
    try
      for I := 0 to Adapter.Actions.Count - 1 do
        Result := Result + Button.ActionLink(Adapter, ActionNameOf(TBaseAdapterAction(Adapter.Actions[I])))
          + LineEnding;
    finally
      Button.Free;
    end;
  end;
  Result := Result + '</p>' + LineEnding;
end;

function TAdapterCommandColumn.Content: string;
begin
  Result := '<td>' + inherited Content + '</td>';
end;

{ TCustomAdapterErrorList }

procedure TCustomAdapterErrorList.SetAdapter(Value: TComponent);
begin
  SetAdapterField(Self, FAdapter, Value);
end;

procedure TCustomAdapterErrorList.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FAdapter) then
    FAdapter := nil;
end;

function TCustomAdapterErrorList.FindAdapter: TCustomAdapter;
begin
  if Assigned(FAdapter) then
    Result := TCustomAdapter(FAdapter)
  else
    Result := inherited FindAdapter;
end;

function TCustomAdapterErrorList.Content: string;
var
  Adapter: TCustomAdapter;
  I: Integer;
begin
  Result := '';
  Adapter := FindAdapter;
  if (Adapter = nil) or (Adapter.Errors.Count = 0) then
    Exit;
  Result := '<ul>' + LineEnding;
  for I := 0 to Adapter.Errors.Count - 1 do
    Result := Result + '<li>' + HTMLEncode(Adapter.Errors[I]) + '</li>' + LineEnding;
  Result := Result + '</ul>' + LineEnding;
end;

{ TAdapterActionName }

procedure TAdapterActionName.SetAdapter(Value: TComponent);
begin
  SetAdapterField(Self, FAdapter, Value);
end;

procedure TAdapterActionName.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FAdapter) then
    FAdapter := nil;
end;

function TAdapterActionName.FindAdapter: TCustomAdapter;
begin
  if Assigned(FAdapter) then
    Result := TCustomAdapter(FAdapter)
  else
    Result := inherited FindAdapter;
end;

initialization
  RegisterClasses([TWebComponentList, TAdapterForm, TAdapterFieldGroup, TAdapterDisplayField, TAdapterGrid,
    TAdapterDisplayColumn, TAdapterEditColumn, TAdapterCommandColumn, TAdapterActionButton, TAdapterCommandGroup,
    TAdapterDisplayReferenceGroup, TAdapterErrorList, TAdapterActionName, TXMLDisplayGroup,
    TXMLDisplayReferenceGroup, TXMLDisplayField]);
end.
