{ The common controls: page controls with their tab sheets, track bars, progress bars, up-downs, status bars and
  tool bars with their buttons. }
unit ComCtrls;

interface

uses
  Tessel, TesselQt, Classes, SysUtils, Types, Graphics, Controls, StdCtrls;

type
  TTabSheet = class;

  TTabChangingEvent = procedure(Sender: TObject; var AllowChange: Boolean) of object;

  { Pages on tabs: its tab sheets are its pages, in their order, and ActivePage is the one shown. }
  TPageControl = class(TWinControl)
  private
    FPages: TList;
    FOnChange: TNotifyEvent;
    FOnChanging: TTabChangingEvent;
    FActivePageIndex: Integer;
    { While the program changes the pages, the widget's reports of it are no user's choice. }
    FQuiet: Integer;
    function GetPage(Index: Integer): TTabSheet;
    function GetPageCount: Integer;
    function GetActivePage: TTabSheet;
    procedure SetActivePage(Value: TTabSheet);
    function GetActivePageIndex: Integer;
    procedure SetActivePageIndex(Value: Integer);
  protected
    class function WidgetKind: Int32; override;
    procedure InsertControl(AControl: TControl); override;
    procedure RemoveControl(AControl: TControl); override;
    procedure Select(Index: Integer); override;
    procedure Loaded; override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure SelectNextPage(GoForward: Boolean);
    property ActivePageIndex: Integer read GetActivePageIndex write SetActivePageIndex;
    property PageCount: Integer read GetPageCount;
    property Pages[Index: Integer]: TTabSheet read GetPage;
  published
    property ActivePage: TTabSheet read GetActivePage write SetActivePage;
    property Align;
    property Anchors;
    property Enabled;
    property Font;
    property Hint;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
    property OnChanging: TTabChangingEvent read FOnChanging write FOnChanging;
    property OnEnter;
    property OnExit;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
  end;

  { One page of a page control; its caption is the tab's. The page control gives it its place. }
  TTabSheet = class(TWinControl)
  private
    FPageControl: TPageControl;
    FOnShow, FOnHide: TNotifyEvent;
    function GetPageIndex: Integer;
    procedure SetPageIndex(Value: Integer);
    procedure SetPageControl(Value: TPageControl);
  protected
    class function WidgetKind: Int32; override;
    procedure HandleEvent(var Event: TTqEvent); override;
    procedure ReadState(Reader: TReader); override;
  public
    destructor Destroy; override;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer); override;
    property PageControl: TPageControl read FPageControl write SetPageControl;
  published
    property Caption;
    property Enabled;
    property Font;
    property Hint;
    property PageIndex: Integer read GetPageIndex write SetPageIndex stored False;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Tag;
    property OnEnter;
    property OnExit;
    property OnHide: TNotifyEvent read FOnHide write FOnHide;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
    property OnShow: TNotifyEvent read FOnShow write FOnShow;
  end;

  TTrackBarOrientation = (trHorizontal, trVertical);
  TUDOrientation = (udHorizontal, udVertical);
  TProgressBarOrientation = (pbHorizontal, pbVertical);

  { A position within a range, which the widget keeps; OnChange follows every change of it. }
  TRangeControl = class(TWinControl)
  private
    FMin, FMax: Integer;
    { The position a form file gives, kept until its range has been read too: Max may come after it. }
    FLoadedPosition: Integer;
    FPositionLoaded: Boolean;
    FOnChange: TNotifyEvent;
    procedure SetMin(Value: Integer);
    procedure SetMax(Value: Integer);
    function GetPosition: Integer;
    procedure SetPosition(Value: Integer);
  protected
    FStep: Integer;
    procedure ApplyRange; virtual;
    procedure Change; override;
    procedure Loaded; override;
    property Max: Integer read FMax write SetMax;
    property Min: Integer read FMin write SetMin default 0;
    property Position: Integer read GetPosition write SetPosition default 0;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TTrackBar = class(TRangeControl)
  private
    FOrientation: TTrackBarOrientation;
    FFrequency: Integer;
    procedure SetOrientation(Value: TTrackBarOrientation);
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align;
    property Anchors;
    property Enabled;
    property Frequency: Integer read FFrequency write FFrequency default 1;
    property Hint;
    property Max default 10;
    property Min;
    property Orientation: TTrackBarOrientation read FOrientation write SetOrientation default trHorizontal;
    property ParentShowHint;
    property PopupMenu;
    property Position;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnChange;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyUp;
  end;

  TProgressBar = class(TRangeControl)
  private
    FOrientation: TProgressBarOrientation;
    procedure SetOrientation(Value: TProgressBarOrientation);
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
    procedure StepIt;
    procedure StepBy(Delta: Integer);
  published
    property Align;
    property Anchors;
    property Enabled;
    property Hint;
    property Max default 100;
    property Min;
    property Orientation: TProgressBarOrientation read FOrientation write SetOrientation default pbHorizontal;
    property ParentShowHint;
    property Position;
    property ShowHint;
    property Step: Integer read FStep write FStep default 10;
    property Tag;
    property Visible;
  end;

  { Arrows that step a number up and down; with an Associate, that control's text shows the number. }
  TUpDown = class(TRangeControl)
  private
    FAssociate: TWinControl;
    FIncrement: Integer;
    FOrientation: TUDOrientation;
    procedure SetAssociate(Value: TWinControl);
    procedure SetIncrement(Value: Integer);
  protected
    class function WidgetKind: Int32; override;
    procedure ApplyRange; override;
    procedure Change; override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    class function FreeNotifiedNotification: CodePointer; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Anchors;
    property Associate: TWinControl read FAssociate write SetAssociate;
    property Enabled;
    property Hint;
    property Increment: Integer read FIncrement write SetIncrement default 1;
    property Max default 100;
    property Min;
    property Orientation: TUDOrientation read FOrientation write FOrientation default udVertical;
    property ParentShowHint;
    property Position;
    property ShowHint;
    property TabOrder;
    property TabStop;
    property Tag;
    property Visible;
    property OnChange;
    property OnEnter;
    property OnExit;
  end;

  TStatusBar = class;

  { A panel of a status bar: its text, and its width (the last panel takes the rest of the bar). }
  TStatusPanel = class(TCollectionItem)
  private
    FText: string;
    FWidth: Integer;
    procedure SetText(const Value: string);
    procedure SetWidth(Value: Integer);
  protected
    function GetDisplayName: string; override;
  public
    constructor Create(ACollection: TCollection); override;
  published
    property Text: string read FText write SetText;
    property Width: Integer read FWidth write SetWidth default 50;
  end;

  TStatusPanels = class(TOwnedCollection)
  private
    function GetItem(Index: Integer): TStatusPanel;
  protected
    procedure Update(Item: TCollectionItem); override;
  public
    constructor Create(AOwner: TStatusBar);
    function Add: TStatusPanel;
    property Items[Index: Integer]: TStatusPanel read GetItem; default;
  end;

  { The bar at the bottom of a form: its panels, or with SimplePanel one line of text across it. }
  TStatusBar = class(TWinControl)
  private
    FPanels: TStatusPanels;
    FSimplePanel: Boolean;
    FSimpleText: string;
    FSizeGrip: Boolean;
    procedure SetPanels(Value: TStatusPanels);
    procedure SetSimplePanel(Value: Boolean);
    procedure SetSimpleText(const Value: string);
    procedure ApplyPanels;
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Align default alBottom;
    property Anchors;
    property Color;
    property Font;
    property Hint;
    property Panels: TStatusPanels read FPanels write SetPanels;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property SimplePanel: Boolean read FSimplePanel write SetSimplePanel default False;
    property SimpleText: string read FSimpleText write SetSimpleText;
    property SizeGrip: Boolean read FSizeGrip write FSizeGrip default True;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnResize;
  end;

  TToolButtonStyle = (tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider);

  { A row of tool buttons along the top of a form. }
  TToolBar = class(TWinControl)
  private
    FButtonWidth, FButtonHeight: Integer;
    FFlat, FShowCaptions: Boolean;
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align default alTop;
    property Anchors;
    property ButtonHeight: Integer read FButtonHeight write FButtonHeight default 22;
    property ButtonWidth: Integer read FButtonWidth write FButtonWidth default 23;
    property Color;
    property Enabled;
    property Flat: Boolean read FFlat write FFlat default True;
    property Font;
    property Hint;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowCaptions: Boolean read FShowCaptions write FShowCaptions default False;
    property ShowHint;
    property Tag;
    property Visible;
    property OnClick;
    property OnResize;
  end;

  { A button of a tool bar. tbsCheck keeps it down; with Grouped, the checked ones of a run of buttons are one. }
  TToolButton = class(TGraphicControl)
  private
    FStyle: TToolButtonStyle;
    FDown, FGrouped, FAllowAllUp: Boolean;
    FImageIndex: Integer;
    procedure SetDown(Value: Boolean);
    procedure SetStyle(Value: TToolButtonStyle);
    procedure ShowDown;
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
    procedure Click; override;
  published
    property Action;
    property AllowAllUp: Boolean read FAllowAllUp write FAllowAllUp default False;
    property Caption;
    property Down: Boolean read FDown write SetDown default False;
    property Enabled;
    property Grouped: Boolean read FGrouped write FGrouped default False;
    property Hint;
    property ImageIndex: Integer read FImageIndex write FImageIndex default -1;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Style: TToolButtonStyle read FStyle write SetStyle default tbsButton;
    property Tag;
    property Visible;
    property OnClick;
  end;

  TTreeNodes = class;
  TCustomTreeView = class;

  { A node of a tree view: its text, its place among its siblings, and the nodes below it. }
  TTreeNode = class(TPersistent)
  private
    FOwner: TTreeNodes;
    FId: Int32;
    FParent: TTreeNode;
    FChildren: TList;
    FText: string;
    FData: Pointer;
    FImageIndex, FSelectedIndex: Integer;
    function GetCount: Integer;
    function GetItem(Index: Integer): TTreeNode;
    function GetIndex: Integer;
    function GetLevel: Integer;
    function GetExpanded: Boolean;
    procedure SetExpanded(Value: Boolean);
    function GetSelected: Boolean;
    procedure SetSelected(Value: Boolean);
    procedure SetText(const Value: string);
    function GetHasChildren: Boolean;
  public
    constructor Create(AOwner: TTreeNodes);
    destructor Destroy; override;
    procedure Delete;
    procedure DeleteChildren;
    procedure Expand(Recurse: Boolean);
    procedure Collapse(Recurse: Boolean);
    function GetFirstChild: TTreeNode;
    function GetLastChild: TTreeNode;
    { The node after this one, depth first: its first child, else its next sibling, else the next of a parent. }
    function GetNext: TTreeNode;
    function GetNextSibling: TTreeNode;
    function GetPrevSibling: TTreeNode;
    function IndexOf(Node: TTreeNode): Integer;
    property Count: Integer read GetCount;
    property Data: Pointer read FData write FData;
    property Expanded: Boolean read GetExpanded write SetExpanded;
    property HasChildren: Boolean read GetHasChildren;
    property ImageIndex: Integer read FImageIndex write FImageIndex;
    property Index: Integer read GetIndex;
    property Item[Index: Integer]: TTreeNode read GetItem; default;
    property Level: Integer read GetLevel;
    property Owner: TTreeNodes read FOwner;
    property Parent: TTreeNode read FParent;
    property Selected: Boolean read GetSelected write SetSelected;
    property SelectedIndex: Integer read FSelectedIndex write FSelectedIndex;
    property Text: string read FText write SetText;
  end;

  { All the nodes of a tree view. Item[] counts them depth first; the top level has the root's children. }
  TTreeNodes = class(TPersistent)
  private
    FTreeView: TCustomTreeView;
    FRoots: TList;
    FAll: TList;
    function GetCount: Integer;
    function GetItem(Index: Integer): TTreeNode;
    function Place(Parent: TTreeNode; Index: Integer; const S: string; Data: Pointer): TTreeNode;
    function SiblingsOf(Parent: TTreeNode): TList;
    procedure Forget(Node: TTreeNode);
    function FindNode(Id: Int32): TTreeNode;
    procedure ReadData(Stream: TStream);
    procedure WriteData(Stream: TStream);
  protected
    { The nodes are stored in form files as Data: each node's image indexes, number of children and text, depth
      first. }
    procedure DefineProperties(Filer: TFiler); override;
  public
    constructor Create(AOwner: TCustomTreeView);
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    { Adds a node after the last sibling of Sibling (at the top level for nil). }
    function Add(Sibling: TTreeNode; const S: string): TTreeNode;
    function AddObject(Sibling: TTreeNode; const S: string; Data: Pointer): TTreeNode;
    function AddFirst(Sibling: TTreeNode; const S: string): TTreeNode;
    function AddChild(Parent: TTreeNode; const S: string): TTreeNode;
    function AddChildObject(Parent: TTreeNode; const S: string; Data: Pointer): TTreeNode;
    function AddChildFirst(Parent: TTreeNode; const S: string): TTreeNode;
    { Puts a node before Sibling. }
    function Insert(Sibling: TTreeNode; const S: string): TTreeNode;
    procedure Delete(Node: TTreeNode);
    procedure Clear;
    { The widget paints once the program returns to the event loop, however many nodes changed: nothing to hold
      back. Kept for programs that bracket their changes. }
    procedure BeginUpdate;
    procedure EndUpdate;
    function GetFirstNode: TTreeNode;
    property Count: Integer read GetCount;
    property Item[Index: Integer]: TTreeNode read GetItem; default;
    property Owner: TCustomTreeView read FTreeView;
  end;

  TTVChangedEvent = procedure(Sender: TObject; Node: TTreeNode) of object;

  TCustomTreeView = class(TWinControl)
  private
    FItems: TTreeNodes;
    FOnChange: TTVChangedEvent;
    FQuiet: Integer;
    procedure SetItems(Value: TTreeNodes);
    function GetSelected: TTreeNode;
    procedure SetSelected(Value: TTreeNode);
  protected
    class function WidgetKind: Int32; override;
    procedure Select(Index: Integer); override;
    procedure Change(Node: TTreeNode); virtual; overload;
    property OnChange: TTVChangedEvent read FOnChange write FOnChange;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure FullExpand;
    procedure FullCollapse;
    property Items: TTreeNodes read FItems write SetItems;
    property Selected: TTreeNode read GetSelected write SetSelected;
  end;

  TTreeView = class(TCustomTreeView)
  published
    property Align;
    property Anchors;
    property Color;
    property Enabled;
    property Font;
    property Hint;
    property Items;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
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
  end;

  TCustomListView = class;
  TListItems = class;

  { A column of a list view in report style. }
  TListColumn = class(TCollectionItem)
  private
    FCaption: string;
    FWidth: Integer;
    procedure SetCaption(const Value: string);
    procedure SetWidth(Value: Integer);
  protected
    function GetDisplayName: string; override;
  public
    constructor Create(ACollection: TCollection); override;
  published
    property Caption: string read FCaption write SetCaption;
    property Width: Integer read FWidth write SetWidth default 50;
  end;

  TListColumns = class(TOwnedCollection)
  private
    function GetItem(Index: Integer): TListColumn;
  protected
    procedure Update(Item: TCollectionItem); override;
  public
    constructor Create(AOwner: TCustomListView);
    function Add: TListColumn;
    property Items[Index: Integer]: TListColumn read GetItem; default;
  end;

  { A row of a list view: its caption in the first column, its sub-items in the columns after it. }
  TListItem = class(TPersistent)
  private
    FOwner: TListItems;
    FCaption: string;
    FSubItems: TStringList;
    FData: Pointer;
    FImageIndex: Integer;
    procedure SetCaption(const Value: string);
    procedure SubItemsChanged(Sender: TObject);
    procedure SetSubItems(Value: TStrings);
    function GetSubItems: TStrings;
    function GetIndex: Integer;
    function GetSelected: Boolean;
    procedure SetSelected(Value: Boolean);
    { Shows the caption and the sub-items that have a column. }
    procedure ShowCells;
  public
    constructor Create(AOwner: TListItems);
    destructor Destroy; override;
    procedure Delete;
    property Caption: string read FCaption write SetCaption;
    property Data: Pointer read FData write FData;
    property ImageIndex: Integer read FImageIndex write FImageIndex;
    property Index: Integer read GetIndex;
    property Owner: TListItems read FOwner;
    property Selected: Boolean read GetSelected write SetSelected;
    property SubItems: TStrings read GetSubItems write SetSubItems;
  end;

  TListItems = class(TPersistent)
  private
    FListView: TCustomListView;
    FItems: TList;
    function GetCount: Integer;
    function GetItem(Index: Integer): TListItem;
  public
    constructor Create(AOwner: TCustomListView);
    destructor Destroy; override;
    function Add: TListItem;
    function Insert(Index: Integer): TListItem;
    procedure Delete(Index: Integer);
    procedure Clear;
    function IndexOf(Item: TListItem): Integer;
    { The widget paints once the program returns to the event loop: nothing to hold back. }
    procedure BeginUpdate;
    procedure EndUpdate;
    property Count: Integer read GetCount;
    property Item[Index: Integer]: TListItem read GetItem; default;
    property Owner: TCustomListView read FListView;
  end;

  TViewStyle = (vsIcon, vsSmallIcon, vsList, vsReport);
  TLVSelectItemEvent = procedure(Sender: TObject; Item: TListItem; Selected: Boolean) of object;

  TCustomListView = class(TWinControl)
  private
    FColumns: TListColumns;
    FItems: TListItems;
    FViewStyle: TViewStyle;
    FQuiet: Integer;
    FOnSelectItem: TLVSelectItemEvent;
    procedure SetColumns(Value: TListColumns);
    procedure SetViewStyle(Value: TViewStyle);
    function GetSelected: TListItem;
    procedure SetSelected(Value: TListItem);
    function GetItemIndex: Integer;
    procedure SetItemIndex(Value: Integer);
    procedure ApplyColumns;
    procedure ReadItems(Reader: TReader);
    procedure WriteItems(Writer: TWriter);
  protected
    class function WidgetKind: Int32; override;
    procedure Select(Index: Integer); override;
    { The items are stored in form files as the collection Items: caption, image index and sub-items of each. }
    procedure DefineProperties(Filer: TFiler); override;
    property Columns: TListColumns read FColumns write SetColumns;
    property ViewStyle: TViewStyle read FViewStyle write SetViewStyle default vsIcon;
    property OnSelectItem: TLVSelectItemEvent read FOnSelectItem write FOnSelectItem;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    property ItemIndex: Integer read GetItemIndex write SetItemIndex;
    property Items: TListItems read FItems;
    property Selected: TListItem read GetSelected write SetSelected;
  end;

  TListView = class(TCustomListView)
  published
    property Align;
    property Anchors;
    property Color;
    property Columns;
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
    property ViewStyle;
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
    property OnSelectItem;
  end;

implementation

type
  { What a form file holds of one item of a list view. }
  TStoredListItem = class(TCollectionItem)
  private
    FCaption: string;
    FImageIndex: Integer;
    FSubItems: TStrings;
    procedure SetSubItems(Value: TStrings);
  public
    constructor Create(ACollection: TCollection); override;
    destructor Destroy; override;
  published
    property Caption: string read FCaption write FCaption;
    property ImageIndex: Integer read FImageIndex write FImageIndex default -1;
    property SubItems: TStrings read FSubItems write SetSubItems;
  end;

constructor TStoredListItem.Create(ACollection: TCollection);
begin
  inherited Create(ACollection);
  FImageIndex := -1;
  FSubItems := TStringList.Create;
end;

destructor TStoredListItem.Destroy;
begin
  FSubItems.Free;
  inherited Destroy;
end;

procedure TStoredListItem.SetSubItems(Value: TStrings);
begin
  FSubItems.Assign(Value);
end;

{ TPageControl }

constructor TPageControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FPages := TList.Create;
  FActivePageIndex := -1;
  TabStop := True;
  SetBounds(0, 0, 289, 193);
end;

destructor TPageControl.Destroy;
var
  I: Integer;
begin
  for I := 0 to FPages.Count - 1 do
    TTabSheet(FPages[I]).FPageControl := nil;
  inherited Destroy;
  FPages.Free;
end;

class function TPageControl.WidgetKind: Int32;
begin
  Result := TQ_PAGECONTROL;
end;

procedure TPageControl.InsertControl(AControl: TControl);
begin
  if not (AControl is TTabSheet) then
    raise EInvalidOperation.CreateFmt('Only tab sheets go on a page control, not a %s', [AControl.ClassName]);
  Inc(FQuiet);
  try
    inherited InsertControl(AControl);
  finally
    Dec(FQuiet);
  end;
  FPages.Add(AControl);
  TTabSheet(AControl).FPageControl := Self;
end;

procedure TPageControl.RemoveControl(AControl: TControl);
begin
  FPages.Remove(AControl);
  if AControl is TTabSheet then
    TTabSheet(AControl).FPageControl := nil;
  Inc(FQuiet);
  try
    inherited RemoveControl(AControl);
  finally
    Dec(FQuiet);
  end;
end;

procedure TPageControl.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  { Pages are written in their order on the tabs. }
  for I := 0 to FPages.Count - 1 do
    if TTabSheet(FPages[I]).Owner = Root then
      Proc(TTabSheet(FPages[I]));
end;

function TPageControl.GetPage(Index: Integer): TTabSheet;
begin
  Result := TTabSheet(FPages[Index]);
end;

function TPageControl.GetPageCount: Integer;
begin
  Result := FPages.Count;
end;

function TPageControl.GetActivePageIndex: Integer;
var
  Index: Int32;
begin
  Check(tq_get_index(FHandle, Index));
  Result := Index;
end;

procedure TPageControl.SetActivePageIndex(Value: Integer);
begin
  if csLoading in ComponentState then
  begin
    FActivePageIndex := Value;
    Exit;
  end;
  if (Value < 0) or (Value >= FPages.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  Inc(FQuiet);
  try
    Check(tq_set_index(FHandle, Value));
  finally
    Dec(FQuiet);
  end;
end;

function TPageControl.GetActivePage: TTabSheet;
var
  Index: Integer;
begin
  Index := GetActivePageIndex;
  if (Index >= 0) and (Index < FPages.Count) then
    Result := TTabSheet(FPages[Index])
  else
    Result := nil;
end;

procedure TPageControl.SetActivePage(Value: TTabSheet);
begin
  if Value = nil then
    Exit;
  if csLoading in ComponentState then
  begin
    FActivePageIndex := FPages.IndexOf(Value);
    Exit;
  end;
  if Value.FPageControl <> Self then
    raise EInvalidOperation.CreateFmt('The tab sheet %s is not on %s', [Value.Name, Name]);
  SetActivePageIndex(FPages.IndexOf(Value));
end;

procedure TPageControl.SelectNextPage(GoForward: Boolean);
var
  Index: Integer;
begin
  if FPages.Count = 0 then
    Exit;
  Index := ActivePageIndex;
  if GoForward then
    Index := (Index + 1) mod FPages.Count
  else
    Index := (Index + FPages.Count - 1) mod FPages.Count;
  ActivePageIndex := Index;
end;

procedure TPageControl.Select(Index: Integer);
begin
  if (FQuiet = 0) and Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TPageControl.Loaded;
begin
  inherited Loaded;
  if (FActivePageIndex >= 0) and (FActivePageIndex < FPages.Count) then
    SetActivePageIndex(FActivePageIndex);
  FActivePageIndex := -1;
end;

{ TTabSheet }

destructor TTabSheet.Destroy;
begin
  if FPageControl <> nil then
    Parent := nil;
  inherited Destroy;
end;

class function TTabSheet.WidgetKind: Int32;
begin
  Result := TQ_TABSHEET;
end;

procedure TTabSheet.SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
begin
  { On a page control the page control places the sheet. }
  if FPageControl = nil then
    inherited SetBounds(ALeft, ATop, AWidth, AHeight);
end;

procedure TTabSheet.HandleEvent(var Event: TTqEvent);
begin
  case Event.Kind of
    TQ_EV_SHOW:
      if Assigned(FOnShow) then
        FOnShow(Self);
    TQ_EV_HIDE:
      if Assigned(FOnHide) then
        FOnHide(Self);
  else
    inherited HandleEvent(Event);
  end;
end;

procedure TTabSheet.ReadState(Reader: TReader);
begin
  inherited ReadState(Reader);
  if Reader.Parent is TPageControl then
    PageControl := TPageControl(Reader.Parent);
end;

procedure TTabSheet.SetPageControl(Value: TPageControl);
begin
  Parent := Value;
end;

function TTabSheet.GetPageIndex: Integer;
begin
  if FPageControl <> nil then
    Result := FPageControl.FPages.IndexOf(Self)
  else
    Result := -1;
end;

procedure TTabSheet.SetPageIndex(Value: Integer);
var
  Control: TPageControl;
  I: Integer;
  Sheets: TList;
  Active: TTabSheet;
begin
  Control := FPageControl;
  if (Control = nil) or (Value = PageIndex) then
    Exit;
  if (Value < 0) or (Value >= Control.FPages.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  { The bridge adds a page at the end: the pages from the new place on go again, in their new order. }
  Active := Control.ActivePage;
  Sheets := TList.Create;
  Inc(Control.FQuiet);
  try
    Sheets.Assign(Control.FPages);
    Sheets.Move(Sheets.IndexOf(Self), Value);
    for I := 0 to Sheets.Count - 1 do
      TTabSheet(Sheets[I]).Parent := nil;
    for I := 0 to Sheets.Count - 1 do
      TTabSheet(Sheets[I]).Parent := Control;
    if Active <> nil then
      Control.ActivePage := Active;
  finally
    Dec(Control.FQuiet);
    Sheets.Free;
  end;
end;

{ TRangeControl }

constructor TRangeControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FMax := 100;
end;

procedure TRangeControl.ApplyRange;
begin
  Check(tq_set_range(FHandle, FMin, FMax, 0));
end;

procedure TRangeControl.SetMin(Value: Integer);
begin
  FMin := Value;
  if FMax < Value then
    FMax := Value;
  ApplyRange;
end;

procedure TRangeControl.SetMax(Value: Integer);
begin
  FMax := Value;
  if FMin > Value then
    FMin := Value;
  ApplyRange;
end;

function TRangeControl.GetPosition: Integer;
var
  Value: Int32;
begin
  Check(tq_get_position(FHandle, Value));
  Result := Value;
end;

procedure TRangeControl.SetPosition(Value: Integer);
begin
  if csLoading in ComponentState then
  begin
    FLoadedPosition := Value;
    FPositionLoaded := True;
  end;
  if Value < FMin then
    Value := FMin;
  if Value > FMax then
    Value := FMax;
  Check(tq_set_position(FHandle, Value));
end;

procedure TRangeControl.Loaded;
begin
  inherited Loaded;
  if FPositionLoaded then
  begin
    FPositionLoaded := False;
    SetPosition(FLoadedPosition);
  end;
end;

procedure TRangeControl.Change;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

{ TTrackBar }

constructor TTrackBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FMax := 10;
  FFrequency := 1;
  TabStop := True;
  SetBounds(0, 0, 150, 45);
  ApplyRange;
end;

class function TTrackBar.WidgetKind: Int32;
begin
  Result := TQ_TRACKBAR;
end;

procedure TTrackBar.SetOrientation(Value: TTrackBarOrientation);
begin
  if FOrientation = Value then
    Exit;
  FOrientation := Value;
  Check(tq_set_orientation(FHandle, Ord(Value = trVertical)));
  if not (csLoading in ComponentState) then
    SetBounds(FLeft, FTop, FHeight, FWidth);
end;

{ TProgressBar }

constructor TProgressBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FStep := 10;
  SetBounds(0, 0, 150, 17);
  ApplyRange;
end;

class function TProgressBar.WidgetKind: Int32;
begin
  Result := TQ_PROGRESSBAR;
end;

procedure TProgressBar.SetOrientation(Value: TProgressBarOrientation);
begin
  FOrientation := Value;
  Check(tq_set_orientation(FHandle, Ord(Value = pbVertical)));
end;

procedure TProgressBar.StepIt;
begin
  StepBy(FStep);
end;

procedure TProgressBar.StepBy(Delta: Integer);
var
  Value: Integer;
begin
  { Past the end it starts again from the beginning. }
  Value := Position + Delta;
  if Value > FMax then
    Value := FMin + (Value - FMax);
  Position := Value;
end;

{ TUpDown }

constructor TUpDown.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FIncrement := 1;
  FOrientation := udVertical;
  SetBounds(0, 0, 17, 23);
  ApplyRange;
end;

class function TUpDown.WidgetKind: Int32;
begin
  Result := TQ_UPDOWN;
end;

procedure TUpDown.ApplyRange;
begin
  Check(tq_set_range(FHandle, FMin, FMax, FIncrement));
end;

procedure TUpDown.SetIncrement(Value: Integer);
begin
  if Value < 1 then
    Value := 1;
  FIncrement := Value;
  ApplyRange;
end;

procedure TUpDown.SetAssociate(Value: TWinControl);
begin
  if FAssociate <> nil then
    FAssociate.RemoveFreeNotification(Self);
  FAssociate := Value;
  if Value <> nil then
  begin
    Value.FreeNotification(Self);
    if Value is TCustomEdit then
      TCustomEdit(Value).Text := IntToStr(Position);
  end;
end;

procedure TUpDown.Change;
begin
  if FAssociate is TCustomEdit then
    TCustomEdit(FAssociate).Text := IntToStr(Position);
  inherited Change;
end;

procedure TUpDown.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FAssociate) then
    FAssociate := nil;
end;

class function TUpDown.FreeNotifiedNotification: CodePointer;
begin
  Result := @TUpDown.Notification;
end;

{ TStatusPanel }

constructor TStatusPanel.Create(ACollection: TCollection);
begin
  FWidth := 50;
  inherited Create(ACollection);
end;

function TStatusPanel.GetDisplayName: string;
begin
  if FText <> '' then
    Result := FText
  else
    Result := inherited GetDisplayName;
end;

procedure TStatusPanel.SetText(const Value: string);
begin
  FText := Value;
  Changed(False);
end;

procedure TStatusPanel.SetWidth(Value: Integer);
begin
  if Value < 0 then
    Value := 0;
  FWidth := Value;
  Changed(False);
end;

{ TStatusPanels }

constructor TStatusPanels.Create(AOwner: TStatusBar);
begin
  inherited Create(AOwner, TStatusPanel);
end;

function TStatusPanels.GetItem(Index: Integer): TStatusPanel;
begin
  Result := TStatusPanel(inherited Items[Index]);
end;

function TStatusPanels.Add: TStatusPanel;
begin
  Result := TStatusPanel(inherited Add);
end;

procedure TStatusPanels.Update(Item: TCollectionItem);
begin
  inherited Update(Item);
  if Owner is TStatusBar then
    TStatusBar(Owner).ApplyPanels;
end;

{ TStatusBar }

constructor TStatusBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FPanels := TStatusPanels.Create(Self);
  FSizeGrip := True;
  SetBounds(0, 0, 185, 23);
  Align := alBottom;
end;

destructor TStatusBar.Destroy;
begin
  FreeAndNil(FPanels);
  inherited Destroy;
end;

class function TStatusBar.WidgetKind: Int32;
begin
  Result := TQ_STATUSBAR;
end;

procedure TStatusBar.ApplyPanels;
var
  I: Integer;
  Panel: TStatusPanel;
begin
  if FPanels = nil then
    Exit;
  if FSimplePanel then
  begin
    Check(tq_statusbar_set_panel_count(FHandle, 0));
    Check(tq_set_text(FHandle, TextPtr(FSimpleText), Length(FSimpleText)));
    Exit;
  end;
  Check(tq_set_text(FHandle, nil, 0));
  Check(tq_statusbar_set_panel_count(FHandle, FPanels.Count));
  for I := 0 to FPanels.Count - 1 do
  begin
    Panel := FPanels[I];
    Check(tq_statusbar_set_panel(FHandle, I, TextPtr(Panel.Text), Length(Panel.Text), Panel.Width));
  end;
end;

procedure TStatusBar.SetPanels(Value: TStatusPanels);
begin
  FPanels.Assign(Value);
end;

procedure TStatusBar.SetSimplePanel(Value: Boolean);
begin
  FSimplePanel := Value;
  ApplyPanels;
end;

procedure TStatusBar.SetSimpleText(const Value: string);
begin
  FSimpleText := Value;
  if FSimplePanel then
    Check(tq_set_text(FHandle, TextPtr(Value), Length(Value)));
end;

{ TToolBar }

constructor TToolBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FButtonWidth := 23;
  FButtonHeight := 22;
  FFlat := True;
  SetBounds(0, 0, 150, 29);
  Align := alTop;
end;

class function TToolBar.WidgetKind: Int32;
begin
  Result := TQ_TOOLBAR;
end;

{ TToolButton }

constructor TToolButton.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FImageIndex := -1;
  SetBounds(0, 0, 23, 22);
end;

class function TToolButton.WidgetKind: Int32;
begin
  Result := TQ_TOOLBUTTON;
end;

procedure TToolButton.ShowDown;
begin
  Check(tq_set_checked(FHandle, Ord(FDown)));
end;

procedure TToolButton.SetStyle(Value: TToolButtonStyle);
begin
  FStyle := Value;
  if Value in [tbsSeparator, tbsDivider] then
    SetBounds(FLeft, FTop, 8, FHeight);
end;

procedure TToolButton.SetDown(Value: Boolean);
var
  I: Integer;
  Other: TControl;
begin
  if FStyle <> tbsCheck then
    Value := False;
  FDown := Value;
  ShowDown;
  if not (Value and FGrouped) or (Parent = nil) then
    Exit;
  { The buttons of a group are the grouped check buttons next to each other. }
  for I := 0 to Parent.ControlCount - 1 do
  begin
    Other := Parent.Controls[I];
    if (Other <> Self) and (Other is TToolButton) and TToolButton(Other).FGrouped and
      (TToolButton(Other).FStyle = tbsCheck) and TToolButton(Other).FDown then
    begin
      TToolButton(Other).FDown := False;
      TToolButton(Other).ShowDown;
    end;
  end;
end;

procedure TToolButton.Click;
begin
  if FStyle = tbsCheck then
  begin
    if FGrouped and FDown and not FAllowAllUp then
      ShowDown
    else
      SetDown(not FDown);
  end
  else
    ShowDown;
  inherited Click;
end;

{ TTreeNode }

constructor TTreeNode.Create(AOwner: TTreeNodes);
begin
  inherited Create;
  FOwner := AOwner;
  FChildren := TList.Create;
  FImageIndex := -1;
  FSelectedIndex := -1;
end;

destructor TTreeNode.Destroy;
begin
  FChildren.Free;
  inherited Destroy;
end;

function TTreeNode.GetCount: Integer;
begin
  Result := FChildren.Count;
end;

function TTreeNode.GetItem(Index: Integer): TTreeNode;
begin
  Result := TTreeNode(FChildren[Index]);
end;

function TTreeNode.GetIndex: Integer;
begin
  Result := FOwner.SiblingsOf(FParent).IndexOf(Self);
end;

function TTreeNode.GetLevel: Integer;
var
  Node: TTreeNode;
begin
  Result := 0;
  Node := FParent;
  while Node <> nil do
  begin
    Inc(Result);
    Node := Node.FParent;
  end;
end;

function TTreeNode.IndexOf(Node: TTreeNode): Integer;
begin
  Result := FChildren.IndexOf(Node);
end;

function TTreeNode.GetHasChildren: Boolean;
begin
  Result := FChildren.Count > 0;
end;

function TTreeNode.GetExpanded: Boolean;
var
  Value: Int32;
begin
  Check(tq_tree_get_expanded(FOwner.FTreeView.Handle, FId, Value));
  Result := Value <> 0;
end;

procedure TTreeNode.SetExpanded(Value: Boolean);
begin
  Check(tq_tree_set_expanded(FOwner.FTreeView.Handle, FId, Ord(Value)));
end;

procedure TTreeNode.Expand(Recurse: Boolean);
var
  I: Integer;
begin
  Expanded := True;
  if Recurse then
    for I := 0 to FChildren.Count - 1 do
      TTreeNode(FChildren[I]).Expand(True);
end;

procedure TTreeNode.Collapse(Recurse: Boolean);
var
  I: Integer;
begin
  Expanded := False;
  if Recurse then
    for I := 0 to FChildren.Count - 1 do
      TTreeNode(FChildren[I]).Collapse(True);
end;

function TTreeNode.GetSelected: Boolean;
begin
  Result := FOwner.FTreeView.Selected = Self;
end;

procedure TTreeNode.SetSelected(Value: Boolean);
begin
  if Value then
    FOwner.FTreeView.Selected := Self
  else if GetSelected then
    FOwner.FTreeView.Selected := nil;
end;

procedure TTreeNode.SetText(const Value: string);
begin
  FText := Value;
  Check(tq_tree_set_text(FOwner.FTreeView.Handle, FId, TextPtr(Value), Length(Value)));
end;

procedure TTreeNode.Delete;
begin
  FOwner.Delete(Self);
end;

procedure TTreeNode.DeleteChildren;
begin
  while FChildren.Count > 0 do
    FOwner.Delete(TTreeNode(FChildren.Last));
end;

function TTreeNode.GetFirstChild: TTreeNode;
begin
  if FChildren.Count > 0 then
    Result := TTreeNode(FChildren.First)
  else
    Result := nil;
end;

function TTreeNode.GetLastChild: TTreeNode;
begin
  if FChildren.Count > 0 then
    Result := TTreeNode(FChildren.Last)
  else
    Result := nil;
end;

function TTreeNode.GetNextSibling: TTreeNode;
var
  Siblings: TList;
  I: Integer;
begin
  Siblings := FOwner.SiblingsOf(FParent);
  I := Siblings.IndexOf(Self);
  if I + 1 < Siblings.Count then
    Result := TTreeNode(Siblings[I + 1])
  else
    Result := nil;
end;

function TTreeNode.GetPrevSibling: TTreeNode;
var
  I: Integer;
begin
  I := GetIndex;
  if I > 0 then
    Result := TTreeNode(FOwner.SiblingsOf(FParent)[I - 1])
  else
    Result := nil;
end;

function TTreeNode.GetNext: TTreeNode;
var
  Node: TTreeNode;
begin
  Result := GetFirstChild;
  if Result <> nil then
    Exit;
  Node := Self;
  while Node <> nil do
  begin
    Result := Node.GetNextSibling;
    if Result <> nil then
      Exit;
    Node := Node.FParent;
  end;
end;

{ TTreeNodes }

constructor TTreeNodes.Create(AOwner: TCustomTreeView);
begin
  inherited Create;
  FTreeView := AOwner;
  FRoots := TList.Create;
  FAll := TList.Create;
end;

destructor TTreeNodes.Destroy;
var
  I: Integer;
begin
  for I := 0 to FAll.Count - 1 do
    TTreeNode(FAll[I]).Free;
  FAll.Free;
  FRoots.Free;
  inherited Destroy;
end;

function TTreeNodes.SiblingsOf(Parent: TTreeNode): TList;
begin
  if Parent = nil then
    Result := FRoots
  else
    Result := Parent.FChildren;
end;

function TTreeNodes.Place(Parent: TTreeNode; Index: Integer; const S: string; Data: Pointer): TTreeNode;
var
  Siblings: TList;
  ParentId: Int32;
begin
  if (Parent <> nil) and (Parent.FOwner <> Self) then
    raise EInvalidOperation.Create('The node belongs to another tree');
  Siblings := SiblingsOf(Parent);
  if Index < 0 then
    Index := Siblings.Count;
  Result := TTreeNode.Create(Self);
  ParentId := 0;
  if Parent <> nil then
    ParentId := Parent.FId;
  try
    Check(tq_tree_insert(FTreeView.Handle, ParentId, Index, TextPtr(S), Length(S), Result.FId));
  except
    Result.Free;
    raise;
  end;
  Result.FParent := Parent;
  Result.FText := S;
  Result.FData := Data;
  Siblings.Insert(Index, Result);
  FAll.Add(Result);
end;

function TTreeNodes.Add(Sibling: TTreeNode; const S: string): TTreeNode;
begin
  Result := AddObject(Sibling, S, nil);
end;

function TTreeNodes.AddObject(Sibling: TTreeNode; const S: string; Data: Pointer): TTreeNode;
var
  Parent: TTreeNode;
begin
  Parent := nil;
  if Sibling <> nil then
    Parent := Sibling.FParent;
  Result := Place(Parent, -1, S, Data);
end;

function TTreeNodes.AddFirst(Sibling: TTreeNode; const S: string): TTreeNode;
var
  Parent: TTreeNode;
begin
  Parent := nil;
  if Sibling <> nil then
    Parent := Sibling.FParent;
  Result := Place(Parent, 0, S, nil);
end;

function TTreeNodes.AddChild(Parent: TTreeNode; const S: string): TTreeNode;
begin
  Result := Place(Parent, -1, S, nil);
end;

function TTreeNodes.AddChildObject(Parent: TTreeNode; const S: string; Data: Pointer): TTreeNode;
begin
  Result := Place(Parent, -1, S, Data);
end;

function TTreeNodes.AddChildFirst(Parent: TTreeNode; const S: string): TTreeNode;
begin
  Result := Place(Parent, 0, S, nil);
end;

function TTreeNodes.Insert(Sibling: TTreeNode; const S: string): TTreeNode;
begin
  if Sibling = nil then
    Result := Place(nil, -1, S, nil)
  else
    Result := Place(Sibling.FParent, Sibling.Index, S, nil);
end;

{ Forgets a node and the nodes below it; the widget has deleted them already. }
procedure TTreeNodes.Forget(Node: TTreeNode);
var
  I: Integer;
begin
  for I := Node.FChildren.Count - 1 downto 0 do
    Forget(TTreeNode(Node.FChildren[I]));
  FAll.Remove(Node);
  Node.Free;
end;

procedure TTreeNodes.Delete(Node: TTreeNode);
begin
  if Node.FOwner <> Self then
    raise EInvalidOperation.Create('The node belongs to another tree');
  Inc(FTreeView.FQuiet);
  try
    Check(tq_tree_delete(FTreeView.Handle, Node.FId));
  finally
    Dec(FTreeView.FQuiet);
  end;
  SiblingsOf(Node.FParent).Remove(Node);
  Forget(Node);
end;

procedure TTreeNodes.Clear;
begin
  while FRoots.Count > 0 do
    Delete(TTreeNode(FRoots.Last));
end;

procedure TTreeNodes.Assign(Source: TPersistent);

  procedure Copy(From: TTreeNode; Parent: TTreeNode);
  var
    Node: TTreeNode;
    I: Integer;
  begin
    Node := Place(Parent, -1, From.Text, From.Data);
    Node.ImageIndex := From.ImageIndex;
    Node.SelectedIndex := From.SelectedIndex;
    for I := 0 to From.Count - 1 do
      Copy(From[I], Node);
  end;

var
  I: Integer;
begin
  if Source is TTreeNodes then
  begin
    Clear;
    for I := 0 to TTreeNodes(Source).FRoots.Count - 1 do
      Copy(TTreeNode(TTreeNodes(Source).FRoots[I]), nil);
  end
  else
    inherited Assign(Source);
end;

procedure TTreeNodes.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineBinaryProperty('Data', ReadData, WriteData, Count > 0);
end;

procedure TTreeNodes.WriteData(Stream: TStream);

  procedure WriteNodes(Nodes: TList);
  var
    I: Integer;
    Node: TTreeNode;
  begin
    Stream.WriteDWord(NtoLE(DWord(Nodes.Count)));
    for I := 0 to Nodes.Count - 1 do
    begin
      Node := TTreeNode(Nodes[I]);
      Stream.WriteDWord(NtoLE(DWord(Node.FImageIndex)));
      Stream.WriteDWord(NtoLE(DWord(Node.FSelectedIndex)));
      Stream.WriteDWord(NtoLE(DWord(Length(Node.FText))));
      if Node.FText <> '' then
        Stream.WriteBuffer(Node.FText[1], Length(Node.FText));
      WriteNodes(Node.FChildren);
    end;
  end;

begin
  WriteNodes(FRoots);
end;

procedure TTreeNodes.ReadData(Stream: TStream);

  function ReadInt: Int32;
  var
    Value: DWord;
  begin
    Value := 0;
    if Stream.Read(Value, SizeOf(Value)) <> SizeOf(Value) then
      raise EReadError.Create('The nodes of the tree view end too soon');
    Result := Int32(LEtoN(Value));
  end;

  procedure ReadNodes(Parent: TTreeNode; Depth: Integer);
  var
    I, Count, Size: Integer;
    ImageIndex, SelectedIndex: Int32;
    Text: string;
    Node: TTreeNode;
  begin
    Count := ReadInt;
    if (Count < 0) or (Count > Stream.Size - Stream.Position) or (Depth > 1000) then
      raise EReadError.Create('The nodes of the tree view are damaged');
    for I := 1 to Count do
    begin
      ImageIndex := ReadInt;
      SelectedIndex := ReadInt;
      Size := ReadInt;
      if (Size < 0) or (Size > Stream.Size - Stream.Position) then
        raise EReadError.Create('The nodes of the tree view are damaged');
      SetLength(Text, Size);
      if Size > 0 then
        Stream.ReadBuffer(Text[1], Size);
      Node := AddChild(Parent, Text);
      Node.FImageIndex := ImageIndex;
      Node.FSelectedIndex := SelectedIndex;
      ReadNodes(Node, Depth + 1);
    end;
  end;

begin
  Clear;
  ReadNodes(nil, 0);
end;

procedure TTreeNodes.BeginUpdate;
begin
end;

procedure TTreeNodes.EndUpdate;
begin
end;

function TTreeNodes.GetFirstNode: TTreeNode;
begin
  if FRoots.Count > 0 then
    Result := TTreeNode(FRoots.First)
  else
    Result := nil;
end;

function TTreeNodes.GetCount: Integer;
begin
  Result := FAll.Count;
end;

function TTreeNodes.GetItem(Index: Integer): TTreeNode;
var
  Node: TTreeNode;
begin
  if (Index < 0) or (Index >= FAll.Count) then
    raise EListError.CreateFmt('Tree node index out of bounds (%d)', [Index]);
  Node := GetFirstNode;
  while Index > 0 do
  begin
    Node := Node.GetNext;
    Dec(Index);
  end;
  Result := Node;
end;

function TTreeNodes.FindNode(Id: Int32): TTreeNode;
var
  I: Integer;
begin
  for I := 0 to FAll.Count - 1 do
    if TTreeNode(FAll[I]).FId = Id then
      Exit(TTreeNode(FAll[I]));
  Result := nil;
end;

{ TCustomTreeView }

constructor TCustomTreeView.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TTreeNodes.Create(Self);
  TabStop := True;
  FColor := clWindow;
  SetBounds(0, 0, 121, 97);
end;

destructor TCustomTreeView.Destroy;
begin
  FreeAndNil(FItems);
  inherited Destroy;
end;

class function TCustomTreeView.WidgetKind: Int32;
begin
  Result := TQ_TREEVIEW;
end;

procedure TCustomTreeView.SetItems(Value: TTreeNodes);
begin
  FItems.Assign(Value);
end;

function TCustomTreeView.GetSelected: TTreeNode;
var
  Id: Int32;
begin
  Check(tq_tree_get_selected(FHandle, Id));
  Result := FItems.FindNode(Id);
end;

procedure TCustomTreeView.SetSelected(Value: TTreeNode);
begin
  if Value = nil then
    Check(tq_tree_set_selected(FHandle, 0))
  else
    Check(tq_tree_set_selected(FHandle, Value.FId));
end;

procedure TCustomTreeView.Select(Index: Integer);
begin
  { A node deleted under the selection moves it; that is no change of the user's. }
  if (FQuiet = 0) and (FItems <> nil) then
    Change(FItems.FindNode(Index));
end;

procedure TCustomTreeView.Change(Node: TTreeNode);
begin
  if Assigned(FOnChange) then
    FOnChange(Self, Node);
end;

procedure TCustomTreeView.FullExpand;
var
  I: Integer;
begin
  for I := 0 to FItems.FRoots.Count - 1 do
    TTreeNode(FItems.FRoots[I]).Expand(True);
end;

procedure TCustomTreeView.FullCollapse;
var
  I: Integer;
begin
  for I := 0 to FItems.FRoots.Count - 1 do
    TTreeNode(FItems.FRoots[I]).Collapse(True);
end;

{ TListColumn }

constructor TListColumn.Create(ACollection: TCollection);
begin
  FWidth := 50;
  inherited Create(ACollection);
end;

function TListColumn.GetDisplayName: string;
begin
  if FCaption <> '' then
    Result := FCaption
  else
    Result := inherited GetDisplayName;
end;

procedure TListColumn.SetCaption(const Value: string);
begin
  FCaption := Value;
  Changed(False);
end;

procedure TListColumn.SetWidth(Value: Integer);
begin
  if Value < 0 then
    Value := 0;
  FWidth := Value;
  Changed(False);
end;

{ TListColumns }

constructor TListColumns.Create(AOwner: TCustomListView);
begin
  inherited Create(AOwner, TListColumn);
end;

function TListColumns.GetItem(Index: Integer): TListColumn;
begin
  Result := TListColumn(inherited Items[Index]);
end;

function TListColumns.Add: TListColumn;
begin
  Result := TListColumn(inherited Add);
end;

procedure TListColumns.Update(Item: TCollectionItem);
begin
  inherited Update(Item);
  if Owner is TCustomListView then
    TCustomListView(Owner).ApplyColumns;
end;

{ TListItem }

constructor TListItem.Create(AOwner: TListItems);
begin
  inherited Create;
  FOwner := AOwner;
  FSubItems := TStringList.Create;
  FSubItems.OnChange := SubItemsChanged;
  FImageIndex := -1;
end;

destructor TListItem.Destroy;
begin
  FSubItems.OnChange := nil;
  FSubItems.Free;
  inherited Destroy;
end;

function TListItem.GetIndex: Integer;
begin
  Result := FOwner.FItems.IndexOf(Self);
end;

procedure TListItem.ShowCells;
var
  Handle: TTqHandle;
  Row, Column, Columns: Integer;
  Value: string;
begin
  Handle := FOwner.FListView.Handle;
  Row := GetIndex;
  if Row < 0 then
    Exit;
  Check(tq_listview_set_cell(Handle, Row, 0, TextPtr(FCaption), Length(FCaption)));
  Columns := FOwner.FListView.FColumns.Count;
  for Column := 1 to Columns - 1 do
  begin
    if Column <= FSubItems.Count then
      Value := FSubItems[Column - 1]
    else
      Value := '';
    Check(tq_listview_set_cell(Handle, Row, Column, TextPtr(Value), Length(Value)));
  end;
end;

procedure TListItem.SetCaption(const Value: string);
begin
  FCaption := Value;
  ShowCells;
end;

procedure TListItem.SubItemsChanged(Sender: TObject);
begin
  ShowCells;
end;

function TListItem.GetSubItems: TStrings;
begin
  Result := FSubItems;
end;

procedure TListItem.SetSubItems(Value: TStrings);
begin
  FSubItems.Assign(Value);
end;

function TListItem.GetSelected: Boolean;
begin
  Result := FOwner.FListView.Selected = Self;
end;

procedure TListItem.SetSelected(Value: Boolean);
begin
  if Value then
    FOwner.FListView.Selected := Self
  else if GetSelected then
    FOwner.FListView.Selected := nil;
end;

procedure TListItem.Delete;
begin
  FOwner.Delete(GetIndex);
end;

{ TListItems }

constructor TListItems.Create(AOwner: TCustomListView);
begin
  inherited Create;
  FListView := AOwner;
  FItems := TList.Create;
end;

destructor TListItems.Destroy;
var
  I: Integer;
begin
  for I := 0 to FItems.Count - 1 do
    TListItem(FItems[I]).Free;
  FItems.Free;
  inherited Destroy;
end;

function TListItems.GetCount: Integer;
begin
  Result := FItems.Count;
end;

function TListItems.GetItem(Index: Integer): TListItem;
begin
  if (Index < 0) or (Index >= FItems.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Index]);
  Result := TListItem(FItems[Index]);
end;

function TListItems.Add: TListItem;
begin
  Result := Insert(FItems.Count);
end;

function TListItems.Insert(Index: Integer): TListItem;
begin
  if (Index < 0) or (Index > FItems.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Index]);
  Check(tq_items_insert(FListView.Handle, Index, nil, 0));
  Result := TListItem.Create(Self);
  FItems.Insert(Index, Result);
end;

procedure TListItems.Delete(Index: Integer);
var
  Item: TListItem;
begin
  Item := GetItem(Index);
  Inc(FListView.FQuiet);
  try
    Check(tq_items_delete(FListView.Handle, Index));
  finally
    Dec(FListView.FQuiet);
  end;
  FItems.Delete(Index);
  Item.Free;
end;

procedure TListItems.Clear;
begin
  while FItems.Count > 0 do
    Delete(FItems.Count - 1);
end;

function TListItems.IndexOf(Item: TListItem): Integer;
begin
  Result := FItems.IndexOf(Item);
end;

procedure TListItems.BeginUpdate;
begin
end;

procedure TListItems.EndUpdate;
begin
end;

{ TCustomListView }

procedure TCustomListView.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineProperty('Items', ReadItems, WriteItems, FItems.Count > 0);
end;

procedure TCustomListView.WriteItems(Writer: TWriter);
var
  Stored: TCollection;
  Entry: TStoredListItem;
  I: Integer;
begin
  Stored := TCollection.Create(TStoredListItem);
  try
    for I := 0 to FItems.Count - 1 do
    begin
      Entry := TStoredListItem(Stored.Add);
      Entry.FCaption := FItems[I].Caption;
      Entry.FImageIndex := FItems[I].ImageIndex;
      Entry.FSubItems.Assign(FItems[I].SubItems);
    end;
    Writer.WriteCollection(Stored);
  finally
    Stored.Free;
  end;
end;

procedure TCustomListView.ReadItems(Reader: TReader);
var
  Stored: TCollection;
  Entry: TStoredListItem;
  Item: TListItem;
  I: Integer;
begin
  if Reader.ReadValue <> vaCollection then
    raise EReadError.Create('The items of a list view are stored as a collection');
  Stored := TCollection.Create(TStoredListItem);
  try
    Reader.ReadCollection(Stored);
    FItems.Clear;
    for I := 0 to Stored.Count - 1 do
    begin
      Entry := TStoredListItem(Stored.Items[I]);
      Item := FItems.Add;
      Item.Caption := Entry.FCaption;
      Item.ImageIndex := Entry.FImageIndex;
      Item.SubItems.Assign(Entry.FSubItems);
    end;
  finally
    Stored.Free;
  end;
end;

constructor TCustomListView.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FColumns := TListColumns.Create(Self);
  FItems := TListItems.Create(Self);
  TabStop := True;
  FColor := clWindow;
  SetBounds(0, 0, 250, 150);
  Check(tq_listview_show_header(FHandle, 0));
end;

destructor TCustomListView.Destroy;
begin
  FreeAndNil(FItems);
  FreeAndNil(FColumns);
  inherited Destroy;
end;

class function TCustomListView.WidgetKind: Int32;
begin
  Result := TQ_LISTVIEW;
end;

procedure TCustomListView.ApplyColumns;
var
  I: Integer;
  Column: TListColumn;
begin
  if FItems = nil then
    Exit;
  if FColumns.Count = 0 then
    Check(tq_listview_set_column_count(FHandle, 1))
  else
    Check(tq_listview_set_column_count(FHandle, FColumns.Count));
  for I := 0 to FColumns.Count - 1 do
  begin
    Column := FColumns[I];
    Check(tq_listview_set_column(FHandle, I, TextPtr(Column.Caption), Length(Column.Caption), Column.Width));
  end;
  for I := 0 to FItems.Count - 1 do
    FItems[I].ShowCells;
end;

procedure TCustomListView.SetColumns(Value: TListColumns);
begin
  FColumns.Assign(Value);
end;

procedure TCustomListView.SetViewStyle(Value: TViewStyle);
begin
  { Every style shows the rows; report style adds the column headers. }
  FViewStyle := Value;
  Check(tq_listview_show_header(FHandle, Ord(Value = vsReport)));
end;

function TCustomListView.GetItemIndex: Integer;
var
  Index: Int32;
begin
  Check(tq_get_index(FHandle, Index));
  Result := Index;
end;

procedure TCustomListView.SetItemIndex(Value: Integer);
begin
  if (Value < -1) or (Value >= FItems.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  Check(tq_set_index(FHandle, Value));
end;

function TCustomListView.GetSelected: TListItem;
var
  Index: Integer;
begin
  Index := GetItemIndex;
  if (Index >= 0) and (Index < FItems.Count) then
    Result := FItems[Index]
  else
    Result := nil;
end;

procedure TCustomListView.SetSelected(Value: TListItem);
begin
  if Value = nil then
    SetItemIndex(-1)
  else
    SetItemIndex(Value.Index);
end;

procedure TCustomListView.Select(Index: Integer);
begin
  if (FQuiet > 0) or (FItems = nil) then
    Exit;
  if Assigned(FOnSelectItem) and (Index >= 0) and (Index < FItems.Count) then
    FOnSelectItem(Self, FItems[Index], True);
  Click;
end;

initialization
  RegisterClasses([TPageControl, TTabSheet, TTrackBar, TProgressBar, TUpDown, TStatusBar, TToolBar, TToolButton,
    TTreeView, TListView]);
end.
