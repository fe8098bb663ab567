{ The multi-tier driver over HTTP: each request is the body of a POST to /linkvault, the answer the body of the
  reply. A program that uses this unit can set the connection's CommunicationProtocol to "http". }
unit LinkvaultHTTPLayer;

{$H+}

interface

implementation

uses
  Classes, SysUtils, ssockets, TabryCommon;

function HttpTransport(const Host: string; Port: Word; const Request: string): TStringList;
var
  Socket: TInetSocket;
  Text, Line, Status, Body: string;
  Reply: TStringStream;
begin
  Socket := TInetSocket.Create(Host, Port);
  try
    Text := Format('POST /linkvault HTTP/1.0'#13#10'Host: %s'#13#10'Content-Length: %d'#13#10#13#10'%s',
      [Host, Length(Request), Request]);
    Socket.WriteBuffer(PAnsiChar(Text)^, Length(Text));
    // An HTTP/1.0 answer ends with the connection.
    Text := ReadLinkvaultReply(Socket, Host, Port);
  finally
    Socket.Free;
  end;
  Reply := TStringStream.Create(Text);
  try
    if not ReadLinkvaultLine(Reply, Status) then
      Status := '';
    // The headers end at the first empty line.
    while ReadLinkvaultLine(Reply, Line) and (Line <> '') do
      ;
    Body := Copy(Text, Reply.Position + 1, MaxInt);
  finally
    Reply.Free;
  end;
  if Pos(' 200 ', Status + ' ') = 0 then
  begin
    // A request the server refuses comes back with the server's reason, as an answer of the line protocol.
    if Copy(Body, 1, 6) = 'error ' then
      Exit(LinkvaultAnswerLines(Body));
    raise ELinkvaultError.CreateFmt('The server at %s:%d answered %s', [Host, Port, Status]);
  end;
  Result := CompleteLinkvaultAnswer(Body, Host, Port);
end;

initialization
  RegisterLinkvaultTransport('http', HttpTransport);
end.
