{ Requests whose content is "multipart/form-data": their text parts become content fields. }
unit ReqMulti;

interface

uses
  SysUtils, Classes, HTTPApp;

{ Adds the "name=value" of each part of Content that is no file; the boundary comes from ContentType. }
procedure ExtractMultipartFields(const ContentType, Content: string; Fields: TStrings);

implementation

function Boundary(const ContentType: string): string;
var
  At: Integer;
begin
  At := Pos('boundary=', LowerCase(ContentType));
  if At = 0 then
    Exit('');
  Result := Trim(Copy(ContentType, At + 9, MaxInt));
  if Pos(';', Result) > 0 then
    Result := Copy(Result, 1, Pos(';', Result) - 1);
  Result := AnsiDequotedStr(Result, '"');
end;

function HeaderParam(const Headers, Name: string): string;
var
  At, Stop: Integer;
begin
  At := Pos(LowerCase(Name) + '="', LowerCase(Headers));
  if At = 0 then
    Exit('');
  Inc(At, Length(Name) + 2);
  Stop := At;
  while (Stop <= Length(Headers)) and (Headers[Stop] <> '"') do
    Inc(Stop);
  Result := Copy(Headers, At, Stop - At);
end;

procedure ExtractMultipartFields(const ContentType, Content: string; Fields: TStrings);
var
  Marker, Rest, Part, Headers, Body: string;
  At, Split: Integer;
begin
  if Boundary(ContentType) = '' then
    Exit;
  Marker := '--' + Boundary(ContentType);
  Rest := Content;
  At := Pos(Marker, Rest);
  while At > 0 do
  begin
    Rest := Copy(Rest, At + Length(Marker), MaxInt);
    if Copy(Rest, 1, 2) = '--' then
      Break;
    At := Pos(Marker, Rest);
    if At = 0 then
      Break;
    Part := Copy(Rest, 1, At - 1);
    Split := Pos(#13#10#13#10, Part);
    if Split = 0 then
      Continue;
    Headers := Copy(Part, 1, Split - 1);
    Body := Copy(Part, Split + 4, MaxInt);
    if Copy(Body, Length(Body) - 1, 2) = #13#10 then
      SetLength(Body, Length(Body) - 2);
    if (HeaderParam(Headers, 'name') <> '') and (Pos('filename="', LowerCase(Headers)) = 0) then
      Fields.Add(HeaderParam(Headers, 'name') + '=' + Body);
  end;
end;

end.
