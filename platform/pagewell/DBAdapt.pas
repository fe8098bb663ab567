{ Adapters over a data set: fields that show the current record's values, actions that move through the rows or
  change them, and a values list whose names and values come from two of a data set's fields. }
unit DBAdapt;

interface

uses
  SysUtils, Classes, DB, HTTPApp, WebAdapt;

type
  TCustomDataSetAdapter = class(TCustomAdapter)
  private
    FDataSet: TDataSet;
    FMasterAdapter: TCustomDataSetAdapter;
    FMode: string;
    procedure SetDataSet(Value: TDataSet);
    procedure SetMasterAdapter(Value: TCustomDataSetAdapter);
    function GetAdapterModes: string;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    { A field per field of the data set, named after it; with no fields of its own the data set's definitions. }
    procedure ListAvailableFields(List: TStrings); override;
    procedure ListAvailableActions(List: TStrings); override;
  public
    { The open data set; raises when there is none. }
    function ActiveDataSet: TDataSet;
    property DataSet: TDataSet read FDataSet write SetDataSet;
    property MasterAdapter: TCustomDataSetAdapter read FMasterAdapter write SetMasterAdapter;
    property Mode: string read FMode write FMode;
  published
    { The modes that the adapter's forms can show it in, one a line. }
    property AdapterModes: string read GetAdapterModes;
  end;

  TDataSetAdapter = class(TCustomDataSetAdapter)
  published
    property DataSet;
    property MasterAdapter;
    property Mode;
  end;

  TBaseDataSetAdapterField = class(TBaseAdapterField)
  private
    FDataSetField: string;
  protected
    function GetDefaultName: string; override;
  public
    { The name of the data set's field that this one shows: its DataSetField, else its FieldName. }
    function DataSetFieldName: string;
    { The data set's field that this one shows; nil while the data set is closed. }
    function Field: TField;
    function Value: Variant; override;
  published
    property DataSetField: string read FDataSetField write FDataSetField;
  end;

  TDataSetAdapterField = class(TBaseDataSetAdapterField);
  TDataSetAdapterImageField = class(TBaseDataSetAdapterField);
  TDataSetAdapterMemoField = class(TBaseDataSetAdapterField);

  { An action on the adapter's data set, at the row that the parameter "Row" (counted from 1) names, or the current
    one without it. }
  TCustomDataSetAdapterRowAction = class(TBaseAdapterAction)
  protected
    function DataSet: TDataSet;
    procedure GoToRow(Params: TStrings);
    procedure DoExecute(Params: TStrings); override;
    procedure RowExecute(Data: TDataSet); virtual;
  end;

  TDataSetAdapterRowAction = class(TCustomDataSetAdapterRowAction);

  TDataSetAdapterDeleteRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterEditRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterBrowseRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterNextRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterPrevRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterFirstRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterLastRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterNewRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterCancelRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterApplyRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;
  TDataSetAdapterRefreshRowAction = class(TCustomDataSetAdapterRowAction)
  protected
    procedure RowExecute(Data: TDataSet); override;
  end;

  { Names and values that other adapters offer as choices, read from two fields of a data set. }
  TCustomDataSetValuesList = class(TCustomAdapter)
  private
    FDataSet: TDataSet;
    FNameField, FValueField: string;
    procedure SetDataSet(Value: TDataSet);
    function GetDataSetFieldNames: string;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    { Fills the list with one "Name=Value" line per row of the open data set. }
    procedure GetValues(List: TStrings);
    property DataSet: TDataSet read FDataSet write SetDataSet;
    property NameField: string read FNameField write FNameField;
    property ValueField: string read FValueField write FValueField;
  published
    { The fields of the data set, one a line: what NameField and ValueField can name. }
    property DataSetFieldNames: string read GetDataSetFieldNames;
  end;

  TDataSetValuesList = class(TCustomDataSetValuesList)
  published
    property DataSet;
    property NameField;
    property ValueField;
  end;

implementation

uses
  Variants;

const
  AdapterModeNames: array[0..3] of string = ('Browse', 'Edit', 'Insert', 'Query');

{ TCustomDataSetAdapter }

procedure TCustomDataSetAdapter.SetDataSet(Value: TDataSet);
begin
  if FDataSet = Value then
    Exit;
  if Assigned(FDataSet) then
    FDataSet.RemoveFreeNotification(Self);
  FDataSet := Value;
  if Assigned(FDataSet) then
    FDataSet.FreeNotification(Self);
end;

procedure TCustomDataSetAdapter.SetMasterAdapter(Value: TCustomDataSetAdapter);
var
  Master: TCustomDataSetAdapter;
begin
  if FMasterAdapter = Value then
    Exit;
  Master := Value;
  while Assigned(Master) do
  begin
    if Master = Self then
      raise EWebBrokerException.CreateFmt('%s cannot be its own master', [Name]);
    Master := Master.MasterAdapter;
  end;
  if Assigned(FMasterAdapter) then
    FMasterAdapter.RemoveFreeNotification(Self);
  FMasterAdapter := Value;
  if Assigned(FMasterAdapter) then
    FMasterAdapter.FreeNotification(Self);
end;

procedure TCustomDataSetAdapter.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if Operation <> opRemove then
    Exit;
  if AComponent = FDataSet then
    FDataSet := nil;
  if AComponent = FMasterAdapter then
    FMasterAdapter := nil;
end;

function TCustomDataSetAdapter.GetAdapterModes: string;
var
  I: Integer;
begin
  Result := '';
  for I := Low(AdapterModeNames) to High(AdapterModeNames) do
    Result := Result + AdapterModeNames[I] + LineEnding;
end;

function TCustomDataSetAdapter.ActiveDataSet: TDataSet;
begin
  if FDataSet = nil then
    raise EWebBrokerException.CreateFmt('%s has no data set', [Name]);
  if not FDataSet.Active then
    FDataSet.Open;
  Result := FDataSet;
end;

{ The names of the data set's fields; with no fields of its own, those of its definitions. }
procedure ListDataSetFields(DataSet: TDataSet; List: TStrings);
var
  I: Integer;
begin
  if DataSet = nil then
    Exit;
  if DataSet.Fields.Count > 0 then
  begin
    for I := 0 to DataSet.Fields.Count - 1 do
      List.Add(DataSet.Fields[I].FieldName);
    Exit;
  end;
  try
    DataSet.FieldDefs.Update;
    { A data set that learns its fields only when it opens is opened once for them. }
    if (DataSet.FieldDefs.Count = 0) and not DataSet.Active then
    begin
      DataSet.Open;
      DataSet.Close;
    end;
  except
    { A data set that cannot reach its data yet lists the definitions it has. }
  end;
  for I := 0 to DataSet.FieldDefs.Count - 1 do
    List.Add(DataSet.FieldDefs[I].Name);
end;

procedure TCustomDataSetAdapter.ListAvailableFields(List: TStrings);
var
  Names: TStringList;
  I: Integer;
begin
  Names := TStringList.Create;
  try
    ListDataSetFields(FDataSet, Names);
    for I := 0 to Names.Count - 1 do
      List.Add(Names[I] + '=TDataSetAdapterField');
  finally
    Names.Free;
  end;
end;

procedure TCustomDataSetAdapter.ListAvailableActions(List: TStrings);
begin
  List.Add('DeleteRow=TDataSetAdapterDeleteRowAction');
  List.Add('EditRow=TDataSetAdapterEditRowAction');
  List.Add('BrowseRow=TDataSetAdapterBrowseRowAction');
  List.Add('NewRow=TDataSetAdapterNewRowAction');
  List.Add('CancelRow=TDataSetAdapterCancelRowAction');
  List.Add('ApplyRow=TDataSetAdapterApplyRowAction');
  List.Add('RefreshRow=TDataSetAdapterRefreshRowAction');
  List.Add('FirstRow=TDataSetAdapterFirstRowAction');
  List.Add('PrevRow=TDataSetAdapterPrevRowAction');
  List.Add('NextRow=TDataSetAdapterNextRowAction');
  List.Add('LastRow=TDataSetAdapterLastRowAction');
end;

{ TBaseDataSetAdapterField }

function TBaseDataSetAdapterField.GetDefaultName: string;
begin
  Result := FieldName;
  if Result = '' then
    Result := FDataSetField;
  if Result = '' then
    Result := Name;
end;

function TBaseDataSetAdapterField.DataSetFieldName: string;
begin
  Result := FDataSetField;
  if Result = '' then
    Result := FieldName;
end;

function TBaseDataSetAdapterField.Field: TField;
begin
  Result := nil;
  if (Adapter is TCustomDataSetAdapter) and Assigned(TCustomDataSetAdapter(Adapter).DataSet)
     and TCustomDataSetAdapter(Adapter).DataSet.Active then
    Result := TCustomDataSetAdapter(Adapter).DataSet.FindField(DataSetFieldName);
end;

{ Whoever asks for the value, a page's component or its script, gets the current record's: the data set opens. }
function TBaseDataSetAdapterField.Value: Variant;
var
  F: TField;
begin
  if (Adapter is TCustomDataSetAdapter) and Assigned(TCustomDataSetAdapter(Adapter).DataSet) then
    TCustomDataSetAdapter(Adapter).ActiveDataSet;
  F := Field;
  if Assigned(F) and not F.DataSet.IsEmpty then
    Result := F.DisplayText
  else
    Result := Null;
end;

{ Row actions }

function TCustomDataSetAdapterRowAction.DataSet: TDataSet;
begin
  if not (Adapter is TCustomDataSetAdapter) then
    raise EWebBrokerException.CreateFmt('%s belongs to no data-set adapter', [Name]);
  Result := TCustomDataSetAdapter(Adapter).ActiveDataSet;
end;

procedure TCustomDataSetAdapterRowAction.GoToRow(Params: TStrings);
var
  Row: Integer;
  Data: TDataSet;
begin
  if (Params = nil) or (Params.Values['Row'] = '') then
    Exit;
  Row := StrToIntDef(Params.Values['Row'], 0);
  Data := DataSet;
  if (Row < 1) or (Row > Data.RecordCount) then
    raise EWebBrokerException.CreateFmt('%s has no row %s', [Adapter.Name, Params.Values['Row']]);
  Data.RecNo := Row;
end;

procedure TCustomDataSetAdapterRowAction.DoExecute(Params: TStrings);
var
  Data: TDataSet;
begin
  Data := DataSet;
  GoToRow(Params);
  RowExecute(Data);
end;

procedure TCustomDataSetAdapterRowAction.RowExecute(Data: TDataSet);
begin
end;

procedure TDataSetAdapterDeleteRowAction.RowExecute(Data: TDataSet);
begin
  if not Data.IsEmpty then
    Data.Delete;
end;

procedure TDataSetAdapterEditRowAction.RowExecute(Data: TDataSet);
begin
  TCustomDataSetAdapter(Adapter).Mode := 'Edit';
end;

procedure TDataSetAdapterBrowseRowAction.RowExecute(Data: TDataSet);
begin
  TCustomDataSetAdapter(Adapter).Mode := 'Browse';
end;

procedure TDataSetAdapterNextRowAction.RowExecute(Data: TDataSet);
begin
  Data.Next;
end;

procedure TDataSetAdapterPrevRowAction.RowExecute(Data: TDataSet);
begin
  Data.Prior;
end;

procedure TDataSetAdapterFirstRowAction.RowExecute(Data: TDataSet);
begin
  Data.First;
end;

procedure TDataSetAdapterLastRowAction.RowExecute(Data: TDataSet);
begin
  Data.Last;
end;

procedure TDataSetAdapterNewRowAction.RowExecute(Data: TDataSet);
begin
  TCustomDataSetAdapter(Adapter).Mode := 'Insert';
end;

procedure TDataSetAdapterCancelRowAction.RowExecute(Data: TDataSet);
begin
  if Data.State in dsEditModes then
    Data.Cancel;
  TCustomDataSetAdapter(Adapter).Mode := 'Browse';
end;

procedure TDataSetAdapterApplyRowAction.RowExecute(Data: TDataSet);
begin
  if Data.State in dsEditModes then
    Data.Post;
  TCustomDataSetAdapter(Adapter).Mode := 'Browse';
end;

procedure TDataSetAdapterRefreshRowAction.RowExecute(Data: TDataSet);
begin
  Data.Refresh;
end;

{ TCustomDataSetValuesList }

procedure TCustomDataSetValuesList.SetDataSet(Value: TDataSet);
begin
  if FDataSet = Value then
    Exit;
  if Assigned(FDataSet) then
    FDataSet.RemoveFreeNotification(Self);
  FDataSet := Value;
  if Assigned(FDataSet) then
    FDataSet.FreeNotification(Self);
end;

procedure TCustomDataSetValuesList.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FDataSet) then
    FDataSet := nil;
end;

function TCustomDataSetValuesList.GetDataSetFieldNames: string;
var
  Names: TStringList;
begin
  Names := TStringList.Create;
  try
    ListDataSetFields(FDataSet, Names);
    Result := Names.Text;
  finally
    Names.Free;
  end;
end;

procedure TCustomDataSetValuesList.GetValues(List: TStrings);
var
  NameF, ValueF: TField;
begin
  List.Clear;
  if FDataSet = nil then
    raise EWebBrokerException.CreateFmt('%s has no data set', [Name]);
  if not FDataSet.Active then
    FDataSet.Open;
  NameF := FDataSet.FieldByName(FNameField);
  if FValueField = '' then
    ValueF := NameF
  else
    ValueF := FDataSet.FieldByName(FValueField);
  FDataSet.First;
  while not FDataSet.EOF do
  begin
    List.Add(NameF.DisplayText + '=' + ValueF.DisplayText);
    FDataSet.Next;
  end;
end;

initialization
  RegisterClasses([TDataSetAdapter, TDataSetAdapterField, TDataSetAdapterImageField, TDataSetAdapterMemoField,
    TDataSetAdapterRowAction, TDataSetAdapterDeleteRowAction, TDataSetAdapterEditRowAction,
    TDataSetAdapterBrowseRowAction, TDataSetAdapterNextRowAction, TDataSetAdapterPrevRowAction,
    TDataSetAdapterFirstRowAction, TDataSetAdapterLastRowAction, TDataSetAdapterNewRowAction,
    TDataSetAdapterCancelRowAction, TDataSetAdapterApplyRowAction, TDataSetAdapterRefreshRowAction,
    TDataSetValuesList]);
end.
