#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "tests/support/Loopback.h"
#include "tests/support/PascalFormStreams.h"

/// The Pascal unit ServerCheck, which the programs that try a server on the loopback interface stand on: faults
/// are counted and said with the input that shows them, texts are made from pieces at random, and clients connect,
/// send and read on the port the program was given.
inline constexpr char ServerCheckUnit[] = R"(unit ServerCheck;
interface
uses SysUtils, Classes, BaseUnix, sockets, ssockets;
var
  Failures: Integer = 0;
  { The port the server listens on, from the command line. }
  Port: Word;
{ Counts a fault and says it, with the input that shows it, control characters and bytes above 126 as #n. }
procedure Fail(const What, Input: string);
{ Up to MaxPieces of the pieces and of random bytes. }
function RandomText(const Pieces: array of string; MaxPieces: Integer): string;
{ A client of the server; writing to it raises no signal once the server left. }
function Connect: TInetSocket;
{ Sends the text over a connection of its own and leaves. }
procedure Send(const Text: string);
{ What the server answers to the text, read until it ends the connection. What it answers before it stops
  reading a text too long for it counts too. }
function Exchange(const Text: string): string;
{ Whether the server has not yet given up on the client: it neither answered nor closed the connection. }
function StillHeld(Socket: TInetSocket): Boolean;
{ Waits until the server listens on Port. }
procedure AwaitServer;
{ Says "done" and the number of faults, which ends the test. }
procedure Done;
implementation
function Shown(const Text: string): string;
var
  C: Char;
begin
  Result := '';
  for C in Copy(Text, 1, 200) do
    if (C < ' ') or (C > '~') then
      Result := Result + '#' + IntToStr(Ord(C))
    else
      Result := Result + C;
end;
procedure Fail(const What, Input: string);
begin
  Inc(Failures);
  if Failures <= 20 then
    WriteLn('FAIL ', What, ': ', Shown(Input));
  Flush(Output);
end;
function RandomText(const Pieces: array of string; MaxPieces: Integer): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Random(MaxPieces + 1) do
    if Random(4) = 0 then
      Result := Result + Chr(Random(256))
    else
      Result := Result + Pieces[Random(Length(Pieces))];
end;
function Connect: TInetSocket;
begin
  Result := TInetSocket.Create('127.0.0.1', Port);
  Result.WriteFlags := MSG_NOSIGNAL;
  Result.IOTimeout := 30000;
end;
procedure Send(const Text: string);
var
  Socket: TInetSocket;
begin
  Socket := Connect;
  try
    if Text <> '' then
      Socket.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  finally
    Socket.Free;
  end;
end;
function Exchange(const Text: string): string;
var
  Socket: TInetSocket;
  Buffer: array[0..16383] of Char;
  Count: Integer;
  Piece: string;
begin
  Result := '';
  Socket := Connect;
  try
    try
      Socket.WriteBuffer(PAnsiChar(Text)^, Length(Text));
    except
      on EStreamError do ;
    end;
    repeat
      Count := Socket.Read(Buffer, SizeOf(Buffer));
      if Count > 0 then
      begin
        SetString(Piece, PChar(@Buffer[0]), Count);
        Result := Result + Piece;
      end;
    until Count <= 0;
  finally
    Socket.Free;
  end;
end;
function StillHeld(Socket: TInetSocket): Boolean;
var
  Waiting: TFDSet;
  NoTime: TTimeVal;
begin
  fpFD_ZERO(Waiting);
  fpFD_SET(Socket.Handle, Waiting);
  NoTime.tv_sec := 0;
  NoTime.tv_usec := 0;
  // Readable means an answer or the end of the connection came.
  Result := fpSelect(Socket.Handle + 1, @Waiting, nil, nil, @NoTime) = 0;
end;
procedure AwaitServer;
begin
  repeat
    try
      Connect.Free;
      Break;
    except
      on ESocketError do Sleep(20);
    end;
  until False;
end;
procedure Done;
begin
  WriteLn('done ', Failures);
  Flush(Output);
end;
initialization
  Port := StrToIntDef(ParamStr(1), 0);
end.
)";

/// What a program that tries a server said, and whether it could be built.
struct TServerCheck {
    bool Built = false;
    /// fpc's messages when it was not built, else what the program printed, up to "done N".
    std::string Output;
};

/// Compiles the program in the folder, with the units ServerCheck and FormStreams beside it, against the build's units in the named
/// folders of lib/; answers fpc's messages when it fails, else nothing. The program is the folder's "Check".
inline std::optional<std::string> CompileServerCheck(const TTempDirectory& folder, std::string_view program,
                                                     const std::vector<std::string>& libraries) {
    WriteFile(folder / "Check.dpr", program);
    WriteFile(folder / "ServerCheck.pas", ServerCheckUnit);
    WriteFormStreamsUnit(folder.Path());
    ForceDirectories(folder / "units");
    std::vector<std::string> arguments = {
        "fpc", "-Sd", "-Cg", "-v0we", "-l-", "-Facthreads,cwstring", "-FU" + (folder / "units")};
    for (const auto& library : libraries)
        arguments.push_back("-Fu" + JoinPath(JoinPath(InstallDirectory(), "lib"), library));
    arguments.push_back("Check.dpr");
    const auto build = RunProcess({.Arguments = arguments, .Directory = folder.Path()});
    if (build.ExitCode != 0)
        return build.Output;
    return std::nullopt;
}

/// Compiles the program and runs it with a free port of the loopback interface, then the arguments, in this process's
/// environment changed by the "NAME=value" entries. A program ends its work with "done N", N being its faults; one
/// that hangs on a broken client is stopped after two minutes.
inline TServerCheck RunServerCheck(std::string_view program, const std::vector<std::string>& libraries,
                                   const TStrings& arguments = {}, const TStrings& environment = {}) {
    TTempDirectory folder;
    if (auto failure = CompileServerCheck(folder, program, libraries))
        return {false, std::move(*failure)};

    TStrings commandLine = {folder / "Check", std::to_string(FreePort())};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    TStrings variables;
    for (const auto& entry : EnvironmentBlock()) {
        const auto name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(environment.begin(), environment.end(), [&](const auto& e) { return e.starts_with(name); }))
            variables.push_back(entry);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    TChildProcess running({.Arguments = commandLine, .Environment = variables});
    TServerCheck check{true, {}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (check.Output.find("done ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        const auto output = running.Read(std::chrono::seconds(5));
        if (!output)
            break;
        check.Output += *output;
    }
    running.Kill();
    running.Wait(std::chrono::seconds(5));
    return check;
}
