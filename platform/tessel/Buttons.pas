{ Buttons with pictures: TBitBtn, a push button with a glyph and standard kinds, and TSpeedButton, a flat button
  that stays down in its group. }
unit Buttons;

interface

uses
  Tessel, TesselQt, Classes, SysUtils, Graphics, Controls, StdCtrls;

type
  TButtonLayout = (blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom);
  TBitBtnKind = (bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll);
  TNumGlyphs = 1..4;

  { A push button with a glyph. A standard kind gives it its caption and modal result. }
  TBitBtn = class(TButton)
  private
    FGlyph: TBitmap;
    FKind: TBitBtnKind;
    FLayout: TButtonLayout;
    FMargin, FSpacing: Integer;
    FNumGlyphs: TNumGlyphs;
    procedure SetGlyph(Value: TBitmap);
    procedure SetKind(Value: TBitBtnKind);
    procedure GlyphChanged(Sender: TObject);
    function IsCustom: Boolean;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Caption stored IsCustom;
    property Glyph: TBitmap read FGlyph write SetGlyph stored IsCustom;
    property Kind: TBitBtnKind read FKind write SetKind default bkCustom;
    property Layout: TButtonLayout read FLayout write FLayout default blGlyphLeft;
    property Margin: Integer read FMargin write FMargin default -1;
    property ModalResult stored IsCustom;
    property NumGlyphs: TNumGlyphs read FNumGlyphs write FNumGlyphs default 1;
    property Spacing: Integer read FSpacing write FSpacing default 4;
  end;

  { A button without the focus. With a GroupIndex it stays down when clicked and lets the others of its group up;
    AllowAllUp lets a click raise the one that is down. }
  TSpeedButton = class(TGraphicControl)
  private
    FGlyph: TBitmap;
    FGroupIndex: Integer;
    FDown: Boolean;
    FAllowAllUp: Boolean;
    FFlat: Boolean;
    FLayout: TButtonLayout;
    FMargin, FSpacing: Integer;
    FNumGlyphs: TNumGlyphs;
    procedure SetGlyph(Value: TBitmap);
    procedure SetDown(Value: Boolean);
    procedure SetGroupIndex(Value: Integer);
    procedure SetAllowAllUp(Value: Boolean);
    procedure GlyphChanged(Sender: TObject);
    procedure ShowDown;
    { Lets the other buttons of the group up. }
    procedure ReleaseOthers;
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Click; override;
  published
    property Action;
    property AllowAllUp: Boolean read FAllowAllUp write SetAllowAllUp default False;
    property Anchors;
    property Caption;
    property Down: Boolean read FDown write SetDown default False;
    property Enabled;
    property Flat: Boolean read FFlat write FFlat default False;
    property Font;
    property Glyph: TBitmap read FGlyph write SetGlyph;
    property GroupIndex: Integer read FGroupIndex write SetGroupIndex default 0;
    property Hint;
    property Layout: TButtonLayout read FLayout write FLayout default blGlyphLeft;
    property Margin: Integer read FMargin write FMargin default -1;
    property NumGlyphs: TNumGlyphs read FNumGlyphs write FNumGlyphs default 1;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Spacing: Integer read FSpacing write FSpacing default 4;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

implementation

const
  KindCaptions: array[TBitBtnKind] of string = ('', '&OK', '&Cancel', '&Help', '&Yes', '&No', '&Close', '&Abort',
    '&Retry', '&Ignore', '&All');
  KindResults: array[TBitBtnKind] of TModalResult = (mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrClose, mrAbort,
    mrRetry, mrIgnore, mrAll);

procedure ShowGlyph(Handle: TTqHandle; Glyph: TBitmap);
begin
  if Glyph.Empty then
    Check(tq_set_image(Handle, 0))
  else
    Check(tq_set_image(Handle, Glyph.ImageHandle));
end;

{ TBitBtn }

