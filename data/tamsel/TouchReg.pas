{ The touch and gesture components as the design library knows them. Their design package puts them on its palette
  pages and brings the editors. }
unit TouchReg;

interface

procedure Register;

implementation

uses
  Classes, GestureMgr, GestureCtrls, TouchKeyboard;

procedure Register;
begin
  RegisterNoIcon([TTouchKeyboard, TGestureManager, TGestureListView, TGesturePreview, TGestureRecorder]);
end;

end.
