{ The standard components' design package: Tessel's controls on their palette pages. While it is installed the IDE
  links its unit into the design library; this library is the package as it is deployed, and carries the package's
  information. }
library TesselStd;

uses
  TesselReg;

end.
