{ List actions: actions that offer a list of items, which controls that show them (a combo box) take as their
  choices. A static list keeps its items; a virtual list asks OnGetItem for each of ItemCount items. }
unit ListActns;

interface

uses
  Classes, SysUtils, ActnList;

type
  TListItemEvent = procedure(Sender: TObject; Index: Integer; var Value: string) of object;
  TItemSelectedEvent = procedure(Sender: TObject; Index: Integer) of object;

  TCustomListAction = class(TAction)
  private
    FItemIndex: Integer;
    FOnItemSelected: TItemSelectedEvent;
    procedure SetItemIndex(Value: Integer);
  protected
    function GetCount: Integer; virtual; abstract;
    function GetString(Index: Integer): string; virtual; abstract;
  public
    constructor Create(AOwner: TComponent); override;
    property Count: Integer read GetCount;
    property Strings[Index: Integer]: string read GetString;
  published
    { The chosen item; -1 for none. Choosing one runs OnItemSelected. }
    property ItemIndex: Integer read FItemIndex write SetItemIndex default -1;
    property OnItemSelected: TItemSelectedEvent read FOnItemSelected write FOnItemSelected;
  end;

  TStaticListAction = class(TCustomListAction)
  private
    FItems: TStrings;
    procedure SetItems(Value: TStrings);
  protected
    function GetCount: Integer; override;
    function GetString(Index: Integer): string; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Items: TStrings read FItems write SetItems;
  end;

  TVirtualListAction = class(TCustomListAction)
  private
    FItemCount: Integer;
    FOnGetItem: TListItemEvent;
  protected
    function GetCount: Integer; override;
    function GetString(Index: Integer): string; override;
  published
    property ItemCount: Integer read FItemCount write FItemCount default 0;
    property OnGetItem: TListItemEvent read FOnGetItem write FOnGetItem;
  end;

implementation

constructor TCustomListAction.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItemIndex := -1;
end;

procedure TCustomListAction.SetItemIndex(Value: Integer);
begin
  if (Value < -1) or ((Value >= Count) and not (csLoading in ComponentState)) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  if FItemIndex = Value then
    Exit;
  FItemIndex := Value;
  if (Value >= 0) and Assigned(FOnItemSelected) and not (csLoading in ComponentState) then
    FOnItemSelected(Self, Value);
end;

constructor TStaticListAction.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TStringList.Create;
end;

destructor TStaticListAction.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

procedure TStaticListAction.SetItems(Value: TStrings);
begin
  FItems.Assign(Value);
end;

function TStaticListAction.GetCount: Integer;
begin
  Result := FItems.Count;
end;

function TStaticListAction.GetString(Index: Integer): string;
begin
  Result := FItems[Index];
end;

function TVirtualListAction.GetCount: Integer;
begin
  Result := FItemCount;
end;

function TVirtualListAction.GetString(Index: Integer): string;
begin
  if (Index < 0) or (Index >= FItemCount) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Index]);
  Result := '';
  if Assigned(FOnGetItem) then
    FOnGetItem(Self, Index, Result);
end;

initialization
  RegisterClasses([TStaticListAction, TVirtualListAction]);
end.
