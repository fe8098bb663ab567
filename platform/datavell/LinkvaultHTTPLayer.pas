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
  Text, Line: string;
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
    if not ReadLinkvaultLine(Reply, Line) or (Pos(' 200', Line) = 0) then
      raise ELinkvaultError.CreateFmt('The server answered %s', [Line]);
    // The headers end at the first empty line.
    while ReadLinkvaultLine(Reply, Line) and (Line <> '') do
      ;
    Result := CompleteLinkvaultAnswer(Copy(Text, Reply.Position + 1, MaxInt), Host, Port);
  finally
    Reply.Free;
  end;
end;

initialization
  RegisterLinkvaultTransport('http', HttpTransport);
end.
