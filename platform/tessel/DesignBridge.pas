{ The design bridge: what the form designer of the IDE calls in the design library, the one Pascal library that
  holds Tessel and the units of every installed design package. Its entry points are plain cdecl functions,
  exported by the library through DesignExports.inc; they are listed in the IDE's DesignAbi.h, which must follow
  every change here.

  Every entry point answers 0, or 1 after it gave the error's text to OnError; no exception leaves it. Roots and
  components are opaque handles: a slot number and the slot's generation, so that the handle of a freed component
  is refused, never reaches another. Events are kept as method names beside the components: no code of the
  designed program runs at design time, only the components' own. The implementation is kept by topic in the
  DesignBridge*.inc files. }
unit DesignBridge;

interface

uses
  { First: the library reads its own copy of the environment before any unit could start a thread. }
  LibraryEnvironment, Generics.Collections, BaseUnix, Classes, SysUtils, TypInfo, Tessel, TesselQt, Controls, Forms, Graphics, Gestures, DesignEditors;

const
  { Raised on every change that breaks a caller; additions keep it. }
  DesignAbiVersion = 4;
  { What td_save_unless_waiting answers when writing the root would wait. }
  DesignWriteWaits = 2;

type
  TDesignHandle = UInt64;
  { Receives one text, during the call: UTF-8, with its length in bytes. }
  TDesignTextFn = procedure(Context: Pointer; Text: PAnsiChar; Length: Int32); cdecl;
  { A span of bytes, one of the pieces that make up a stream. }
  TDesignPart = record
    Data: Pointer;
    Size: Int64;
  end;
  PDesignPart = ^TDesignPart;
  { Receives a stream in pieces, during the call: Count of them, in their order, Total bytes in all. }
  TDesignPartsFn = procedure(Context: Pointer; Total: Int64; Count: Int32; Parts: PDesignPart); cdecl;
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
  { Told as a call into a component's code begins: who runs ('The component Looper1 (TLooper, package LoopPack)')
    and what it does ('setting Value'). Calls nest; each is followed by one TDesignLeaveFn when it ends. }
  TDesignEnterFn = procedure(Who: PAnsiChar; WhoLength: Int32; What: PAnsiChar; WhatLength: Int32); cdecl;
  TDesignLeaveFn = procedure; cdecl;
  { Serves a request of the library's code to the IDE (see AskDesigner): 0 after the answer went to Put, 1 after
    the error's text did. }
  TDesignServeFn = function(Context: Pointer; Request: PAnsiChar; Length: Int32; Put: TDesignTextFn;
    PutContext: Pointer): Int32; cdecl;

  { The IDE refused a request of the library's code, or nothing serves it; the text is the IDE's. }
  EDesignRequestError = class(Exception);

var
  { Set by the library's main block: registers the packages' components. }
  DesignRegisterProc: procedure;
  { True while td_save_snapshot writes a root: a component whose value is still being made aside may write what
    stands for it now, rather than wait for it. }
  DesignSnapshotWriting: Boolean;
  { True while td_save_unless_waiting writes a root. }
  DesignWritingUnlessWaiting: Boolean;
  { Set while DesignWritingUnlessWaiting by a component whose value is still being made aside: the write is given up
    rather than wait for it. }
  DesignWriteWouldWait: Boolean;

{ Runs the Register procedure of a package's unit, keeping what it registers in the package's export table under
  Key, the unit's registration symbol ('@Gauges2@Register$qqrv'); what fails in it is kept for td_register to tell,
  and the others go on. Package is the package's file name. }
procedure RegisterPackage(const Package, Key, UnitName: string; Register: TProcedure);

function td_abi_version: Int32; cdecl;
{ Registers the packages' components, once: the IDE calls it when faults in the library reach the library's own
  handler. The failures of packages that could not register go to Put, one a line; the others are registered. }
function td_register(Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32;
  cdecl;
{ What the packages' units registered, as one JSON document: per package ("package", its file name) its units
  ("key", the unit's registration symbol, and "unit") in the order they registered, each with the calls it made
  ("call": RegisterComponents with its "page", RegisterNoIcon, RegisterComponentEditor with its "editor",
  RegisterPropertyEditor with its "type", "property" and "editor", RegisterSelectionEditor with its "editor",
  RegisterCustomModule with its "editor", the root class's "unit" and whether the root is "visual", GroupDescendentsWith
  with its "group", or RegisterPackageWizard with its "id", "name", "page", "author", "comment" and "glyph";
  "classes") and, when its Register raised, the exception's "errorClass" and "errorMessage". }
function td_registrations(Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ The local-menu commands that the component editor of the component's class (DesignEditors) gives it, one a line;
  nothing when its class has none. }
function td_component_verbs(Handle: TDesignHandle; Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ Runs the editor's command of that number on the component. }
function td_execute_verb(Handle: TDesignHandle; Index: Int32; OnError: TDesignTextFn; ErrorContext: Pointer): Int32;
  cdecl;
{ The registered classes as one JSON document. }
function td_describe(Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ The same document, made on a thread of the library's own, so that the caller's thread goes on meanwhile: it goes to
  Put, or the error's text to OnError, from that thread, once, after the call answered 0. When no thread can start,
  the call gives the error to OnError itself and answers 1. Call it after td_register. }
function td_describe_aside(Put: TDesignTextFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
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
  in parentheses. A path '?request' is a question to the component's published method
  "function DesignQuery(const Request: string): string", whose answer comes back. With the handle 0 the question
  goes to the library itself (LibraryQuery): its first line names it, the lines after are its arguments. }
function td_get_property(Handle: TDesignHandle; Path: PAnsiChar; PathLength: Int32; Put: TDesignTextFn;
  Context: Pointer; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
function td_set_property(Handle: TDesignHandle; Path: PAnsiChar; PathLength: Int32; Value: PAnsiChar;
  ValueLength: Int32; OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
{ The root as a binary form stream, in pieces that follow each other: a long string is handed where its property
  holds it, so that the stream is copied once, by the caller. }
function td_save(Root: TDesignHandle; Put: TDesignPartsFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ The same for a state of the designer's own to go back to, never for a file or another library: a value that a
  component still makes aside is written as what stands for it now (DesignSnapshotWriting), which the same library
  reads back as that value. }
function td_save_snapshot(Root: TDesignHandle; Put: TDesignPartsFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ The same as td_save, for a file or another library, unless a component's value is still being made aside: the
  call then puts nothing and answers 2, and the caller writes the root again later, rather than wait for that value
  on its own thread. }
function td_save_unless_waiting(Root: TDesignHandle; Put: TDesignPartsFn; Context: Pointer; OnError: TDesignTextFn;
  ErrorContext: Pointer): Int32; cdecl;
{ A component whose value is still being made aside asks this before it waits for it: True while the root is written
  unless that would wait, which gives the write up; the component writes what stands for the value then. }
function DesignWriteRefusesToWait: Boolean;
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
  FrameClass, owned by the root of Parent, named after its class (Frame21). Its components come from the frame; a
  frame that it places in turn is read from the stream that FindFrame gives for its class. }
function td_create_inline(Parent: TDesignHandle; FrameClass: PAnsiChar; FrameClassLength: Int32; Data: PAnsiChar;
  DataLength: Int32; FindFrame: TDesignFindFn; FindContext: Pointer; out Component: TDesignHandle;
  OnError: TDesignTextFn; ErrorContext: Pointer): Int32; cdecl;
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
{ Tells Enter and Leave of every call into a component's code that the IDE or the window system makes, on the
  thread that makes it, so that the IDE can name a call that does not return. Nil for either stops the telling. }
procedure td_watch_calls(Enter: TDesignEnterFn; Leave: TDesignLeaveFn); cdecl;
{ Where the failures of components' code in calls from the window system go, one text each, in place of a message
  box of the library's own: a component whose code failed there is named once, and from then on it is drawn as a
  placeholder and its Paint is not called again. Without a receiver the text goes to the standard error. }
procedure td_watch_faults(Receiver: TDesignTextFn; Context: Pointer); cdecl;
{ Where the requests of the packages' code to the IDE go; nil stops them. }
procedure td_serve_requests(Serve: TDesignServeFn; Context: Pointer); cdecl;

{ For design packages: asks the IDE on behalf of a component's code while it is designed. The first line of Request
  names what it asks ('ActionBar.SetSelection'), each further line is an argument. Answers the IDE's answer; raises
  EDesignRequestError with the IDE's text when the IDE refused it or does not listen. }
function AskDesigner(const Request: string): string;
{ How a request names a designed component: its root's name, a dot and its own ('Form1.ActionToolBar1'); the root's
  name alone for the root. }
function DesignReference(Component: TComponent): string;
{ The component of a designed root that a reference names; nil when none does. }
function FindDesignReference(const Reference: string): TComponent;

{ The run-time library's own handler of a fault, for the IDE's handler to hand a fault in this library on to: it
  turns the fault into an exception where it happened, which the entry point under way answers as its error. }
procedure td_fault(Signal: Int32; Info: PSigInfo; UserContext: Pointer); cdecl;

implementation

uses
  fpjson, jsonparser, ActnList, GestureMgr, GestureCtrls, TouchKeyboard;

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
    { NameNewComponent's numbers per base name (TNameNumbers), good while the root owns NamedCount components and no
      name has changed since NamedStamp but those it gave. }
    NameNumbers: TStringList;
    NamedCount: Integer;
    NamedStamp: QWord;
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
    { The strings of LongString bytes or more, left out of the stream: each belongs where the stream had reached
      when it came, at its offset. They are held, not copied. }
    LongStrings: array of record
      Offset: Int64;
      Text: string;
    end;
    { Leaves the long strings out of the stream from now on. }
    HoldsLongStrings: Boolean;
    procedure BeginComponent(Component: TComponent; Flags: TFilerFlags; ChildPos: Integer); override;
    procedure WriteString(const Value: string); override;
  end;

  TMethodName = class
    Name: string;
  end;

  { The numbers that follow one base name (Button of Button1) in the names of a root and its components, as far as
    NameNewComponent knows them: none taken below Lowest, and none above the end known. }
  TNameNumbers = class
    Taken: array of Boolean;
    Lowest: Integer;
  end;

  { Hears that the component of a slot goes. Each slot has one of its own: a single watcher of all components would
    hold a list of them all, which the runtime library searches on each one that comes or goes. }
  TSlotWatcher = class(TComponent)
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  end;

  TSlot = record
    Generation: UInt32;
    Component: TComponent;
    Watcher: TSlotWatcher;
  end;

  { Frees the slots and method names of components that go, whoever frees them; it watches those that failed. }
  TWatcher = class(TComponent)
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    { The guard of the calls from the window system, in the library: see DesignBridgeWatch.inc. }
    procedure CallbackFailed(Sender: TObject);
    { Has the calls that the components' threads queue (TThread.Queue, Synchronize) run on the IDE's thread. }
    procedure WakeMainThread(Sender: TObject);
  end;

  TRegistered = record
    ComponentClass: TComponentClass;
    Page: string;
    { The file name of the package whose unit registered it. }
    Package: string;
  end;

  { What one unit's Register procedure registered, and the exception that ended it, if one did. }
  TUnitRegistration = record
    Package, Key, UnitName, ErrorClass, ErrorMessage: string;
    { The calls it made, as JSON objects separated by commas. }
    Calls: string;
  end;

  EDesignError = class(Exception);

var
  Slots: array of TSlot;
  { The slots in use come first; below UsedSlots, those of FreeSlots are free again. }
  UsedSlots, FreeCount: Integer;
  FreeSlots: array of Integer;
  SlotOf: TDictionary<TComponent, Integer>;
  Roots: TList;
  Watcher: TWatcher;
  Registered: array of TRegistered;
  Registrations: array of TUnitRegistration;
  Invariant: TFormatSettings;
  { The controls whose code failed in a call from the window system: drawn as placeholders from then on. }
  Faulted: TList;
  { Counts the names that may have changed under the bridge: renames, and components that went. }
  NamesStamp: QWord;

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

{ A small JSON writer: commas are placed by the callers' order of calls. The text grows in a buffer that doubles:
  a description of the registered classes is written in tens of thousands of pieces. }
type
  TJson = record
  private
    { The text is the first FUsed bytes of FBuffer, which nothing else shares. }
    FBuffer: string;
    FUsed: SizeInt;
    function GetText: string;
    procedure SetText(const S: string);
    procedure Reserve(Count: SizeInt);
    procedure Add(C: AnsiChar); inline;
  public
    procedure Raw(const S: string);
    procedure Str(const S: string);
    procedure Name(const S: string);
    procedure Comma;
    property Text: string read GetText write SetText;
  end;

function TJson.GetText: string;
begin
  Result := Copy(FBuffer, 1, FUsed);
end;

procedure TJson.SetText(const S: string);
begin
  FBuffer := S;
  UniqueString(FBuffer);
  FUsed := Length(S);
end;

procedure TJson.Reserve(Count: SizeInt);
var
  Size: SizeInt;
begin
  if FUsed + Count <= Length(FBuffer) then
    Exit;
  Size := Length(FBuffer) * 2;
  if Size < FUsed + Count then
    Size := FUsed + Count + 256;
  SetLength(FBuffer, Size);
end;

procedure TJson.Add(C: AnsiChar);
begin
  if FUsed = Length(FBuffer) then
    Reserve(1);
  Inc(FUsed);
  PAnsiChar(FBuffer)[FUsed - 1] := C;
end;

procedure TJson.Raw(const S: string);
begin
  if S = '' then
    Exit;
  Reserve(Length(S));
  Move(PAnsiChar(S)^, PAnsiChar(FBuffer)[FUsed], Length(S));
  Inc(FUsed, Length(S));
end;

procedure TJson.Comma;
begin
  if (FUsed > 0) and not (PAnsiChar(FBuffer)[FUsed - 1] in ['[', '{', ':']) then
    Add(',');
end;

procedure TJson.Str(const S: string);
const
  Digits: array[0..15] of AnsiChar = '0123456789ABCDEF';
var
  I: SizeInt;
  C: AnsiChar;
begin
  Reserve(Length(S) + 2);
  Add('"');
  for I := 1 to Length(S) do
  begin
    C := S[I];
    case C of
      '"', '\':
        begin
          Add('\');
          Add(C);
        end;
      #0..#31:
        begin
          Raw('\u00');
          Add(Digits[Ord(C) shr 4]);
          Add(Digits[Ord(C) and 15]);
        end;
    else
      Add(C);
    end;
  end;
  Add('"');
end;

procedure TJson.Name(const S: string);
begin
  Comma;
  Str(S);
  Add(':');
end;

procedure ForgetFrame(Root: TDesignRoot; Component: TComponent); forward;

{$I DesignBridgeWatch.inc}

{$I DesignBridgeRoots.inc}

{$I DesignBridgeProperties.inc}

{$I DesignBridgeEntries.inc}

{$I DesignBridgeStreams.inc}

{$I DesignBridgeGestures.inc}

{$I DesignBridgeRequests.inc}

{$I DesignBridgeEditors.inc}

{ The run-time library's handler, which programs install at their start. A library installs none that stays: the
  host's come back once it has started. }
procedure SignalToRunError(Signal: LongInt; Info: PSigInfo; Context: PSigContext); cdecl;
  external name 'SYSTEM_$$_SIGNALTORUNERROR$LONGINT$PSIGINFO$PSIGCONTEXT';

procedure td_fault(Signal: Int32; Info: PSigInfo; UserContext: Pointer); cdecl;
const
  SI_QUEUE = -1;
begin
  StoppedByWatch := (Signal = SIGFPE) and (Info <> nil) and (Info^.si_code = SI_QUEUE);
  SignalToRunError(Signal, Info, PSigContext(UserContext));
end;

initialization
  HostedBridge := True;
  Invariant := DefaultFormatSettings;
  Invariant.DecimalSeparator := '.';
  Invariant.ThousandSeparator := #0;
  Roots := TList.Create;
  SlotOf := TDictionary<TComponent, Integer>.Create;
  Watcher := TWatcher.Create(nil);
  RegisterComponentsProc := RegisterWithPage;
  RegisterFindGlobalComponentProc(@FindRoot);
  RegisterNoIconProc := RegisterWithoutIcon;
  RegisterComponentEditorProc := RecordComponentEditor;
  RegisterPropertyEditorProc := RecordPropertyEditor;
  RegisterSelectionEditorProc := RecordSelectionEditor;
  RegisterCustomModuleProc := RecordCustomModule;
  RegisterPackageWizardProc := RecordPackageWizard;
  GroupDescendentsWithProc := RecordClassGroup;
  AskIDEProc := AskIDE;
  WatchDesignEvents;
  Classes.WakeMainThread := Watcher.WakeMainThread;
end.
