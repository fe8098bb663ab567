{ The gesture manager: the gestures recorded for a form, kept in its form file, and the gestures that code
  registers for the whole program. Controls name it in Touch.GestureManager and choose among its gestures in
  Touch.Gestures. }
unit GestureMgr;

interface

uses
  Classes, SysUtils, Gestures, Controls;

type
  TGestureDesignerHook = procedure(AGesture: TCustomGestureCollectionItem) of object;

  TGestureManager = class(TCustomGestureManager)
  private
    FGestures: TGestureCollection;
    class var FRegistered: TGestureCollection;
    { The unit that declares the class of each registered gesture's item, as "identifier=unit". }
    class var FRegisteredUnits: TStringList;
    procedure SetGestures(Value: TGestureCollection);
    function TouchOf(AControl: TComponent): TTouchManager;
    class function Registry: TGestureCollection; static;
  public
    { Told of each gesture that code registers, with its item: the form designer's, while it runs. }
    class var FDesignerHook: TGestureDesignerHook;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { A recorded gesture of this manager, or a registered one, by identifier. }
    function FindGesture(AControl: TComponent; ID: TGestureID): TCustomGestureCollectionItem; override;
    function FindCustomGesture(ID: TGestureID): TCustomGestureCollectionItem; overload;
    function FindCustomGesture(const Name: string): TCustomGestureCollectionItem; overload;
    procedure SelectGesture(AControl: TComponent; ID: TGestureID); override;
    procedure UnselectGesture(AControl: TComponent; ID: TGestureID); override;
    { A copy of the gesture joins the program's registered gestures under a new identifier, which it answers.
      The designer hears of it, with the item, so that it knows the unit that declares the item's class. }
    class function RegisterGesture(AGesture: TCustomGestureCollectionItem): TGestureID; static;
    class procedure UnregisterGesture(ID: TGestureID); static;
    class function FindRegisteredGesture(ID: TGestureID): TCustomGestureCollectionItem; static;
    { The unit that declares the class of the item a registered gesture came with; empty for none. }
    class function RegisteredGestureUnit(ID: TGestureID): string; static;
    { The registered gestures, in the order of their registration. }
    class function GetRegisteredGestures: TGestureCollection; static;
    class property RegisteredGestures: TGestureCollection read GetRegisteredGestures;
  published
    property Gestures: TGestureCollection read FGestures write SetGestures;
  end;

implementation

{ TGestureManager }

constructor TGestureManager.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FGestures := TGestureCollection.Create(Self, TGestureCollectionItem);
end;

destructor TGestureManager.Destroy;
begin
  FGestures.Free;
  inherited Destroy;
end;

procedure TGestureManager.SetGestures(Value: TGestureCollection);
begin
  FGestures.Assign(Value);
end;

procedure TGestureManager.Notification(AComponent: TComponent; Operation: TOperation);
var
  I: Integer;
begin
  inherited Notification(AComponent, Operation);
  if Operation = opRemove then
    for I := 0 to FGestures.Count - 1 do
      if FGestures[I].Action = AComponent then
        FGestures[I].Action := nil;
end;

function TGestureManager.TouchOf(AControl: TComponent): TTouchManager;
begin
  if not (AControl is TControl) then
    raise EInvalidOperation.CreateFmt('%s is no control, and has no gestures',
      [AControl.ClassName]);
  Result := TControl(AControl).Touch;
end;

function TGestureManager.FindCustomGesture(ID: TGestureID): TCustomGestureCollectionItem;
begin
  Result := FGestures.FindGesture(ID);
end;

function TGestureManager.FindCustomGesture(const Name: string): TCustomGestureCollectionItem;
begin
  Result := FGestures.FindGesture(Name);
end;

function TGestureManager.FindGesture(AControl: TComponent; ID: TGestureID): TCustomGestureCollectionItem;
begin
  case GestureTypeOf(ID) of
    gtRecorded: Result := FGestures.FindGesture(ID);
    gtRegistered: Result := FindRegisteredGesture(ID);
  else
    Result := nil;
  end;
end;

procedure TGestureManager.SelectGesture(AControl: TComponent; ID: TGestureID);
begin
  TouchOf(AControl).SelectGesture(ID);
end;

procedure TGestureManager.UnselectGesture(AControl: TComponent; ID: TGestureID);
begin
  TouchOf(AControl).UnselectGesture(ID);
end;

class function TGestureManager.Registry: TGestureCollection;
begin
  if FRegistered = nil then
  begin
    FRegistered := TGestureCollection.Create(nil, TGestureCollectionItem);
    FRegistered.Standalone := True;
  end;
  Result := FRegistered;
end;

class function TGestureManager.GetRegisteredGestures: TGestureCollection;
begin
  Result := Registry;
end;

class function TGestureManager.RegisterGesture(AGesture: TCustomGestureCollectionItem): TGestureID;
var
  Item: TCustomGestureCollectionItem;
begin
  if AGesture = nil then
    raise EArgumentException.Create('There is no gesture to register');
  if Length(AGesture.Points) < 2 then
    raise EArgumentException.CreateFmt('The gesture %s has no path to register', [AGesture.DisplayName]);
  Result := gidFirstRegistered;
  while Registry.FindGesture(Result) <> nil do
  begin
    if Result = gidLastRegistered then
      raise EListError.Create('A program registers at most 512 gestures');
    Dec(Result);
  end;
  Item := Registry.AddGesture;
  Item.Assign(AGesture);
  Item.GestureID := Result;
  AGesture.GestureID := Result;
  if FRegisteredUnits = nil then
    FRegisteredUnits := TStringList.Create;
  FRegisteredUnits.Values[IntToStr(Result)] := AGesture.UnitName;
  if Assigned(FDesignerHook) then
    FDesignerHook(AGesture);
end;

class procedure TGestureManager.UnregisterGesture(ID: TGestureID);
begin
  if FRegistered <> nil then
    FRegistered.RemoveGesture(ID);
  if FRegisteredUnits <> nil then
    FRegisteredUnits.Values[IntToStr(ID)] := '';
end;

class function TGestureManager.RegisteredGestureUnit(ID: TGestureID): string;
begin
  if FRegisteredUnits = nil then
    Result := ''
  else
    Result := FRegisteredUnits.Values[IntToStr(ID)];
end;

class function TGestureManager.FindRegisteredGesture(ID: TGestureID): TCustomGestureCollectionItem;
begin
  if FRegistered = nil then
    Result := nil
  else
    Result := FRegistered.FindGesture(ID);
end;

initialization
  RegisterClasses([TGestureManager, TGestureCollectionItem]);
finalization
  FreeAndNil(TGestureManager.FRegistered);
  FreeAndNil(TGestureManager.FRegisteredUnits);
end.
