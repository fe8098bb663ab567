{ How a page producer runs the server-side script of its template: through a script engine that the program or a
  design environment provides. Only the binding lives here; a producer without an engine leaves scripts as text. }
unit WebScriptAS;

interface

uses
  SysUtils, Classes;

type
  EScriptError = class(Exception);

  { Where a running script reports its errors and finds the objects it may use. }
  TScriptSite = class
  public
    procedure OnScriptError(const Message: string; Line: Integer); virtual;
    function FindObject(const Name: string): TObject; virtual;
  end;

  TScriptSiteClass = class of TScriptSite;

  { The names of the script languages that can run here. }
  TScriptLanguages = class
  public
    procedure GetNames(Names: TStrings); virtual; abstract;
  end;

  TScriptLanguagesClass = class of TScriptLanguages;

  { Runs one script in one language; Evaluate returns what the script wrote. }
  IWebScriptEngine = interface
    ['{8B5C2E17-4A3D-4F61-9C0E-2D7B6A5F1E93}']
    function LanguageName: string;
    function Evaluate(const Script: string; Site: TScriptSite): string;
  end;

  { The one engine object of the program; the site class says where scripts report. }
  TActiveScriptEngine = class
  private
    FScriptSiteClass: TScriptSiteClass;
    FEngine: IWebScriptEngine;
  public
    constructor Create;
    { Raises when no engine is installed. }
    function Evaluate(const Script: string): string;
    property ScriptSiteClass: TScriptSiteClass read FScriptSiteClass write FScriptSiteClass;
    property Engine: IWebScriptEngine read FEngine write FEngine;
  end;

var
  ActiveScriptEngine: TActiveScriptEngine = nil;
  ActiveScriptLanguagesClass: TScriptLanguagesClass = nil;

implementation

procedure TScriptSite.OnScriptError(const Message: string; Line: Integer);
begin
  raise EScriptError.CreateFmt('Script error in line %d: %s', [Line, Message]);
end;

function TScriptSite.FindObject(const Name: string): TObject;
begin
  Result := nil;
end;

constructor TActiveScriptEngine.Create;
begin
  inherited Create;
  FScriptSiteClass := TScriptSite;
end;

function TActiveScriptEngine.Evaluate(const Script: string): string;
var
  Site: TScriptSite;
begin
  if FEngine = nil then
    raise EScriptError.Create('No script engine is installed');
  Site := FScriptSiteClass.Create;
  try
    Result := FEngine.Evaluate(Script, Site);
  finally
    Site.Free;
  end;
end;

initialization
  ActiveScriptEngine := TActiveScriptEngine.Create;
finalization
  FreeAndNil(ActiveScriptEngine);
end.
