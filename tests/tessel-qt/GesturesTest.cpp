/*
 * Builds three Pascal programs from C++ raw strings, runs each one, and compares everything it
 * printed with an expected text. A shared opening part gives the programs event handlers that
 * print one line per call, and routines that turn a list of points into mouse events handed
 * straight to a control. Each test body creates the controls, attaches the handlers, draws strokes
 * and prints state, so the order of the printed lines also checks the order in which events fired.
 * A compile error, a bad exit code or a run past the time limit ends up in the same text and fails
 * the comparison.
 */
#include "tests/tessel-qt/TesselProgram.h"

namespace ormic {
namespace {

using namespace testing;

/// Programs with gestures, compiled against the installed units and run offscreen. Mouse events reach the controls
/// as the bridge sends them, through the controls' own event handling.
class TesselGestures : public TesselProgram {
protected:
    // The body is appended directly after the last routine of Prelude, so it has to start with
    // declarations or the main block and supply the closing "end." itself. A body that hooks a
    // handler creates Events first, and HandleIt decides what Gestured reports as handled. Stroke
    // sends a press at the first point, six moves per segment and a release at the last point.
    // Going from x 250 to 150, the first move lands on 250 + (-100 * 1 div 6) = 234, since div
    // drops the fraction, and the sixth lands exactly on 150.
    std::string Run(std::string_view body) { return RunProgram(std::string(Prelude) + std::string(body)); }