constructor TBitBtn.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FGlyph := TBitmap.Create;
  FGlyph.OnChange := GlyphChanged;
  FMargin := -1;
  FSpacing := 4;
  FNumGlyphs := 1;
end;

destructor TBitBtn.Destroy;
begin
  inherited Destroy;
  FGlyph.Free;
end;

procedure TBitBtn.SetGlyph(Value: TBitmap);
begin
  FGlyph.Assign(Value);
  GlyphChanged(Self);
end;

procedure TBitBtn.GlyphChanged(Sender: TObject);
begin
  ShowGlyph(FHandle, FGlyph);
end;

procedure TBitBtn.SetKind(Value: TBitBtnKind);
begin
  FKind := Value;
  if Value = bkCustom then
    Exit;
  Caption := KindCaptions[Value];
  ModalResult := KindResults[Value];
  Default := Value in [bkOK, bkYes];
  Cancel := Value in [bkCancel, bkNo];
end;

function TBitBtn.IsCustom: Boolean;
begin
  Result := FKind = bkCustom;
end;

{ TSpeedButton }

constructor TSpeedButton.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FGlyph := TBitmap.Create;
  FGlyph.OnChange := GlyphChanged;
  FMargin := -1;
  FSpacing := 4;
  FNumGlyphs := 1;
  SetBounds(0, 0, 23, 22);
end;

destructor TSpeedButton.Destroy;
begin
  inherited Destroy;
  FGlyph.Free;
end;

class function TSpeedButton.WidgetKind: Int32;
begin
  Result := TQ_TOOLBUTTON;
end;

procedure TSpeedButton.SetGlyph(Value: TBitmap);
begin
  FGlyph.Assign(Value);
  GlyphChanged(Self);
end;

procedure TSpeedButton.GlyphChanged(Sender: TObject);
begin
  ShowGlyph(FHandle, FGlyph);
end;

procedure TSpeedButton.ShowDown;
begin
  Check(tq_set_checked(FHandle, Ord(FDown)));
end;

procedure TSpeedButton.ReleaseOthers;
var
  I: Integer;
  Other: TControl;
begin
  if (FGroupIndex = 0) or (Parent = nil) then
    Exit;
  for I := 0 to Parent.ControlCount - 1 do
  begin
    Other := Parent.Controls[I];
    if (Other <> Self) and (Other is TSpeedButton) and (TSpeedButton(Other).FGroupIndex = FGroupIndex) and
      TSpeedButton(Other).FDown then
    begin
      TSpeedButton(Other).FDown := False;
      TSpeedButton(Other).ShowDown;
    end;
  end;
end;

procedure TSpeedButton.SetDown(Value: Boolean);
begin
  if FGroupIndex = 0 then
    Value := False;
  { The one that is down stays down, unless the group may be all up. }
  if not Value and FDown and not FAllowAllUp and not (csLoading in ComponentState) then
    Value := True;
  FDown := Value;
  ShowDown;
  if Value then
    ReleaseOthers;
end;

procedure TSpeedButton.SetGroupIndex(Value: Integer);
begin
  FGroupIndex := Value;
  if Value = 0 then
  begin
    FDown := False;
    ShowDown;
  end;
end;

procedure TSpeedButton.SetAllowAllUp(Value: Boolean);
var
  I: Integer;
  Other: TControl;
begin
  FAllowAllUp := Value;
  if (FGroupIndex = 0) or (Parent = nil) then
    Exit;
  for I := 0 to Parent.ControlCount - 1 do
  begin
    Other := Parent.Controls[I];
    if (Other is TSpeedButton) and (TSpeedButton(Other).FGroupIndex = FGroupIndex) then
      TSpeedButton(Other).FAllowAllUp := Value;
  end;
end;

procedure TSpeedButton.Click;
begin
  { The widget toggled itself; the group decides what shows. }
  if FGroupIndex <> 0 then
    SetDown(not FDown or not FAllowAllUp)
  else
    ShowDown;
  inherited Click;
end;

initialization
  RegisterClasses([TBitBtn, TSpeedButton]);
end.
