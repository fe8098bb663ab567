The main program of a Pagewell application. A line "@@Name" begins the section Name; "%" stands doubled.
@@Program
program %0:s;

uses
  PagewellApp;

begin
  Application.Initialize;
  Application.Run;
end.
