{ Actions: one command with its caption, state and handler, shared by the buttons and menu items that show it. A
  control or menu item with an Action takes its caption, hint, enabled, visible and checked state from it, and a
  click runs the action's OnExecute. }
unit ActnList;

interface

uses
  Classes, SysUtils;

type
  TCustomActionList = class;

  { An action that belongs to an action list, which holds it in the form file. }
  TContainedAction = class(TBasicAction)
  private
    FActionList: TCustomActionList;
    FCategory: string;
    function GetIndex: Integer;
    procedure SetIndex(Value: Integer);
    procedure SetActionList(Value: TCustomActionList);
  protected
    procedure ReadState(Reader: TReader); override;
    procedure SetParentComponent(AParent: TComponent); override;
  public
    destructor Destroy; override;
    { Asks the list's OnUpdate, then the action's own. }
    function Update: Boolean; override;
    function GetParentComponent: TComponent; override;
    function HasParent: Boolean; override;
  published
    { The list that holds the action, and its place there: the form file keeps both by where it writes the
      action, and the designer sets them by name. }
    property ActionList: TCustomActionList read FActionList write SetActionList stored False;
    property Index: Integer read GetIndex write SetIndex stored False;
    property Category: string read FCategory write FCategory;
  end;
  TContainedActionClass = class of TContainedAction;

  TCustomAction = class(TContainedAction)
  private
    FCaption, FHint: string;
    FChecked, FEnabled, FVisible, FAutoCheck: Boolean;
    FGroupIndex: Integer;
    FShortCut: TShortCut;
    FImageIndex: Integer;
    procedure SetCaption(const Value: string);
    procedure SetHint(const Value: string);
    procedure SetChecked(Value: Boolean);
    procedure SetEnabled(Value: Boolean);
    procedure SetVisible(Value: Boolean);
    procedure SetShortCut(Value: TShortCut);
    procedure SetImageIndex(Value: Integer);
  protected
    { Tells every control and menu item that shows the action. }
    procedure Change; override;
  public
    constructor Create(AOwner: TComponent); override;
    function Execute: Boolean; override;
    property AutoCheck: Boolean read FAutoCheck write FAutoCheck default False;
    property Caption: string read FCaption write SetCaption;
    property Checked: Boolean read FChecked write SetChecked default False;
    property Enabled: Boolean read FEnabled write SetEnabled default True;
    property GroupIndex: Integer read FGroupIndex write FGroupIndex default 0;
    property Hint: string read FHint write SetHint;
    property ImageIndex: Integer read FImageIndex write SetImageIndex default -1;
    property ShortCut: TShortCut read FShortCut write SetShortCut default 0;
    property Visible: Boolean read FVisible write SetVisible default True;
  end;

  TAction = class(TCustomAction)
  published
    property AutoCheck;
    property Caption;
    property Checked;
    property Enabled;
    property GroupIndex;
    property Hint;
    property ImageIndex;
    property ShortCut;
    property Visible;
    property OnExecute;
    property OnUpdate;
  end;

  TActionEvent = procedure(Action: TBasicAction; var Handled: Boolean) of object;

  { Holds a form's actions. OnExecute sees every action of the list before its own handler does. }
  TCustomActionList = class(TComponent)
  private
    FActions: TList;
    FOnExecute, FOnUpdate: TActionEvent;
    function GetAction(Index: Integer): TContainedAction;
    function GetActionCount: Integer;
  protected
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
    procedure SetChildOrder(Component: TComponent; Order: Integer); override;
    procedure AddAction(Action: TContainedAction);
    procedure RemoveAction(Action: TContainedAction);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function ExecuteAction(Action: TBasicAction): Boolean; override;
    function UpdateAction(Action: TBasicAction): Boolean; override;
    { Runs the action whose shortcut this is, if it is enabled once updated; answers whether one ran. }
    function IsShortCut(ShortCut: TShortCut): Boolean;
    property ActionCount: Integer read GetActionCount;
    property Actions[Index: Integer]: TContainedAction read GetAction; default;
    property OnExecute: TActionEvent read FOnExecute write FOnExecute;
    property OnUpdate: TActionEvent read FOnUpdate write FOnUpdate;
  end;

  TActionList = class(TCustomActionList)
  published
    property OnExecute;
    property OnUpdate;
  end;

  { Called once for each registered action class, with the category it was registered in. }
  TEnumActionProc = procedure(const Category: string; ActionClass: TBasicActionClass; Info: Pointer) of object;

{ Registers standard actions under a category, so that a designer can offer them; Resource, when given, is a
  class whose instance holds actions of the same names to take the captions, hints and shortcuts from. }
procedure RegisterActions(const CategoryName: string; const AClasses: array of TBasicActionClass;
  Resource: TComponentClass);
procedure UnRegisterActions(const AClasses: array of TBasicActionClass);
procedure EnumRegisteredActions(Proc: TEnumActionProc; Info: Pointer);
{ The category a standard action class was registered under; empty for any other class. }
function RegisteredActionCategory(AClass: TClass): string;

implementation

type
  TRegisteredAction = record
    Category: string;
    ActionClass: TBasicActionClass;
  end;

var
  RegisteredActions: array of TRegisteredAction;

procedure RegisterActions(const CategoryName: string; const AClasses: array of TBasicActionClass;
  Resource: TComponentClass);
var
  I, J: Integer;
  Known: Boolean;
begin
  for I := Low(AClasses) to High(AClasses) do
  begin
    RegisterClass(AClasses[I]);
    Known := False;
    for J := 0 to High(RegisteredActions) do
      if RegisteredActions[J].ActionClass = AClasses[I] then
      begin
        RegisteredActions[J].Category := CategoryName;
        Known := True;
      end;
    if Known then
      Continue;
    SetLength(RegisteredActions, Length(RegisteredActions) + 1);
    RegisteredActions[High(RegisteredActions)].Category := CategoryName;
    RegisteredActions[High(RegisteredActions)].ActionClass := AClasses[I];
  end;
end;

procedure UnRegisterActions(const AClasses: array of TBasicActionClass);
var
  I, J, K: Integer;
begin
  for I := Low(AClasses) to High(AClasses) do
    for J := High(RegisteredActions) downto 0 do
      if RegisteredActions[J].ActionClass = AClasses[I] then
      begin
        for K := J to High(RegisteredActions) - 1 do
          RegisteredActions[K] := RegisteredActions[K + 1];
        SetLength(RegisteredActions, Length(RegisteredActions) - 1);
      end;
end;

procedure EnumRegisteredActions(Proc: TEnumActionProc; Info: Pointer);
var
  I: Integer;
begin
  for I := 0 to High(RegisteredActions) do
    Proc(RegisteredActions[I].Category, RegisteredActions[I].ActionClass, Info);
end;

function RegisteredActionCategory(AClass: TClass): string;
var
  I: Integer;
begin
  for I := 0 to High(RegisteredActions) do
    if RegisteredActions[I].ActionClass = AClass then
      Exit(RegisteredActions[I].Category);
  Result := '';
end;

{ TContainedAction }

destructor TContainedAction.Destroy;
begin
  if FActionList <> nil then
    FActionList.RemoveAction(Self);
  inherited Destroy;
end;

function TContainedAction.Update: Boolean;
begin
  if (FActionList <> nil) and FActionList.UpdateAction(Self) then
    Exit(True);
  Result := inherited Update;
end;

function TContainedAction.GetParentComponent: TComponent;
begin
  if FActionList <> nil then
    Result := FActionList
  else
    Result := inherited GetParentComponent;
end;

function TContainedAction.HasParent: Boolean;
begin
  Result := FActionList <> nil;
end;

procedure TContainedAction.SetParentComponent(AParent: TComponent);
begin
  if AParent is TCustomActionList then
    ActionList := TCustomActionList(AParent);
end;

procedure TContainedAction.ReadState(Reader: TReader);
begin
  inherited ReadState(Reader);
  if Reader.Parent is TCustomActionList then
    ActionList := TCustomActionList(Reader.Parent);
end;

procedure TContainedAction.SetActionList(Value: TCustomActionList);
begin
  if FActionList = Value then
    Exit;
  if FActionList <> nil then
    FActionList.RemoveAction(Self);
  if Value <> nil then
    Value.AddAction(Self);
end;

function TContainedAction.GetIndex: Integer;
begin
  if FActionList <> nil then
    Result := FActionList.FActions.IndexOf(Self)
  else
    Result := -1;
end;

procedure TContainedAction.SetIndex(Value: Integer);
var
  Current: Integer;
begin
  Current := GetIndex;
  if (Current < 0) or (Value < 0) or (Value >= FActionList.FActions.Count) then
    Exit;
  FActionList.FActions.Move(Current, Value);
end;

{ TCustomAction }

constructor TCustomAction.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FEnabled := True;
  FVisible := True;
  FImageIndex := -1;
end;

procedure TCustomAction.Change;
var
  I: Integer;
  Link: TBasicActionLink;
begin
  inherited Change;
  for I := FClients.Count - 1 downto 0 do
  begin
    Link := TBasicActionLink(FClients[I]);
    if Assigned(Link.OnChange) then
      Link.OnChange(Self);
  end;
end;

procedure TCustomAction.SetCaption(const Value: string);
begin
  if FCaption = Value then
    Exit;
  FCaption := Value;
  Change;
end;

procedure TCustomAction.SetHint(const Value: string);
begin
  if FHint = Value then
    Exit;
  FHint := Value;
  Change;
end;

procedure TCustomAction.SetChecked(Value: Boolean);
var
  I: Integer;
  Other: TContainedAction;
begin
  if FChecked = Value then
    Exit;
  FChecked := Value;
  { Of the actions of one group in a list, one is checked. }
  if Value and (FGroupIndex > 0) and (FActionList <> nil) then
    for I := 0 to FActionList.ActionCount - 1 do
    begin
      Other := FActionList[I];
      if (Other <> Self) and (Other is TCustomAction) and (TCustomAction(Other).FGroupIndex = FGroupIndex) then
        TCustomAction(Other).Checked := False;
    end;
  Change;
end;

procedure TCustomAction.SetEnabled(Value: Boolean);
begin
  if FEnabled = Value then
    Exit;
  FEnabled := Value;
  Change;
end;

procedure TCustomAction.SetVisible(Value: Boolean);
begin
  if FVisible = Value then
    Exit;
  FVisible := Value;
  Change;
end;

procedure TCustomAction.SetShortCut(Value: TShortCut);
begin
  if FShortCut = Value then
    Exit;
  FShortCut := Value;
  Change;
end;

procedure TCustomAction.SetImageIndex(Value: Integer);
begin
  if FImageIndex = Value then
    Exit;
  FImageIndex := Value;
  Change;
end;

function TCustomAction.Execute: Boolean;
begin
  Result := False;
  if not FEnabled then
    Exit;
  if FAutoCheck and not (FChecked and (FGroupIndex > 0)) then
    Checked := not FChecked;
  if (FActionList <> nil) and FActionList.ExecuteAction(Self) then
    Exit(True);
  Result := inherited Execute;
end;

{ TCustomActionList }

function TCustomActionList.IsShortCut(ShortCut: TShortCut): Boolean;
var
  I: Integer;
  Action: TCustomAction;
begin
  Result := False;
  if ShortCut = 0 then
    Exit;
  for I := 0 to ActionCount - 1 do
    if (Actions[I] is TCustomAction) and (TCustomAction(Actions[I]).ShortCut = ShortCut) then
    begin
      Action := TCustomAction(Actions[I]);
      Action.Update;
      if Action.Enabled then
      begin
        Action.Execute;
        Exit(True);
      end;
    end;
end;

constructor TCustomActionList.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FActions := TList.Create;
end;

destructor TCustomActionList.Destroy;
begin
  while FActions.Count > 0 do
    TContainedAction(FActions.Last).Free;
  inherited Destroy;
  FActions.Free;
end;

function TCustomActionList.GetAction(Index: Integer): TContainedAction;
begin
  Result := TContainedAction(FActions[Index]);
end;

function TCustomActionList.GetActionCount: Integer;
begin
  Result := FActions.Count;
end;

procedure TCustomActionList.AddAction(Action: TContainedAction);
begin
  FActions.Add(Action);
  Action.FActionList := Self;
  Action.FreeNotification(Self);
end;

procedure TCustomActionList.RemoveAction(Action: TContainedAction);
begin
  FActions.Remove(Action);
  Action.FActionList := nil;
end;

procedure TCustomActionList.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to FActions.Count - 1 do
    if TComponent(FActions[I]).Owner = Root then
      Proc(TComponent(FActions[I]));
end;

procedure TCustomActionList.SetChildOrder(Component: TComponent; Order: Integer);
begin
  if FActions.IndexOf(Component) >= 0 then
    TContainedAction(Component).Index := Order;
end;

function TCustomActionList.ExecuteAction(Action: TBasicAction): Boolean;
begin
  Result := False;
  if Assigned(FOnExecute) then
    FOnExecute(Action, Result);
end;

function TCustomActionList.UpdateAction(Action: TBasicAction): Boolean;
begin
  Result := False;
  if Assigned(FOnUpdate) then
    FOnUpdate(Action, Result);
end;

initialization
  RegisterClasses([TActionList, TAction]);
end.
