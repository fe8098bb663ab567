{ The customize dialog of action bars: its pages list the manager's tool bars (ticked while shown), its actions by
  category, and the options that all its bars share. TCustomizeDlg shows it for a manager; the action
  TCustomizeActionBars runs one. }
unit CustomizeDlg;

interface

uses
  Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls, ComCtrls, ActnList, ActnMan;

const
  { The rows of the category list that stand for no category and for every action. }
  SNoCategory = '(No Category)';
  SAllActions = '(All Actions)';

type
  { What the category filter shows: a named category, the actions without one, or all of them. }
  TCategoryKind = (ckCategory, ckNone, ckAll);

  TCustomizeFrm = class(TForm)
  private
    FActionManager: TCustomActionManager;
    FActionBarList: TList;
    procedure SetActionManagerProp(Value: TCustomActionManager);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    class function FreeNotifiedNotification: CodePointer; override;
    procedure BuildPages; virtual;
    procedure CategoriesClick(Sender: TObject); virtual;
    procedure ActionsClick(Sender: TObject); virtual;
    procedure ToolbarsClick(Sender: TObject); virtual;
    procedure ToolbarTicked(Sender: TObject); virtual;
    procedure OptionClick(Sender: TObject); virtual;
    procedure CloseClick(Sender: TObject);
  public
    Tabs: TPageControl;
    ToolbarsTab, ActionsTab, OptionsTab: TTabSheet;
    ActionBarList: TListBox;
    ShowBarCheck: TCheckBox;
    CatList: TListBox;
    ActionsList: TListBox;
    DescriptionLabel: TLabel;
    ShowHintsCheck, ShowShortCutsCheck: TCheckBox;
    CloseButton: TButton;
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { Takes the manager's tool bars and actions into the lists. }
    procedure SetActionManager(Value: TCustomActionManager);
    procedure FindActionBars;
    procedure UpdateLists; virtual;
    { The actions of the category row, in the order the manager holds them. }
    procedure FillActions(Kind: TCategoryKind; const Category: string);
    property ActionManager: TCustomActionManager read FActionManager write SetActionManagerProp;
  end;

  { Shows the customize dialog for its action manager. }
  TCustomizeDlg = class(TComponent)
  private
    FActionManager: TCustomActionManager;
    FCustomizeForm: TCustomizeFrm;
    FOnClose, FOnShow: TNotifyEvent;
    procedure SetActionManager(Value: TCustomActionManager);
    procedure FormClosed(Sender: TObject; var Action: TCloseAction);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    procedure Show;
    property CustomizeForm: TCustomizeFrm read FCustomizeForm;
  published
    property ActionManager: TCustomActionManager read FActionManager write SetActionManager;
    property OnClose: TNotifyEvent read FOnClose write FOnClose;
    property OnShow: TNotifyEvent read FOnShow write FOnShow;
  end;

  { Runs its customize dialog. }
  TCustomizeActionBars = class(TAction)
  private
    FCustomizeDlg: TCustomizeDlg;
    FActionManager: TCustomActionManager;
    procedure SetActionManager(Value: TCustomActionManager);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    constructor Create(AOwner: TComponent); override;
    function Execute: Boolean; override;
    function Update: Boolean; override;
    property CustomizeDlg: TCustomizeDlg read FCustomizeDlg;
  published
    property ActionManager: TCustomActionManager read FActionManager write SetActionManager;
  end;

{ The sorted categories of the manager's actions and of its linked lists' actions; HasEmpty tells whether one of
  them has none. }
function ActionCategories(Manager: TCustomActionManager; out HasEmpty: Boolean): TStringList;

implementation

function ActionCategories(Manager: TCustomActionManager; out HasEmpty: Boolean): TStringList;

  procedure Take(List: TCustomActionList);
  var
    I: Integer;
  begin
    if List = nil then
      Exit;
    for I := 0 to List.ActionCount - 1 do
      if List[I].Category = '' then
        HasEmpty := True
      else if Result.IndexOf(List[I].Category) < 0 then
        Result.Add(List[I].Category);
  end;

var
  I: Integer;
begin
  HasEmpty := False;
  Result := TStringList.Create;
  Result.Sorted := True;
  Result.CaseSensitive := False;
  Take(Manager);
  for I := 0 to Manager.LinkedActionLists.Count - 1 do
    Take(Manager.LinkedActionLists[I].ActionList);
end;

{ TCustomizeFrm }

constructor TCustomizeFrm.Create(AOwner: TComponent);
begin
  inherited CreateNew(AOwner);
  Caption := 'Customize';
  SetBounds(200, 200, 420, 380);
  FActionBarList := TList.Create;
  BuildPages;
end;

destructor TCustomizeFrm.Destroy;
begin
  FActionBarList.Free;
  inherited Destroy;
end;

procedure TCustomizeFrm.BuildPages;

  function Make(Sheet: TTabSheet; Kind: TControlClass; const AName: string): TControl;
  begin
    Result := Kind.Create(Self);
    Result.Name := AName;
    Result.Parent := Sheet;
  end;

begin
  Tabs := TPageControl.Create(Self);
  Tabs.Name := 'Tabs';
  Tabs.Parent := Self;
  Tabs.SetBounds(4, 4, 412, 330);
  ToolbarsTab := TTabSheet.Create(Self);
  ToolbarsTab.Name := 'ToolbarsTab';
  ToolbarsTab.PageControl := Tabs;
  ToolbarsTab.Caption := '&Toolbars';
  ActionsTab := TTabSheet.Create(Self);
  ActionsTab.Name := 'ActionsTab';
  ActionsTab.PageControl := Tabs;
  ActionsTab.Caption := '&Actions';
  OptionsTab := TTabSheet.Create(Self);
  OptionsTab.Name := 'OptionsTab';
  OptionsTab.PageControl := Tabs;
  OptionsTab.Caption := '&Options';

  ActionBarList := TListBox(Make(ToolbarsTab, TListBox, 'ActionBarList'));
  ActionBarList.SetBounds(8, 8, 250, 280);
  ActionBarList.OnClick := ToolbarsClick;
  ShowBarCheck := TCheckBox(Make(ToolbarsTab, TCheckBox, 'ShowBarCheck'));
  ShowBarCheck.SetBounds(266, 8, 130, 22);
  ShowBarCheck.Caption := '&Visible';
  ShowBarCheck.OnClick := ToolbarTicked;

  CatList := TListBox(Make(ActionsTab, TListBox, 'CatList'));
  CatList.SetBounds(8, 8, 140, 250);
  CatList.OnClick := CategoriesClick;
  ActionsList := TListBox(Make(ActionsTab, TListBox, 'ActionsList'));
  ActionsList.SetBounds(156, 8, 240, 250);
  ActionsList.OnClick := ActionsClick;
  DescriptionLabel := TLabel(Make(ActionsTab, TLabel, 'DescriptionLabel'));
  DescriptionLabel.SetBounds(8, 266, 388, 22);
  DescriptionLabel.Caption := '';

  ShowHintsCheck := TCheckBox(Make(OptionsTab, TCheckBox, 'ShowHintsCheck'));
  ShowHintsCheck.SetBounds(8, 8, 300, 22);
  ShowHintsCheck.Caption := 'Show &tips on toolbars';
  ShowHintsCheck.OnClick := OptionClick;
  ShowShortCutsCheck := TCheckBox(Make(OptionsTab, TCheckBox, 'ShowShortCutsCheck'));
  ShowShortCutsCheck.SetBounds(8, 36, 300, 22);
  ShowShortCutsCheck.Caption := 'Show &shortcut keys in tips';
  ShowShortCutsCheck.OnClick := OptionClick;

  CloseButton := TButton.Create(Self);
  CloseButton.Name := 'CloseButton';
  CloseButton.Parent := Self;
  CloseButton.SetBounds(336, 344, 80, 26);
  CloseButton.Caption := 'Close';
  CloseButton.Cancel := True;
  CloseButton.OnClick := CloseClick;
end;

procedure TCustomizeFrm.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FActionManager) then
  begin
    FActionManager := nil;
    if FActionBarList <> nil then
      FActionBarList.Clear;
  end;
