{ The standard controls: labels, edits, memos, buttons, check and radio buttons, list and combo boxes, scroll bars
  and group boxes. Each is one widget of the bridge; what the widget keeps (text, lines, items, check state) is
  read from it, so that what the user typed is what the program sees. }
unit StdCtrls;

interface

uses
  Tessel, TesselQt, TesselTypes, Classes, SysUtils, Types, Graphics, Controls, Forms, ActnList;

type
  TEditCharCase = (ecNormal, ecUpperCase, ecLowerCase);
  TScrollStyle = (ssNone, ssHorizontal, ssVertical, ssBoth);
  TCheckBoxState = (cbUnchecked, cbChecked, cbGrayed);
  TComboBoxStyle = (csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable);
  TScrollBarKind = (sbHorizontal, sbVertical);
  TScrollBarInc = 1..32767;
  TScrollCode = (scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll);
  TScrollEvent = procedure(Sender: TObject; ScrollCode: TScrollCode; var ScrollPos: Integer) of object;

  { Text that the user reads; with AutoSize it takes the size of its text. }
  TCustomLabel = class(TWinControl)
  private
    FAlignment: TAlignment;
    FAutoSize: Boolean;
    FWordWrap: Boolean;
    FLayout: TTextLayout;
    FTransparent: Boolean;
    FFocusControl: TWinControl;
    FShowAccelChar: Boolean;
    procedure SetShowAccelChar(Value: Boolean);
    procedure SetAlignment(Value: TAlignment);
    procedure SetAutoSize(Value: Boolean);
    procedure SetWordWrap(Value: Boolean);
    procedure SetFocusControl(Value: TWinControl);
    procedure ApplyAlignment;
  protected
    class function WidgetKind: Int32; override;
    class function TakesTabOrder: Boolean; override;
    procedure TextChanged; override;
    { A new font makes the text larger or smaller: an AutoSize label takes its size again. }
    procedure ApplyFont; override;
    procedure Loaded; override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    class function FreeNotifiedNotification: CodePointer; override;
    procedure AdjustSize;
  public
    { An AutoSize label that neither wraps nor is aligned keeps the size of its text, whatever size it is given. }
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer); override;
  protected
    { Alt and the caption's accelerator focus FocusControl. }
    function DialogKey(Key: Word; Shift: TShiftState): Boolean; override;
    property Alignment: TAlignment read FAlignment write SetAlignment default taLeftJustify;
    property AutoSize: Boolean read FAutoSize write SetAutoSize default True;
    property FocusControl: TWinControl read FFocusControl write SetFocusControl;
    property Layout: TTextLayout read FLayout write FLayout default tlTop;
    { Whether "&" in the caption marks its accelerator, drawn underlined, "&&" being one "&". }
    property ShowAccelChar: Boolean read FShowAccelChar write SetShowAccelChar default True;
    property Transparent: Boolean read FTransparent write FTransparent default True;
    property WordWrap: Boolean read FWordWrap write SetWordWrap default False;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TLabel = class(TCustomLabel)
  published
    property Align;
    property Alignment;
    property Anchors;
    property AutoSize;
    property Caption;
    property Color;
    property Cursor;
    property Enabled;
    property FocusControl;
    property Font;
    property Hint;
    property Layout;
    property ParentColor;
    property ParentFont;
    property ShowAccelChar;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Tag;
    property Transparent;
    property Visible;
    property WordWrap;
    property OnClick;
    property OnDblClick;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
  end;

  { One line of text that the user edits. }
  TCustomEdit = class(TWinControl)
  private
    FMaxLength: Integer;
    FPasswordChar: Char;
    FReadOnly: Boolean;
    FCharCase: TEditCharCase;
    FOnChange: TNotifyEvent;
    procedure SetMaxLength(Value: Integer);
    procedure SetPasswordChar(Value: Char);
    procedure SetReadOnly(Value: Boolean);
    procedure SetCharCase(Value: TEditCharCase);
    function GetSelStart: Integer;
    procedure SetSelStart(Value: Integer);
    function GetSelLength: Integer;
    procedure SetSelLength(Value: Integer);
    function GetSelText: string;
    procedure SetSelText(const Value: string);
  protected
    class function WidgetKind: Int32; override;
    function GetText: TCaption; override;
    procedure SetText(const Value: TCaption); override;
    procedure Change; override;
    procedure KeyPress(var Key: Char); override;
    property CharCase: TEditCharCase read FCharCase write SetCharCase default ecNormal;
    property MaxLength: Integer read FMaxLength write SetMaxLength default 0;
    property PasswordChar: Char read FPasswordChar write SetPasswordChar default #0;
    property ReadOnly: Boolean read FReadOnly write SetReadOnly default False;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  public
    constructor Create(AOwner: TComponent); override;
    procedure Clear; virtual;
    procedure SelectAll;
    property SelStart: Integer read GetSelStart write SetSelStart;
    property SelLength: Integer read GetSelLength write SetSelLength;
    property SelText: string read GetSelText write SetSelText;
    property Text;
  end;

  TEdit = class(TCustomEdit)
  published
    property Align;
    property Anchors;
    property CharCase;
    property Color;
    property Cursor;
    property Enabled;
    property Font;
    property Hint;
    property MaxLength;
    property ParentColor default False;
    property ParentFont;
    property ParentShowHint;
    property PasswordChar;
    property PopupMenu;
    property ReadOnly;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Text;
    property Visible;
    property OnChange;
    property OnClick;
    property OnDblClick;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
  end;

  { Lines of text that the user edits. }
  TCustomMemo = class(TCustomEdit)
  private
    FLines: TStrings;
    FScrollBars: TScrollStyle;
    FWordWrap: Boolean;
    FWantTabs: Boolean;
    FWantReturns: Boolean;
    procedure SetLines(Value: TStrings);
    procedure SetWordWrap(Value: Boolean);
  protected
    class function WidgetKind: Int32; override;
    procedure KeyPress(var Key: Char); override;
    function WantsKey(Key: Word; Shift: TShiftState): Boolean; override;
    property ScrollBars: TScrollStyle read FScrollBars write FScrollBars default ssNone;
    property WantReturns: Boolean read FWantReturns write FWantReturns default True;
    property WantTabs: Boolean read FWantTabs write FWantTabs default False;
    property WordWrap: Boolean read FWordWrap write SetWordWrap default True;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    property Lines: TStrings read FLines write SetLines;
  end;

  TMemo = class(TCustomMemo)
  published
    property Align;
    property Anchors;
    property Color;
    property Cursor;
    property Enabled;
    property Font;
    property Hint;
    property Lines;
    property MaxLength;
    property ParentColor default False;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ReadOnly;
    property ScrollBars;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property WantReturns;
    property WantTabs;
    property WordWrap;
    property OnChange;
    property OnClick;
    property OnDblClick;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
  end;

  { What push buttons, check boxes and radio buttons share. }
  TButtonControl = class(TWinControl)
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TCustomButton = class(TButtonControl)
  private
    FModalResult: TModalResult;
    FDefault: Boolean;
    FCancel: Boolean;
  public
    constructor Create(AOwner: TComponent); override;
  protected
    class function WidgetKind: Int32; override;
    procedure KeyDown(var Key: Word; Shift: TShiftState); override;
    function WantsKey(Key: Word; Shift: TShiftState): Boolean; override;
    function DialogKey(Key: Word; Shift: TShiftState): Boolean; override;
    property Cancel: Boolean read FCancel write FCancel default False;
    property Default: Boolean read FDefault write FDefault default False;
    property ModalResult: TModalResult read FModalResult write FModalResult default mrNone;
  public
    { Runs OnClick, then gives the form the button's ModalResult, which ends a modal form. }
    procedure Click; override;
  end;

  TButton = class(TCustomButton)
  published
    property Action;
    property Align;
    property Anchors;
    property Cancel;
    property Caption;
    property Cursor;
    property Default;
    property Enabled;
    property Font;
    property Hint;
    property ModalResult;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnClick;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

  { A button that keeps a checked state: the widget holds it, a click or Checked changes it and runs OnClick. }
  TCustomCheckBox = class(TButtonControl)
  private
    FAllowGrayed: Boolean;
    FAlignment: TLeftRight;
    function GetChecked: Boolean;
    procedure SetChecked(Value: Boolean);
    function GetState: TCheckBoxState;
    procedure SetState(Value: TCheckBoxState);
    procedure SetAllowGrayed(Value: Boolean);
    procedure SetAlignment(Value: TLeftRight);
  protected
    class function WidgetKind: Int32; override;
    procedure ActionChange(Sender: TObject); override;
    property Alignment: TLeftRight read FAlignment write SetAlignment default taRightJustify;
    property AllowGrayed: Boolean read FAllowGrayed write SetAllowGrayed default False;
    property State: TCheckBoxState read GetState write SetState default cbUnchecked;
  public
    constructor Create(AOwner: TComponent); override;
    property Checked: Boolean read GetChecked write SetChecked stored False default False;
  end;

  TCheckBox = class(TCustomCheckBox)
  published
    property Action;
    property Align;
    property Alignment;
    property AllowGrayed;
    property Anchors;
    property Caption;
    property Checked;
    property Color;
    property Cursor;
    property Enabled;
    property Font;
    property Hint;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property State;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnClick;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

  { Of the radio buttons of one parent, one is checked: checking one clears the others. }
  TRadioButton = class(TCustomCheckBox)
  protected
    class function WidgetKind: Int32; override;
  published
    property Action;
    property Align;
    property Alignment;
    property Anchors;
    property Caption;
    property Checked stored True;
    property Color;
    property Cursor;
    property Enabled;
    property Font;
    property Hint;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

  { A list of lines to choose from; the widget keeps them. }
  TCustomListBox = class(TWinControl)
  private
    FItems: TStrings;
    FSorted: Boolean;
    FItemHeight: Integer;
    procedure SetItems(Value: TStrings);
    function GetItemIndex: Integer;
    procedure SetItemIndex(Value: Integer);
    procedure SetSorted(Value: Boolean);
  protected
    class function WidgetKind: Int32; override;
    procedure Select(Index: Integer); override;
    procedure Loaded; override;
    property ItemHeight: Integer read FItemHeight write FItemHeight default 16;
    { Keeps the items in alphabetical order; items added later take their place in it. }
    property Sorted: Boolean read FSorted write SetSorted default False;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Clear;
    function Count: Integer;
    property ItemIndex: Integer read GetItemIndex write SetItemIndex;
    property Items: TStrings read FItems write SetItems;
  end;

  TListBox = class(TCustomListBox)
  published
    property Align;
    property Anchors;
    property Color;
    property Cursor;
    property Enabled;
    property Font;
    property Hint;
    property ItemHeight;
    property Items;
    property ParentColor default False;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Sorted;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

  { An edit with a list that drops down; csDropDownList only selects from the list. }
  TCustomComboBox = class(TWinControl)
  private
    FItems: TStrings;
    FStyle: TComboBoxStyle;
    FDropDownCount: Integer;
    FSorted: Boolean;
    FMaxLength: Integer;
    FLoadedIndex: Integer;
    FOnChange, FOnSelect, FOnDropDown, FOnCloseUp: TNotifyEvent;
    procedure SetItems(Value: TStrings);
    function GetItemIndex: Integer;
    procedure SetItemIndex(Value: Integer);
    procedure SetStyle(Value: TComboBoxStyle);
    procedure SetSorted(Value: Boolean);
    procedure SetMaxLength(Value: Integer);
    { The widget of another kind for another style: items, text and place carry over. }
    procedure RecreateWidget;
  protected
    class function WidgetKind: Int32; override;
    function HandleKind: Int32; override;
    function GetText: TCaption; override;
    procedure SetText(const Value: TCaption); override;
    procedure Change; override;
    procedure Select(Index: Integer); override;
    procedure Loaded; override;
    property DropDownCount: Integer read FDropDownCount write FDropDownCount default 8;
    property MaxLength: Integer read FMaxLength write SetMaxLength default 0;
    property Sorted: Boolean read FSorted write SetSorted default False;
    property Style: TComboBoxStyle read FStyle write SetStyle default csDropDown;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
    property OnCloseUp: TNotifyEvent read FOnCloseUp write FOnCloseUp;
    property OnDropDown: TNotifyEvent read FOnDropDown write FOnDropDown;
    property OnSelect: TNotifyEvent read FOnSelect write FOnSelect;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Clear;
    property ItemIndex: Integer read GetItemIndex write SetItemIndex default -1;
    property Items: TStrings read FItems write SetItems;
  end;

  TComboBox = class(TCustomComboBox)
  published
    property Align;
    property Anchors;
    property Color;
    property Cursor;
    property DropDownCount;
    property Enabled;
    property Font;
    property Hint;
    property ItemIndex;
    property Items;
    property MaxLength;
    property ParentColor default False;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Sorted;
    property Style;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Text;
    property Visible;
    property OnChange;
    property OnClick;
    property OnCloseUp;
    property OnDblClick;
    property OnDropDown;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnSelect;
  end;

  TScrollBar = class(TWinControl)
  private
    FKind: TScrollBarKind;
    FMin, FMax, FPageSize: Integer;
    FSmallChange, FLargeChange: TScrollBarInc;
    FOnChange: TNotifyEvent;
    FOnScroll: TScrollEvent;
    FUpdating: Boolean;
    procedure SetKind(Value: TScrollBarKind);
    procedure SetMin(Value: Integer);
    procedure SetMax(Value: Integer);
    procedure SetPageSize(Value: Integer);
    function GetPosition: Integer;
    procedure SetPosition(Value: Integer);
    procedure ApplyRange;
  protected
    class function WidgetKind: Int32; override;
    procedure Change; override;
  public
    constructor Create(AOwner: TComponent); override;
    procedure SetParams(APosition, AMin, AMax: Integer);
  published
    property Align;
    property Anchors;
    property Enabled;
    property Hint;
    property Kind: TScrollBarKind read FKind write SetKind default sbHorizontal;
    property LargeChange: TScrollBarInc read FLargeChange write FLargeChange default 1;
    property Max: Integer read FMax write SetMax default 100;
    property Min: Integer read FMin write SetMin default 0;
    property PageSize: Integer read FPageSize write SetPageSize default 0;
    property ParentShowHint;
    property PopupMenu;
    property Position: Integer read GetPosition write SetPosition default 0;
    property ShowHint;
    property SmallChange: TScrollBarInc read FSmallChange write FSmallChange default 1;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnScroll: TScrollEvent read FOnScroll write FOnScroll;
  end;

  { A frame with a caption that holds other controls. }
  TCustomGroupBox = class(TWinControl)
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TGroupBox = class(TCustomGroupBox)
  published
    property Align;
    property Anchors;
    property Caption;
    property Color;
    property Cursor;
    property Enabled;
    property Font;
    property Hint;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnEnter;
    property OnExit;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
  end;

implementation

{ The items of a list box or combo box that keeps them sorted: an added line goes where the order wants it. }
type
  TSortedWidgetStrings = class(TWidgetStrings)
  private
    FSortedFlag: PBoolean;
  public
    constructor Create(AControl: TControl; Sorted: PBoolean);
    function Add(const S: string): Integer; override;
    procedure SortNow;
  end;

constructor TSortedWidgetStrings.Create(AControl: TControl; Sorted: PBoolean);
begin
  inherited Create(AControl);
  FSortedFlag := Sorted;
end;

function TSortedWidgetStrings.Add(const S: string): Integer;
var
  Low, High, Middle: Integer;
begin
  if not FSortedFlag^ then
    Exit(inherited Add(S));
  Low := 0;
  High := Count;
  while Low < High do
  begin
    Middle := (Low + High) div 2;
    if AnsiCompareText(Strings[Middle], S) <= 0 then
      Low := Middle + 1
    else
      High := Middle;
  end;
  Insert(Low, S);
  Result := Low;
end;

procedure TSortedWidgetStrings.SortNow;
var
  Lines: TStringList;
begin
  Lines := TStringList.Create;
  try
    Lines.Assign(Self);
    Lines.CaseSensitive := False;
    Lines.Sort;
    BeginUpdate;
    try
      Clear;
      AddStrings(Lines);
    finally
      EndUpdate;
    end;
  finally
    Lines.Free;
  end;
end;

{ TCustomLabel }

constructor TCustomLabel.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FAutoSize := True;
  FTransparent := True;
  FShowAccelChar := True;
  FColor := clBtnFace;
  ControlStyle := ControlStyle + [csSetCaption];
  SetBounds(0, 0, 65, 17);
end;

class function TCustomLabel.WidgetKind: Int32;
begin
  Result := TQ_LABEL;
end;

class function TCustomLabel.TakesTabOrder: Boolean;
begin
  Result := False;
end;

procedure TCustomLabel.ApplyAlignment;
const
  Codes: array[TAlignment] of Int32 = (0, 1, 2);
begin
  Check(tq_set_alignment(FHandle, Codes[FAlignment], Ord(FWordWrap)));
end;

procedure TCustomLabel.SetAlignment(Value: TAlignment);
begin
  FAlignment := Value;
  ApplyAlignment;
end;

procedure TCustomLabel.SetWordWrap(Value: Boolean);
begin
  FWordWrap := Value;
  ApplyAlignment;
  AdjustSize;
end;

procedure TCustomLabel.SetAutoSize(Value: Boolean);
begin
  FAutoSize := Value;
  AdjustSize;
end;

procedure TCustomLabel.AdjustSize;
var
  Size: TSize;
begin
  if not FAutoSize or (csLoading in ComponentState) then
    Exit;
  Size := PreferredSize;
  { A wrapped label keeps its width and grows down. }
  if FWordWrap then
    SetBounds(FLeft, FTop, FWidth, Size.cy)
  else
    SetBounds(FLeft, FTop, Size.cx, Size.cy);
end;

procedure TCustomLabel.SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
var
  Size: TSize;
begin
  if FAutoSize and not FWordWrap and (Align = alNone) and not (csLoading in ComponentState) then
  begin
    Size := PreferredSize;
    AWidth := Size.cx;
    AHeight := Size.cy;
  end;
  inherited SetBounds(ALeft, ATop, AWidth, AHeight);
end;

procedure TCustomLabel.TextChanged;
begin
  inherited TextChanged;
  AdjustSize;
end;

procedure TCustomLabel.ApplyFont;
begin
  inherited ApplyFont;
  AdjustSize;
end;

procedure TCustomLabel.Loaded;
begin
  inherited Loaded;
  AdjustSize;
end;

procedure TCustomLabel.SetFocusControl(Value: TWinControl);
begin
  if FFocusControl <> nil then
    FFocusControl.RemoveFreeNotification(Self);
  FFocusControl := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
end;

procedure TCustomLabel.SetShowAccelChar(Value: Boolean);
begin
  if FShowAccelChar = Value then
    Exit;
  FShowAccelChar := Value;
  Check(tq_set_accelerators(FHandle, Ord(Value)));
  AdjustSize;
end;

{ The key that the caption's "&" marks, in upper case, or 0; "&&" is a literal "&". }
function AcceleratorOf(const Caption: string): Word;
var
  I: Integer;
begin
  I := 1;
  while I < Length(Caption) do
  begin
    if Caption[I] = '&' then
    begin
      if Caption[I + 1] <> '&' then
        Exit(Ord(UpCase(Caption[I + 1])));
      Inc(I);
    end;
    Inc(I);
  end;
  Result := 0;
end;

function TCustomLabel.DialogKey(Key: Word; Shift: TShiftState): Boolean;
begin
  Result := FShowAccelChar and (Shift = [ssAlt]) and (FFocusControl <> nil) and FFocusControl.CanFocus and
    (Key <> 0) and (AcceleratorOf(Caption) = Key);
  if Result then
    FFocusControl.SetFocus;
end;

procedure TCustomLabel.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FFocusControl) then
    FFocusControl := nil;
end;

class function TCustomLabel.FreeNotifiedNotification: CodePointer;
begin
  Result := @TCustomLabel.Notification;
end;

{ TCustomEdit }

constructor TCustomEdit.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  TabStop := True;
  FColor := clWindow;
  FParentColor := False;
  ControlStyle := ControlStyle + [csSetCaption];
  SetBounds(0, 0, 121, 23);
end;

class function TCustomEdit.WidgetKind: Int32;
begin
  Result := TQ_EDIT;
end;

function TCustomEdit.GetText: TCaption;
begin
  Result := '';
  Check(tq_get_text(FHandle, @PutString, @Result));
end;

procedure TCustomEdit.SetText(const Value: TCaption);
begin
  if GetText = Value then
    Exit;
  { The widget reports the change, which runs OnChange. }
  Check(tq_set_text(FHandle, TextPtr(Value), Length(Value)));
end;

procedure TCustomEdit.Change;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TCustomEdit.KeyPress(var Key: Char);
begin
  inherited KeyPress(Key);
  case FCharCase of
    ecUpperCase: Key := UpCase(Key);
    ecLowerCase: Key := LowerCase(Key);
  end;
end;

procedure TCustomEdit.SetCharCase(Value: TEditCharCase);
begin
  FCharCase := Value;
  case Value of
    ecUpperCase: Text := UTF8Encode(WideUpperCase(UTF8Decode(Text)));
    ecLowerCase: Text := UTF8Encode(WideLowerCase(UTF8Decode(Text)));
  end;
end;

procedure TCustomEdit.SetMaxLength(Value: Integer);
begin
  if Value < 0 then
    Value := 0;
  FMaxLength := Value;
  if WidgetKind = TQ_EDIT then
    Check(tq_set_max_length(FHandle, Value));
end;

procedure TCustomEdit.SetPasswordChar(Value: Char);
begin
  FPasswordChar := Value;
  if WidgetKind = TQ_EDIT then
    Check(tq_set_password_char(FHandle, Ord(Value <> #0)));
end;

procedure TCustomEdit.SetReadOnly(Value: Boolean);
begin
  FReadOnly := Value;
  Check(tq_set_read_only(FHandle, Ord(Value)));
end;

function TCustomEdit.GetSelStart: Integer;
var
  Start, Len: Int32;
begin
  Check(tq_get_selection(FHandle, Start, Len));
  Result := Start;
end;

function TCustomEdit.GetSelLength: Integer;
var
  Start, Len: Int32;
begin
  Check(tq_get_selection(FHandle, Start, Len));
  Result := Len;
end;

procedure TCustomEdit.SetSelStart(Value: Integer);
begin
  Check(tq_set_selection(FHandle, Value, 0));
end;

procedure TCustomEdit.SetSelLength(Value: Integer);
begin
  Check(tq_set_selection(FHandle, SelStart, Value));
end;

{ Selections count characters; the text is UTF-8, so they are counted in code points here. }
function TCustomEdit.GetSelText: string;
var
  Wide: UnicodeString;
begin
  Wide := UTF8Decode(Text);
  Result := UTF8Encode(Copy(Wide, SelStart + 1, SelLength));
end;

procedure TCustomEdit.SetSelText(const Value: string);
var
  Wide: UnicodeString;
  Start: Integer;
begin
  Wide := UTF8Decode(Text);
  Start := SelStart;
  Delete(Wide, Start + 1, SelLength);
  Insert(UTF8Decode(Value), Wide, Start + 1);
  Text := UTF8Encode(Wide);
  SetSelStart(Start + Length(UTF8Decode(Value)));
end;

procedure TCustomEdit.Clear;
begin
  Text := '';
end;

procedure TCustomEdit.SelectAll;
begin
  Check(tq_set_selection(FHandle, 0, Length(UTF8Decode(Text))));
end;

{ TCustomMemo }

constructor TCustomMemo.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FLines := TWidgetStrings.Create(Self);
  FWordWrap := True;
  FWantReturns := True;
  SetBounds(0, 0, 185, 89);
end;

destructor TCustomMemo.Destroy;
begin
  FreeAndNil(FLines);
  inherited Destroy;
end;

class function TCustomMemo.WidgetKind: Int32;
begin
  Result := TQ_MEMO;
end;

procedure TCustomMemo.SetLines(Value: TStrings);
begin
  FLines.Assign(Value);
end;

procedure TCustomMemo.SetWordWrap(Value: Boolean);
begin
  FWordWrap := Value;
  Check(tq_set_alignment(FHandle, 0, Ord(Value)));
end;

procedure TCustomMemo.KeyPress(var Key: Char);
begin
  inherited KeyPress(Key);
  if ((Key = #13) and not FWantReturns) or ((Key = #9) and not FWantTabs) then
    Key := #0;
end;

function TCustomMemo.WantsKey(Key: Word; Shift: TShiftState): Boolean;
begin
  Result := (Key = VK_RETURN) and FWantReturns;
end;

{ TButtonControl }

constructor TButtonControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  TabStop := True;
end;

{ TCustomButton }

constructor TCustomButton.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csSetCaption];
  SetBounds(0, 0, 75, 25);
end;

class function TCustomButton.WidgetKind: Int32;
begin
  Result := TQ_BUTTON;
end;

procedure TCustomButton.KeyDown(var Key: Word; Shift: TShiftState);
begin
  inherited KeyDown(Key, Shift);
  { A button with the focus runs on Return, whichever the default button is. }
  if (Key = VK_RETURN) and (Shift = []) then
  begin
    Key := 0;
    Click;
  end;
end;

function TCustomButton.WantsKey(Key: Word; Shift: TShiftState): Boolean;
begin
  Result := Key = VK_RETURN;
end;

function TCustomButton.DialogKey(Key: Word; Shift: TShiftState): Boolean;
begin
  Result := (Shift = []) and (((Key = VK_RETURN) and FDefault) or ((Key = VK_ESCAPE) and FCancel));
  if Result then
    Click;
end;

procedure TCustomButton.Click;
var
  Form: TWinControl;
begin
  inherited Click;
  if FModalResult = mrNone then
    Exit;
  Form := GetParentForm(Self);
  if Form is TCustomForm then
    TCustomForm(Form).ModalResult := FModalResult;
end;

{ TCustomCheckBox }

constructor TCustomCheckBox.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csSetCaption];
  FAlignment := taRightJustify;
  SetBounds(0, 0, 97, 17);
end;

class function TCustomCheckBox.WidgetKind: Int32;
begin
  Result := TQ_CHECKBOX;
end;

function TCustomCheckBox.GetChecked: Boolean;
begin
  Result := GetState = cbChecked;
end;

procedure TCustomCheckBox.SetChecked(Value: Boolean);
begin
  if Value then
    SetState(cbChecked)
  else
    SetState(cbUnchecked);
end;

procedure TCustomCheckBox.ActionChange(Sender: TObject);
begin
  inherited ActionChange(Sender);
  if Sender is TCustomAction then
    Check(tq_set_checked(FHandle, Ord(TCustomAction(Sender).Checked)));
end;

function TCustomCheckBox.GetState: TCheckBoxState;
var
  Value: Int32;
begin
  Check(tq_get_checked(FHandle, Value));
  case Value of
    0: Result := cbUnchecked;
    1: Result := cbChecked;
  else
    Result := cbGrayed;
  end;
end;

procedure TCustomCheckBox.SetState(Value: TCheckBoxState);
const
  Bridged: array[TCheckBoxState] of Int32 = (0, 1, 2);
begin
  if GetState = Value then
    Exit;
  Check(tq_set_checked(FHandle, Bridged[Value]));
  { Reading a form sets what the designer saw; only the program's own change is a click. }
  if not (csLoading in ComponentState) then
    Click;
end;

procedure TCustomCheckBox.SetAllowGrayed(Value: Boolean);
begin
  FAllowGrayed := Value;
  Check(tq_set_allow_grayed(FHandle, Ord(Value)));
end;

procedure TCustomCheckBox.SetAlignment(Value: TLeftRight);
begin
  FAlignment := Value;
  Check(tq_set_alignment(FHandle, Ord(Value), 0));
end;

{ TRadioButton }

class function TRadioButton.WidgetKind: Int32;
begin
  Result := TQ_RADIOBUTTON;
end;

{ TCustomListBox }

constructor TCustomListBox.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TSortedWidgetStrings.Create(Self, @FSorted);
  FItemHeight := 16;
  TabStop := True;
  FColor := clWindow;
  FParentColor := False;
  SetBounds(0, 0, 121, 97);
end;

destructor TCustomListBox.Destroy;
begin
  FreeAndNil(FItems);
  inherited Destroy;
end;

class function TCustomListBox.WidgetKind: Int32;
begin
  Result := TQ_LISTBOX;
end;

procedure TCustomListBox.SetItems(Value: TStrings);
begin
  FItems.Assign(Value);
  if FSorted then
    TSortedWidgetStrings(FItems).SortNow;
end;

function TCustomListBox.GetItemIndex: Integer;
var
  Index: Int32;
begin
  Check(tq_get_index(FHandle, Index));
  Result := Index;
end;

procedure TCustomListBox.SetItemIndex(Value: Integer);
begin
  if (Value < -1) or (Value >= FItems.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  Check(tq_set_index(FHandle, Value));
end;

procedure TCustomListBox.SetSorted(Value: Boolean);
begin
  FSorted := Value;
  if Value and not (csLoading in ComponentState) then
    TSortedWidgetStrings(FItems).SortNow;
end;

procedure TCustomListBox.Loaded;
begin
  inherited Loaded;
  if FSorted then
    TSortedWidgetStrings(FItems).SortNow;
end;

procedure TCustomListBox.Select(Index: Integer);
begin
  Click;
end;

procedure TCustomListBox.Clear;
begin
  FItems.Clear;
end;

function TCustomListBox.Count: Integer;
begin
  Result := FItems.Count;
end;

{ TCustomComboBox }

constructor TCustomComboBox.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TSortedWidgetStrings.Create(Self, @FSorted);
  FDropDownCount := 8;
  FLoadedIndex := -1;
  TabStop := True;
  FColor := clWindow;
  FParentColor := False;
  SetBounds(0, 0, 145, 23);
end;

destructor TCustomComboBox.Destroy;
begin
  FreeAndNil(FItems);
  inherited Destroy;
end;

class function TCustomComboBox.WidgetKind: Int32;
begin
  Result := TQ_COMBOBOX;
end;

function TCustomComboBox.HandleKind: Int32;
begin
  if FStyle in [csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable] then
    Result := TQ_COMBOBOX_LIST
  else
    Result := TQ_COMBOBOX;
end;

procedure TCustomComboBox.RecreateWidget;
var
  Lines: TStringList;
  Index, W, H: Integer;
  Previous: TTqHandle;
  Typed: string;
  AParent: TWinControl;
begin
  Lines := TStringList.Create;
  try
    Lines.Assign(FItems);
    Index := ItemIndex;
    Typed := Text;
    AParent := FParent;
    if AParent <> nil then
      Parent := nil;
    Previous := FHandle;
    tq_set_handler(Previous, nil, nil);
    W := FWidth;
    H := FHeight;
    CreateHandle;
    FWidth := W;
    FHeight := H;
    tq_destroy(Previous);
    Check(tq_set_name(FHandle, TextPtr(Name), Length(Name)));
    FItems.Assign(Lines);
    if AParent <> nil then
      Parent := AParent;
    Check(tq_set_enabled(FHandle, Ord(Enabled)));
    ApplyColor;
    if not FFont.IsDefault then
      ApplyFont;
    UpdateHint;
    if FMaxLength > 0 then
      SetMaxLength(FMaxLength);
    if Index >= 0 then
      SetItemIndex(Index)
    else if FStyle = csDropDown then
      SetText(Typed);
  finally
    Lines.Free;
  end;
end;

procedure TCustomComboBox.SetStyle(Value: TComboBoxStyle);
var
  WasList: Boolean;
begin
  WasList := FStyle in [csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable];
  FStyle := Value;
  if WasList <> (Value in [csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable]) then
    RecreateWidget;
end;

procedure TCustomComboBox.SetItems(Value: TStrings);
begin
  FItems.Assign(Value);
  if FSorted then
    TSortedWidgetStrings(FItems).SortNow;
end;

function TCustomComboBox.GetItemIndex: Integer;
var
  Index: Int32;
begin
  Check(tq_get_index(FHandle, Index));
  Result := Index;
end;

procedure TCustomComboBox.SetItemIndex(Value: Integer);
begin
  { A form stores the index before its items: Loaded sets it again. }
  if csLoading in ComponentState then
  begin
    FLoadedIndex := Value;
    Exit;
  end;
  if (Value < -1) or (Value >= FItems.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  Check(tq_set_index(FHandle, Value));
end;

procedure TCustomComboBox.SetSorted(Value: Boolean);
begin
  FSorted := Value;
  if Value and not (csLoading in ComponentState) then
    TSortedWidgetStrings(FItems).SortNow;
end;

procedure TCustomComboBox.SetMaxLength(Value: Integer);
begin
  if Value < 0 then
    Value := 0;
  FMaxLength := Value;
end;

function TCustomComboBox.GetText: TCaption;
begin
  Result := '';
  Check(tq_get_text(FHandle, @PutString, @Result));
end;

procedure TCustomComboBox.SetText(const Value: TCaption);
var
  Index: Integer;
begin
  if GetText = Value then
    Exit;
  if FStyle = csDropDown then
    Check(tq_set_text(FHandle, TextPtr(Value), Length(Value)))
  else
  begin
    { A list only selects: the text names an item, or none. }
    Index := FItems.IndexOf(Value);
    if not (csLoading in ComponentState) then
      Check(tq_set_index(FHandle, Index));
  end;
end;

procedure TCustomComboBox.Change;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TCustomComboBox.Select(Index: Integer);
begin
  if Assigned(FOnSelect) then
    FOnSelect(Self)
  else
    Change;
end;

procedure TCustomComboBox.Loaded;
begin
  inherited Loaded;
  if FSorted then
    TSortedWidgetStrings(FItems).SortNow;
  if (FLoadedIndex >= 0) and (FLoadedIndex < FItems.Count) then
    SetItemIndex(FLoadedIndex);
  FLoadedIndex := -1;
end;

procedure TCustomComboBox.Clear;
begin
  FItems.Clear;
  if FStyle = csDropDown then
    SetText('');
end;

{ TScrollBar }

constructor TScrollBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FMax := 100;
  FSmallChange := 1;
  FLargeChange := 1;
  TabStop := True;
  SetBounds(0, 0, 121, 17);
  ApplyRange;
end;

class function TScrollBar.WidgetKind: Int32;
begin
  Result := TQ_SCROLLBAR;
end;

procedure TScrollBar.ApplyRange;
begin
  FUpdating := True;
  try
    Check(tq_set_range(FHandle, FMin, FMax, FPageSize));
  finally
    FUpdating := False;
  end;
end;

procedure TScrollBar.SetKind(Value: TScrollBarKind);
begin
  if FKind = Value then
    Exit;
  FKind := Value;
  Check(tq_set_orientation(FHandle, Ord(Value = sbVertical)));
  if not (csLoading in ComponentState) then
    SetBounds(FLeft, FTop, FHeight, FWidth);
end;

procedure TScrollBar.SetParams(APosition, AMin, AMax: Integer);
begin
  if AMax < AMin then
    raise EInvalidOperation.Create('A scroll bar''s Max cannot be less than its Min');
  FMin := AMin;
  FMax := AMax;
  ApplyRange;
  SetPosition(APosition);
end;

procedure TScrollBar.SetMin(Value: Integer);
begin
  if Value > FMax then
    FMax := Value;
  FMin := Value;
  ApplyRange;
end;

procedure TScrollBar.SetMax(Value: Integer);
begin
  if Value < FMin then
    FMin := Value;
  FMax := Value;
  ApplyRange;
end;

procedure TScrollBar.SetPageSize(Value: Integer);
begin
  if Value < 0 then
    Value := 0;
  FPageSize := Value;
  ApplyRange;
end;

function TScrollBar.GetPosition: Integer;
var
  Value: Int32;
begin
  Check(tq_get_position(FHandle, Value));
  Result := Value;
end;

procedure TScrollBar.SetPosition(Value: Integer);
begin
  if Value < FMin then
    Value := FMin;
  if Value > FMax then
    Value := FMax;
  Check(tq_set_position(FHandle, Value));
end;

procedure TScrollBar.Change;
var
  Where: Integer;
begin
  if FUpdating then
    Exit;
  if Assigned(FOnScroll) then
  begin
    Where := Position;
    FOnScroll(Self, scPosition, Where);
    if Where <> Position then
      SetPosition(Where);
  end;
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

{ TCustomGroupBox }

constructor TCustomGroupBox.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csSetCaption];
  SetBounds(0, 0, 185, 105);
end;

class function TCustomGroupBox.WidgetKind: Int32;
begin
  Result := TQ_GROUPBOX;
end;

initialization
  RegisterClasses([TLabel, TEdit, TMemo, TButton, TCheckBox, TRadioButton, TListBox, TComboBox, TScrollBar,
    TGroupBox]);
end.
