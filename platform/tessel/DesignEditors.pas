{ What a design package's units register for the form designer beside their components: component editors, which
  add commands to the local menu of a designed component; property editors, which show and edit a property in the
  Object Inspector; selection editors, which add commands for a selection and name the units it needs; custom
  modules, which make a class a root to design; class groups; and wizards, which the gallery offers. Their code runs
  in the design library, on the designed components themselves; in a program the registrations go nowhere. }
unit DesignEditors;

interface

uses
  Classes, SysUtils, TypInfo;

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

  { How the Object Inspector offers a property: paValueList drops down GetValues (sorted with paSortList), paDialog
    shows a "..." button that runs Edit, paReadOnly lets nothing be typed, paDisplayReadOnly lets nothing work, and
    paMultiSelect keeps the property when several components are selected. }
  TPropertyAttribute = (paValueList, paSortList, paDialog, paMultiSelect, paReadOnly, paDisplayReadOnly);
  TPropertyAttributes = set of TPropertyAttribute;

  { One property of one designed object, as the Object Inspector shows and edits it. The editor is made for each
    question and freed after it: it keeps nothing between them. }
  TPropertyEditor = class
  private
    FInstance: TPersistent;
    FPropInfo: PPropInfo;
  public
    constructor Create(AInstance: TPersistent; APropInfo: PPropInfo); virtual;
    function GetAttributes: TPropertyAttributes; virtual;
    { The text the inspector shows; by default the property's value as the form file holds it. }
    function GetValue: string; virtual;
    { What the user typed or chose. Raise to refuse it: the message is shown, and the property keeps its value. }
    procedure SetValue(const Value: string); virtual;
    { Hands Proc each value of the drop-down list. }
    procedure GetValues(Proc: TGetStrProc); virtual;
    { The "..." button. }
    procedure Edit; virtual;
    function GetName: string;
    { The object whose property it is: a component, or one of its persistent parts. }
    function GetComponent: TPersistent;
    function GetStrValue: string;
    procedure SetStrValue(const Value: string);
    function GetOrdValue: Int64;
    procedure SetOrdValue(Value: Int64);
    property PropInfo: PPropInfo read FPropInfo;
  end;

  TPropertyEditorClass = class of TPropertyEditor;

  TComponentArray = array of TComponent;

  { Commands for a selection of components of a class and its descendants, on the designer's local menu, and the
    units the form's unit must use while such a component is on it. Verbs are numbered from 0. }
  TSelectionEditor = class
  public
    constructor Create; virtual;
    function GetVerbCount: Integer; virtual;
    function GetVerb(Index: Integer): string; virtual;
    procedure ExecuteVerb(Index: Integer; const Selection: TComponentArray); virtual;
    procedure RequiresUnits(Proc: TGetStrProc); virtual;
  end;

  TSelectionEditorClass = class of TSelectionEditor;

  { How roots of a class are designed. A root that is no control shows its components as icons, as a data module
    does. }
  TCustomModule = class
  public
    { Whether a component of that class may be placed on such a root; raise with the reason to refuse it. }
    class procedure ValidateComponent(AClass: TComponentClass); virtual;
  end;

  TCustomModuleClass = class of TCustomModule;

  { An item of the gallery (File > New > Other...), for the forms and units of the package's kind. It is made once,
    by the package's Register, and lives as long as the design library. }
  TPackageWizard = class
  public
    { Unique among all wizards: 'Vendor.ReportUnit'. }
    function GetIDString: string; virtual; abstract;
    function GetName: string; virtual; abstract;
    { The gallery's page that shows it, in the current personality's projects. }
    function GetPage: string; virtual;
    function GetAuthor: string; virtual;
    function GetComment: string; virtual;
    { The file name of its icon, a PNG or SVG image; empty for the IDE's own. }
    function GetGlyph: string; virtual;
    { What choosing it in the gallery does. }
    procedure Execute; virtual; abstract;
  end;

{ The editor for components of ComponentClass and its descendants; a later registration for the same class wins. }
procedure RegisterComponentEditor(ComponentClass: TComponentClass; ComponentEditor: TComponentEditorClass);
{ The editor registered for the nearest class of the ancestry of AClass; nil when none was. }
function FindComponentEditor(AClass: TClass): TComponentEditorClass;

{ The editor of properties of that type, on ComponentClass and its descendants (nil: any class), named PropertyName
  (empty: any name). Where several fit, the nearest component class wins, then a named property over any name, then
  the later registration. }
procedure RegisterPropertyEditor(PropertyType: PTypeInfo; ComponentClass: TClass; const PropertyName: string;
  EditorClass: TPropertyEditorClass);
{ A registered property editor by its class name; nil when none is. }
function FindPropertyEditorClass(const Name: string): TPropertyEditorClass;

{ The selection editor of components of ComponentClass and its descendants. }
procedure RegisterSelectionEditor(ComponentClass: TClass; EditorClass: TSelectionEditorClass);
function FindSelectionEditorClass(const Name: string): TSelectionEditorClass;

{ Roots of ComponentBaseClass and its descendants can be designed, as CustomModuleClass says. }
procedure RegisterCustomModule(ComponentBaseClass: TComponentClass; CustomModuleClass: TCustomModuleClass);
{ The custom module of the nearest registered class of the ancestry of AClass; nil when none was registered. }
function FindCustomModule(AClass: TClass): TCustomModuleClass;

{ Descendants of AClass are offered together with AClassGroup's: they belong to its class group, and the IDE's lists
  of that group's components hold them. }
procedure GroupDescendentsWith(AClass, AClassGroup: TPersistentClass);

{ Offers the wizard in the gallery; it is freed with the design library. Raises when another wizard has its
  identifier. }
procedure RegisterPackageWizard(Wizard: TPackageWizard);
function FindPackageWizard(const IDString: string): TPackageWizard;

{ For a wizard's Execute: a new unit in the IDE, named by the IDE and opened in the editor, whose interface and
  implementation sections hold those texts. }
procedure CreateUnit(const InterfaceText, ImplementationText: string);
{ For a wizard's Execute: a new unit and its form, named by the IDE and opened in the designer, whose root descends
  from AncestorClass: a form, a frame, a data module or a root class registered with RegisterCustomModule. }
procedure CreateModule(AncestorClass: TComponentClass);

var
  { Told of every registration, after it was made: the design library keeps them for the IDE. }
  RegisterComponentEditorProc: procedure(ComponentClass: TComponentClass; ComponentEditor: TComponentEditorClass);
  RegisterPropertyEditorProc: procedure(PropertyType: PTypeInfo; ComponentClass: TClass; const PropertyName: string;
    EditorClass: TPropertyEditorClass);
  RegisterSelectionEditorProc: procedure(ComponentClass: TClass; EditorClass: TSelectionEditorClass);
  RegisterCustomModuleProc: procedure(ComponentBaseClass: TComponentClass; CustomModuleClass: TCustomModuleClass);
  RegisterPackageWizardProc: procedure(Wizard: TPackageWizard);
  GroupDescendentsWithProc: procedure(AClass, AClassGroup: TPersistentClass);
  { Asks the IDE, as the design library's AskDesigner does; nil outside the design library. }
  AskIDEProc: function(const Request: string): string;

implementation

type
  TEditorEntry = record
    ComponentClass: TComponentClass;
    Editor: TComponentEditorClass;
  end;

  TPropertyEditorEntry = record
    PropertyType: PTypeInfo;
    ComponentClass: TClass;
    PropertyName: string;
    Editor: TPropertyEditorClass;
  end;

  TSelectionEditorEntry = record
    ComponentClass: TClass;
    Editor: TSelectionEditorClass;
  end;

  TCustomModuleEntry = record
    ComponentClass: TComponentClass;
    Module: TCustomModuleClass;
  end;

var
  Editors: array of TEditorEntry;
  PropertyEditors: array of TPropertyEditorEntry;
  SelectionEditors: array of TSelectionEditorEntry;
  CustomModules: array of TCustomModuleEntry;
  Wizards: array of TPackageWizard;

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

{ Property editors }

constructor TPropertyEditor.Create(AInstance: TPersistent; APropInfo: PPropInfo);
begin
  inherited Create;
  FInstance := AInstance;
  FPropInfo := APropInfo;
end;

function TPropertyEditor.GetAttributes: TPropertyAttributes;
begin
  Result := [paMultiSelect];
end;

function TPropertyEditor.GetValue: string;
begin
  case FPropInfo^.PropType^.Kind of
    tkInteger, tkInt64, tkQWord:
      Result := IntToStr(GetOrdValue);
    tkChar, tkWChar:
      Result := Chr(GetOrdValue);
    tkEnumeration, tkBool:
      Result := GetEnumProp(FInstance, FPropInfo);
    tkSet:
      Result := GetSetProp(FInstance, FPropInfo, True);
    tkFloat:
      Result := FloatToStr(GetFloatProp(FInstance, FPropInfo));
    tkSString, tkLString, tkAString, tkUString, tkWString:
      Result := GetStrValue;
  else
    Result := '(' + FPropInfo^.PropType^.Name + ')';
  end;
end;

procedure TPropertyEditor.SetValue(const Value: string);
begin
  case FPropInfo^.PropType^.Kind of
    tkInteger, tkInt64, tkQWord:
      SetOrdValue(StrToInt64(Trim(Value)));
    tkChar, tkWChar:
      if Length(Value) = 1 then
        SetOrdValue(Ord(Value[1]))
      else
        raise EPropertyError.CreateFmt('''%s'' is not a character', [Value]);
    tkEnumeration, tkBool:
      SetEnumProp(FInstance, FPropInfo, Trim(Value));
    tkSet:
      SetSetProp(FInstance, FPropInfo, Trim(Value));
    tkFloat:
      SetFloatProp(FInstance, FPropInfo, StrToFloat(Trim(Value)));
    tkSString, tkLString, tkAString, tkUString, tkWString:
      SetStrValue(Value);
  else
    raise EPropertyError.CreateFmt('%s cannot be set as text', [GetName]);
  end;
end;

procedure TPropertyEditor.GetValues(Proc: TGetStrProc);
begin
end;

procedure TPropertyEditor.Edit;
begin
end;

function TPropertyEditor.GetName: string;
begin
  Result := FPropInfo^.Name;
end;

function TPropertyEditor.GetComponent: TPersistent;
begin
  Result := FInstance;
end;

function TPropertyEditor.GetStrValue: string;
begin
  Result := GetStrProp(FInstance, FPropInfo);
end;

procedure TPropertyEditor.SetStrValue(const Value: string);
begin
  SetStrProp(FInstance, FPropInfo, Value);
end;

function TPropertyEditor.GetOrdValue: Int64;
begin
  Result := GetOrdProp(FInstance, FPropInfo);
end;

procedure TPropertyEditor.SetOrdValue(Value: Int64);
begin
  SetOrdProp(FInstance, FPropInfo, Value);
end;

procedure RegisterPropertyEditor(PropertyType: PTypeInfo; ComponentClass: TClass; const PropertyName: string;
  EditorClass: TPropertyEditorClass);
var
  I: Integer;
begin
  if (PropertyType = nil) or (EditorClass = nil) then
    raise EArgumentException.Create('A property editor needs a property type and an editor class');
  I := Length(PropertyEditors);
  SetLength(PropertyEditors, I + 1);
  PropertyEditors[I].PropertyType := PropertyType;
  PropertyEditors[I].ComponentClass := ComponentClass;
  PropertyEditors[I].PropertyName := PropertyName;
  PropertyEditors[I].Editor := EditorClass;
  if Assigned(RegisterPropertyEditorProc) then
    RegisterPropertyEditorProc(PropertyType, ComponentClass, PropertyName, EditorClass);
end;

function FindPropertyEditorClass(const Name: string): TPropertyEditorClass;
var
  I: Integer;
begin
  for I := High(PropertyEditors) downto 0 do
    if SameText(PropertyEditors[I].Editor.ClassName, Name) then
      Exit(PropertyEditors[I].Editor);
  Result := nil;
end;

{ Selection editors }

constructor TSelectionEditor.Create;
begin
  inherited Create;
end;

function TSelectionEditor.GetVerbCount: Integer;
begin
  Result := 0;
end;

function TSelectionEditor.GetVerb(Index: Integer): string;
begin
  raise EListError.CreateFmt('%s has no verb %d', [ClassName, Index]);
end;

procedure TSelectionEditor.ExecuteVerb(Index: Integer; const Selection: TComponentArray);
begin
  raise EListError.CreateFmt('%s has no verb %d', [ClassName, Index]);
end;

procedure TSelectionEditor.RequiresUnits(Proc: TGetStrProc);
begin
end;

procedure RegisterSelectionEditor(ComponentClass: TClass; EditorClass: TSelectionEditorClass);
var
  I: Integer;
begin
  if (ComponentClass = nil) or (EditorClass = nil) then
    raise EArgumentException.Create('A selection editor needs a component class and an editor class');
  I := Length(SelectionEditors);
  SetLength(SelectionEditors, I + 1);
  SelectionEditors[I].ComponentClass := ComponentClass;
  SelectionEditors[I].Editor := EditorClass;
  if Assigned(RegisterSelectionEditorProc) then
    RegisterSelectionEditorProc(ComponentClass, EditorClass);
end;

function FindSelectionEditorClass(const Name: string): TSelectionEditorClass;
var
  I: Integer;
begin
  for I := High(SelectionEditors) downto 0 do
    if SameText(SelectionEditors[I].Editor.ClassName, Name) then
      Exit(SelectionEditors[I].Editor);
  Result := nil;
end;

{ Custom modules }

class procedure TCustomModule.ValidateComponent(AClass: TComponentClass);
begin
end;

procedure RegisterCustomModule(ComponentBaseClass: TComponentClass; CustomModuleClass: TCustomModuleClass);
var
  I: Integer;
begin
  if (ComponentBaseClass = nil) or (CustomModuleClass = nil) then
    raise EArgumentException.Create('A custom module needs a root class and a module class');
  I := 0;
  while (I < Length(CustomModules)) and (CustomModules[I].ComponentClass <> ComponentBaseClass) do
    Inc(I);
  if I = Length(CustomModules) then
    SetLength(CustomModules, I + 1);
  CustomModules[I].ComponentClass := ComponentBaseClass;
  CustomModules[I].Module := CustomModuleClass;
  RegisterClass(ComponentBaseClass);
  if Assigned(RegisterCustomModuleProc) then
    RegisterCustomModuleProc(ComponentBaseClass, CustomModuleClass);
end;

function FindCustomModule(AClass: TClass): TCustomModuleClass;
var
  I: Integer;
begin
  while AClass <> nil do
  begin
    for I := 0 to High(CustomModules) do
      if CustomModules[I].ComponentClass = AClass then
        Exit(CustomModules[I].Module);
    AClass := AClass.ClassParent;
  end;
  Result := nil;
end;

{ Class groups }

procedure GroupDescendentsWith(AClass, AClassGroup: TPersistentClass);
begin
  if (AClass = nil) or (AClassGroup = nil) then
    raise EArgumentException.Create('A class group needs a class and the class of its group');
  if Assigned(GroupDescendentsWithProc) then
    GroupDescendentsWithProc(AClass, AClassGroup);
end;

{ Wizards }

function TPackageWizard.GetPage: string;
begin
  Result := 'New';
end;

function TPackageWizard.GetAuthor: string;
begin
  Result := '';
end;

function TPackageWizard.GetComment: string;
begin
  Result := '';
end;

function TPackageWizard.GetGlyph: string;
begin
  Result := '';
end;

procedure RegisterPackageWizard(Wizard: TPackageWizard);
var
  I: Integer;
begin
  if Wizard = nil then
    raise EArgumentException.Create('There is no wizard to register');
  if Wizard.GetIDString = '' then
    raise EArgumentException.CreateFmt('The wizard %s has no identifier', [Wizard.ClassName]);
  if FindPackageWizard(Wizard.GetIDString) <> nil then
    raise EArgumentException.CreateFmt('A wizard %s is registered already', [Wizard.GetIDString]);
  I := Length(Wizards);
  SetLength(Wizards, I + 1);
  Wizards[I] := Wizard;
  if Assigned(RegisterPackageWizardProc) then
    RegisterPackageWizardProc(Wizard);
end;

function FindPackageWizard(const IDString: string): TPackageWizard;
var
  I: Integer;
begin
  for I := 0 to High(Wizards) do
    if SameText(Wizards[I].GetIDString, IDString) then
      Exit(Wizards[I]);
  Result := nil;
end;

procedure CreateUnit(const InterfaceText, ImplementationText: string);
begin
  if not Assigned(AskIDEProc) then
    raise EInvalidOperation.Create('No IDE listens to the design library');
  AskIDEProc('Wizard.CreateUnit'#10 + IntToStr(Length(InterfaceText)) + #10 + InterfaceText + ImplementationText);
end;

procedure CreateModule(AncestorClass: TComponentClass);
begin
  if AncestorClass = nil then
    raise EArgumentException.Create('A new module needs the class it descends from');
  if not Assigned(AskIDEProc) then
    raise EInvalidOperation.Create('No IDE listens to the design library');
  AskIDEProc('Wizard.CreateModule'#10 + AncestorClass.ClassName);
end;

procedure FreeWizards;
var
  I: Integer;
begin
  for I := High(Wizards) downto 0 do
    Wizards[I].Free;
  Wizards := nil;
end;

finalization
  FreeWizards;
end.
