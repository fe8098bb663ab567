program handlers;
{ Its handler is called back by C code with line tables alone (callback.c), which the test builds into callback.o. }
{$L callback.o}
type
  THandler = procedure(Value: LongInt); cdecl;

procedure CallHandler(Handler: THandler; Value: LongInt); cdecl; external;

var
  Total: LongInt = 0;

procedure Handle(Value: LongInt); cdecl;
begin
  Total := Total + Value;
end;

begin
  CallHandler(@Handle, 2);
  WriteLn(Total);
end.
