{ The action tool bar: a bar of buttons, one for each item of its entry in an action manager's ActionBars. }
unit ActnCtrls;

interface

uses
  Classes, SysUtils, Controls, ActnList, ActnMan;

type
  { A bar that docks along a side of its form. }
  TCustomActionDockBar = class(TCustomActionBar)
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TCustomActionToolBar = class(TCustomActionDockBar);

  TActionToolBar = class(TCustomActionToolBar)
  published
    property ActionManager;
    property Align default alTop;
    property Anchors;
    property ColorMap;
    property Enabled;
    property Font;
    property Hint;
    property Orientation;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Spacing;
    property Visible;
    property OnClick;
    property OnResize;
  end;

implementation

constructor TCustomActionDockBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Align := alTop;
end;

initialization
  RegisterClasses([TActionToolBar]);
end.
