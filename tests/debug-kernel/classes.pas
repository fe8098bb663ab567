program classes;
{$mode objfpc}{$H+}
type
  TBase = class
    FTag: Integer;
  end;
  TDerived = class(TBase)
    FName: string;
    FWeight: Double;
    procedure Show;
  end;
  TBaseClass = class of TBase;

procedure TDerived.Show;
begin
  WriteLn(FName);
end;

procedure Handle(Sender: TObject);
begin
  WriteLn(Sender <> nil);
end;

var
  Obj: TBase;
  Empty: TBase;
  Kind: TBaseClass;
begin
  Obj := TDerived.Create;
  Obj.FTag := 7;
  TDerived(Obj).FName := 'shown';
  Empty := nil;
  Kind := TDerived;
  Handle(Obj);
  TDerived(Obj).Show;
  WriteLn(Obj.ClassName, ' ', Kind.ClassName, ' ', Empty = nil);
end.
