{ The design library's own copy of the environment. In a shared library the run-time library reads the environment
  from the list that the host handed it when it loaded the library, and that list is the host's: once the IDE adds
  a variable, the C library moves its list and frees the old one. Every thread that starts in the library asks the
  environment for its locale (LC_ALL, LC_CTYPE, LANG) as it begins, and GetEnvironmentVariable reads the same list,
  so each of them would read freed memory. The copy is taken at load time, while the list is still the host's
  current one, and kept as long as the process: a thread may still start while the library goes.

  The unit uses nothing, so that the design bridge, which names it first, has it initialized before any other of
  the library's units could start a thread. A program keeps the environment its entry point saw. }
unit LibraryEnvironment;

interface

implementation

procedure OwnEnvironment;
var
  Count, I: SizeInt;
  Size, Length: SizeInt;
  Copied: PPAnsiChar;
  Text: PAnsiChar;
begin
  if envp = nil then
    Exit;
  Count := 0;
  Size := 0;
  while envp[Count] <> nil do
  begin
    Inc(Size, IndexByte(envp[Count]^, -1, 0) + 1);
    Inc(Count);
  end;
  // The list and its texts in one block.
  Copied := GetMem((Count + 1) * SizeOf(PAnsiChar) + Size);
  Text := PAnsiChar(@Copied[Count + 1]);
  for I := 0 to Count - 1 do
  begin
    Length := IndexByte(envp[I]^, -1, 0) + 1;
    Move(envp[I]^, Text^, Length);
    Copied[I] := Text;
    Inc(Text, Length);
  end;
  Copied[Count] := nil;
  envp := Copied;
end;

initialization
  if IsLibrary then
    OwnEnvironment;
end.
