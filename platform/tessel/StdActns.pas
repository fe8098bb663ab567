{ The standard actions: edit, search, file, help and window commands that work without a handler of their own.
  Each finds its target when it runs: the edit with the focus, the active form. A handler of its own (OnExecute)
  goes first, as for any action. They are registered with their categories for the designer's list of standard
  actions. }
unit StdActns;

interface

uses
  Classes, SysUtils, Controls, Forms, StdCtrls, Dialogs, ActnList;

type
  { An action that acts on an edit: Control when it is set, else the edit that has the focus. }
  TEditAction = class(TAction)
  private
    FControl: TCustomEdit;
    procedure SetControl(Value: TCustomEdit);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    function Target: TCustomEdit;
    procedure ExecuteOn(Edit: TCustomEdit); virtual; abstract;
    function EnabledFor(Edit: TCustomEdit): Boolean; virtual;
    { Sends the edit a key with Ctrl held, which it handles as its own shortcut. }
    procedure SendCtrlKey(Edit: TCustomEdit; Key: Word);
  public
    function Execute: Boolean; override;
    function Update: Boolean; override;
    property Control: TCustomEdit read FControl write SetControl;
  end;

  TEditCut = class(TEditAction)
  protected
    procedure ExecuteOn(Edit: TCustomEdit); override;
    function EnabledFor(Edit: TCustomEdit): Boolean; override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TEditCopy = class(TEditAction)
  protected
    procedure ExecuteOn(Edit: TCustomEdit); override;
    function EnabledFor(Edit: TCustomEdit): Boolean; override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TEditPaste = class(TEditAction)
  protected
    procedure ExecuteOn(Edit: TCustomEdit); override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TEditSelectAll = class(TEditAction)
  protected
    procedure ExecuteOn(Edit: TCustomEdit); override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TEditUndo = class(TEditAction)
  protected
    procedure ExecuteOn(Edit: TCustomEdit); override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TEditDelete = class(TEditAction)
  protected
    procedure ExecuteOn(Edit: TCustomEdit); override;
    function EnabledFor(Edit: TCustomEdit): Boolean; override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  { Finds text in the edit: Find asks for it, Find Next looks for the last text again after the selection. }
  TSearchAction = class(TEditAction)
  protected
    procedure FindIn(Edit: TCustomEdit; const What: string);
  end;

  TSearchFind = class(TSearchAction)
  protected
    procedure ExecuteOn(Edit: TCustomEdit); override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TSearchFindNext = class(TSearchAction)
  protected
    procedure ExecuteOn(Edit: TCustomEdit); override;
    function EnabledFor(Edit: TCustomEdit): Boolean; override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TFileAction = class(TAction);

  { Asks for a file; OnAccept runs when one was chosen. }
  TFileOpen = class(TFileAction)
  private
    FDialog: TOpenDialog;
    FOnAccept, FOnCancel: TNotifyEvent;
  protected
    function MakeDialog: TOpenDialog; virtual;
  public
    constructor Create(AOwner: TComponent); override;
    function Execute: Boolean; override;
    property Dialog: TOpenDialog read FDialog;
  published
    property OnAccept: TNotifyEvent read FOnAccept write FOnAccept;
    property OnCancel: TNotifyEvent read FOnCancel write FOnCancel;
  end;

  TFileSaveAs = class(TFileOpen)
  protected
    function MakeDialog: TOpenDialog; override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  { Ends the program, as closing its main form does. }
  TFileExit = class(TFileAction)
  public
    constructor Create(AOwner: TComponent); override;
    function Execute: Boolean; override;
  end;

  { Opens the program's help file with the desktop's viewer. }
  THelpContents = class(TAction)
  private
    FHelpFile: string;
  public
    constructor Create(AOwner: TComponent); override;
    function Execute: Boolean; override;
    function Update: Boolean; override;
  published
    property HelpFile: string read FHelpFile write FHelpFile;
  end;

  TWindowAction = class(TAction)
  protected
    function TargetForm: TForm;
  public
    function Update: Boolean; override;
  end;

  TWindowClose = class(TWindowAction)
  public
    constructor Create(AOwner: TComponent); override;
    function Execute: Boolean; override;
  end;

  TWindowMinimizeAll = class(TWindowAction)
  public
    constructor Create(AOwner: TComponent); override;
    function Execute: Boolean; override;
  end;

implementation

uses
  Process, Tessel, TesselQt, TesselTypes;

type
  TEditAccess = class(TCustomEdit);

var
  LastSearch: string;

{ TEditAction }

