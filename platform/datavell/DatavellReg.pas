{ The palette page of the Datavell components, registered in the design library as a design package's are. }
unit DatavellReg;

interface

procedure Register;

implementation

uses
  Classes, SqlData;

procedure Register;
begin
  RegisterComponents('Datavell', [TSQLConnection, TSQLDataSet, TSQLQuery, TSQLStoredProc, TSQLTable,
    TSqlServerMethod, TSQLMonitor]);
end;

end.