    /// Sends a stroke of the right button along the points, as the bridge delivers one.
    static constexpr std::string_view Prelude = R"(program Program1;
uses Classes, SysUtils, Types, Math, TesselQt, Controls, Forms, StdCtrls, ExtCtrls, Menus, ActnList, Gestures,
  GestureMgr, GestureCtrls, TouchKeyboard;
type
  TControlAccess = class(TControl);
  TEvents = class
    procedure Gestured(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean);
    procedure Executed(Sender: TObject);
    procedure Popped(Sender: TObject);
    procedure Recorded(Sender: TObject; RecordedGesture: TCustomGestureCollectionItem);
  end;
var
  Events: TEvents;
  HandleIt: Boolean;
procedure TEvents.Gestured(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean);
begin
  WriteLn('gesture ', TComponent(Sender).Name, ' ', GestureIDText(EventInfo.GestureID), ' ',
    EventInfo.Likeness > 80);
  Handled := HandleIt;
end;
procedure TEvents.Executed(Sender: TObject);
begin
  WriteLn('action ', TComponent(Sender).Name);
end;
procedure TEvents.Popped(Sender: TObject);
begin
  WriteLn('menu');
end;
procedure TEvents.Recorded(Sender: TObject; RecordedGesture: TCustomGestureCollectionItem);
begin
  WriteLn('recorded ', Length(RecordedGesture.Points), ' points from ', PointsToText(Copy(RecordedGesture.Points, 0, 1)));
end;
procedure Send(Control: TControl; Kind, Button, X, Y: Integer);
var
  Event: TTqEvent;
begin
  Event := Default(TTqEvent);
  Event.Kind := Kind;
  Event.Button := Button;
  Event.X := X;
  Event.Y := Y;
  if Button = TQ_BUTTON_RIGHT then
    Event.Shift := TQ_RIGHT
  else
    Event.Shift := TQ_LEFT;
  Event.Result := 1;
  TControlAccess(Control).HandleEvent(Event);
end;
procedure Stroke(Control: TControl; const Path: string; Button: Integer = TQ_BUTTON_RIGHT);
var
  Points: TGesturePointArray;
  I, J: Integer;
begin
  Points := PointsFromText(Path);
  Send(Control, TQ_EV_MOUSEDOWN, Button, Points[0].X, Points[0].Y);
  for I := 1 to High(Points) do
    for J := 1 to 6 do
      Send(Control, TQ_EV_MOUSEMOVE, Button, Points[I - 1].X + (Points[I].X - Points[I - 1].X) * J div 6,
        Points[I - 1].Y + (Points[I].Y - Points[I - 1].Y) * J div 6);
  Send(Control, TQ_EV_MOUSEUP, Button, Points[High(Points)].X, Points[High(Points)].Y);
end;
)";
};

// The order of steps matters here. HandleIt is True for the left and circle strokes, then False,
// so that the Z stroke reaches the handler first and the action afterwards. The next stroke runs
// straight down, which is not among the selected gestures. Its press and menu request are sent by
// hand because Send keeps its event record to itself: Result goes in as 1, and a 0 coming back
// shows that the control took the event. The request is made between press and release, so a menu
// shown too early would print before "menu deferred".
TEST_F(TesselGestures, ARightButtonStrokeFiresTheControlsGestureOrItsActionAndOtherwiseTheMenu) {
    const std::string output = Run(R"(
var
  Form: TForm;
  Panel: TPanel;
  Manager: TGestureManager;
  Recorded: TCustomGestureCollectionItem;
  Actions: TActionList;
  Zed: TAction;
  Menu: TPopupMenu;
  Event: TTqEvent;
begin
  Application.Initialize;
  Events := TEvents.Create;
  Form := TForm.CreateNew(Application);
  Panel := TPanel.Create(Form);
  Panel.Name := 'Panel1';
  Panel.Parent := Form;
  Panel.SetBounds(0, 0, 300, 300);
  Manager := TGestureManager.Create(Form);
  Recorded := Manager.Gestures.AddGesture;
  Recorded.Name := 'Zed';
  Recorded.Points := PointsFromText('0,0 100,0 0,100 100,100');
  Actions := TActionList.Create(Form);
  Zed := TAction.Create(Form);
  Zed.Name := 'ZedAction';
  Zed.ActionList := Actions;
  Zed.OnExecute := Events.Executed;
  Menu := TPopupMenu.Create(Form);
  Menu.OnPopup := Events.Popped;
  Panel.PopupMenu := Menu;

  Panel.OnGesture := Events.Gestured;
  Panel.Touch.GestureManager := Manager;
  Panel.Touch.StandardGestures := [sgLeft, sgCircle];
  Panel.Touch.SelectGesture(Recorded.GestureID);
  Panel.Touch.Gestures.FindGesture(-1).Action := Zed;
  WriteLn('assigned ', Panel.Touch.Gestures.Count, ' ', sgCircle in Panel.Touch.StandardGestures, ' ',
    Panel.Touch.IsDefault);

  HandleIt := True;
  Stroke(Panel, '250,40 150,42 50,45');
  Stroke(Panel, '150,20 203,42 225,95 203,148 150,170 97,148 75,95 97,42 150,20');
  HandleIt := False;
  { Not handled: the gesture's action runs. }
  Stroke(Panel, '20,20 220,20 20,220 220,220');
  { No gesture: the menu, asked for during the stroke, comes at its end. }
  Event := Default(TTqEvent);
  Event.Kind := TQ_EV_MOUSEDOWN; Event.Button := TQ_BUTTON_RIGHT; Event.X := 20; Event.Y := 20; Event.Result := 1;
  TControlAccess(Panel).HandleEvent(Event);
  WriteLn('down swallowed ', Event.Result = 0);
  Event.Kind := TQ_EV_CONTEXTMENU; Event.Result := 1;
  TControlAccess(Panel).HandleEvent(Event);
  WriteLn('menu deferred ', Event.Result = 0);
  Send(Panel, TQ_EV_MOUSEMOVE, TQ_BUTTON_RIGHT, 20, 120);
  Send(Panel, TQ_EV_MOUSEUP, TQ_BUTTON_RIGHT, 20, 220);
  { Too short to be a gesture: a right click, which shows the menu. }
  Stroke(Panel, '50,50 60,52');
  { The left button draws no gestures. }
  Stroke(Panel, '250,40 150,42 50,45', TQ_BUTTON_LEFT);
  { An action or manager freed is dropped. }
  Zed.Free;
  Manager.Free;
  WriteLn('dropped ', Panel.Touch.GestureManager = nil, ' ', Panel.Touch.Gestures.FindGesture(-1).Action = nil);
  Panel.Touch.UnselectGesture(StandardGestureID(sgCircle));
  WriteLn('left ', Panel.Touch.Gestures.Count);
  try
    Panel.Touch.SelectGesture(-7);
  except
    on E: Exception do WriteLn(E.Message);
  end;
end.
)");
    // The count of 3 is the two standard gestures plus the recorded one, which has the ID -1. The
    // first "menu" belongs to the downward stroke and the second to the short right click, for
    // which no menu request was sent; the left button stroke adds no line. Freeing the manager and
    // the action clears both references but keeps the entry for -1, so taking out the circle
    // leaves 2. The last line has no line break because RunProgram trims the output.
    EXPECT_EQ(output, "assigned 3 TRUE FALSE\n"
                      "gesture Panel1 gidLeft TRUE\n"
                      "gesture Panel1 gidCircle TRUE\n"
                      "gesture Panel1 -1 TRUE\n"
                      "action ZedAction\n"
                      "down swallowed TRUE\n"
                      "menu deferred TRUE\n"
                      "menu\n"
                      "menu\n"
                      "dropped TRUE TRUE\n"
                      "left 2\n"
                      "Panel1 knows no gesture -7");
}

// The first form is freed before the second is created, so whatever the copy shows came out of the
// stream. Make gives each component the name of its published field, which is how reading fills
// the fields and finds the manager and action that the button refers to. The stream has to be
// rewound before reading, and RegisterClasses lets the reader create components from their class
// names. The variable Copy hides the standard function of that name from its declaration on; the
// opening part uses the function earlier and is unaffected. The designer hook is set before
// RegisterGesture, which calls it.
TEST_F(TesselGestures, AFormWithAGestureManagerAndAControlsGesturesRoundTrips) {
    const std::string output = Run(R"(
type
  TForm1 = class(TForm)
  published
    GestureManager1: TGestureManager;
    Button1: TButton;
    ActionList1: TActionList;
    Action1: TAction;
    Keyboard1: TTouchKeyboard;
  end;
  THook = class
    class procedure Heard(AGesture: TCustomGestureCollectionItem);
  end;
class procedure THook.Heard(AGesture: TCustomGestureCollectionItem);
begin
  WriteLn('heard ', AGesture.Name, ' ', AGesture.ClassName);
end;
var
  Form, Copy: TForm1;
  Registered: TGestureCollectionItem;
  ID: TGestureID;
  Stream: TMemoryStream;
  Item: TCustomGestureCollectionItem;
  I: Integer;
procedure Make(Form: TForm1);
begin
  Form.GestureManager1 := TGestureManager.Create(Form);
  Form.GestureManager1.Name := 'GestureManager1';
  Form.Button1 := TButton.Create(Form);
  Form.Button1.Name := 'Button1';
  Form.Button1.Parent := Form;
  Form.ActionList1 := TActionList.Create(Form);
  Form.ActionList1.Name := 'ActionList1';
  Form.Action1 := TAction.Create(Form);
  Form.Action1.Name := 'Action1';
  Form.Action1.ActionList := Form.ActionList1;
  Form.Keyboard1 := TTouchKeyboard.Create(Form);
  Form.Keyboard1.Name := 'Keyboard1';
  Form.Keyboard1.Parent := Form;
end;
begin
  Application.Initialize;
  RegisterClasses([TForm1, TButton, TActionList, TAction]);
  Form := TForm1.CreateNew(Application);
  Form.Name := 'Form1';
  Make(Form);
  Item := Form.GestureManager1.Gestures.AddGesture;
  Item.Name := 'Zed ''one''';
  Item.Points := PointsFromText('0,0 100,0 0,100 100,100');
  Item.Options := [goUniDirectional, goEndpoint];
  Item.Deviation := 12;
  Form.Button1.Touch.GestureManager := Form.GestureManager1;
  Form.Button1.Touch.SelectGesture(-1);
  Form.Button1.Touch.SelectGesture(StandardGestureID(sgCheck));
  Form.Button1.Touch.Gestures.FindGesture(-1).Action := Form.Action1;
  Form.Button1.Touch.InteractiveGestures := [igZoom, igPan];
  Form.Keyboard1.Layout := 'NumPad';
  Form.Keyboard1.CaptionOverrides.SetCaption('Enter', '', 'OK');
  Form.Keyboard1.CaptionOverrides.SetCaption('Enter', 'de', 'Eingabe');

  Stream := TMemoryStream.Create;
  Stream.WriteComponent(Form);
  Stream.Position := 0;
  Form.Free;
  Copy := TForm1.CreateNew(Application);
  Stream.ReadComponent(Copy);

  with Copy.GestureManager1.Gestures[0] do
    WriteLn('recorded ', GestureID, ' ', Name, ' ', PointsToText(Points), ' ', Deviation, ' ', ErrorMargin, ' ',
      goEndpoint in Options, ' ', goSkew in Options);
  WriteLn('manager ', Copy.Button1.Touch.GestureManager = Copy.GestureManager1, ' ',
    igPan in Copy.Button1.Touch.InteractiveGestures);
  for I := 0 to Copy.Button1.Touch.Gestures.Count - 1 do
    with Copy.Button1.Touch.Gestures[I] do
    begin
      Write('touch ', GestureIDText(GestureID), ' ', Length(Points));
      if Action <> nil then
        Write(' ', Action.Name);
      WriteLn(' ', Length(Copy.Button1.Touch.FindGesture(GestureID).Points) > 1);
    end;
  WriteLn('keyboard ', Copy.Keyboard1.Layout, ' ', Copy.Keyboard1.CaptionOverrides.Count, ' ',
    Copy.Keyboard1.CaptionOverrides.GetCaption('Enter', 'de'));
  { A control with no gestures stores no Touch. }
  WriteLn('default ', TButton.Create(nil).Touch.IsDefault);
  WriteLn('next ', Copy.GestureManager1.Gestures.AddGesture.GestureID);

  { Gestures that code registers are the program's: any gesture manager finds them, the designer hears of them. }
  Registered := TGestureCollectionItem.Create(nil);
  Registered.Name := 'Vee';
  Registered.Points := PointsFromText('0,0 50,100 100,0');
  TGestureManager.FDesignerHook := THook.Heard;
  ID := TGestureManager.RegisterGesture(Registered);
  WriteLn('registered ', ID, ' ', Registered.GestureID, ' ', TGestureManager.RegisteredGestures.Count, ' ',
    Copy.GestureManager1.FindGesture(Copy.Button1, ID).Name);
  Copy.Button1.Touch.SelectGesture(ID);
  WriteLn('selected ', Copy.Button1.Touch.FindGesture(ID).GestureType = gtRegistered);
  TGestureManager.UnregisterGesture(ID);
  WriteLn('unregistered ', TGestureManager.RegisteredGestures.Count, ' ',
    Copy.Button1.Touch.FindGesture(ID).Name);
end.
)");
    // Deviation 12 was stored, while 20 is the error margin the program never set. The 0 after
    // each touch entry is the number of points the entry itself holds; the TRUE at the end shows
    // that a lookup through Touch still finds the points. The keyboard counts 2 because the
    // captions for Enter differ in language. With -1 read back, the next recorded gesture gets -2,
    // while the registered one is numbered apart from these, at -513. "heard" comes before
    // "registered" since the hook runs during the call. Unregistering empties the shared list, yet
    // the button that selected the gesture still finds it by name.
    EXPECT_EQ(output, "recorded -1 Zed 'one' 0,0 100,0 0,100 100,100 12 20 TRUE FALSE\n"
                      "manager TRUE TRUE\n"
                      "touch -1 0 Action1 TRUE\n"
                      "touch gidCheck 0 TRUE\n"
                      "keyboard NumPad 2 Eingabe\n"
                      "default TRUE\n"
                      "next -2\n"
                      "heard Vee TGestureCollectionItem\n"
                      "registered -513 -513 1 Vee\n"
                      "selected TRUE\n"
                      "unregistered 0 Vee");
}

// KeyIndex compares with the caption of the key itself, so it still finds 'Enter' after the
// override to 'Go' and a small 'h' after Shift; without a match it gives -1. The form is shown and
// messages are processed before the edit takes the focus, as the pressed keys go to the focused
// control, and once more before its text is read. Three characters are typed through PressKey and
// '2' by a mouse press 3 pixels inside its key, so both ways in are covered. The recorder and
// preview are drawn on with the left button, unlike the panel in the first test.
TEST_F(TesselGestures, TheRecorderPreviewListAndKeyboardDoWhatTheirUsersSee) {
    const std::string output = Run(R"(
var
  Form: TForm;
  Recorder: TGestureRecorder;
  Preview: TGesturePreview;
  List: TGestureListView;
  Keyboard: TTouchKeyboard;
  Edit: TEdit;
  Gesture: TGestureCollectionItem;
  Names: TStringArray;
  I: Integer;
  Group: TGestureListGroup;
function KeyIndex(const Caption: string): Integer;
begin
  for Result := 0 to Keyboard.KeyCount - 1 do
    if Keyboard.Keys[Result].Caption = Caption then
      Exit;
  Result := -1;
end;
begin
  Application.Initialize;
  Events := TEvents.Create;
  Form := TForm.CreateNew(Application);
  Form.SetBounds(0, 0, 700, 500);
  Recorder := TGestureRecorder.Create(Form);
  Recorder.Parent := Form;
  Recorder.OnGestureRecorded := Events.Recorded;
  Stroke(Recorder, '40,40 140,40 140,90', TQ_BUTTON_LEFT);
  Stroke(Recorder, '40,40 45,42', TQ_BUTTON_LEFT);

  Preview := TGesturePreview.Create(Form);
  Preview.Name := 'Preview1';
  Preview.Parent := Form;
  Preview.SetBounds(200, 0, 200, 200);
  Preview.OnGesture := Events.Gestured;
  Preview.Touch.StandardGestures := [sgDown];
  Gesture := TGestureCollectionItem.Create(nil);
  Gesture.GestureID := StandardGestureID(sgDown);
  Preview.Gesture := Gesture;
  WriteLn('preview ', Preview.Animating, ' ', PointsToText(Preview.DisplayPoints));
  Stroke(Preview, '100,20 101,90 100,160', TQ_BUTTON_LEFT);
  Stroke(Preview, '20,100 90,100 160,100', TQ_BUTTON_LEFT);

  List := TGestureListView.Create(Form);
  List.Parent := Form;
  Group := TGestureListGroup(List.Groups.Add);
  Group.GroupID := 5;
  Group := TGestureListGroup(List.Groups.Add);
  Group.GroupID := 2;
  List.AddGesture(Gesture, 2);
  Gesture := TGestureCollectionItem.Create(nil);
  Gesture.GestureID := -3;
  Gesture.Name := 'Mine';
  List.AddGesture(Gesture, 5);
  for I := 0 to List.Items.Count - 1 do
    WriteLn('row ', List.Items[I].Caption, ' ', List.Items[I].SubItems[0]);
  WriteLn('found ', List.FindGesture(-3).Caption);

  Names := TKeyboardLayouts.GetLayoutNames;
  WriteLn('layouts ', TKeyboardLayouts.GetCount, ' ', Names[0], ' ', Names[1]);
  Edit := TEdit.Create(Form);
  Edit.Parent := Form;
  Keyboard := TTouchKeyboard.Create(Form);
  Keyboard.Parent := Form;
  Keyboard.SetBounds(0, 250, 600, 200);
  WriteLn('names ', string.Join(',', Keyboard.GetPropertyNames));
  Keyboard.CaptionOverrides.SetCaption('Enter', '', 'Go');
  WriteLn('caption ', Keyboard.KeyCaption(KeyIndex('Enter')));
  Form.Show;
  Application.ProcessMessages;
  Edit.SetFocus;
  Application.ProcessMessages;
  Keyboard.PressKey(KeyIndex('Shift'));
  Keyboard.PressKey(KeyIndex('h'));
  Keyboard.PressKey(KeyIndex('i'));
  Keyboard.PressKey(KeyIndex('1'));
  Send(Keyboard, TQ_EV_MOUSEDOWN, TQ_BUTTON_LEFT, Keyboard.KeyRect(KeyIndex('2')).Left + 3,
    Keyboard.KeyRect(KeyIndex('2')).Top + 3);
  Application.ProcessMessages;
  WriteLn('typed ', Edit.Text);
  try
    Keyboard.Layout := 'Klingon';
  except
    on E: Exception do WriteLn(E.Message);
  end;
end.
)");
    // The 13 points fit one press and six moves for each of two segments, 1 + 2 * 6, with the
    // release repeating the last position; they are shifted so that 40,40 becomes 0,0. The tiny
    // second stroke records nothing. In the 200 pixel preview the downward line keeps 25 pixels
    // free at both ends. A stroke that matches nothing still reaches the preview's handler, as
    // gidNone. Mine was added last but is listed first, because its group 5 was created before
    // group 2. "Hi12" shows that Shift holds for one letter only.
    EXPECT_EQ(output, "recorded 13 points from 0,0\n"
                      "preview TRUE 100,25 100,175\n"
                      "gesture Preview1 gidDown TRUE\n"
                      "gesture Preview1 gidNone FALSE\n"
                      "row Mine -3\n"
                      "row Down gidDown\n"
                      "found Mine\n"
                      "layouts 2 Standard NumPad\n"
                      "names Backspace,Tab,CapsShift,Enter,Shift,Up,Esc,Space,Left,Down,Right\n"
                      "caption Go\n"
                      "typed Hi12\n"
                      "There is no keyboard layout Klingon");
}

}  // namespace
}  // namespace ormic