procedure TEditAction.SetControl(Value: TCustomEdit);
begin
  FControl := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
end;

procedure TEditAction.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FControl) then
    FControl := nil;
end;

function TEditAction.Target: TCustomEdit;
var
  Form: TForm;
begin
  if FControl <> nil then
    Exit(FControl);
  Result := nil;
  Form := Screen.ActiveForm;
  if (Form <> nil) and (Form.ActiveControl is TCustomEdit) then
    Result := TCustomEdit(Form.ActiveControl);
end;

function TEditAction.EnabledFor(Edit: TCustomEdit): Boolean;
begin
  Result := Edit <> nil;
end;

procedure TEditAction.SendCtrlKey(Edit: TCustomEdit; Key: Word);
begin
  Check(tq_send_key(Edit.Handle, Key, TQ_CTRL, nil, 0));
end;

function TEditAction.Execute: Boolean;
var
  Edit: TCustomEdit;
begin
  if Assigned(OnExecute) then
    Exit(inherited Execute);
  Result := False;
  Edit := Target;
  if not Enabled or not EnabledFor(Edit) then
    Exit;
  ExecuteOn(Edit);
  Result := True;
end;

function TEditAction.Update: Boolean;
begin
  Result := inherited Update;
  if not Result and not Assigned(OnUpdate) then
    Enabled := EnabledFor(Target);
end;

constructor TEditCut.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := 'Cu&t';
  Hint := 'Cut|Cuts the selection and puts it on the clipboard';
  ShortCut := scCtrl or Ord('X');
end;

procedure TEditCut.ExecuteOn(Edit: TCustomEdit);
begin
  SendCtrlKey(Edit, Ord('X'));
end;

function TEditCut.EnabledFor(Edit: TCustomEdit): Boolean;
begin
  Result := (Edit <> nil) and (Edit.SelLength > 0) and not TEditAccess(Edit).ReadOnly;
end;

constructor TEditCopy.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Copy';
  Hint := 'Copy|Copies the selection and puts it on the clipboard';
  ShortCut := scCtrl or Ord('C');
end;

procedure TEditCopy.ExecuteOn(Edit: TCustomEdit);
begin
  SendCtrlKey(Edit, Ord('C'));
end;

function TEditCopy.EnabledFor(Edit: TCustomEdit): Boolean;
begin
  Result := (Edit <> nil) and (Edit.SelLength > 0);
end;

constructor TEditPaste.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Paste';
  Hint := 'Paste|Inserts what the clipboard holds';
  ShortCut := scCtrl or Ord('V');
end;

procedure TEditPaste.ExecuteOn(Edit: TCustomEdit);
begin
  SendCtrlKey(Edit, Ord('V'));
end;

constructor TEditSelectAll.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := 'Select &All';
  Hint := 'Select All|Selects the whole text';
  ShortCut := scCtrl or Ord('A');
end;

procedure TEditSelectAll.ExecuteOn(Edit: TCustomEdit);
begin
  Edit.SelectAll;
end;

constructor TEditUndo.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Undo';
  Hint := 'Undo|Reverts the last change';
  ShortCut := scCtrl or Ord('Z');
end;

procedure TEditUndo.ExecuteOn(Edit: TCustomEdit);
begin
  SendCtrlKey(Edit, Ord('Z'));
end;

constructor TEditDelete.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Delete';
  Hint := 'Delete|Erases the selection';
  ShortCut := VK_DELETE;
end;

procedure TEditDelete.ExecuteOn(Edit: TCustomEdit);
begin
  Edit.SelText := '';
end;

function TEditDelete.EnabledFor(Edit: TCustomEdit): Boolean;
begin
  Result := (Edit <> nil) and (Edit.SelLength > 0) and not TEditAccess(Edit).ReadOnly;
end;

{ Search }

procedure TSearchAction.FindIn(Edit: TCustomEdit; const What: string);
var
  Text, Rest: string;
  From, Found: Integer;
begin
  if What = '' then
    Exit;
  LastSearch := What;
  Text := Edit.Text;
  From := Edit.SelStart + Edit.SelLength;
  Rest := Copy(Text, From + 1, MaxInt);
  Found := Pos(LowerCase(What), LowerCase(Rest));
  if Found > 0 then
    Found := From + Found
  else
    { Past the end the search goes on from the top. }
    Found := Pos(LowerCase(What), LowerCase(Text));
  if Found = 0 then
  begin
    ShowMessageFmt('Cannot find "%s"', [What]);
    Exit;
  end;
  Edit.SelStart := Found - 1;
  Edit.SelLength := Length(What);
end;