end;

class function TCustomizeFrm.FreeNotifiedNotification: CodePointer;
begin
  Result := @TCustomizeFrm.Notification;
end;

procedure TCustomizeFrm.SetActionManagerProp(Value: TCustomActionManager);
begin
  SetActionManager(Value);
end;

procedure TCustomizeFrm.SetActionManager(Value: TCustomActionManager);
begin
  FActionManager := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
  UpdateLists;
end;

procedure TCustomizeFrm.FindActionBars;
var
  I: Integer;
begin
  FActionBarList.Clear;
  ActionBarList.Items.Clear;
  if FActionManager = nil then
    Exit;
  for I := 0 to FActionManager.ActionBars.Count - 1 do
    if FActionManager.ActionBars[I].ActionBar <> nil then
    begin
      FActionBarList.Add(FActionManager.ActionBars[I].ActionBar);
      ActionBarList.Items.Add(FActionManager.ActionBars[I].ActionBar.Name);
    end;
  ShowHintsCheck.Checked := FActionManager.ShowHints;
  ShowShortCutsCheck.Checked := FActionManager.ShowShortCutsInTips;
end;

procedure TCustomizeFrm.UpdateLists;
var
  Names: TStringList;
  HasEmpty: Boolean;
begin
  CatList.Items.Clear;
  ActionsList.Items.Clear;
  FindActionBars;
  if FActionManager = nil then
    Exit;
  Names := ActionCategories(FActionManager, HasEmpty);
  try
    CatList.Items.Add(SNoCategory);
    CatList.Items.AddStrings(Names);
    if Names.Count + Ord(HasEmpty) > 1 then
      CatList.Items.Add(SAllActions);
  finally
    Names.Free;
  end;
  CatList.ItemIndex := 0;
  FillActions(ckNone, '');
end;

