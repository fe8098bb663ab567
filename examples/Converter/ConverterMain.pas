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
    procedure MakeControls;
  public
    constructor Create(AOwner: TComponent); override;
  end;

function Convert(Value: Double; Direction: TDirection): Double;
function DescribeConversion(const Text: string; Direction: TDirection): string;

var
  ConverterForm: TConverterForm;

implementation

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

constructor TConverterForm.Create(AOwner: TComponent);
begin
  inherited CreateNew(AOwner);
  Name := 'ConverterForm';
  Caption := 'Temperature Converter';
  Left := 200;
  Top := 200;
  MakeControls;
  ClientWidth := 352;
  ClientHeight := 156;
end;

procedure TConverterForm.MakeControls;

  function Item(const AName, ACaption: string; AOnClick: TNotifyEvent): TMenuItem;
  begin
    Result := TMenuItem.Create(Self);
    Result.Name := AName;
    Result.Caption := ACaption;
    Result.OnClick := AOnClick;
  end;

begin
  ValueLabel := TLabel.Create(Self);
  ValueLabel.Name := 'ValueLabel';
  ValueLabel.Caption := 'Temperature:';
  ValueLabel.SetBounds(16, 20, 90, 20);
  ValueLabel.Parent := Self;

  ValueEdit := TEdit.Create(Self);
  ValueEdit.Name := 'ValueEdit';
  ValueEdit.Text := '20';
  ValueEdit.SetBounds(110, 16, 100, 24);
  ValueEdit.Parent := Self;
  ValueLabel.FocusControl := ValueEdit;

  DirectionCombo := TComboBox.Create(Self);
  DirectionCombo.Name := 'DirectionCombo';
  DirectionCombo.Style := csDropDownList;
  DirectionCombo.Items.Add('Celsius to Fahrenheit');
  DirectionCombo.Items.Add('Fahrenheit to Celsius');
  DirectionCombo.ItemIndex := 0;
  DirectionCombo.SetBounds(16, 52, 194, 24);
  DirectionCombo.Parent := Self;

  ConvertButton := TButton.Create(Self);
  ConvertButton.Name := 'ConvertButton';
  ConvertButton.Caption := '&Convert';
  ConvertButton.Default := True;
  ConvertButton.SetBounds(226, 16, 110, 28);
  ConvertButton.OnClick := ConvertButtonClick;
  ConvertButton.Parent := Self;

  ResultLabel := TLabel.Create(Self);
  ResultLabel.Name := 'ResultLabel';
  ResultLabel.Caption := '';
  ResultLabel.SetBounds(16, 92, 320, 20);
  ResultLabel.Parent := Self;

  ClockLabel := TLabel.Create(Self);
  ClockLabel.Name := 'ClockLabel';
  ClockLabel.Caption := '';
  ClockLabel.SetBounds(16, 124, 320, 20);
  ClockLabel.Parent := Self;

  OpenDialog := TOpenDialog.Create(Self);
  OpenDialog.Name := 'OpenDialog';
  OpenDialog.Title := 'Open a Temperature';
  OpenDialog.Filter := 'Text files (*.txt)|*.txt|All files (*)|*';

  MainMenu := TMainMenu.Create(Self);
  MainMenu.Name := 'MainMenu';
  FileItem := Item('FileItem', '&File', nil);
  OpenItem := Item('OpenItem', '&Open...', OpenItemClick);
  OpenItem.ShortCut := ShortCut(Ord('O'), [ssCtrl]);
  ExitItem := Item('ExitItem', 'E&xit', ExitItemClick);
  FileItem.Add(OpenItem);
  FileItem.Add(ExitItem);
  MainMenu.Items.Add(FileItem);
  Menu := MainMenu;

  ClockTimer := TTimer.Create(Self);
  ClockTimer.Name := 'ClockTimer';
  ClockTimer.Interval := 1000;
  ClockTimer.OnTimer := ClockTimerTimer;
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
