{ What a design package's units register for the form designer beside their components: component editors, which
  add commands to the local menu of a designed component. Their code runs in the design library, on the designed
  component itself; in a program the registrations go nowhere. }
unit DesignEditors;

interface

uses
  Classes, SysUtils;

type
  { The local-menu commands of the components of a class and its descendants. Verbs are numbered from 0. }
  TComponentEditor = class
  private
    FComponent: TComponent;
  public
    constructor Create(AComponent: TComponent); virtual;
    function GetVerbCount: Integer; virtual;
    function GetVerb(Index: Integer): string; virtual;
    procedure ExecuteVerb(Index: Integer); virtual;
    property Component: TComponent read FComponent;
  end;

  TComponentEditorClass = class of TComponentEditor;

{ The editor for components of ComponentClass and its descendants; a later registration for the same class wins. }
procedure RegisterComponentEditor(ComponentClass: TComponentClass; ComponentEditor: TComponentEditorClass);
{ The editor registered for the nearest class of the ancestry of AClass; nil when none was. }
function FindComponentEditor(AClass: TClass): TComponentEditorClass;

var
  { Told of every registration, after it was made: the design library keeps it for the IDE. }
  RegisterComponentEditorProc: procedure(ComponentClass: TComponentClass; ComponentEditor: TComponentEditorClass);

implementation

type
  TEditorEntry = record
    ComponentClass: TComponentClass;
    Editor: TComponentEditorClass;
  end;

var
  Editors: array of TEditorEntry;

constructor TComponentEditor.Create(AComponent: TComponent);
begin
  inherited Create;
  FComponent := AComponent;
end;

function TComponentEditor.GetVerbCount: Integer;
begin
  Result := 0;
end;

function TComponentEditor.GetVerb(Index: Integer): string;
begin
  raise EListError.CreateFmt('%s has no verb %d', [ClassName, Index]);
end;

procedure TComponentEditor.ExecuteVerb(Index: Integer);
begin
  raise EListError.CreateFmt('%s has no verb %d', [ClassName, Index]);
end;

procedure RegisterComponentEditor(ComponentClass: TComponentClass; ComponentEditor: TComponentEditorClass);
var
  I: Integer;
begin
  if (ComponentClass = nil) or (ComponentEditor = nil) then
    raise EArgumentException.Create('A component editor needs a component class and an editor class');
  I := 0;
  while (I < Length(Editors)) and (Editors[I].ComponentClass <> ComponentClass) do
    Inc(I);
  if I = Length(Editors) then
    SetLength(Editors, I + 1);
  Editors[I].ComponentClass := ComponentClass;
  Editors[I].Editor := ComponentEditor;
  if Assigned(RegisterComponentEditorProc) then
    RegisterComponentEditorProc(ComponentClass, ComponentEditor);
end;

function FindComponentEditor(AClass: TClass): TComponentEditorClass;
var
  I: Integer;
begin
  while AClass <> nil do
  begin
    for I := 0 to High(Editors) do
      if Editors[I].ComponentClass = AClass then
        Exit(Editors[I].Editor);
    AClass := AClass.ClassParent;
  end;
  Result := nil;
end;

end.
