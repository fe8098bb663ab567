{ A design package's unit that registers, beside its gauge, what the designer offers for it: a property editor for
  the gauge's kind, a selection editor that fills the selected gauges, a module to design gauges on and a wizard
  that makes a unit which uses them. }
unit Gauges2;

interface

uses
  Classes, SysUtils, TypInfo, Controls, DesignEditors;

type
  TGaugeKind = (gkBar, gkDial, gkNeedle);

  TGauge2 = class(TComponent)
  private
    FProgress: Integer;
    FKind: TGaugeKind;
  published
    property Progress: Integer read FProgress write FProgress default 0;
    property Kind: TGaugeKind read FKind write FKind default gkBar;
  end;

  { Shows the kinds by their plain names, offers them in a list, and "..." steps to the next one. }
  TGaugeKindProperty = class(TPropertyEditor)
  public
    function GetAttributes: TPropertyAttributes; override;
    function GetValue: string; override;
    procedure SetValue(const Value: string); override;
    procedure GetValues(Proc: TGetStrProc); override;
    procedure Edit; override;
  end;

  TGaugeSelection = class(TSelectionEditor)
  public
    function GetVerbCount: Integer; override;
    function GetVerb(Index: Integer): string; override;
    procedure ExecuteVerb(Index: Integer; const Selection: TComponentArray); override;
    procedure RequiresUnits(Proc: TGetStrProc); override;
  end;

  TGaugeModule = class(TDataModule)
  end;

  { Only gauges go on a gauge module. }
  TGaugeCustomModule = class(TCustomModule)
  public
    class procedure ValidateComponent(AClass: TComponentClass); override;
  end;

  TGaugeWizard = class(TPackageWizard)
  public
    function GetIDString: string; override;
    function GetName: string; override;
    function GetPage: string; override;
    function GetComment: string; override;
    procedure Execute; override;
  end;

  TGaugeModuleWizard = class(TPackageWizard)
  public
    function GetIDString: string; override;
    function GetName: string; override;
    function GetPage: string; override;
    procedure Execute; override;
  end;

procedure Register;

implementation

const
  KindNames: array[TGaugeKind] of string = ('Bar', 'Dial', 'Needle');

function TGaugeKindProperty.GetAttributes: TPropertyAttributes;
begin
  Result := [paValueList, paDialog, paMultiSelect];
end;

function TGaugeKindProperty.GetValue: string;
begin
  Result := KindNames[TGaugeKind(GetOrdValue)];
end;

procedure TGaugeKindProperty.SetValue(const Value: string);
var
  Kind: TGaugeKind;
begin
  for Kind := Low(TGaugeKind) to High(TGaugeKind) do
    if SameText(KindNames[Kind], Trim(Value)) then
    begin
      SetOrdValue(Ord(Kind));
      Exit;
    end;
  raise EPropertyError.CreateFmt('''%s'' is no kind of gauge', [Value]);
end;

procedure TGaugeKindProperty.GetValues(Proc: TGetStrProc);
var
  Kind: TGaugeKind;
begin
  for Kind := Low(TGaugeKind) to High(TGaugeKind) do
    Proc(KindNames[Kind]);
end;

procedure TGaugeKindProperty.Edit;
begin
  if TGaugeKind(GetOrdValue) = High(TGaugeKind) then
    SetOrdValue(Ord(Low(TGaugeKind)))
  else
    SetOrdValue(GetOrdValue + 1);
end;

function TGaugeSelection.GetVerbCount: Integer;
begin
  Result := 1;
end;

function TGaugeSelection.GetVerb(Index: Integer): string;
begin
  Result := 'Fill Gauges';
end;

procedure TGaugeSelection.ExecuteVerb(Index: Integer; const Selection: TComponentArray);
var
  I: Integer;
begin
  for I := 0 to High(Selection) do
    if Selection[I] is TGauge2 then
      TGauge2(Selection[I]).Progress := 100;
end;

procedure TGaugeSelection.RequiresUnits(Proc: TGetStrProc);
begin
  Proc('Gauges2');
end;

function TGaugeWizard.GetIDString: string;
begin
  Result := 'Samples.GaugeUnit';
end;

function TGaugeWizard.GetName: string;
begin
  Result := 'Gauge Unit';
end;

function TGaugeWizard.GetPage: string;
begin
  Result := 'Gauges';
end;

function TGaugeWizard.GetComment: string;
begin
  Result := 'A unit that shows progress on a gauge';
end;

procedure TGaugeWizard.Execute;
begin
  CreateUnit('uses'#10'  Gauges2;'#10#10'function NewGauge(AOwner: TComponent): TGauge2;'#10,
    'function NewGauge(AOwner: TComponent): TGauge2;'#10'begin'#10'  Result := TGauge2.Create(AOwner);'#10'end;'#10);
end;

function TGaugeModuleWizard.GetIDString: string;
begin
  Result := 'Samples.GaugeModule';
end;

function TGaugeModuleWizard.GetName: string;
begin
  Result := 'Gauge Module';
end;

function TGaugeModuleWizard.GetPage: string;
begin
  Result := 'Gauges';
end;

procedure TGaugeModuleWizard.Execute;
begin
  CreateModule(TGaugeModule);
end;

class procedure TGaugeCustomModule.ValidateComponent(AClass: TComponentClass);
begin
  if not AClass.InheritsFrom(TGauge2) then
    raise Exception.CreateFmt('A gauge module holds gauges only, not %s', [AClass.ClassName]);
end;

procedure Register;
begin
  RegisterComponents('Samples', [TGauge2]);
  RegisterPropertyEditor(TypeInfo(TGaugeKind), TGauge2, '', TGaugeKindProperty);
  RegisterSelectionEditor(TGauge2, TGaugeSelection);
  RegisterCustomModule(TGaugeModule, TGaugeCustomModule);
  GroupDescendentsWith(TGauge2, TControl);
  RegisterPackageWizard(TGaugeWizard.Create);
  RegisterPackageWizard(TGaugeModuleWizard.Create);
end;

end.
