{ The names that several Tessel units and programs share: virtual-key codes, mouse buttons, message results. }
unit TesselTypes;

interface

uses
  Tessel;

const
  VK_BACK = $08; VK_TAB = $09; VK_CLEAR = $0C; VK_RETURN = $0D; VK_SHIFT = $10; VK_CONTROL = $11; VK_MENU = $12;
  VK_PAUSE = $13; VK_CAPITAL = $14; VK_ESCAPE = $1B; VK_SPACE = $20; VK_PRIOR = $21; VK_NEXT = $22; VK_END = $23;
  VK_HOME = $24; VK_LEFT = $25; VK_UP = $26; VK_RIGHT = $27; VK_DOWN = $28; VK_SNAPSHOT = $2C; VK_INSERT = $2D;
  VK_DELETE = $2E; VK_HELP = $2F; VK_APPS = $5D;
  VK_NUMPAD0 = $60; VK_NUMPAD1 = $61; VK_NUMPAD2 = $62; VK_NUMPAD3 = $63; VK_NUMPAD4 = $64; VK_NUMPAD5 = $65;
  VK_NUMPAD6 = $66; VK_NUMPAD7 = $67; VK_NUMPAD8 = $68; VK_NUMPAD9 = $69; VK_MULTIPLY = $6A; VK_ADD = $6B;
  VK_SUBTRACT = $6D; VK_DECIMAL = $6E; VK_DIVIDE = $6F;
  VK_F1 = $70; VK_F2 = $71; VK_F3 = $72; VK_F4 = $73; VK_F5 = $74; VK_F6 = $75; VK_F7 = $76; VK_F8 = $77;
  VK_F9 = $78; VK_F10 = $79; VK_F11 = $7A; VK_F12 = $7B;
  VK_NUMLOCK = $90; VK_SCROLL = $91;

  { Shortcuts: a key with these added. }
  scShift = $2000;
  scCtrl = $4000;
  scAlt = $8000;
  scNone = 0;

implementation

end.
