{ Requests whose content is "multipart/form-data": their text parts become content fields. }
unit ReqMulti;

interface

uses
  SysUtils, Classes, HTTPApp;

{ Adds the "name=value" of each part of Content that is no file; the boundary comes from ContentType. }
procedure ExtractMultipartFields(const ContentType, Content: string; Fields: TStrings);

implementation

uses
  StrUtils;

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
  Marker, Part, Headers, Body: string;
  At, Next, Split: Integer;
begin
  Marker := Boundary(ContentType);
  if Marker = '' then
    Exit;
  Marker := '--' + Marker;
  // Each part is found from where the last one ended: the content is never copied again for the next.
  At := Pos(Marker, Content);
  while At > 0 do
  begin
    Inc(At, Length(Marker));
    if Copy(Content, At, 2) = '--' then
      Break;
    Next := PosEx(Marker, Content, At);
    if Next = 0 then
      Break;
    Part := Copy(Content, At, Next - At);
    At := Next;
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
