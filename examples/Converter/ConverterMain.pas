unit ConverterMain;

interface

uses
  Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls, Menus, Dialogs;

type
  TDirection = (CelsiusToFahrenheit, FahrenheitToCelsius);

  TConverterForm = class(TForm)
    ValueLabel: TLabel;
    ValueEdit: TEdit;
    DirectionCombo: TComboBox;
    ConvertButton: TButton;
    ResultLabel: TLabel;
    ClockLabel: TLabel;
    MainMenu: TMainMenu;
    FileItem: TMenuItem;
    OpenItem: TMenuItem;
    ExitItem: TMenuItem;
    OpenDialog: TOpenDialog;
    ClockTimer: TTimer;
    procedure ConvertButtonClick(Sender: TObject);
    procedure OpenItemClick(Sender: TObject);
    procedure ExitItemClick(Sender: TObject);
    procedure ClockTimerTimer(Sender: TObject);
  private
    FSeconds: Integer;
  end;

function Convert(Value: Double; Direction: TDirection): Double;
function DescribeConversion(const Text: string; Direction: TDirection): string;

var
  ConverterForm: TConverterForm;

implementation

{$R *.sfm}

const
  Units: array[TDirection, Boolean] of string = (('°C', '°F'), ('°F', '°C'));

function Convert(Value: Double; Direction: TDirection): Double;
begin
  case Direction of
    CelsiusToFahrenheit: Result := Value * 9 / 5 + 32;
    FahrenheitToCelsius: Result := (Value - 32) * 5 / 9;
  end;
end;

function DescribeConversion(const Text: string; Direction: TDirection): string;
var
  Value, Converted: Double;
begin
  if not TryStrToFloat(Trim(Text), Value) then
    raise EConvertError.CreateFmt('"%s" is not a temperature', [Trim(Text)]);
  if (Direction = CelsiusToFahrenheit) and (Value < -273.15) or (Direction = FahrenheitToCelsius) and
    (Value < -459.67) then
    raise EConvertError.CreateFmt('%s %s is colder than absolute zero', [Trim(Text), Units[Direction, False]]);
  Converted := Convert(Value, Direction);
  Result := Format('%s %s = %s %s', [FloatToStr(Value), Units[Direction, False],
    FormatFloat('0.##', Converted), Units[Direction, True]]);
end;

procedure TConverterForm.ConvertButtonClick(Sender: TObject);
var
  Description: string;
begin
  Description := DescribeConversion(ValueEdit.Text, TDirection(DirectionCombo.ItemIndex));
  ResultLabel.Caption := Description;
end;

procedure TConverterForm.OpenItemClick(Sender: TObject);
var
  Lines: TStringList;
begin
  if not OpenDialog.Execute then
    Exit;
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(OpenDialog.FileName);
    if Lines.Count = 0 then
      raise EConvertError.CreateFmt('%s holds no temperature', [ExtractFileName(OpenDialog.FileName)]);
    ValueEdit.Text := Lines[0];
  finally
    Lines.Free;
  end;
  ConvertButton.Click;
end;

procedure TConverterForm.ExitItemClick(Sender: TObject);
begin
  Close;
end;

procedure TConverterForm.ClockTimerTimer(Sender: TObject);
begin
  Inc(FSeconds);
  ClockLabel.Caption := Format('Open for %d s', [FSeconds]);
end;

end.
