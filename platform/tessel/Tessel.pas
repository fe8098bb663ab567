{ Tessel's first unit: text is UTF-8 from here on, and the bridge to Qt starts here. Every other Tessel unit uses
  it, so its initialization runs before theirs. }
unit Tessel;

interface

uses
  SysUtils, Math, TesselQt;

type
  { A call into the bridge failed. }
  ETesselError = class(Exception);

var
  { Handles what a callback from the window system raised: Forms points it at Application.HandleException. }
  CallbackExceptionHandler: procedure(Sender: TObject) of object = nil;

{ The one guard of every call from the window system into Pascal: call it in the except part. An exception that
  got into Qt would end the program or break its event loop. }
procedure HandleCallbackException(Sender: TObject);

{ Starts the Qt application, or adopts the one that runs already; then does nothing. }
procedure StartBridge;
{ Raises ETesselError with the bridge's message unless Code is TQ_OK. }
procedure Check(Code: Int32);
{ Receives one string from the bridge: Context points to a string. }
procedure PutString(Context: Pointer; Text: PAnsiChar; Length: Int32); cdecl;
{ The text for the bridge: a pointer that stays valid while S does. }
function TextPtr(const S: string): PAnsiChar; inline;

implementation

var
  Started: Boolean = False;
  Arguments: array of AnsiString;
  ArgumentPointers: array of PAnsiChar;

procedure PutString(Context: Pointer; Text: PAnsiChar; Length: Int32); cdecl;
begin
  SetString(PString(Context)^, Text, Length);
end;

function TextPtr(const S: string): PAnsiChar;
begin
  if S = '' then
    Result := ''
  else
    Result := PAnsiChar(S);
end;

function LastBridgeError: string;
begin
  Result := '';
  tq_last_error(@PutString, @Result);
end;

procedure Check(Code: Int32);
begin
  if Code <> TQ_OK then
    raise ETesselError.Create(LastBridgeError);
end;

procedure HandleCallbackException(Sender: TObject);
begin
  try
    if Assigned(CallbackExceptionHandler) then
      CallbackExceptionHandler(Sender)
    else if not (ExceptObject is EAbort) then
      ShowException(ExceptObject, ExceptAddr);
  except
    { The handler failed itself: say so, and go on. }
    if ExceptObject is Exception then
      WriteLn(StdErr, Exception(ExceptObject).Message);
  end;
end;

procedure StartBridge;
var
  I: Integer;
begin
  if Started then
    Exit;
  { Qt's C++ counts on floating-point faults being masked, as C programs have them; unmasked they stop the
    program inside Qt. Pascal code then sees infinities and NaNs in place of EZeroDivide and EInvalidOp. }
  SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow, exUnderflow, exPrecision]);
  if tq_abi_version <> TesselAbiVersion then
    raise ETesselError.CreateFmt('libtesselqt speaks version %d of its interface; these units need version %d',
      [tq_abi_version, TesselAbiVersion]);
  SetLength(Arguments, ParamCount + 1);
  SetLength(ArgumentPointers, ParamCount + 2);
  for I := 0 to ParamCount do
  begin
    Arguments[I] := ParamStr(I);
    ArgumentPointers[I] := PAnsiChar(Arguments[I]);
  end;
  ArgumentPointers[ParamCount + 1] := nil;
  Check(tq_initialize(ParamCount + 1, @ArgumentPointers[0]));
  Started := True;
end;

initialization
  DefaultSystemCodePage := CP_UTF8;
  DefaultFileSystemCodePage := CP_UTF8;
  DefaultRTLFileSystemCodePage := CP_UTF8;
  SetMultiByteConversionCodePage(CP_UTF8);
end.
