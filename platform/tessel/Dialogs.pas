{ The desktop's dialogs: choosing files, colours and fonts, messages with buttons, and asking for a line of text.
  Each runs modally over the active form and answers when the user closes it. }
unit Dialogs;

interface

uses
  Tessel, TesselQt, Classes, SysUtils, Graphics, Controls, Forms;

type
  TMsgDlgType = (mtWarning, mtError, mtInformation, mtConfirmation, mtCustom);
  TMsgDlgBtn = (mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,
    mbClose);
  TMsgDlgButtons = set of TMsgDlgBtn;

const
  mbYesNo = [mbYes, mbNo];
  mbYesNoCancel = [mbYes, mbNo, mbCancel];
  mbOKCancel = [mbOK, mbCancel];
  mbAbortRetryIgnore = [mbAbort, mbRetry, mbIgnore];
  mbYesAllNoAllCancel = [mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel];

type
  TCommonDialog = class(TComponent)
  private
    FTitle: string;
    FOnShow, FOnClose: TNotifyEvent;
  protected
    { The window the dialog belongs to: the active form, else the main form. }
    function ParentHandle: TTqHandle;
    procedure DoShow; virtual;
    procedure DoClose; virtual;
  public
    function Execute: Boolean; virtual; abstract;
  published
    property Title: string read FTitle write FTitle;
    property OnClose: TNotifyEvent read FOnClose write FOnClose;
    property OnShow: TNotifyEvent read FOnShow write FOnShow;
  end;

  TOpenOption = (ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
    ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
    ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
    ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden);
  TOpenOptions = set of TOpenOption;

  { Asks for a file to open. FileName is the first chosen, Files holds them all. }
  TOpenDialog = class(TCommonDialog)
  private
    FFileName: string;
    FFiles: TStrings;
    FFilter: string;
    FFilterIndex: Integer;
    FInitialDir: string;
    FDefaultExt: string;
    FOptions: TOpenOptions;
  protected
    function Saving: Boolean; virtual;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function Execute: Boolean; override;
    property Files: TStrings read FFiles;
  published
    property DefaultExt: string read FDefaultExt write FDefaultExt;
    property FileName: string read FFileName write FFileName;
    property Filter: string read FFilter write FFilter;
    property FilterIndex: Integer read FFilterIndex write FFilterIndex default 1;
    property InitialDir: string read FInitialDir write FInitialDir;
    property Options: TOpenOptions read FOptions write FOptions default [ofHideReadOnly, ofEnableSizing];
  end;

  { Asks for a file name to save under; with ofOverwritePrompt it asks before an existing file is replaced. }
  TSaveDialog = class(TOpenDialog)
  protected
    function Saving: Boolean; override;
  end;

  TColorDialog = class(TCommonDialog)
  private
    FColor: TColor;
  public
    function Execute: Boolean; override;
  published
    property Color: TColor read FColor write FColor default clBlack;
  end;

  TFontDialog = class(TCommonDialog)
  private
    FFont: TFont;
    procedure SetFont(Value: TFont);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function Execute: Boolean; override;
  published
    property Font: TFont read FFont write SetFont;
  end;

procedure ShowMessage(const Msg: string);
procedure ShowMessageFmt(const Msg: string; const Params: array of const);
{ Answers the modal result of the button pressed (mrYes, mrOk, ...), or mrCancel when the box was closed. }
function MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer;
function InputBox(const ACaption, APrompt, ADefault: string): string;
{ Answers False, and leaves Value, when the user cancels. }
function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean;

implementation

const
  ResultOf: array[TMsgDlgBtn] of Integer = (mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll,
    mrNoToAll, mrYesToAll, mrHelp, mrClose);

function ActiveHandle: TTqHandle;
var
  Form: TForm;
begin
  Result := 0;
  Form := nil;
  if Screen <> nil then
    Form := Screen.ActiveForm;
  if (Form = nil) and (Application <> nil) then
    Form := Application.MainForm;
  if (Form <> nil) and Form.Visible then
    Result := Form.Handle;
end;

procedure AddLine(Context: Pointer; Text: PAnsiChar; Length: Int32); cdecl;
var
  Line: string;
begin
  SetString(Line, Text, Length);
  TStrings(Context).Add(Line);
end;

{ Runs a dialog of the bridge: True when the user accepted it, False when cancelled; raises on a failure. }
function Accepted(Code: Int32): Boolean;
begin
  Result := Code <> TQ_CANCELLED;
  if Result then
    Check(Code);
end;

{ TCommonDialog }

function TCommonDialog.ParentHandle: TTqHandle;
begin
  StartBridge;
  Result := ActiveHandle;
end;

procedure TCommonDialog.DoShow;
begin
  if Assigned(FOnShow) then
    FOnShow(Self);
end;

procedure TCommonDialog.DoClose;
begin
  if Assigned(FOnClose) then
    FOnClose(Self);
end;

{ TOpenDialog }

constructor TOpenDialog.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FFiles := TStringList.Create;
  FFilterIndex := 1;
  FOptions := [ofHideReadOnly, ofEnableSizing];
end;

destructor TOpenDialog.Destroy;
begin
  FFiles.Free;
  inherited Destroy;
end;

