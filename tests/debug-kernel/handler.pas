program handler;
{$mode objfpc}{$H+}
uses Classes;
type
  TControl = class(TComponent)
  private
    FCaption: string;
    FLeft, FTop, FWidth, FHeight: Integer;
    FVisible, FEnabled: Boolean;
    FOnClick: TNotifyEvent;
    FParent: TControl;
    FHint: string;
    FScale: Double; FText: UnicodeString; FNote: WideString; FLink: PAnsiString;
  public
    property Caption: string read FCaption write FCaption;
    property Left: Integer read FLeft;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
  end;
  TButton = class(TControl)
  private
    FDefault, FCancel: Boolean;
    FModalResult: Integer;
  end;
  TLabel = class(TControl)
  private
    FWordWrap: Boolean;
  end;
  TForm1 = class(TControl)
    Button1: TButton;
    Label1: TLabel;
  private
    FClicks: Integer;
    FCounts: array of Integer;
    FTitle: string;
  public
    procedure Button1Click(Sender: TObject);
  end;

procedure TForm1.Button1Click(Sender: TObject);
begin
  Inc(FClicks);
  Label1.Caption := TButton(Sender).Caption;
end;

var
  Form1: TForm1;
  Forever: Boolean;
begin
  // One click; with "forever" as its argument the button is clicked until the program is ended, for a debugger that
  // stops in the handler again and again.
  Forever := ParamStr(1) = 'forever';
  Form1 := TForm1.Create(nil);
  Form1.Button1 := TButton.Create(Form1);
  Form1.Button1.Caption := 'OK';
  Form1.Button1.Name := 'Button1';
  Form1.Button1.FParent := Form1;
  Form1.Label1 := TLabel.Create(Form1);
  Form1.Caption := 'Form1';
  Form1.FTitle := 'Title';
  SetLength(Form1.FCounts, 3);
  Form1.Button1.OnClick := @Form1.Button1Click;
  repeat
    Form1.Button1.OnClick(Form1.Button1);
  until not Forever;
  WriteLn(Form1.FClicks);
end.
