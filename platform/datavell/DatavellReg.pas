{ The palette page of the Datavell components, registered in the design library as a design package's are. }
unit DatavellReg;

interface

procedure Register;

implementation

uses
  Classes, DB, SqlData;

procedure Register;
begin
  RegisterComponents('Datavell', [TSQLConnection, TSQLDataSet, TSQLQuery, TSQLStoredProc, TSQLTable,
    TSqlServerMethod, TSQLMonitor, TDataSource, TSQLClientDataSet]);
  // The fields a data set can keep on the form, one class for each kind of column a driver gives.
  RegisterNoIcon([TStringField, TLargeintField, TFloatField, TBlobField]);
end;

end.