function TOpenDialog.Saving: Boolean;
begin
  Result := False;
end;

function TOpenDialog.Execute: Boolean;
var
  Flags: Int32;
  Index: Int32;
  Chosen: TStringList;
begin
  Flags := 0;
  if Saving then
  begin
    Flags := Flags or TQ_FILE_SAVE;
    if ofOverwritePrompt in FOptions then
      Flags := Flags or TQ_FILE_CONFIRM_OVERWRITE;
  end
  else
  begin
    if ofAllowMultiSelect in FOptions then
      Flags := Flags or TQ_FILE_MULTI;
    if ofFileMustExist in FOptions then
      Flags := Flags or TQ_FILE_MUST_EXIST;
  end;
  Index := FFilterIndex;
  Chosen := TStringList.Create;
  try
    DoShow;
    try
      Result := Accepted(tq_file_dialog(ParentHandle, Flags, TextPtr(FTitle), TextPtr(FInitialDir),
        TextPtr(FFileName), TextPtr(FFilter), Index, @AddLine, Chosen));
    finally
      DoClose;
    end;
    if not Result or (Chosen.Count = 0) then
      Exit(False);
    FFilterIndex := Index;
    { A name typed without an extension gets the default one. }
    if Saving and (FDefaultExt <> '') and (ExtractFileExt(Chosen[0]) = '') then
      Chosen[0] := Chosen[0] + '.' + FDefaultExt.TrimLeft(['.']);
    FFiles.Assign(Chosen);
    FFileName := Chosen[0];
  finally
    Chosen.Free;
  end;
end;

{ TSaveDialog }

function TSaveDialog.Saving: Boolean;
begin
  Result := True;
end;

{ TColorDialog }

function TColorDialog.Execute: Boolean;
var
  Value: UInt32;
begin
  Value := UInt32(ColorToRGB(FColor));
  DoShow;
  try
    Result := Accepted(tq_color_dialog(ParentHandle, Value));
  finally
    DoClose;
  end;
  if Result then
    FColor := TColor(Value);
end;

{ TFontDialog }

constructor TFontDialog.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FFont := TFont.Create;
end;

destructor TFontDialog.Destroy;
begin
  FFont.Free;
  inherited Destroy;
end;

procedure TFontDialog.SetFont(Value: TFont);
begin
  FFont.Assign(Value);
end;

function TFontDialog.Execute: Boolean;
var
  Size, Style: Int32;
  Family: string;
  Styles: TFontStyles;
begin
  Size := FFont.Size;
  Style := 0;
  if fsBold in FFont.Style then Style := Style or TQ_BOLD;
  if fsItalic in FFont.Style then Style := Style or TQ_ITALIC;
  if fsUnderline in FFont.Style then Style := Style or TQ_UNDERLINE;
  if fsStrikeOut in FFont.Style then Style := Style or TQ_STRIKEOUT;
  Family := '';
  DoShow;
  try
    Result := Accepted(tq_font_dialog(ParentHandle, TextPtr(FFont.Name), Size, Style, @PutString, @Family));
  finally
    DoClose;
  end;
  if not Result then
    Exit;
  Styles := [];
  if Style and TQ_BOLD <> 0 then Include(Styles, fsBold);
  if Style and TQ_ITALIC <> 0 then Include(Styles, fsItalic);
  if Style and TQ_UNDERLINE <> 0 then Include(Styles, fsUnderline);
  if Style and TQ_STRIKEOUT <> 0 then Include(Styles, fsStrikeOut);
  FFont.Name := Family;
  FFont.Size := Size;
  FFont.Style := Styles;
end;

{ Messages }

function MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer;
var
  Bits, Pressed: Int32;
  Button: TMsgDlgBtn;
  Title: string;
begin
  StartBridge;
  Bits := 0;
  for Button in Buttons do
    Bits := Bits or (1 shl Ord(Button));
  if Application <> nil then
    Title := Application.Title
  else
    Title := ChangeFileExt(ExtractFileName(ParamStr(0)), '');
  Check(tq_message_box(ActiveHandle, Ord(DlgType), TextPtr(Title), TextPtr(Msg), Bits, Pressed));
  if (Pressed < Ord(Low(TMsgDlgBtn))) or (Pressed > Ord(High(TMsgDlgBtn))) then
    Result := mrCancel
  else
    Result := ResultOf[TMsgDlgBtn(Pressed)];
end;

procedure ShowMessage(const Msg: string);
begin
  MessageDlg(Msg, mtCustom, [mbOK], 0);
end;

procedure ShowMessageFmt(const Msg: string; const Params: array of const);
begin
  ShowMessage(Format(Msg, Params));
end;

function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean;
var
  Typed: string;
begin
  StartBridge;
  Typed := '';
  Result := Accepted(tq_input_box(ActiveHandle, TextPtr(ACaption), TextPtr(APrompt), TextPtr(Value), @PutString,
    @Typed));
  if Result then
    Value := Typed;
end;

function InputBox(const ACaption, APrompt, ADefault: string): string;
begin
  Result := ADefault;
  InputQuery(ACaption, APrompt, Result);
end;

initialization
  RegisterClasses([TOpenDialog, TSaveDialog, TColorDialog, TFontDialog]);
end.
