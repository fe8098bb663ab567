{ The XML broker: a data set's rows as an XML data packet, for XSL producers and XML-broker producers, and a data
  packet's rows back into the data set. A packet is

    <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="Name" fieldtype="string" WIDTH="40"/>...</FIELDS>
    </METADATA><ROWDATA><ROW Name="Axe"/>...</ROWDATA></DATAPACKET>

  with a field's value in the row's attribute of its name, and a null field left out. }
unit XMLBrokr;

interface

uses
  SysUtils, Classes, DB, HTTPApp, SiteComp;

type
  TXMLBroker = class(TComponent, IXMLDataPacket)
  private
    FDataSet: TDataSet;
    FMaxRecords: Integer;
    procedure SetDataSet(Value: TDataSet);
    function GetConnected: Boolean;
    procedure SetConnected(Value: Boolean);
    function GetAvailableFields: string;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    constructor Create(AOwner: TComponent); override;
    { The data set, opened; raises without one. }
    function ActiveDataSet: TDataSet;
    { The data set's rows from the first, at most MaxRecords of them (all when it is below 1). }
    function GetXMLData: string;
    { Appends the packet's rows to the data set. A packet that is not one, or whose rows name a field that the data
      set lacks or hold a value that its field's type cannot take, changes nothing. Returns the number of rows
      appended. }
    function ApplyXMLData(const Packet: string): Integer;
    { The data set's field names, each with its field as object. }
    procedure GetFieldNames(List: TStrings);
  published
    property DataSet: TDataSet read FDataSet write SetDataSet;
    { Opens or closes the data set. }
    property Connected: Boolean read GetConnected write SetConnected stored False;
    property MaxRecords: Integer read FMaxRecords write FMaxRecords default -1;
    { The data set's field names, a line each (none without a data set), for a designer's field lists. }
    property AvailableFields: string read GetAvailableFields stored False;
  end;

{ The packet's name for a field's type. }
function PacketFieldType(Field: TField): string;

implementation

uses
  DOM, XMLRead;

function XMLAttr(const Text: string): string;
var
  C: Char;
begin
  Result := '';
  for C in Text do
    case C of
      '&': Result := Result + '&amp;';
      '<': Result := Result + '&lt;';
      '>': Result := Result + '&gt;';
      '"': Result := Result + '&quot;';
      #9: Result := Result + '&#9;';
      #10: Result := Result + '&#10;';
      #13: Result := Result + '&#13;';
    else
      if C < ' ' then
        Result := Result + '&#' + IntToStr(Ord(C)) + ';'
      else
        Result := Result + C;
    end;
end;

function PacketFieldType(Field: TField): string;
begin
  case Field.DataType of
    ftSmallint, ftWord: Result := 'i2';
    ftInteger, ftAutoInc: Result := 'i4';
    ftLargeint: Result := 'i8';
    ftBoolean: Result := 'boolean';
    ftFloat, ftCurrency: Result := 'r8';
    ftBCD, ftFMTBcd: Result := 'fixed';
    ftDate: Result := 'date';
    ftTime: Result := 'time';
    ftDateTime, ftTimeStamp: Result := 'datetime';
    ftBlob, ftGraphic, ftMemo, ftWideMemo: Result := 'bin.hex';
  else
    Result := 'string';
  end;
end;

{ A field's value in a packet: numbers and dates as the machine reads them back whatever its locale. }
function PacketValue(Field: TField): string;
var
  Settings: TFormatSettings;
begin
  Settings := DefaultFormatSettings;
  Settings.DecimalSeparator := '.';
  Settings.ThousandSeparator := #0;
  case Field.DataType of
    ftFloat, ftCurrency, ftBCD, ftFMTBcd: Result := FloatToStr(Field.AsFloat, Settings);
    ftDate: Result := FormatDateTime('yyyymmdd', Field.AsDateTime);
    ftTime: Result := FormatDateTime('hh:nn:ss', Field.AsDateTime);
    ftDateTime, ftTimeStamp: Result := FormatDateTime('yyyymmdd"T"hh:nn:ss', Field.AsDateTime);
    ftBoolean: Result := BoolToStr(Field.AsBoolean, 'TRUE', 'FALSE');
  else
    Result := Field.AsString;
  end;
end;

{ Raises for a value that the field's type cannot take. }
procedure CheckPacketValue(Field: TField; const Text: string);
var
  Settings: TFormatSettings;
  Number: Double;
  Whole: Int64;
  Y, M, D, H, N, S: Integer;
  Good: Boolean;
begin
  Settings := DefaultFormatSettings;
  Settings.DecimalSeparator := '.';
  case Field.DataType of
    ftSmallint, ftWord, ftInteger, ftAutoInc, ftLargeint: Good := TryStrToInt64(Text, Whole);
    ftFloat, ftCurrency, ftBCD, ftFMTBcd: Good := TryStrToFloat(Text, Number, Settings);
    ftDate, ftDateTime, ftTimeStamp:
      Good := (Length(Text) >= 8) and TryStrToInt(Copy(Text, 1, 4), Y) and TryStrToInt(Copy(Text, 5, 2), M)
        and TryStrToInt(Copy(Text, 7, 2), D) and (M in [1..12]) and (D in [1..31])
        and ((Length(Text) = 8) or ((Length(Text) = 17) and (Text[9] = 'T') and TryStrToInt(Copy(Text, 10, 2), H)
          and TryStrToInt(Copy(Text, 13, 2), N) and TryStrToInt(Copy(Text, 16, 2), S)));
    ftBoolean: Good := SameText(Text, 'TRUE') or SameText(Text, 'FALSE');
  else
    Good := True;
  end;
  if not Good then
    raise EWebBrokerException.CreateFmt('%s is no value of the field %s', [Text, Field.FieldName]);
end;

procedure SetPacketValue(Field: TField; const Text: string);
var
  Settings: TFormatSettings;
  Date: TDateTime;
begin
  Settings := DefaultFormatSettings;
  Settings.DecimalSeparator := '.';
  case Field.DataType of
    ftFloat, ftCurrency, ftBCD, ftFMTBcd: Field.AsFloat := StrToFloat(Text, Settings);
    ftDate, ftDateTime, ftTimeStamp:
      begin
        Date := EncodeDate(StrToInt(Copy(Text, 1, 4)), StrToInt(Copy(Text, 5, 2)), StrToInt(Copy(Text, 7, 2)));
        if Length(Text) = 17 then
          Date := Date + EncodeTime(StrToInt(Copy(Text, 10, 2)), StrToInt(Copy(Text, 13, 2)),
            StrToInt(Copy(Text, 16, 2)), 0);
        Field.AsDateTime := Date;
      end;
    ftBoolean: Field.AsBoolean := SameText(Text, 'TRUE');
  else
    Field.AsString := Text;
  end;
end;

constructor TXMLBroker.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FMaxRecords := -1;
end;

procedure TXMLBroker.SetDataSet(Value: TDataSet);
begin
  if FDataSet = Value then
    Exit;
  if Assigned(FDataSet) then
    FDataSet.RemoveFreeNotification(Self);
  FDataSet := Value;
  if Assigned(FDataSet) then
    FDataSet.FreeNotification(Self);
end;

procedure TXMLBroker.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FDataSet) then
    FDataSet := nil;
end;

function TXMLBroker.GetConnected: Boolean;
begin
  Result := Assigned(FDataSet) and FDataSet.Active;
end;

procedure TXMLBroker.SetConnected(Value: Boolean);
begin
  if Value then
    ActiveDataSet
  else if Assigned(FDataSet) then
    FDataSet.Close;
end;

function TXMLBroker.ActiveDataSet: TDataSet;
begin
  if FDataSet = nil then
    raise EWebBrokerException.CreateFmt('%s has no data set', [Name]);
  FDataSet.Open;
  Result := FDataSet;
end;

procedure TXMLBroker.GetFieldNames(List: TStrings);
var
  I: Integer;
  Data: TDataSet;
begin
  Data := ActiveDataSet;
  for I := 0 to Data.Fields.Count - 1 do
    List.AddObject(Data.Fields[I].FieldName, Data.Fields[I]);
end;

function TXMLBroker.GetAvailableFields: string;
var
  List: TStringList;
begin
  Result := '';
  if FDataSet = nil then
    Exit;
  List := TStringList.Create;
  try
    GetFieldNames(List);
    Result := List.Text;
  finally
    List.Free;
  end;
end;

function TXMLBroker.GetXMLData: string;
var
  Data: TDataSet;
  Field: TField;
  Rows: TStringList;
  Row: string;
  Count: Integer;
  Mark: TBookmark;
begin
  Data := ActiveDataSet;
  Result := '<?xml version="1.0" encoding="UTF-8"?>' + LineEnding + '<DATAPACKET Version="2.0"><METADATA><FIELDS>';
  for Field in Data.Fields do
  begin
    Result := Result + Format('<FIELD attrname="%s" fieldtype="%s"', [XMLAttr(Field.FieldName),
      PacketFieldType(Field)]);
    if Field.DataType in [ftString, ftWideString, ftFixedChar] then
      Result := Result + Format(' WIDTH="%d"', [Field.Size])
    else if Field.DataType in [ftMemo, ftWideMemo] then
      Result := Result + ' SUBTYPE="Text"';
    Result := Result + '/>';
  end;
  Result := Result + '</FIELDS></METADATA><ROWDATA>';
  Rows := TStringList.Create;
  Data.DisableControls;
  Mark := Data.GetBookmark;
  try
    Data.First;
    Count := 0;
    while not Data.EOF and ((FMaxRecords < 1) or (Count < FMaxRecords)) do
    begin
      Row := '<ROW';
      for Field in Data.Fields do
        if not Field.IsNull then
          Row := Row + Format(' %s="%s"', [Field.FieldName, XMLAttr(PacketValue(Field))]);
      Rows.Add(Row + '/>');
      Inc(Count);
      Data.Next;
    end;
    if Data.BookmarkValid(Mark) then
      Data.GotoBookmark(Mark);
  finally
    Data.FreeBookmark(Mark);
    Data.EnableControls;
  end;
  Rows.LineBreak := '';
  Result := Result + Rows.Text + '</ROWDATA></DATAPACKET>' + LineEnding;
  Rows.Free;
end;

function TXMLBroker.ApplyXMLData(const Packet: string): Integer;
var
  Doc: TXMLDocument;
  Source: TStringStream;
  RowData, Node: TDOMNode;
  Rows: TList;
  I, J: Integer;
  Data: TDataSet;
  Attr: TDOMNode;
begin
  Data := ActiveDataSet;
  Source := TStringStream.Create(Packet);
  Rows := TList.Create;
  Doc := nil;
  try
    try
      // External entities and DTDs are not read.
      ReadXMLFile(Doc, Source);
    except
      on E: Exception do
        raise EWebBrokerException.CreateFmt('%s: the data packet is not well-formed XML (%s)', [Name, E.Message]);
    end;
    if (Doc.DocumentElement = nil) or (Doc.DocumentElement.NodeName <> 'DATAPACKET') then
      raise EWebBrokerException.CreateFmt('%s: the XML is no data packet', [Name]);
    RowData := Doc.DocumentElement.FindNode('ROWDATA');
    if Assigned(RowData) then
    begin
      Node := RowData.FirstChild;
      while Assigned(Node) do
      begin
        if (Node.NodeType = ELEMENT_NODE) and (Node.NodeName = 'ROW') then
        begin
          for J := 0 to Node.Attributes.Length - 1 do
          begin
            Attr := Node.Attributes[J];
            if Data.FindField(string(Attr.NodeName)) = nil then
              raise EWebBrokerException.CreateFmt('%s: the data set has no field %s', [Name, string(Attr.NodeName)]);
            try
              CheckPacketValue(Data.FieldByName(string(Attr.NodeName)), string(Attr.NodeValue));
            except
              on E: Exception do
                raise EWebBrokerException.CreateFmt('%s: row %d of the data packet: %s', [Name, Rows.Count + 1,
                  E.Message]);
            end;
          end;
          Rows.Add(Node);
        end;
        Node := Node.NextSibling;
      end;
    end;
    // Every value was checked above; what the data set itself refuses stops at that row, the rows before it kept.
    for I := 0 to Rows.Count - 1 do
    begin
      Data.Append;
      try
        for J := 0 to TDOMNode(Rows[I]).Attributes.Length - 1 do
        begin
          Attr := TDOMNode(Rows[I]).Attributes[J];
          SetPacketValue(Data.FieldByName(string(Attr.NodeName)), string(Attr.NodeValue));
        end;
        Data.Post;
      except
        on E: Exception do
        begin
          Data.Cancel;
          raise EWebBrokerException.CreateFmt('%s: row %d of the data packet: %s (the %d rows before it were ' +
            'appended)', [Name, I + 1, E.Message, I]);
        end;
      end;
    end;
    Result := Rows.Count;
  finally
    Doc.Free;
    Rows.Free;
    Source.Free;
  end;
end;

initialization
  RegisterClasses([TXMLBroker]);
end.