constructor TSearchFind.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Find...';
  Hint := 'Find|Finds the text you give';
  ShortCut := scCtrl or Ord('F');
end;

procedure TSearchFind.ExecuteOn(Edit: TCustomEdit);
var
  What: string;
begin
  What := LastSearch;
  if InputQuery('Find', 'Text to find:', What) then
    FindIn(Edit, What);
end;

constructor TSearchFindNext.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := 'Find &Next';
  Hint := 'Find Next|Finds the text again';
  ShortCut := VK_F3;
end;

procedure TSearchFindNext.ExecuteOn(Edit: TCustomEdit);
begin
  FindIn(Edit, LastSearch);
end;

function TSearchFindNext.EnabledFor(Edit: TCustomEdit): Boolean;
begin
  Result := (Edit <> nil) and (LastSearch <> '');
end;

{ File }

constructor TFileOpen.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Open...';
  Hint := 'Open|Opens a file';
  ShortCut := scCtrl or Ord('O');
  FDialog := MakeDialog;
end;

function TFileOpen.MakeDialog: TOpenDialog;
begin
  Result := TOpenDialog.Create(Self);
end;

function TFileOpen.Execute: Boolean;
begin
  if Assigned(OnExecute) then
    Exit(inherited Execute);
  Result := Enabled;
  if not Result then
    Exit;
  if FDialog.Execute then
  begin
    if Assigned(FOnAccept) then
      FOnAccept(Self);
  end
  else if Assigned(FOnCancel) then
    FOnCancel(Self);
end;

constructor TFileSaveAs.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := 'Save &As...';
  Hint := 'Save As|Saves under another name';
  ShortCut := 0;
end;

function TFileSaveAs.MakeDialog: TOpenDialog;
begin
  Result := TSaveDialog.Create(Self);
end;

constructor TFileExit.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := 'E&xit';
  Hint := 'Exit|Quits the program';
end;

function TFileExit.Execute: Boolean;
begin
  if Assigned(OnExecute) then
    Exit(inherited Execute);
  Result := Enabled;
  if not Result then
    Exit;
  if Application.MainForm <> nil then
    Application.MainForm.Close
  else
    Application.Terminate;
end;

{ Help }

constructor THelpContents.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Contents';
  Hint := 'Help Contents|Shows the help';
  ShortCut := VK_F1;
end;

function THelpContents.Update: Boolean;
begin
  Result := inherited Update;
  if not Result and not Assigned(OnUpdate) then
    Enabled := FHelpFile <> '';
end;

function THelpContents.Execute: Boolean;
var
  Viewer: TProcess;
begin
  if Assigned(OnExecute) then
    Exit(inherited Execute);
  Result := Enabled and (FHelpFile <> '');
  if not Result then
    Exit;
  { The file is one argument of the viewer, never a command line. }
  Viewer := TProcess.Create(nil);
  try
    Viewer.Executable := 'xdg-open';
    Viewer.Parameters.Add(FHelpFile);
    Viewer.Options := [];
    Viewer.Execute;
  finally
    Viewer.Free;
  end;
end;

{ Window }

function TWindowAction.TargetForm: TForm;
begin
  Result := Screen.ActiveForm;
end;

function TWindowAction.Update: Boolean;
begin
  Result := inherited Update;
  if not Result and not Assigned(OnUpdate) then
    Enabled := TargetForm <> nil;
end;

constructor TWindowClose.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := 'C&lose';
  Hint := 'Close|Closes the window';
end;

function TWindowClose.Execute: Boolean;
begin
  if Assigned(OnExecute) then
    Exit(inherited Execute);
  Result := Enabled and (TargetForm <> nil);
  if Result then
    TargetForm.Close;
end;

constructor TWindowMinimizeAll.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Caption := '&Minimize All';
  Hint := 'Minimize All|Minimizes every window of the program';
end;

function TWindowMinimizeAll.Execute: Boolean;
var
  I: Integer;
begin
  if Assigned(OnExecute) then
    Exit(inherited Execute);
  Result := Enabled;
  if Result then
    for I := 0 to Screen.FormCount - 1 do
      Screen.Forms[I].WindowState := wsMinimized;
end;

initialization
  RegisterActions('Edit', [TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditUndo, TEditDelete], nil);
  RegisterActions('Search', [TSearchFind, TSearchFindNext], nil);
  RegisterActions('File', [TFileOpen, TFileSaveAs, TFileExit], nil);
  RegisterActions('Help', [THelpContents], nil);
  RegisterActions('Window', [TWindowClose, TWindowMinimizeAll], nil);
end.
