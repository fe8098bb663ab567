{ How a page producer runs the server-side script of its template ("<% code %>", "<%= value %>"): through the engine
  of libpagewellscript, the IDE's page preview's, with its time-out and memory limit. The library is loaded once a
  page has a script; without it such a page fails with a message that says so. }
unit WebScriptAS;

interface

uses
  SysUtils, Classes;

type
  EScriptError = class(Exception);

  { Where a running script reports its errors. The plain site raises them, so that the request is answered with
    the error's message. }
  TScriptSite = class
  public
    procedure OnScriptError(const Message: string); virtual;
  end;

  TScriptSiteClass = class of TScriptSite;

  { The names of the script languages that can run here. }
  TScriptLanguages = class
  public
    procedure GetNames(Names: TStrings); virtual; abstract;
  end;

  TScriptLanguagesClass = class of TScriptLanguages;

  { Runs the scripts of page templates in one language. }
  IWebScriptEngine = interface
    ['{8B5C2E17-4A3D-4F61-9C0E-2D7B6A5F1E93}']
    function LanguageName: string;
    { The template with what its scripts write in their place. The scripts see the objects named in Names, the
      value of each the JSON text at the same place of Values. A failure goes to the site. }
    function RenderPage(const Template: string; Names, Values: TStrings; Site: TScriptSite;
      TimeoutSeconds: Integer): string;
  end;

  { Runs a script's call for the module whose page it is (nil where none is known): the program's server answers
    other requests while it runs, and gives the request that ran it its state back after. }
  TScriptRunner = procedure(Run: TThreadMethod; Module: TComponent) of object;

  { The one engine object of the program; the site class says where scripts report. Any thread may render. }
  TActiveScriptEngine = class
  private
    FScriptSiteClass: TScriptSiteClass;
    FEngine: IWebScriptEngine;
    FScriptTimeout: Integer;
    FRunner: TScriptRunner;
  public
    constructor Create;
    { Language: the producer's script engine; empty takes the installed one. Raises when no engine of that
      language is installed, and for the script's errors. }
    function RenderPage(const Template, Language: string; Names, Values: TStrings;
      Module: TComponent = nil): string;
    property ScriptSiteClass: TScriptSiteClass read FScriptSiteClass write FScriptSiteClass;
    property Engine: IWebScriptEngine read FEngine write FEngine;
    { Seconds after which a script is stopped, 10 unless the program sets another; below 1 a script runs until it
      ends, or until it takes more memory than the engine allows. }
    property ScriptTimeout: Integer read FScriptTimeout write FScriptTimeout;
    { Where a script runs; unset, it runs in place. }
    property Runner: TScriptRunner read FRunner write FRunner;
  end;

{ Whether the template holds any script at all. }
function HasPageScript(const Template: string): Boolean;
{ A JSON string of the text. }
function JSONString(const Text: string): string;

var
  ActiveScriptEngine: TActiveScriptEngine = nil;
  ActiveScriptLanguagesClass: TScriptLanguagesClass = nil;

implementation

uses
  dynlibs;

const
  ScriptLibrary = 'libpagewellscript.so';
  ScriptLibraryVersion = 1;
  DefaultScriptTimeout = 10;

type
  PPAnsiChar = ^PAnsiChar;
  TVersionCall = function: Integer; cdecl;
  TRenderCall = function(Template: PAnsiChar; TemplateLength: SizeUInt; Names, Values: PPAnsiChar; Count: Integer;
    TimeoutSeconds, MemoryLimitMB: Integer; out Text: PAnsiChar; out TextLength: SizeUInt): Integer; cdecl;
  TFreeCall = procedure(Text: PAnsiChar); cdecl;

  { One render, as a call that a runner can make elsewhere. Whatever it raises is kept for the caller. }
  TScriptRun = class
  public
    Engine: IWebScriptEngine;
    Template: string;
    Names, Values: TStrings;
    Site: TScriptSite;
    TimeoutSeconds: Integer;
    Page: string;
    Failure: Exception;
    procedure Execute;
  end;

  { The engine of the library, which every program finds in lib/ through its run path. }
  TLibraryScriptEngine = class(TInterfacedObject, IWebScriptEngine)
  private
    FLock: TRTLCriticalSection;
    FLibrary: TLibHandle;
    FRender: TRenderCall;
    FFree: TFreeCall;
    procedure Load;
  public
    constructor Create;
    destructor Destroy; override;
    function LanguageName: string;
    function RenderPage(const Template: string; Names, Values: TStrings; Site: TScriptSite;
      TimeoutSeconds: Integer): string;
  end;

procedure TScriptSite.OnScriptError(const Message: string);
begin
  raise EScriptError.Create(Message);
end;

function HasPageScript(const Template: string): Boolean;
begin
  Result := Pos('<%', Template) > 0;
end;

function JSONString(const Text: string): string;
var
  C: Char;
begin
  Result := '"';
  for C in Text do
    case C of
      '"': Result := Result + '\"';
      '\': Result := Result + '\\';
      #10: Result := Result + '\n';
      #13: Result := Result + '\r';
      #9: Result := Result + '\t';
      #0..#8, #11, #12, #14..#31: Result := Result + '\u' + IntToHex(Ord(C), 4);
    else
      Result := Result + C;
    end;
  Result := Result + '"';
end;

{ TLibraryScriptEngine }

constructor TLibraryScriptEngine.Create;
begin
  inherited Create;
  InitCriticalSection(FLock);
end;

destructor TLibraryScriptEngine.Destroy;
begin
  // The library stays: Qt's threads may still be ending in it.
  DoneCriticalSection(FLock);
  inherited Destroy;
end;

procedure TLibraryScriptEngine.Load;
var
  Version: TVersionCall;
begin
  EnterCriticalSection(FLock);
  try
    if Assigned(FRender) then
      Exit;
    if FLibrary = NilHandle then
      FLibrary := LoadLibrary(ScriptLibrary);
    if FLibrary = NilHandle then
      raise EScriptError.CreateFmt('No script engine is installed: %s could not be loaded', [ScriptLibrary]);
    Version := TVersionCall(GetProcedureAddress(FLibrary, 'pws_version'));
    FFree := TFreeCall(GetProcedureAddress(FLibrary, 'pws_free'));
    if not Assigned(Version) or not Assigned(FFree) or (Version() <> ScriptLibraryVersion) then
      raise EScriptError.CreateFmt('%s does not speak version %d of its interface', [ScriptLibrary,
        ScriptLibraryVersion]);
    FRender := TRenderCall(GetProcedureAddress(FLibrary, 'pws_render_page'));
    if not Assigned(FRender) then
      raise EScriptError.CreateFmt('%s cannot render pages', [ScriptLibrary]);
  finally
    LeaveCriticalSection(FLock);
  end;
end;

function TLibraryScriptEngine.LanguageName: string;
begin
  Result := 'JScript';
end;

function TLibraryScriptEngine.RenderPage(const Template: string; Names, Values: TStrings; Site: TScriptSite;
  TimeoutSeconds: Integer): string;
var
  NameTexts, ValueTexts: array of AnsiString;
  NamePointers, ValuePointers: array of PAnsiChar;
  I, Count, Outcome: Integer;
  Text: PAnsiChar;
  TextLength: SizeUInt;
begin
  Load;
  Count := Names.Count;
  if Values.Count < Count then
    Count := Values.Count;
  SetLength(NameTexts, Count);
  SetLength(ValueTexts, Count);
  SetLength(NamePointers, Count + 1);
  SetLength(ValuePointers, Count + 1);
  for I := 0 to Count - 1 do
  begin
    NameTexts[I] := Names[I];
    ValueTexts[I] := Values[I];
    NamePointers[I] := PAnsiChar(NameTexts[I]);
    ValuePointers[I] := PAnsiChar(ValueTexts[I]);
  end;
  Text := nil;
  TextLength := 0;
  Outcome := FRender(PAnsiChar(AnsiString(Template)), Length(Template), @NamePointers[0], @ValuePointers[0], Count,
    TimeoutSeconds, 0, Text, TextLength);
  try
    SetString(Result, Text, TextLength);
  finally
    FFree(Text);
  end;
  if Outcome <> 0 then
  begin
    Site.OnScriptError(Result);
    Result := '';
  end;
end;

{ TScriptRun }

procedure TScriptRun.Execute;
begin
  try
    Page := Engine.RenderPage(Template, Names, Values, Site, TimeoutSeconds);
  except
    Failure := Exception(AcquireExceptionObject);
  end;
end;

{ TActiveScriptEngine }

constructor TActiveScriptEngine.Create;
begin
  inherited Create;
  FScriptSiteClass := TScriptSite;
  FScriptTimeout := DefaultScriptTimeout;
  FEngine := TLibraryScriptEngine.Create;
end;

function TActiveScriptEngine.RenderPage(const Template, Language: string; Names, Values: TStrings;
  Module: TComponent): string;
var
  Run: TScriptRun;
  Failure: Exception;
begin
  if FEngine = nil then
    raise EScriptError.Create('No script engine is installed');
  if (Language <> '') and not SameText(Language, FEngine.LanguageName) then
    raise EScriptError.CreateFmt('The page''s script is in %s, and no engine of that language is installed; ' +
      'there is one of %s', [Language, FEngine.LanguageName]);
  Run := TScriptRun.Create;
  try
    Run.Engine := FEngine;
    Run.Template := Template;
    Run.Names := Names;
    Run.Values := Values;
    Run.TimeoutSeconds := FScriptTimeout;
    Run.Site := FScriptSiteClass.Create;
    if Assigned(FRunner) then
      FRunner(Run.Execute, Module)
    else
      Run.Execute;
    Failure := Run.Failure;
    Run.Failure := nil;
    if Assigned(Failure) then
      raise Failure;
    Result := Run.Page;
  finally
    Run.Site.Free;
    Run.Failure.Free;
    Run.Free;
  end;
end;

initialization
  ActiveScriptEngine := TActiveScriptEngine.Create;
finalization
  FreeAndNil(ActiveScriptEngine);
end.