procedure TCustomizeFrm.FillActions(Kind: TCategoryKind; const Category: string);

  procedure Take(List: TCustomActionList);
  var
    I: Integer;
    Action: TContainedAction;
  begin
    if List = nil then
      Exit;
    for I := 0 to List.ActionCount - 1 do
    begin
      Action := List[I];
      if (Kind = ckAll) or ((Kind = ckNone) and (Action.Category = '')) or
         ((Kind = ckCategory) and SameText(Action.Category, Category)) then
        ActionsList.Items.AddObject(Action.Name, Action);
    end;
  end;

var
  I: Integer;
begin
  ActionsList.Items.Clear;
  if FActionManager = nil then
    Exit;
  Take(FActionManager);
  for I := 0 to FActionManager.LinkedActionLists.Count - 1 do
    Take(FActionManager.LinkedActionLists[I].ActionList);
end;

procedure TCustomizeFrm.CategoriesClick(Sender: TObject);
var
  Row: string;
begin
  if CatList.ItemIndex < 0 then
  begin
    FillActions(ckNone, '');
    Exit;
  end;
  Row := CatList.Items[CatList.ItemIndex];
  if SameText(Row, SNoCategory) then
    FillActions(ckNone, '')
  else if SameText(Row, SAllActions) then
    FillActions(ckAll, '')
  else
    FillActions(ckCategory, Row);
end;

procedure TCustomizeFrm.ActionsClick(Sender: TObject);
var
  Action: TObject;
begin
  DescriptionLabel.Caption := '';
  if ActionsList.ItemIndex < 0 then
    Exit;
  Action := ActionsList.Items.Objects[ActionsList.ItemIndex];
  if Action is TCustomAction then
    DescriptionLabel.Caption := GetLongHint(TCustomAction(Action).Hint);
end;

procedure TCustomizeFrm.ToolbarsClick(Sender: TObject);
begin
  if (ActionBarList.ItemIndex >= 0) and (ActionBarList.ItemIndex < FActionBarList.Count) then
    ShowBarCheck.Checked := TControl(FActionBarList[ActionBarList.ItemIndex]).Visible;
end;

procedure TCustomizeFrm.ToolbarTicked(Sender: TObject);
begin
  if (ActionBarList.ItemIndex >= 0) and (ActionBarList.ItemIndex < FActionBarList.Count) then
    TControl(FActionBarList[ActionBarList.ItemIndex]).Visible := ShowBarCheck.Checked;
end;

procedure TCustomizeFrm.OptionClick(Sender: TObject);
begin
  if FActionManager = nil then
    Exit;
  FActionManager.ShowHints := ShowHintsCheck.Checked;
  FActionManager.ShowShortCutsInTips := ShowShortCutsCheck.Checked;
end;

procedure TCustomizeFrm.CloseClick(Sender: TObject);
begin
  Close;
end;

{ TCustomizeDlg }

procedure TCustomizeDlg.SetActionManager(Value: TCustomActionManager);
begin
  FActionManager := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
end;

procedure TCustomizeDlg.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if Operation <> opRemove then
    Exit;
  if AComponent = FActionManager then
    FActionManager := nil
  else if AComponent = FCustomizeForm then
    FCustomizeForm := nil;
end;

procedure TCustomizeDlg.FormClosed(Sender: TObject; var Action: TCloseAction);
begin
  Action := caFree;
  if Assigned(FOnClose) then
    FOnClose(Self);
end;

procedure TCustomizeDlg.Show;
begin
  if FCustomizeForm = nil then
  begin
    FCustomizeForm := TCustomizeFrm.Create(nil);
    FCustomizeForm.FreeNotification(Self);
    FCustomizeForm.OnClose := FormClosed;
  end;
  FCustomizeForm.SetActionManager(FActionManager);
  if Assigned(FOnShow) then
    FOnShow(Self);
  FCustomizeForm.Show;
end;

{ TCustomizeActionBars }

constructor TCustomizeActionBars.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Customize...';
  Hint := 'Customize|Customizes the action bars';
  FCustomizeDlg := TCustomizeDlg.Create(Self);
end;

procedure TCustomizeActionBars.SetActionManager(Value: TCustomActionManager);
begin
  FActionManager := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
end;

procedure TCustomizeActionBars.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FActionManager) then
    FActionManager := nil;
end;

function TCustomizeActionBars.Update: Boolean;
begin
  Result := inherited Update;
  if not Result and not Assigned(OnUpdate) then
    Enabled := (FActionManager <> nil) or (ActionList is TCustomActionManager);
end;

function TCustomizeActionBars.Execute: Boolean;
begin
  if Assigned(OnExecute) then
    Exit(inherited Execute);
  Result := Enabled;
  if not Result then
    Exit;
  if FActionManager <> nil then
    FCustomizeDlg.ActionManager := FActionManager
  else if ActionList is TCustomActionManager then
    FCustomizeDlg.ActionManager := TCustomActionManager(ActionList);
  FCustomizeDlg.Show;
end;

initialization
  RegisterClasses([TCustomizeDlg, TCustomizeActionBars]);
end.
