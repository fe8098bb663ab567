{ The design bridge: what the form designer of the IDE calls in the design library, the one Pascal library that
  holds Tessel and the units of every installed design package. Its entry points are plain cdecl functions,
  exported by the library through DesignExports.inc; they are listed in the IDE's DesignAbi.h, which must follow
  every change here.

  Every entry point answers 0, or 1 after it gave the error's text to OnError; no exception leaves it. Roots and
  components are opaque handles: a slot number and the slot's generation, so that the handle of a freed component
  is refused, never reaches another. Events are kept as method names beside the components: no code of the
  designed program runs at design time, only the components' own. }
unit DesignBridge;

interface

uses
  BaseUnix, Classes, SysUtils, TypInfo, Tessel, TesselQt, Controls, Forms, Graphics;

const
  { Raised on every change that breaks a caller; additions keep it. }
  DesignAbiVersion = 1;

type
  TDesignHandle = UInt64;
  { Receives one text, during the call: UTF-8, with its length in bytes. }
  TDesignTextFn = procedure(Context: Pointer; Text: PAnsiChar; Length: Int32); cdecl;
  { Asks the caller about a reading error, with its text: 0 goes on without what could not be read, any other
    answer stops the reading. }
  TDesignAskFn = function(Context: Pointer; Text: PAnsiChar; Length: Int32): Int32; cdecl;
  { Finds the binary stream of a designed frame by its class name (TFrame2) and gives it to Put; answers 0 when
    there is none. }
  TDesignFindFn = function(Context: Pointer; ClassName: PAnsiChar; Length: Int32; Put: TDesignTextFn;
    PutContext: Pointer): Int32; cdecl;
  { Asks what became of a component whose changes a descendant recorded but that its ancestor no longer has:
    Name, then the names of the root's components of its class, comma-separated. Answers 0 to drop the changes,
    1 when it was renamed (the new name goes to Put), 2 to make it anew in the descendant, 3 to stop reading. }
  TDesignRecoverFn = function(Context: Pointer; Name: PAnsiChar; NameLength: Int32; Candidates: PAnsiChar;
    CandidatesLength: Int32; Put: TDesignTextFn; PutContext: Pointer): Int32; cdecl;

var
  { Set by the library's main block: registers the packages' components. }
  DesignRegisterProc: procedure;

{ Runs a package's Register procedure; what fails in it is kept for td_register to tell, and the others go on. }
procedure RegisterPackage(const UnitName: string; Register: TProcedure);

function td_abi_version: Int32; cdecl;
{ Registers the packages' components, once: the IDE calls it when faults in the library reach the library's own
  handler. The failures of packages that could not register go to Put, one a line; the others are registered. }
function td_register(Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32;
  cdecl;
{ The registered classes as one JSON document. }
function td_describe(Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ A new root of the class BaseClass (TForm, TFrame, TDataModule or one registered from a package), written to
  streams as DesignClass (TForm1); a visual root shows inside Host, a QWidget of the caller's, when Host is given. }
function td_create_root(BaseClass: PAnsiChar; BaseClassLength: Int32; DesignClass: PAnsiChar;
  DesignClassLength: Int32; Host: Pointer; out Root: TDesignHandle; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ A new component of the registered class ClassName, owned by the root of Parent and placed in Parent when it is
  a control that holds others; it gets the first free name of its class (Button1, Button2, ...). }
function td_create_component(Parent: TDesignHandle; ClassName: PAnsiChar; ClassNameLength: Int32;
  out Component: TDesignHandle; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ The class name the root is written as, when the designer renames it (TForm1 to TMainForm). }
function td_set_design_class(Root: TDesignHandle; DesignClass: PAnsiChar; DesignClassLength: Int32;
  OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ Frees a component or a root with all it owns. }
function td_free(Handle: TDesignHandle; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ A property by its dotted path (Font.Size), as text: numbers, identifiers (clRed, alTop, True), sets ([fsBold]),
  the name of a component or of an event's method, the lines of a string list, the class name of any other object
  in parentheses. }
function td_get_property(Handle: TDesignHandle; Path: PAnsiChar; PathLength: Int32; Put: TDesignTextFn;
  Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
function td_set_property(Handle: TDesignHandle; Path: PAnsiChar; PathLength: Int32; Value: PAnsiChar;
  ValueLength: Int32; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ The root as a binary form stream, in one piece. }
function td_save(Root: TDesignHandle; Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ A new root of BaseClass read from a binary form stream; its design class is the one the stream names. }
function td_load(BaseClass: PAnsiChar; BaseClassLength: Int32; Data: PAnsiChar; DataLength: Int32; Host: Pointer;
  out Root: TDesignHandle; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ A new root of BaseClass for the designer: the streams of its ancestor forms (each as a 32-bit length and a
  binary stream, the farthest first) are read into it, then its own stream Data, which may be empty for a new
  descendant. DesignClass names the class it is written as; empty takes the one Data names. A reading error goes
  to Ask, which may let the reading go on without what could not be read; without Ask it stops the reading. The
  root remembers its ancestors, and is written as what differs from them. A frame placed inline is read from the
  stream that FindFrame gives for its class, and written as what differs from that stream. }
function td_load_design(BaseClass: PAnsiChar; BaseClassLength: Int32; DesignClass: PAnsiChar;
  DesignClassLength: Int32; Ancestors: PAnsiChar; AncestorsLength: Int32; Data: PAnsiChar; DataLength: Int32;
  Host: Pointer; Ask: TDesignAskFn; AskContext: Pointer; FindFrame: TDesignFindFn; FindContext: Pointer;
  Recover: TDesignRecoverFn; RecoverContext: Pointer; out Root: TDesignHandle; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ Places a designed frame inline on Parent: a frame read from Data, the binary stream of the frame's class
  FrameClass, owned by the root of Parent, named after its class (Frame21). Its components come from the frame. }
function td_create_inline(Parent: TDesignHandle; FrameClass: PAnsiChar; FrameClassLength: Int32; Data: PAnsiChar;
  DataLength: Int32; out Component: TDesignHandle; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ Sets the property at Path of a component that comes from an ancestor form back to the ancestor's value. }
function td_revert_property(Handle: TDesignHandle; Path: PAnsiChar; PathLength: Int32; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ The references of the root to components of roots that are not open, as lines 'Form2=Button1,Label1': the
  other root's name and the names of its components. They are set when that root opens. }
function td_pending_links(Root: TDesignHandle; Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ Points the root's pending references to OldRoot at NewRoot, or drops them when NewRoot is empty. }
function td_redirect_links(Root: TDesignHandle; OldRoot: PAnsiChar; OldRootLength: Int32; NewRoot: PAnsiChar;
  NewRootLength: Int32; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ Brings a control in front of the others of its parent (ToFront 1) or behind them (0), as it is shown and as
  its parent writes its children. }
function td_z_order(Handle: TDesignHandle; ToFront: Int32; OnError: TDesignTextFn; ErrorContext: Pointer): Int32;
  cdecl;
{ Moves a control into another control of the same root that holds controls, or onto the root itself, keeping
  its Left, Top, Width and Height; a control cannot go into itself or into one of the controls it holds. }
function td_set_parent(Handle: TDesignHandle; Parent: TDesignHandle; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ The root and the components it owns as a JSON array: handle (as a decimal string), name, class and parent of
  each, whether it comes from an ancestor form or frame ("inherited"), and the registered class ("base") of one
  written as another, the root first. The components of an inline frame follow it, named by their path from the
  root (Frame21.Button1). }
function td_list_components(Root: TDesignHandle; Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ The run-time library's own handler of a fault, for the IDE's handler to hand a fault in this library on to: it
  turns the fault into an exception where it happened, which the entry point under way answers as its error. }
procedure td_fault(Signal: Int32; Info: PSigInfo; UserContext: Pointer); cdecl;

implementation

type
  TComponentAccess = class(TComponent);

  { A root and what the designer keeps beside it: the class name it is written as, and its events' methods. }
  TDesignRoot = class
  public
    Component: TComponent;
    DesignClass: string;
    { Instance pointer and property name as 'hex.Name', sorted, each with its method's name. }
    Methods: TStringList;
    { What the root's ancestor forms make, unshown, for writing the root as what differs; nil for none. }
    Ancestor: TComponent;
    Ask: TDesignAskFn;
    AskContext: Pointer;
    FindFrame: TDesignFindFn;
    FindContext: Pointer;
    Recover: TDesignRecoverFn;
    RecoverContext: Pointer;
    { The next reading error is the answer to a question already asked: it goes without another. }
    Answered: Boolean;
    { The class that the reader asked for last, when it was a frame's. }
    PendingFrame: string;
    { Per inline frame (its address in hex): the class it is written as, and as object what it is written against:
      a frame of that class read from its stream, unshown. }
    Frames: TStringList;
    constructor Create(AComponent: TComponent; const ADesignClass: string);
    destructor Destroy; override;
    function OwnerOf(Instance: TPersistent): TComponent;
    function MethodKey(Instance: TPersistent; const PropName: string): string;
    function MethodOf(Instance: TPersistent; const PropName: string): string;
    procedure SetMethodOf(Instance: TPersistent; const PropName, MethodName: string);
    procedure ForgetInstance(Instance: TPersistent);
    procedure SetMethod(Reader: TReader; Instance: TPersistent; PropInfo: PPropInfo; const TheMethodName: string;
      var Handled: Boolean);
    procedure WriteMethod(Writer: TWriter; Instance: TPersistent; PropInfo: PPropInfo;
      const MethodValue, DefMethodValue: TMethod; var Handled: Boolean);
    procedure ReadError(Reader: TReader; const Message: string; var Handled: Boolean);
    procedure AncestorNotFound(Reader: TReader; const ComponentName: string; ComponentClass: TPersistentClass;
      var Component: TComponent);
    function IsInherited(Component: TComponent): Boolean;
    procedure FindFrameClass(Reader: TReader; const AClassName: string; var ComponentClass: TComponentClass);
    procedure CreateFrame(Reader: TReader; ComponentClass: TComponentClass; var Component: TComponent);
    procedure FindAncestor(Writer: TWriter; Component: TComponent; const Name: string;
      var Ancestor, RootAncestor: TComponent);
    function MakeFrame(const FrameClass, Data: string; AOwner: TComponent): TComponent;
    function FrameClassOf(Component: TComponent): string;
    function WrittenClassOf(Component: TComponent): string;
  end;

  { Writes every component under the class the designer knows it as: the root as its design class, an inline
    frame as its frame's class. }
  TDesignObjectWriter = class(TBinaryObjectWriter)
  public
    Designed: TDesignRoot;
    procedure BeginComponent(Component: TComponent; Flags: TFilerFlags; ChildPos: Integer); override;
  end;

  TMethodName = class
    Name: string;
  end;

  TSlot = record
    Generation: UInt32;
    Component: TComponent;
  end;

  { Frees the slots and method names of components that go, whoever frees them. }
  TWatcher = class(TComponent)
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  end;

  TRegistered = record
    ComponentClass: TComponentClass;
    Page: string;
  end;

  EDesignError = class(Exception);

var
  Slots: array of TSlot;
  Roots: TList;
  Watcher: TWatcher;
  Registered: array of TRegistered;
  Invariant: TFormatSettings;

{ Text in and out }

function TextOf(Text: PAnsiChar; Length: Int32): string;
begin
  if Text = nil then
    Result := ''
  else if Length < 0 then
    Result := StrPas(Text)
  else
    SetString(Result, Text, Length);
end;

procedure Give(Put: TDesignTextFn; Context: Pointer; const S: string);
begin
  if not Assigned(Put) then
    raise EDesignError.Create('There is no receiver for the answer');
  Put(Context, TextPtr(S), Length(S));
end;

function Failed(OnError: TDesignTextFn; ErrorContext: Pointer): Int32;
var
  Message: string;
begin
  Result := 1;
  if ExceptObject is Exception then
    Message := Exception(ExceptObject).Message
  else
    Message := 'An unknown error happened in the design library';
  if ExceptObject is EAccessViolation then
    Message := 'A component''s code failed: ' + Message
  else if (ExceptObject is EDivByZero) or (ExceptObject is EIntError) then
    Message := 'A component''s code failed: ' + Message;
  try
    if Assigned(OnError) then
      OnError(ErrorContext, TextPtr(Message), Length(Message));
  except
    { The receiver failed too: the code says enough. }
  end;
end;

{ A small JSON writer: commas are placed by the callers' order of calls. }
type
  TJson = record
    Text: string;
    procedure Raw(const S: string);
    procedure Str(const S: string);
    procedure Name(const S: string);
    procedure Comma;
  end;

procedure TJson.Raw(const S: string);
begin
  Text := Text + S;
end;

procedure TJson.Comma;
begin
  if (Text <> '') and not (Text[Length(Text)] in ['[', '{', ':']) then
    Text := Text + ',';
end;

procedure TJson.Str(const S: string);
var
  I: Integer;
  Quoted: string;
begin
  Quoted := '"';
  for I := 1 to Length(S) do
    case S[I] of
      '"': Quoted := Quoted + '\"';
      '\': Quoted := Quoted + '\\';
      #0..#31: Quoted := Quoted + '\u' + IntToHex(Ord(S[I]), 4);
    else
      Quoted := Quoted + S[I];
    end;
  Text := Text + Quoted + '"';
end;

procedure TJson.Name(const S: string);
begin
  Comma;
  Str(S);
  Text := Text + ':';
end;

procedure ForgetFrame(Root: TDesignRoot; Component: TComponent); forward;

{ Handles }

function HandleOf(Component: TComponent): TDesignHandle;
var
  I, Free: Integer;
begin
  Free := -1;
  for I := 0 to High(Slots) do
    if Slots[I].Component = Component then
      Exit(TDesignHandle(Slots[I].Generation) shl 32 or TDesignHandle(I + 1))
    else if (Slots[I].Component = nil) and (Free < 0) then
      Free := I;
  if Free < 0 then
  begin
    Free := Length(Slots);
    SetLength(Slots, Free + 1);
    Slots[Free].Generation := 1;
  end;
  Slots[Free].Component := Component;
  Component.FreeNotification(Watcher);
  Result := TDesignHandle(Slots[Free].Generation) shl 32 or TDesignHandle(Free + 1);
end;

function ComponentOf(Handle: TDesignHandle): TComponent;
var
  Index: Int64;
begin
  Index := Int64(Handle and $FFFFFFFF) - 1;
  if (Index < 0) or (Index > High(Slots)) or (Slots[Index].Component = nil) or
    (Slots[Index].Generation <> UInt32(Handle shr 32)) then
    raise EDesignError.Create('The handle names no component of the designer');
  Result := Slots[Index].Component;
end;

function RootOf(Component: TComponent): TDesignRoot;
var
  I: Integer;
begin
  while Component.Owner <> nil do
    Component := Component.Owner;
  for I := 0 to Roots.Count - 1 do
    if TDesignRoot(Roots[I]).Component = Component then
      Exit(TDesignRoot(Roots[I]));
  raise EDesignError.Create('The component belongs to no root of the designer');
end;

function RootHandle(Handle: TDesignHandle): TDesignRoot;
begin
  Result := RootOf(ComponentOf(Handle));
  if Result.Component <> ComponentOf(Handle) then
    raise EDesignError.CreateFmt('%s is no root', [ComponentOf(Handle).Name]);
end;

procedure TWatcher.Notification(AComponent: TComponent; Operation: TOperation);
var
  I: Integer;
begin
  inherited Notification(AComponent, Operation);
  if Operation <> opRemove then
    Exit;
  for I := 0 to High(Slots) do
    if Slots[I].Component = AComponent then
    begin
      Slots[I].Component := nil;
      Inc(Slots[I].Generation);
    end;
  for I := Roots.Count - 1 downto 0 do
    if TDesignRoot(Roots[I]).Ancestor = AComponent then
      TDesignRoot(Roots[I]).Ancestor := nil
    else if TDesignRoot(Roots[I]).Component = AComponent then
    begin
      TDesignRoot(Roots[I]).Free;
      Roots.Delete(I);
    end
    else
    begin
      TDesignRoot(Roots[I]).ForgetInstance(AComponent);
      ForgetFrame(TDesignRoot(Roots[I]), AComponent);
    end;
end;

{ Roots and their events }

constructor TDesignRoot.Create(AComponent: TComponent; const ADesignClass: string);
begin
  Component := AComponent;
  DesignClass := ADesignClass;
  Methods := TStringList.Create;
  Methods.OwnsObjects := True;
  Methods.UseLocale := False;
  Methods.CaseSensitive := True; { the keys hold the names as the type information has them }
  Methods.Sorted := True;
  Frames := TStringList.Create;
  Frames.OwnsObjects := True;
  Frames.Sorted := True;
end;

destructor TDesignRoot.Destroy;
begin
  FreeAndNil(Frames);
  FreeAndNil(Ancestor);
  Methods.Free;
  inherited Destroy;
end;

type
  TPersistentAccess = class(TPersistent);

{ Whether Target is Instance or one of the objects its published properties hold, but no component. }
function Holds(Instance: TPersistent; Target: TPersistent; Depth: Integer): Boolean;
var
  List: PPropList;
  Count, I, J: Integer;
  Inner: TObject;
begin
  if Instance = Target then
    Exit(True);
  Result := False;
  if Depth > 4 then
    Exit;
  Count := GetPropList(Instance.ClassInfo, List);
  try
    for I := 0 to Count - 1 do
      if List^[I]^.PropType^.Kind = tkClass then
      begin
        Inner := GetObjectProp(Instance, List^[I]);
        if (Inner is TPersistent) and not (Inner is TComponent) then
        begin
          if Holds(TPersistent(Inner), Target, Depth + 1) then
            Exit(True);
          if Inner is TCollection then
            for J := 0 to TCollection(Inner).Count - 1 do
              if Holds(TCollection(Inner).Items[J], Target, Depth + 1) then
                Exit(True);
        end;
      end;
  finally
    FreeMem(List);
  end;
end;

{ The component that a persistent part belongs to (a button for its font, a status bar for its panels' items),
  so that the part's events go when the component goes; nil when none of the root's does. }
function TDesignRoot.OwnerOf(Instance: TPersistent): TComponent;
var
  Above: TPersistent;
  I: Integer;
begin
  if Instance is TComponent then
    Exit(TComponent(Instance));
  Above := TPersistentAccess(Instance).GetOwner;
  while (Above <> nil) and not (Above is TComponent) do
    Above := TPersistentAccess(Above).GetOwner;
  if Above <> nil then
    Exit(TComponent(Above));
  if Holds(Component, Instance, 0) then
    Exit(Component);
  for I := 0 to Component.ComponentCount - 1 do
    if Holds(Component.Components[I], Instance, 0) then
      Exit(Component.Components[I]);
  Result := nil;
end;

{ A component's own events by its address; those of its parts behind it, by the part's address and, for an item
  of a collection, the item's ID: an item made later at the address of a deleted one has another ID. }
function TDesignRoot.MethodKey(Instance: TPersistent; const PropName: string): string;
var
  Holder: TComponent;
begin
  Result := IntToHex(PtrUInt(Instance), 16);
  if not (Instance is TComponent) then
  begin
    Holder := OwnerOf(Instance);
    if Holder <> nil then
      Result := IntToHex(PtrUInt(Holder), 16) + '/' + Result;
    if Instance is TCollectionItem then
      Result := Result + '#' + IntToStr(TCollectionItem(Instance).ID);
  end;
  Result := Result + '.' + PropName;
end;

function TDesignRoot.MethodOf(Instance: TPersistent; const PropName: string): string;
var
  Index: Integer;
begin
  if Methods.Find(MethodKey(Instance, PropName), Index) then
    Result := TMethodName(Methods.Objects[Index]).Name
  else
    Result := '';
end;

procedure TDesignRoot.SetMethodOf(Instance: TPersistent; const PropName, MethodName: string);
var
  Key: string;
  Index: Integer;
  Entry: TMethodName;
begin
  Key := MethodKey(Instance, PropName);
  if Methods.Find(Key, Index) then
  begin
    if MethodName = '' then
      Methods.Delete(Index)
    else
      TMethodName(Methods.Objects[Index]).Name := MethodName;
  end
  else if MethodName <> '' then
  begin
    Entry := TMethodName.Create;
    Entry.Name := MethodName;
    Methods.AddObject(Key, Entry);
  end;
end;

procedure TDesignRoot.ForgetInstance(Instance: TPersistent);
var
  Prefix: string;
  Index: Integer;
begin
  { The component's own events and those of its parts. }
  Prefix := IntToHex(PtrUInt(Instance), 16);
  Methods.Find(Prefix, Index);
  while (Index < Methods.Count) and Methods[Index].StartsWith(Prefix) do
    Methods.Delete(Index);
end;

procedure TDesignRoot.SetMethod(Reader: TReader; Instance: TPersistent; PropInfo: PPropInfo;
  const TheMethodName: string; var Handled: Boolean);
begin
  SetMethodOf(Instance, PropInfo^.Name, TheMethodName);
  Handled := True;
end;

procedure TDesignRoot.WriteMethod(Writer: TWriter; Instance: TPersistent; PropInfo: PPropInfo;
  const MethodValue, DefMethodValue: TMethod; var Handled: Boolean);
var
  Name: string;
begin
  Handled := True;
  Name := MethodOf(Instance, PropInfo^.Name);
  if Name = '' then
    Exit;
  { What the ancestor form or frame already says is not repeated. }
  if (Writer.Ancestor <> nil) and (Writer.Ancestor.ClassType = Instance.ClassType) and
    (MethodOf(Writer.Ancestor, PropInfo^.Name) = Name) then
    Exit;
  Writer.Driver.BeginProperty(PropInfo^.Name);
  Writer.Driver.WriteMethodName(Name);
  Writer.Driver.EndProperty;
end;

procedure PutString(Context: Pointer; Text: PAnsiChar; Length: Int32); cdecl; forward;
procedure LetMouseThrough(Component: TComponent); forward;

procedure TDesignRoot.ReadError(Reader: TReader; const Message: string; var Handled: Boolean);
begin
  if Answered then
  begin
    Answered := False;
    Handled := True;
    Exit;
  end;
  Handled := Assigned(Ask) and (Ask(AskContext, TextPtr(Message), Length(Message)) = 0);
end;

procedure TDesignRoot.AncestorNotFound(Reader: TReader; const ComponentName: string;
  ComponentClass: TPersistentClass; var Component: TComponent);
var
  Candidates, NewName: string;
  I: Integer;
  Made: TComponent;
begin
  if not Assigned(Recover) or (ComponentClass = nil) then
    Exit;
  Candidates := '';
  for I := 0 to Self.Component.ComponentCount - 1 do
    if (Self.Component.Components[I].ClassType = ComponentClass) and IsInherited(Self.Component.Components[I]) then
    begin
      if Candidates <> '' then
        Candidates := Candidates + ',';
      Candidates := Candidates + Self.Component.Components[I].Name;
    end;
  NewName := '';
  case Recover(RecoverContext, TextPtr(ComponentName), Length(ComponentName), TextPtr(Candidates),
    Length(Candidates), @PutString, @NewName) of
    0: Answered := True; { the changes go, without a further question }
    1: begin
        Component := Self.Component.FindComponent(NewName);
        Answered := Component = nil;
      end;
    2: if ComponentClass.InheritsFrom(TComponent) then
      begin
        Made := TComponentClass(ComponentClass).Create(Self.Component);
        Made.Name := ComponentName;
        if (Made is TControl) and (Reader.Parent is TWinControl) then
          TControl(Made).Parent := TWinControl(Reader.Parent);
        LetMouseThrough(Made);
        Component := Made;
      end;
  else
    Answered := False;
    Ask := nil; { stops the reading at the error that follows }
  end;
end;

function TDesignRoot.IsInherited(Component: TComponent): Boolean;
begin
  Result := (Ancestor <> nil) and (Component <> Self.Component) and (Component.Name <> '') and
    (Ancestor.FindComponent(Component.Name) <> nil);
end;

procedure ReadStreamInto(Designed: TDesignRoot; Target: TComponent; Data: PAnsiChar; Size: Int64); forward;
function IsIdentifier(const S: string): Boolean; forward;

function FrameKey(Component: TComponent): string;
begin
  Result := IntToHex(PtrUInt(Component), 16);
end;

function TDesignRoot.FrameClassOf(Component: TComponent): string;
var
  Index: Integer;
begin
  Result := '';
  if Frames <> nil then
    for Index := 0 to Frames.Count - 1 do
      if Frames.Names[Index] = FrameKey(Component) then
        Exit(Frames.ValueFromIndex[Index]);
end;

procedure ForgetFrame(Root: TDesignRoot; Component: TComponent);
var
  Index: Integer;
begin
  if Root.Frames <> nil then
    for Index := Root.Frames.Count - 1 downto 0 do
      if Root.Frames.Names[Index] = FrameKey(Component) then
        Root.Frames.Delete(Index);
end;

function TDesignRoot.WrittenClassOf(Component: TComponent): string;
begin
  if Component = Self.Component then
    Result := DesignClass
  else
  begin
    Result := FrameClassOf(Component);
    if Result = '' then
      Result := Component.ClassName;
  end;
end;

procedure TDesignRoot.FindFrameClass(Reader: TReader; const AClassName: string;
  var ComponentClass: TComponentClass);
begin
  PendingFrame := '';
  if Assigned(FindFrame) and IsIdentifier(AClassName) then
  begin
    PendingFrame := AClassName;
    ComponentClass := TFrame;
  end;
end;

procedure PutString(Context: Pointer; Text: PAnsiChar; Length: Int32); cdecl;
begin
  SetString(PString(Context)^, Text, Length);
end;

procedure TDesignRoot.CreateFrame(Reader: TReader; ComponentClass: TComponentClass; var Component: TComponent);
var
  Data, FrameClass: string;
begin
  FrameClass := PendingFrame;
  PendingFrame := '';
  if (FrameClass = '') or (ComponentClass <> TFrame) then
    Exit;
  Data := '';
  if FindFrame(FindContext, TextPtr(FrameClass), Length(FrameClass), @PutString, @Data) = 0 then
    raise EClassNotFound.CreateFmt('Class "%s" not found', [FrameClass]);
  Component := MakeFrame(FrameClass, Data, Reader.Owner);
end;

function TDesignRoot.MakeFrame(const FrameClass, Data: string; AOwner: TComponent): TComponent;
var
  Original: TComponent;
begin
  if Data = '' then
    raise EDesignError.CreateFmt('The frame %s has no form stream', [FrameClass]);
  Result := TComponent(TFrame.NewInstance);
  TComponentAccess(Result).SetDesigning(True);
  Result.Create(AOwner);
  Original := nil;
  try
    ReadStreamInto(Self, Result, PAnsiChar(Data), Length(Data));
    Result.Name := '';
    TComponentAccess(Result).SetInline(True);
    Original := TComponent(TFrame.NewInstance);
    TComponentAccess(Original).SetDesigning(True);
    Original.Create(nil);
    ReadStreamInto(Self, Original, PAnsiChar(Data), Length(Data));
    TComponentAccess(Original).SetInline(True);
    Frames.AddObject(FrameKey(Result) + '=' + FrameClass, Original);
  except
    Original.Free;
    Result.Free;
    raise;
  end;
end;

procedure TDesignRoot.FindAncestor(Writer: TWriter; Component: TComponent; const Name: string;
  var Ancestor, RootAncestor: TComponent);
var
  Index: Integer;
begin
  if (Ancestor <> nil) or not (csInline in Component.ComponentState) then
    Exit;
  for Index := 0 to Frames.Count - 1 do
    if Frames.Names[Index] = FrameKey(Component) then
    begin
      Ancestor := TComponent(Frames.Objects[Index]);
      RootAncestor := Ancestor;
      Exit;
    end;
end;

procedure TDesignObjectWriter.BeginComponent(Component: TComponent; Flags: TFilerFlags; ChildPos: Integer);
var
  Prefix: Byte;
  Text: string;
begin
  if Flags <> [] then
  begin
    Prefix := $F0;
    if ffInherited in Flags then
      Prefix := Prefix or 1;
    if ffChildPos in Flags then
      Prefix := Prefix or 2;
    if ffInline in Flags then
      Prefix := Prefix or 4;
    Write(Prefix, 1);
    if ffChildPos in Flags then
      WriteInteger(ChildPos);
  end;
  Text := Designed.WrittenClassOf(Component);
  WriteStr(Text);
  WriteStr(Component.Name);
end;

{ Roots by name, for the references of one root to the components of another ('Form2.Button1'). }
function FindRoot(const Name: string): TComponent;
var
  I: Integer;
begin
  if Roots <> nil then
    for I := 0 to Roots.Count - 1 do
      if SameText(TDesignRoot(Roots[I]).Component.Name, Name) then
        Exit(TDesignRoot(Roots[I]).Component);
  Result := nil;
end;

{ Registration: the classes that packages register with a page, or without an icon. }

procedure AddRegistered(AClass: TComponentClass; const Page: string);
var
  I: Integer;
begin
  RegisterClass(AClass);
  for I := 0 to High(Registered) do
    if Registered[I].ComponentClass = AClass then
    begin
      Registered[I].Page := Page;
      Exit;
    end;
  SetLength(Registered, Length(Registered) + 1);
  Registered[High(Registered)].ComponentClass := AClass;
  Registered[High(Registered)].Page := Page;
end;

procedure RegisterWithPage(const Page: string; ComponentClasses: array of TComponentClass);
var
  I: Integer;
begin
  for I := 0 to High(ComponentClasses) do
    AddRegistered(ComponentClasses[I], Page);
end;

procedure RegisterWithoutIcon(ComponentClasses: array of TComponentClass);
begin
  RegisterWithPage('', ComponentClasses);
end;

{ Describing the classes }

function OrdinalText(TypeInfo: PTypeInfo; Value: Int64): string; forward;

procedure DescribeProperties(var Json: TJson; AClass: TClass; Depth: Integer); forward;

procedure DescribeMethod(var Json: TJson; TypeInfo: PTypeInfo);
var
  Data: PTypeData;
  P: PByte;
  I: Integer;
  Flags: TParamFlags;
  ParamName, TypeName, Modifier: string;
begin
  Data := GetTypeData(TypeInfo);
  P := @Data^.ParamList;
  Json.Name('params');
  Json.Raw('[');
  for I := 1 to Data^.ParamCount do
  begin
    Move(P^, Flags, SizeOf(Flags));
    Inc(P, SizeOf(Flags));
    ParamName := PShortString(P)^;
    Inc(P, P^ + 1);
    TypeName := PShortString(P)^;
    Inc(P, P^ + 1);
    if pfHidden in Flags then
      Continue;
    if pfVar in Flags then
      Modifier := 'var'
    else if pfOut in Flags then
      Modifier := 'out'
    else if (pfConst in Flags) or (pfConstRef in Flags) then
      Modifier := 'const'
    else
      Modifier := '';
    Json.Comma;
    Json.Raw('{');
    Json.Name('name');
    Json.Str(ParamName);
    Json.Name('type');
    Json.Str(TypeName);
    if Modifier <> '' then
    begin
      Json.Name('modifier');
      Json.Str(Modifier);
    end;
    Json.Raw('}');
  end;
  Json.Raw(']');
  if Data^.MethodKind = mkFunction then
  begin
    Json.Name('result');
    Json.Str(PShortString(P)^);
  end;
end;

function KindName(Info: PPropInfo): string;
begin
  case Info^.PropType^.Kind of
    tkInteger: Result := 'integer';
    tkInt64, tkQWord: Result := 'int64';
    tkChar, tkWChar, tkUChar: Result := 'char';
    tkEnumeration:
      if GetTypeData(Info^.PropType)^.BaseType = TypeInfo(Boolean) then
        Result := 'boolean'
      else
        Result := 'enumeration';
    tkBool: Result := 'boolean';
    tkFloat: Result := 'float';
    tkSString, tkLString, tkAString, tkUString, tkWString: Result := 'string';
    tkSet: Result := 'set';
    tkClass: Result := 'class';
    tkMethod: Result := 'method';
  else
    Result := 'other';
  end;
end;

procedure DescribeNames(var Json: TJson; const Key: string; EnumType: PTypeInfo);
var
  Data: PTypeData;
  I: Integer;
begin
  Data := GetTypeData(EnumType);
  Json.Name(Key);
  Json.Raw('[');
  for I := Data^.MinValue to Data^.MaxValue do
  begin
    Json.Comma;
    Json.Str(GetEnumName(EnumType, I));
  end;
  Json.Raw(']');
end;

function HasDefault(Info: PPropInfo): Boolean;
begin
  Result := (Info^.PropType^.Kind in [tkInteger, tkChar, tkWChar, tkEnumeration, tkSet, tkBool]) and
    (Info^.Default <> Int32($80000000));
end;

procedure DescribeProperty(var Json: TJson; Info: PPropInfo; Depth: Integer);
var
  PropType: PTypeInfo;
  Kind: string;
begin
  PropType := Info^.PropType;
  Kind := KindName(Info);
  Json.Comma;
  Json.Raw('{');
  Json.Name('name');
  Json.Str(Info^.Name);
  Json.Name('kind');
  Json.Str(Kind);
  Json.Name('type');
  Json.Str(PropType^.Name);
  if Kind = 'enumeration' then
    DescribeNames(Json, 'enum', PropType)
  else if Kind = 'set' then
    DescribeNames(Json, 'set', GetTypeData(PropType)^.CompType);
  if HasDefault(Info) then
  begin
    Json.Name('default');
    Json.Str(OrdinalText(PropType, Info^.Default));
  end;
  if (Info^.SetProc = nil) and (PropType^.Kind <> tkClass) then
  begin
    Json.Name('readOnly');
    Json.Raw('true');
  end;
  if PropType^.Kind = tkMethod then
    DescribeMethod(Json, PropType)
  else if (PropType^.Kind = tkClass) and not GetTypeData(PropType)^.ClassType.InheritsFrom(TComponent) and
    (Depth < 4) then
    DescribeProperties(Json, GetTypeData(PropType)^.ClassType, Depth + 1);
  Json.Raw('}');
end;

procedure DescribeProperties(var Json: TJson; AClass: TClass; Depth: Integer);
var
  List: PPropList;
  Count, I: Integer;
begin
  Json.Name('properties');
  Json.Raw('[');
  Count := GetPropList(AClass.ClassInfo, List);
  try
    for I := 0 to Count - 1 do
      DescribeProperty(Json, List^[I], Depth);
  finally
    FreeMem(List);
  end;
  Json.Raw(']');
end;

procedure DescribeClass(var Json: TJson; AClass: TComponentClass; const Page: string; IsRoot: Boolean);
var
  Above: TClass;
begin
  Json.Comma;
  Json.Raw('{');
  Json.Name('name');
  Json.Str(AClass.ClassName);
  Json.Name('unit');
  Json.Str(AClass.UnitName);
  Json.Name('ancestors');
  Json.Raw('[');
  Above := AClass.ClassParent;
  while Above <> nil do
  begin
    Json.Comma;
    Json.Str(Above.ClassName);
    Above := Above.ClassParent;
  end;
  Json.Raw(']');
  Json.Name('page');
  Json.Str(Page);
  Json.Name('control');
  Json.Raw(BoolToStr(AClass.InheritsFrom(TControl), 'true', 'false'));
  Json.Name('root');
  Json.Raw(BoolToStr(IsRoot, 'true', 'false'));
  DescribeProperties(Json, AClass, 0);
  Json.Raw('}');
end;

{ Properties by path }

function OrdinalText(TypeInfo: PTypeInfo; Value: Int64): string;
var
  ToIdent: TIntToIdent;
  Ident: string;
begin
  case TypeInfo^.Kind of
    tkEnumeration, tkBool: Result := GetEnumName(TypeInfo, Value);
    tkSet: Result := '[' + SetToString(TypeInfo, Integer(Value), False) + ']';
    tkChar, tkWChar: Result := Chr(Value);
    tkInteger:
      begin
        ToIdent := FindIntToIdent(TypeInfo);
        if Assigned(ToIdent) and ToIdent(Integer(Value), Ident) then
          Result := Ident
        else
          Result := IntToStr(Value);
      end;
  else
    Result := IntToStr(Value);
  end;
end;

{ The object that holds the last part of Path, and that part's property. }
procedure Resolve(Component: TComponent; const Path: string; out Instance: TPersistent; out Info: PPropInfo);
var
  Parts: TStringArray;
  I: Integer;
  Inner: TObject;
begin
  if Path = '' then
    raise EDesignError.Create('No property is named');
  Parts := Path.Split(['.']);
  Instance := Component;
  for I := 0 to High(Parts) do
  begin
    Info := GetPropInfo(Instance, Parts[I]);
    if (Info = nil) or not IsPublishedProp(Instance, Parts[I]) then
      raise EDesignError.CreateFmt('%s has no property %s', [Instance.ClassName, Parts[I]]);
    if I = High(Parts) then
      Exit;
    if Info^.PropType^.Kind <> tkClass then
      raise EDesignError.CreateFmt('%s.%s has no properties of its own', [Instance.ClassName, Parts[I]]);
    Inner := GetObjectProp(Instance, Info);
    if not (Inner is TPersistent) then
      raise EDesignError.CreateFmt('%s.%s is not set', [Instance.ClassName, Parts[I]]);
    Instance := TPersistent(Inner);
  end;
end;

function CollectionText(Root: TDesignRoot; Collection: TCollection): string; forward;

function GetPropertyText(Root: TDesignRoot; Instance: TPersistent; Info: PPropInfo): string;
var
  Inner: TObject;
begin
  case Info^.PropType^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool:
      Result := OrdinalText(Info^.PropType, GetOrdProp(Instance, Info));
    tkSet: Result := GetSetProp(Instance, Info, True);
    tkInt64: Result := IntToStr(GetInt64Prop(Instance, Info));
    tkQWord: Result := UIntToStr(QWord(GetInt64Prop(Instance, Info)));
    tkFloat: Result := FloatToStr(GetFloatProp(Instance, Info), Invariant);
    tkSString, tkLString, tkAString: Result := GetStrProp(Instance, Info);
    tkUString, tkWString: Result := UTF8Encode(GetUnicodeStrProp(Instance, Info));
    tkClass:
      begin
        Inner := GetObjectProp(Instance, Info);
        if Inner = nil then
          Result := ''
        else if Inner is TComponent then
        begin
          Result := TComponent(Inner).Name;
          { A component of another root is named with its root. }
          if (TComponent(Inner) <> Root.Component) and (TComponent(Inner).Owner <> nil) and
            (TComponent(Inner).Owner <> Root.Component) and (TComponent(Inner).Owner.Owner = nil) then
            Result := TComponent(Inner).Owner.Name + '.' + Result;
        end
        else if Inner is TStrings then
          Result := TStrings(Inner).Text
        else if Inner is TCollection then
          Result := CollectionText(Root, TCollection(Inner))
        else if Inner is TPicture then
        begin
          if TPicture(Inner).Graphic = nil then
            Result := '(None)'
          else
            Result := '(' + TPicture(Inner).Graphic.ClassName + ')';
        end
        else if Inner is TGraphic then
        begin
          if TGraphic(Inner).Empty then
            Result := '(None)'
          else
            Result := '(' + Inner.ClassName + ')';
        end
        else
          Result := '(' + Inner.ClassName + ')';
      end;
    tkMethod: Result := Root.MethodOf(Instance, Info^.Name);
  else
    raise EDesignError.CreateFmt('The property %s is of a kind the designer does not show', [Info^.Name]);
  end;
end;

procedure Refuse(Info: PPropInfo; const Value: string);
begin
  raise EDesignError.CreateFmt('''%s'' is not a valid value for %s', [Value, Info^.Name]);
end;

function IsIdentifier(const S: string): Boolean;
var
  I: Integer;
begin
  Result := (S <> '') and (S[1] in ['A'..'Z', 'a'..'z', '_']);
  for I := 2 to Length(S) do
    Result := Result and (S[I] in ['A'..'Z', 'a'..'z', '_', '0'..'9']);
end;

procedure SetOrdinal(Instance: TPersistent; Info: PPropInfo; const Value: string);
var
  ToInt: TIdentToInt;
  Number: Int64;
  Found: Integer;
  Data: PTypeData;
begin
  Data := GetTypeData(Info^.PropType);
  case Info^.PropType^.Kind of
    tkEnumeration, tkBool:
      begin
        Found := GetEnumValue(Info^.PropType, Value);
        if (Found < Data^.MinValue) or (Found > Data^.MaxValue) then
          Refuse(Info, Value);
        SetOrdProp(Instance, Info, Found);
      end;
    tkChar, tkWChar:
      begin
        if Length(Value) <> 1 then
          Refuse(Info, Value);
        SetOrdProp(Instance, Info, Ord(Value[1]));
      end;
    tkInteger:
      begin
        ToInt := FindIdentToInt(Info^.PropType);
        if Assigned(ToInt) and ToInt(Value, Found) then
          Number := Found
        else if not TryStrToInt64(Trim(Value), Number) then
          Refuse(Info, Value);
        if (Data^.MinValue < Data^.MaxValue) and ((Number < Data^.MinValue) or (Number > Data^.MaxValue)) and
          (Data^.OrdType <> otULong) then
          raise EDesignError.CreateFmt('%s must be between %d and %d', [Info^.Name, Data^.MinValue, Data^.MaxValue]);
        SetOrdProp(Instance, Info, Number);
      end;
  end;
end;

{ A picture or graphic takes the image file named by Value; an empty value empties it. }
procedure SetPictureFile(Target: TObject; Info: PPropInfo; const Value: string);
begin
  if Target = nil then
    raise EDesignError.CreateFmt('%s is not set', [Info^.Name]);
  try
    if Target is TPicture then
    begin
      if Value = '' then
        TPicture(Target).Clear
      else
        TPicture(Target).LoadFromFile(Value);
    end
    else if Value = '' then
    begin
      TGraphic(Target).Width := 0;
      TGraphic(Target).Height := 0;
    end
    else
      TGraphic(Target).LoadFromFile(Value);
  except
    on E: EDesignError do
      raise;
    on E: Exception do
      raise EDesignError.CreateFmt('%s cannot take %s: %s', [Info^.Name, Value, E.Message]);
  end;
end;

{ Collections as the form file holds them: "<item Name = Value ... end ... >". }

const
  ItemKinds = [tkInteger, tkChar, tkWChar, tkEnumeration, tkBool, tkSet, tkInt64, tkQWord, tkFloat, tkSString,
    tkLString, tkAString, tkUString, tkWString];
  TextKinds = [tkChar, tkWChar, tkSString, tkLString, tkAString, tkUString, tkWString];

{ A string as the form file writes it: quoted, with control characters as #n. }
function QuotedText(const S: string): string;
var
  I: Integer;
  Quoted: Boolean;
begin
  Result := '';
  Quoted := False;
  for I := 1 to Length(S) do
    if S[I] < ' ' then
    begin
      if Quoted then
        Result := Result + '''';
      Quoted := False;
      Result := Result + '#' + IntToStr(Ord(S[I]));
    end
    else
    begin
      if not Quoted then
        Result := Result + '''';
      Quoted := True;
      if S[I] = '''' then
        Result := Result + ''''''
      else
        Result := Result + S[I];
    end;
  if Quoted then
    Result := Result + '''';
  if Result = '' then
    Result := '''''';
end;

function IsDefaultValue(Instance: TPersistent; Info: PPropInfo): Boolean;
begin
  case Info^.PropType^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool, tkSet:
      Result := (Info^.Default <> Int32($80000000)) and (GetOrdProp(Instance, Info) = Info^.Default);
    tkInt64, tkQWord: Result := GetInt64Prop(Instance, Info) = 0;
    tkFloat: Result := GetFloatProp(Instance, Info) = 0;
    tkSString, tkLString, tkAString: Result := GetStrProp(Instance, Info) = '';
    tkUString, tkWString: Result := GetUnicodeStrProp(Instance, Info) = '';
  else
    Result := True;
  end;
end;

function CollectionText(Root: TDesignRoot; Collection: TCollection): string;
var
  I, J, Count: Integer;
  List: PPropList;
  Item: TCollectionItem;
  Text: string;
begin
  Result := '<';
  for I := 0 to Collection.Count - 1 do
  begin
    Item := Collection.Items[I];
    Result := Result + LineEnding + '  item';
    Count := GetPropList(Item.ClassInfo, List);
    try
      for J := 0 to Count - 1 do
        if (List^[J]^.PropType^.Kind in ItemKinds) and (List^[J]^.SetProc <> nil) and IsStoredProp(Item, List^[J]) and
          not IsDefaultValue(Item, List^[J]) then
        begin
          Text := GetPropertyText(Root, Item, List^[J]);
          if List^[J]^.PropType^.Kind in TextKinds then
            Text := QuotedText(Text);
          Result := Result + LineEnding + '    ' + List^[J]^.Name + ' = ' + Text;
        end;
    finally
      FreeMem(List);
    end;
    Result := Result + LineEnding + '  end';
  end;
  Result := Result + '>';
end;

procedure SetPropertyText(Root: TDesignRoot; Instance: TPersistent; Info: PPropInfo; const Value: string); forward;

{ Reads the items of Text into the collection, which has been emptied. }
procedure ReadCollectionText(Root: TDesignRoot; Collection: TCollection; const Text: string);
var
  P: Integer;

  procedure SkipBlanks;
  begin
    while (P <= Length(Text)) and (Text[P] <= ' ') do
      Inc(P);
  end;

  function Word: string;
  var
    Start: Integer;
  begin
    SkipBlanks;
    Start := P;
    while (P <= Length(Text)) and (Text[P] in ['A'..'Z', 'a'..'z', '0'..'9', '_']) do
      Inc(P);
    Result := Copy(Text, Start, P - Start);
  end;

  { A value to the end of its line; quoted strings and #n joined into their text. }
  function ValueText: string;
  var
    Start: Integer;
  begin
    SkipBlanks;
    Result := '';
    if (P > Length(Text)) or not (Text[P] in ['''', '#']) then
    begin
      Start := P;
      while (P <= Length(Text)) and not (Text[P] in [#10, #13]) do
        Inc(P);
      Exit(Trim(Copy(Text, Start, P - Start)));
    end;
    while (P <= Length(Text)) and (Text[P] in ['''', '#']) do
      if Text[P] = '#' then
      begin
        Inc(P);
        Start := P;
        while (P <= Length(Text)) and (Text[P] in ['0'..'9']) do
          Inc(P);
        Result := Result + Chr(StrToInt(Copy(Text, Start, P - Start)));
      end
      else
      begin
        Inc(P);
        repeat
          if P > Length(Text) then
            raise EDesignError.Create('A string is not closed');
          if Text[P] = '''' then
          begin
            if (P < Length(Text)) and (Text[P + 1] = '''') then
            begin
              Result := Result + '''';
              Inc(P, 2);
              Continue;
            end;
            Inc(P);
            Break;
          end;
          Result := Result + Text[P];
          Inc(P);
        until False;
      end;
  end;

var
  Name, Value: string;
  Item: TCollectionItem;
  Info: PPropInfo;
begin
  P := 1;
  SkipBlanks;
  if (P > Length(Text)) or (Text[P] <> '<') then
    raise EDesignError.Create('A collection starts with <');
  Inc(P);
  repeat
    SkipBlanks;
    if (P <= Length(Text)) and (Text[P] = '>') then
      Break;
    if not SameText(Word, 'item') then
      raise EDesignError.Create('An item of the collection starts with item');
    Item := Collection.Add;
    repeat
      Name := Word;
      if Name = '' then
        raise EDesignError.Create('An item of the collection ends with end');
      if SameText(Name, 'end') then
        Break;
      SkipBlanks;
      if (P > Length(Text)) or (Text[P] <> '=') then
        raise EDesignError.CreateFmt('%s has no value', [Name]);
      Inc(P);
      Value := ValueText;
      Info := GetPropInfo(Item, Name);
      if (Info = nil) or not (Info^.PropType^.Kind in ItemKinds) then
        raise EDesignError.CreateFmt('%s has no property %s', [Item.ClassName, Name]);
      SetPropertyText(Root, Item, Info, Value);
    until False;
  until False;
end;

procedure SetCollectionText(Root: TDesignRoot; Collection: TCollection; Info: PPropInfo; const Value: string);
var
  Before: string;
begin
  Before := CollectionText(Root, Collection);
  Collection.BeginUpdate;
  try
    try
      Collection.Clear;
      ReadCollectionText(Root, Collection, Value);
    except
      on E: Exception do
      begin
        { The collection goes back to what it held. }
        Collection.Clear;
        try
          ReadCollectionText(Root, Collection, Before);
        except
        end;
        raise EDesignError.CreateFmt('%s: %s', [Info^.Name, E.Message]);
      end;
    end;
  finally
    Collection.EndUpdate;
  end;
end;

procedure SetPropertyText(Root: TDesignRoot; Instance: TPersistent; Info: PPropInfo; const Value: string);
var
  Number: Int64;
  Real: Extended;
  Target: TComponent;
  Wanted: TClass;
begin
  if (Info^.SetProc = nil) and (Info^.PropType^.Kind <> tkMethod) then
    raise EDesignError.CreateFmt('%s cannot be changed', [Info^.Name]);
  case Info^.PropType^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool: SetOrdinal(Instance, Info, Value);
    tkSet:
      try
        SetSetProp(Instance, Info, Value);
      except
        on EPropertyConvertError do
          Refuse(Info, Value);
      end;
    tkInt64, tkQWord:
      begin
        if not TryStrToInt64(Trim(Value), Number) then
          Refuse(Info, Value);
        SetInt64Prop(Instance, Info, Number);
      end;
    tkFloat:
      begin
        if not TryStrToFloat(Trim(Value), Real, Invariant) then
          Refuse(Info, Value);
        SetFloatProp(Instance, Info, Real);
      end;
    tkSString, tkLString, tkAString: SetStrProp(Instance, Info, Value);
    tkUString, tkWString: SetUnicodeStrProp(Instance, Info, UTF8Decode(Value));
    tkClass:
      begin
        Wanted := GetTypeData(Info^.PropType)^.ClassType;
        if Wanted.InheritsFrom(TStrings) and (GetObjectProp(Instance, Info) is TStrings) then
        begin
          TStrings(GetObjectProp(Instance, Info)).Text := Value;
          Exit;
        end;
        if Wanted.InheritsFrom(TCollection) and (GetObjectProp(Instance, Info) is TCollection) then
        begin
          SetCollectionText(Root, TCollection(GetObjectProp(Instance, Info)), Info, Value);
          Exit;
        end;
        if Wanted.InheritsFrom(TPicture) or Wanted.InheritsFrom(TGraphic) then
        begin
          SetPictureFile(GetObjectProp(Instance, Info), Info, Value);
          Exit;
        end;
        if not Wanted.InheritsFrom(TComponent) then
          raise EDesignError.CreateFmt('%s is set through its own properties', [Info^.Name]);
        if Value = '' then
          Target := nil
        else if SameText(Value, Root.Component.Name) then
          Target := Root.Component
        else if Pos('.', Value) > 0 then
        begin
          Target := FindRoot(Copy(Value, 1, Pos('.', Value) - 1));
          if Target <> nil then
            Target := Target.FindComponent(Copy(Value, Pos('.', Value) + 1, MaxInt));
        end
        else
          Target := Root.Component.FindComponent(Value);
        if (Value <> '') and (Target = nil) then
          raise EDesignError.CreateFmt('There is no component named %s', [Value]);
        if (Target <> nil) and not Target.InheritsFrom(Wanted) then
          raise EDesignError.CreateFmt('%s is no %s', [Value, Wanted.ClassName]);
        SetObjectProp(Instance, Info, Target);
      end;
    tkMethod:
      begin
        if (Value <> '') and not IsIdentifier(Value) then
          raise EDesignError.CreateFmt('''%s'' is not a valid method name', [Value]);
        Root.SetMethodOf(Instance, Info^.Name, Value);
      end;
  else
    raise EDesignError.CreateFmt('The property %s is of a kind the designer does not change', [Info^.Name]);
  end;
end;

{ Making roots and components }

{ The control and every control inside it, those that components make for themselves too (a radio group's
  buttons): the designer hit-tests by geometry. }
procedure LetMouseThrough(Component: TComponent);
var
  I: Integer;
begin
  if not (Component is TControl) then
    Exit;
  Check(tq_set_design_mode(TControl(Component).Handle, 1));
  if Component is TWinControl then
    for I := 0 to TWinControl(Component).ControlCount - 1 do
      LetMouseThrough(TWinControl(Component).Controls[I]);
end;

function RootClassOf(const Name: string): TComponentClass;
var
  Found: TPersistentClass;
begin
  Found := GetClass(Name);
  if (Found = nil) or not Found.InheritsFrom(TComponent) then
    raise EDesignError.CreateFmt('There is no registered class %s to design', [Name]);
  if Found.InheritsFrom(TControl) and not Found.InheritsFrom(TCustomForm) and not Found.InheritsFrom(TFrame) then
    raise EDesignError.CreateFmt('%s is a control, not a form, frame or module', [Name]);
  Result := TComponentClass(Found);
end;

function NewRoot(AClass: TComponentClass; const DesignClass: string): TDesignRoot;
var
  Component: TComponent;
begin
  if not IsIdentifier(DesignClass) or (Length(DesignClass) > 255) then
    raise EDesignError.CreateFmt('''%s'' is not a valid class name', [DesignClass]);
  { Designing from the first moment: a form then loads no form data of its own class. }
  Component := TComponent(AClass.NewInstance);
  TComponentAccess(Component).SetDesigning(True);
  if Component is TCustomForm then
    TCustomForm(Component).CreateNew(nil)
  else
    Component.Create(nil);
  Result := TDesignRoot.Create(Component, DesignClass);
  Roots.Add(Result);
  HandleOf(Component);
end;

procedure Show(Root: TDesignRoot; Host: Pointer);
begin
  LetMouseThrough(Root.Component);
  if (Host <> nil) and (Root.Component is TWinControl) then
    Check(tq_embed(TWinControl(Root.Component).Handle, Host));
end;

function UniqueName(Root: TComponent; AClass: TClass): string;
var
  Base: string;
  N: Integer;
begin
  Base := AClass.ClassName;
  if (Length(Base) > 1) and (Base[1] in ['T', 't']) then
    Delete(Base, 1, 1);
  N := 1;
  while (Root.FindComponent(Base + IntToStr(N)) <> nil) or SameText(Root.Name, Base + IntToStr(N)) do
    Inc(N);
  Result := Base + IntToStr(N);
end;

{ The root's class name in a stream: the first short string after the signature and an optional prefix. }
function ClassNameSpan(Stream: TMemoryStream; out Start: Int64): Integer;
var
  P: PByte;
  Size, At: Int64;
  Flags: Byte;
begin
  P := Stream.Memory;
  Size := Stream.Size;
  if (Size < 6) or (PUInt32(P)^ <> PUInt32(PAnsiChar('TPF0'))^) then
    raise EDesignError.Create('This is no binary form stream');
  At := 4;
  if P[At] and $F0 = $F0 then
  begin
    Flags := P[At] and $0F;
    Inc(At);
    if Flags and 2 <> 0 then { the child position: a value type and its integer }
      case TValueType(P[At]) of
        vaInt8: Inc(At, 2);
        vaInt16: Inc(At, 3);
        vaInt32: Inc(At, 5);
      else
        raise EDesignError.Create('The form stream starts with an unreadable prefix');
      end;
  end;
  if At + 1 + P[At] > Size then
    raise EDesignError.Create('The form stream ends early');
  Start := At;
  Result := P[At];
end;

procedure ReplaceRootClass(Stream: TMemoryStream; const DesignClass: string);
var
  Start: Int64;
  Length0: Integer;
  Tail: TBytes;
  Rest: Int64;
begin
  Length0 := ClassNameSpan(Stream, Start);
  Rest := Stream.Size - Start - 1 - Length0;
  SetLength(Tail, Rest);
  if Rest > 0 then
    Move(PByte(Stream.Memory)[Start + 1 + Length0], Tail[0], Rest);
  Stream.Size := Start;
  Stream.Position := Start;
  Stream.WriteByte(Length(DesignClass));
  Stream.WriteBuffer(DesignClass[1], Length(DesignClass));
  if Rest > 0 then
    Stream.WriteBuffer(Tail[0], Rest);
end;

function StreamedClass(Stream: TMemoryStream): string;
var
  Start: Int64;
  Count: Integer;
begin
  Count := ClassNameSpan(Stream, Start);
  SetString(Result, PAnsiChar(Stream.Memory) + Start + 1, Count);
end;

{ The root's name, which follows its class name. }
function StreamedName(Stream: TMemoryStream): string;
var
  Start, At: Int64;
  Count: Integer;
begin
  At := ClassNameSpan(Stream, Start);
  At := Start + 1 + At;
  if At >= Stream.Size then
    raise EDesignError.Create('The form stream ends early');
  Count := PByte(Stream.Memory)[At];
  if At + 1 + Count > Stream.Size then
    raise EDesignError.Create('The form stream ends early');
  SetString(Result, PAnsiChar(Stream.Memory) + At + 1, Count);
end;

var
  RegisterFailures: string;
  PackagesRegistered: Boolean;

procedure RegisterPackage(const UnitName: string; Register: TProcedure);
begin
  try
    Register;
  except
    on E: Exception do
      RegisterFailures := RegisterFailures + UnitName + ': ' + E.Message + LineEnding;
  end;
end;

{ Entry points }

function td_register(Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32;
  cdecl;
begin
  try
    if not PackagesRegistered then
    begin
      PackagesRegistered := True;
      if Assigned(DesignRegisterProc) then
        DesignRegisterProc;
    end;
    Give(Put, Context, RegisterFailures);
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_abi_version: Int32; cdecl;
begin
  Result := DesignAbiVersion;
end;

function td_describe(Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
const
  RootClasses: array[0..2] of TComponentClass = (TForm, TFrame, TDataModule);
var
  Json: TJson;
  I: Integer;
begin
  try
    Json.Text := '';
    Json.Raw('{');
    Json.Name('version');
    Json.Raw(IntToStr(DesignAbiVersion));
    Json.Name('classes');
    Json.Raw('[');
    for I := 0 to High(RootClasses) do
      DescribeClass(Json, RootClasses[I], '', True);
    for I := 0 to High(Registered) do
      DescribeClass(Json, Registered[I].ComponentClass, Registered[I].Page, False);
    Json.Raw(']}');
    Give(Put, Context, Json.Text);
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_create_root(BaseClass: PAnsiChar; BaseClassLength: Int32; DesignClass: PAnsiChar;
  DesignClassLength: Int32; Host: Pointer; out Root: TDesignHandle; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
var
  Made: TDesignRoot;
  Name: string;
begin
  Made := nil;
  try
    Root := 0;
    StartBridge;
    Made := NewRoot(RootClassOf(TextOf(BaseClass, BaseClassLength)), TextOf(DesignClass, DesignClassLength));
    Name := TextOf(DesignClass, DesignClassLength);
    if (Length(Name) > 1) and (Name[1] in ['T', 't']) then
      Delete(Name, 1, 1);
    Made.Component.Name := Name;
    if IsPublishedProp(Made.Component, 'Caption') then
      SetStrProp(Made.Component, 'Caption', Name);
    Show(Made, Host);
    Root := HandleOf(Made.Component);
    Result := 0;
  except
    if Made <> nil then
      Made.Component.Free;
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_create_component(Parent: TDesignHandle; ClassName: PAnsiChar; ClassNameLength: Int32;
  out Component: TDesignHandle; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
var
  Holder, Made: TComponent;
  Root: TDesignRoot;
  Found: TPersistentClass;
  Name: string;
begin
  Made := nil;
  try
    Component := 0;
    Holder := ComponentOf(Parent);
    Root := RootOf(Holder);
    Name := TextOf(ClassName, ClassNameLength);
    Found := GetClass(Name);
    if (Found = nil) or not Found.InheritsFrom(TComponent) then
      raise EDesignError.CreateFmt('There is no registered component class %s', [Name]);
    if Found.InheritsFrom(TCustomForm) then
      raise EDesignError.CreateFmt('A %s is designed as a root of its own', [Name]);
    Made := TComponentClass(Found).Create(Root.Component);
    Made.Name := UniqueName(Root.Component, Found);
    if Made is TControl then
    begin
      if not (Holder is TWinControl) then
        raise EDesignError.CreateFmt('%s cannot hold controls', [Holder.Name]);
      TControl(Made).Parent := TWinControl(Holder);
      LetMouseThrough(Made);
    end;
    Component := HandleOf(Made);
    Result := 0;
  except
    Made.Free;
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_set_design_class(Root: TDesignHandle; DesignClass: PAnsiChar; DesignClassLength: Int32;
  OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
var
  Designed: TDesignRoot;
  Name: string;
begin
  try
    Designed := RootHandle(Root);
    Name := TextOf(DesignClass, DesignClassLength);
    if not IsIdentifier(Name) or (Length(Name) > 255) then
      raise EDesignError.CreateFmt('''%s'' is not a valid class name', [Name]);
    Designed.DesignClass := Name;
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_free(Handle: TDesignHandle; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
begin
  try
    ComponentOf(Handle).Free;
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_get_property(Handle: TDesignHandle; Path: PAnsiChar; PathLength: Int32; Put: TDesignTextFn;
  Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
var
  Component: TComponent;
  Instance: TPersistent;
  Info: PPropInfo;
begin
  try
    Component := ComponentOf(Handle);
    Resolve(Component, TextOf(Path, PathLength), Instance, Info);
    Give(Put, Context, GetPropertyText(RootOf(Component), Instance, Info));
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

{ A root's own name and its components' share one name space: they all become names in the designed class. }
procedure CheckUniqueName(Root, Component: TComponent; const Name: string);
var
  Holder: TComponent;
begin
  if SameText(Root.Name, Name) then
    Holder := Root
  else
    Holder := Root.FindComponent(Name);
  if (Holder <> nil) and (Holder <> Component) then
    raise EDesignError.CreateFmt('A component named %s already exists', [Name]);
end;

function td_set_property(Handle: TDesignHandle; Path: PAnsiChar; PathLength: Int32; Value: PAnsiChar;
  ValueLength: Int32; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
var
  Component: TComponent;
  Instance: TPersistent;
  Info: PPropInfo;
begin
  try
    Component := ComponentOf(Handle);
    Resolve(Component, TextOf(Path, PathLength), Instance, Info);
    if (Instance = Component) and SameText(Info^.Name, 'Name') then
      CheckUniqueName(RootOf(Component).Component, Component, TextOf(Value, ValueLength));
    SetPropertyText(RootOf(Component), Instance, Info, TextOf(Value, ValueLength));
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_save(Root: TDesignHandle; Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
var
  Designed: TDesignRoot;
  Stream: TMemoryStream;
  Writer: TWriter;
  Driver: TDesignObjectWriter;
begin
  Stream := TMemoryStream.Create;
  try
    try
      Designed := RootHandle(Root);
      Driver := TDesignObjectWriter.Create(Stream, 4096);
      try
        Driver.Designed := Designed;
        Writer := TWriter.Create(Driver);
        try
          Writer.OnWriteMethodProperty := Designed.WriteMethod;
          Writer.OnFindAncestor := Designed.FindAncestor;
          Writer.WriteDescendent(Designed.Component, Designed.Ancestor);
        finally
          Writer.Free;
        end;
      finally
        Driver.Free; { writes what it holds }
      end;
      ReplaceRootClass(Stream, Designed.DesignClass);
      if not Assigned(Put) then
        raise EDesignError.Create('There is no receiver for the answer');
      Put(Context, Stream.Memory, Stream.Size);
      Result := 0;
    except
      Result := Failed(OnError, ErrorContext);
    end;
  finally
    Stream.Free;
  end;
end;

function td_load(BaseClass: PAnsiChar; BaseClassLength: Int32; Data: PAnsiChar; DataLength: Int32; Host: Pointer;
  out Root: TDesignHandle; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
var
  Stream: TMemoryStream;
  Made: TDesignRoot;
  Reader: TReader;
begin
  Made := nil;
  Stream := TMemoryStream.Create;
  try
    try
      Root := 0;
      StartBridge;
      if (Data = nil) or (DataLength <= 0) then
        raise EDesignError.Create('The form stream is empty');
      Stream.WriteBuffer(Data^, DataLength);
      Made := NewRoot(RootClassOf(TextOf(BaseClass, BaseClassLength)), StreamedClass(Stream));
      Stream.Position := 0;
      Reader := TReader.Create(Stream, 4096);
      try
        Reader.OnSetMethodProperty := Made.SetMethod;
        Reader.ReadRootComponent(Made.Component);
      finally
        Reader.Free;
      end;
      { The reader names only roots that it makes itself. }
      if Made.Component.Name = '' then
        Made.Component.Name := StreamedName(Stream);
      Show(Made, Host);
      Root := HandleOf(Made.Component);
      Result := 0;
    except
      if Made <> nil then
        Made.Component.Free;
      Result := Failed(OnError, ErrorContext);
    end;
  finally
    Stream.Free;
  end;
end;

{ Reads one binary form stream into Target, a root of the designer or its hidden ancestor. }
procedure ReadStreamInto(Designed: TDesignRoot; Target: TComponent; Data: PAnsiChar; Size: Int64);
var
  Stream: TMemoryStream;
  Reader: TReader;
begin
  if Size <= 0 then
    raise EDesignError.Create('The form stream is empty');
  Stream := TMemoryStream.Create;
  try
    Stream.WriteBuffer(Data^, Size);
    StreamedClass(Stream); { checks the signature }
    Stream.Position := 0;
    Reader := TReader.Create(Stream, 4096);
    try
      Reader.OnSetMethodProperty := Designed.SetMethod;
      Reader.OnError := Designed.ReadError;
      Reader.OnFindComponentClass := Designed.FindFrameClass;
      Reader.OnAncestorNotFound := Designed.AncestorNotFound;
      Reader.OnCreateComponent := Designed.CreateFrame;
      Reader.ReadRootComponent(Target);
    finally
      Reader.Free;
    end;
  finally
    Stream.Free;
  end;
end;

{ The streams of a list of 32-bit lengths, each followed by its stream. }
function SplitStreams(Data: PAnsiChar; Size: Int32): TStringArray;
var
  At, Count: Int64;
  Length0: Int32;
begin
  Result := nil;
  At := 0;
  while At < Size do
  begin
    if At + 4 > Size then
      raise EDesignError.Create('The list of ancestor forms ends early');
    Move(Data[At], Length0, 4);
    Length0 := LEtoN(Length0);
    Inc(At, 4);
    if (Length0 <= 0) or (At + Length0 > Size) then
      raise EDesignError.Create('The list of ancestor forms ends early');
    Count := System.Length(Result);
    SetLength(Result, Count + 1);
    SetString(Result[Count], Data + At, Length0);
    Inc(At, Length0);
  end;
end;

function StreamedNameOf(const Data: string): string;
var
  Stream: TMemoryStream;
begin
  Stream := TMemoryStream.Create;
  try
    Stream.WriteBuffer(Data[1], Length(Data));
    Result := StreamedName(Stream);
  finally
    Stream.Free;
  end;
end;

function StreamedClassOf(const Data: string): string;
var
  Stream: TMemoryStream;
begin
  Stream := TMemoryStream.Create;
  try
    Stream.WriteBuffer(Data[1], Length(Data));
    Result := StreamedClass(Stream);
  finally
    Stream.Free;
  end;
end;

function td_load_design(BaseClass: PAnsiChar; BaseClassLength: Int32; DesignClass: PAnsiChar;
  DesignClassLength: Int32; Ancestors: PAnsiChar; AncestorsLength: Int32; Data: PAnsiChar; DataLength: Int32;
  Host: Pointer; Ask: TDesignAskFn; AskContext: Pointer; FindFrame: TDesignFindFn; FindContext: Pointer;
  Recover: TDesignRecoverFn; RecoverContext: Pointer; out Root: TDesignHandle; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
var
  Made: TDesignRoot;
  RootClass: TComponentClass;
  Streams: TStringArray;
  Own, ClassName0, Name: string;
  I: Integer;
begin
  Made := nil;
  try
    Root := 0;
    StartBridge;
    RootClass := RootClassOf(TextOf(BaseClass, BaseClassLength));
    Streams := SplitStreams(Ancestors, AncestorsLength);
    Own := TextOf(Data, DataLength);
    ClassName0 := TextOf(DesignClass, DesignClassLength);
    if (Own = '') and (Length(Streams) = 0) then
      raise EDesignError.Create('The form stream is empty');
    if ClassName0 = '' then
    begin
      if Own = '' then
        raise EDesignError.Create('A new descendant needs the name of its class');
      ClassName0 := StreamedClassOf(Own);
    end;
    Made := NewRoot(RootClass, ClassName0);
    Made.Ask := Ask;
    Made.AskContext := AskContext;
    Made.FindFrame := FindFrame;
    Made.FindContext := FindContext;
    if Length(Streams) > 0 then
    begin
      Made.Ancestor := TComponent(RootClass.NewInstance);
      TComponentAccess(Made.Ancestor).SetDesigning(True);
      if Made.Ancestor is TCustomForm then
        TCustomForm(Made.Ancestor).CreateNew(nil)
      else
        Made.Ancestor.Create(nil);
      for I := 0 to High(Streams) do
        ReadStreamInto(Made, Made.Component, PAnsiChar(Streams[I]), Length(Streams[I]));
      { The ancestor's errors were asked about once, for the root itself. }
      Made.Ask := nil;
      for I := 0 to High(Streams) do
        try
          ReadStreamInto(Made, Made.Ancestor, PAnsiChar(Streams[I]), Length(Streams[I]));
        except
          { what could not be read is missing from both alike }
        end;
      Made.Ask := Ask;
    end;
    if Own <> '' then
    begin
      { Only the root's own stream records changes to its ancestors' components. }
      Made.Recover := Recover;
      Made.RecoverContext := RecoverContext;
      ReadStreamInto(Made, Made.Component, PAnsiChar(Own), Length(Own));
      Made.Recover := nil;
      Name := StreamedNameOf(Own);
    end
    else
    begin
      Name := ClassName0;
      if (Length(Name) > 1) and (Name[1] in ['T', 't']) then
        Delete(Name, 1, 1);
    end;
    Made.Component.Name := Name;
    Made.Ask := nil;
    Made.FindFrame := nil;
    { The references of roots read before this one to its components are set now. }
    GlobalFixupReferences;
    Show(Made, Host);
    Root := HandleOf(Made.Component);
    Result := 0;
  except
    if Made <> nil then
      Made.Component.Free;
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_create_inline(Parent: TDesignHandle; FrameClass: PAnsiChar; FrameClassLength: Int32; Data: PAnsiChar;
  DataLength: Int32; out Component: TDesignHandle; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
var
  Holder, Made: TComponent;
  Root: TDesignRoot;
  ClassName0, Base, Name: string;
  N: Integer;
begin
  Made := nil;
  try
    Component := 0;
    Holder := ComponentOf(Parent);
    Root := RootOf(Holder);
    ClassName0 := TextOf(FrameClass, FrameClassLength);
    if not IsIdentifier(ClassName0) then
      raise EDesignError.CreateFmt('''%s'' is not a valid class name', [ClassName0]);
    if not (Holder is TWinControl) then
      raise EDesignError.CreateFmt('%s cannot hold controls', [Holder.Name]);
    Made := Root.MakeFrame(ClassName0, TextOf(Data, DataLength), Root.Component);
    Base := ClassName0;
    if (Length(Base) > 1) and (Base[1] in ['T', 't']) then
      Delete(Base, 1, 1);
    N := 1;
    repeat
      Name := Base + IntToStr(N);
      Inc(N);
    until (Root.Component.FindComponent(Name) = nil) and not SameText(Root.Component.Name, Name);
    Made.Name := Name;
    TControl(Made).Parent := TWinControl(Holder);
    LetMouseThrough(Made);
    Component := HandleOf(Made);
    Result := 0;
  except
    Made.Free;
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_revert_property(Handle: TDesignHandle; Path: PAnsiChar; PathLength: Int32; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
var
  Component, Original: TComponent;
  Designed: TDesignRoot;
  Instance, Source: TPersistent;
  Info, SourceInfo: PPropInfo;
  Inner: TObject;
begin
  try
    Component := ComponentOf(Handle);
    Designed := RootOf(Component);
    if Designed.Ancestor = nil then
      raise EDesignError.CreateFmt('%s has no ancestor form', [Designed.Component.Name]);
    if Component = Designed.Component then
      Original := Designed.Ancestor
    else if Designed.IsInherited(Component) then
      Original := Designed.Ancestor.FindComponent(Component.Name)
    else
      raise EDesignError.CreateFmt('%s does not come from the ancestor form', [Component.Name]);
    Resolve(Component, TextOf(Path, PathLength), Instance, Info);
    Resolve(Original, TextOf(Path, PathLength), Source, SourceInfo);
    if (Info^.PropType^.Kind = tkClass) and not GetTypeData(Info^.PropType)^.ClassType.InheritsFrom(TComponent) then
    begin
      Inner := GetObjectProp(Instance, Info);
      if Inner is TPersistent then
        TPersistent(Inner).Assign(TPersistent(GetObjectProp(Source, SourceInfo)));
    end
    else if Info^.PropType^.Kind = tkMethod then
      Designed.SetMethodOf(Instance, Info^.Name, Designed.MethodOf(Source, SourceInfo^.Name))
    else
      SetPropertyText(Designed, Instance, Info, GetPropertyText(Designed, Source, SourceInfo));
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_pending_links(Root: TDesignHandle; Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
var
  Designed: TDesignRoot;
  Others, Names: TStringList;
  Text: string;
  I: Integer;
begin
  Others := TStringList.Create;
  Names := TStringList.Create;
  try
    try
      Designed := RootHandle(Root);
      GetFixupReferenceNames(Designed.Component, Others);
      Text := '';
      for I := 0 to Others.Count - 1 do
      begin
        Names.Clear;
        GetFixupInstanceNames(Designed.Component, UpperCase(Others[I]), Names);
        Names.Delimiter := ',';
        Names.StrictDelimiter := True;
        Text := Text + Others[I] + '=' + Names.DelimitedText + LineEnding;
      end;
      Give(Put, Context, Text);
      Result := 0;
    except
      Result := Failed(OnError, ErrorContext);
    end;
  finally
    Names.Free;
    Others.Free;
  end;
end;

function td_redirect_links(Root: TDesignHandle; OldRoot: PAnsiChar; OldRootLength: Int32; NewRoot: PAnsiChar;
  NewRootLength: Int32; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
var
  Designed: TDesignRoot;
  NewName: string;
begin
  try
    Designed := RootHandle(Root);
    NewName := TextOf(NewRoot, NewRootLength);
    if NewName = '' then
      RemoveFixupReferences(Designed.Component, TextOf(OldRoot, OldRootLength))
    else
    begin
      if not IsIdentifier(NewName) then
        raise EDesignError.CreateFmt('''%s'' is not a valid form name', [NewName]);
      RedirectFixupReferences(Designed.Component, TextOf(OldRoot, OldRootLength), NewName);
      GlobalFixupReferences;
    end;
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_z_order(Handle: TDesignHandle; ToFront: Int32; OnError: TDesignTextFn; ErrorContext: Pointer): Int32;
  cdecl;
var
  Component: TComponent;
  Control: TControl;
begin
  try
    Component := ComponentOf(Handle);
    if not (Component is TControl) or (TControl(Component).Parent = nil) then
      raise EDesignError.CreateFmt('%s is no control on a parent', [Component.Name]);
    Control := TControl(Component);
    if ToFront <> 0 then
    begin
      TComponentAccess(TComponent(Control.Parent)).SetChildOrder(Control, Control.Parent.ControlCount - 1);
      Control.BringToFront;
    end
    else
    begin
      TComponentAccess(TComponent(Control.Parent)).SetChildOrder(Control, 0);
      Control.SendToBack;
    end;
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_set_parent(Handle: TDesignHandle; Parent: TDesignHandle; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
var
  Component, Holder: TComponent;
  Control: TControl;
  Above: TWinControl;
begin
  try
    Component := ComponentOf(Handle);
    Holder := ComponentOf(Parent);
    if not (Component is TControl) or (TControl(Component).Parent = nil) then
      raise EDesignError.CreateFmt('%s is no control on a parent', [Component.Name]);
    if RootOf(Holder) <> RootOf(Component) then
      raise EDesignError.CreateFmt('%s belongs to another form', [Holder.Name]);
    if not (Holder is TWinControl) then
      raise EDesignError.CreateFmt('%s cannot hold controls', [Holder.Name]);
    Control := TControl(Component);
    Above := TWinControl(Holder);
    while Above <> nil do
    begin
      if Above = Control then
        raise EDesignError.CreateFmt('%s cannot be placed inside itself', [Control.Name]);
      Above := Above.Parent;
    end;
    if Control.Parent <> Holder then
      Control.Parent := TWinControl(Holder);
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

function td_list_components(Root: TDesignHandle; Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
var
  Designed: TDesignRoot;
  Json: TJson;
  I: Integer;

  { A component of an inline frame is named by the path from the root: Frame21.Button1. }
  procedure Entry(Component: TComponent; const Prefix: string);
  var
    Parent: TComponent;
    J: Integer;
  begin
    Json.Comma;
    Json.Raw('{');
    Json.Name('handle');
    Json.Str(UIntToStr(HandleOf(Component)));
    Json.Name('name');
    Json.Str(Prefix + Component.Name);
    Json.Name('class');
    Json.Str(Designed.WrittenClassOf(Component));
    if Designed.WrittenClassOf(Component) <> Component.ClassName then
    begin
      Json.Name('base');
      Json.Str(Component.ClassName);
    end;
    Parent := Component.GetParentComponent;
    Json.Name('parent');
    if Parent = nil then
      Json.Str('')
    else if (Prefix <> '') and (Parent.Owner <> Designed.Component) and (Parent <> Designed.Component) then
      Json.Str(Prefix + Parent.Name)
    else
      Json.Str(Parent.Name);
    if (Prefix <> '') or Designed.IsInherited(Component) then
    begin
      Json.Name('inherited');
      Json.Raw('true');
    end;
    Json.Raw('}');
    if csInline in Component.ComponentState then
      for J := 0 to Component.ComponentCount - 1 do
        Entry(Component.Components[J], Prefix + Component.Name + '.');
  end;

begin
  try
    Designed := RootHandle(Root);
    Json.Text := '';
    Json.Raw('[');
    Entry(Designed.Component, '');
    for I := 0 to Designed.Component.ComponentCount - 1 do
      Entry(Designed.Component.Components[I], '');
    Json.Raw(']');
    Give(Put, Context, Json.Text);
    Result := 0;
  except
    Result := Failed(OnError, ErrorContext);
  end;
end;

{ The run-time library's handler, which programs install at their start. A library installs none that stays: the
  host's come back once it has started. }
procedure SignalToRunError(Signal: LongInt; Info: PSigInfo; Context: PSigContext); cdecl;
  external name 'SYSTEM_$$_SIGNALTORUNERROR$LONGINT$PSIGINFO$PSIGCONTEXT';

procedure td_fault(Signal: Int32; Info: PSigInfo; UserContext: Pointer); cdecl;
begin
  SignalToRunError(Signal, Info, PSigContext(UserContext));
end;

initialization
  HostedBridge := True;
  Invariant := DefaultFormatSettings;
  Invariant.DecimalSeparator := '.';
  Invariant.ThousandSeparator := #0;
  Roots := TList.Create;
  Watcher := TWatcher.Create(nil);
  RegisterComponentsProc := RegisterWithPage;
  RegisterFindGlobalComponentProc(@FindRoot);
  RegisterNoIconProc := RegisterWithoutIcon;
end.
