{ The producers that a page module may hold besides the plain page producer. }
unit AdaptProd;

interface

uses
  SysUtils, Classes, DB, HTTPApp, HTTPProd;

type
  { A page producer whose template scripts reach the module's adapters. }
  TAdapterPageProducer = class(TCustomPageProducer)
  public
    { The tags that every template of this producer holds. }
    class function GetRequiredTags: string;
    class procedure GetScriptEngines(Engines: TStrings);
  published
    property HTMLDoc;
    property HTMLFile;
    property ScriptEngine;
    property OnHTMLTag;
  end;

  { Produces a page from an XSL style sheet over XML data. }
  TXSLPageProducer = class(TCustomPageProducer)
  private
    FXMLData: TComponent;
  public
    { The style sheet itself: this framework transforms no XML. }
    function Content: string; override;
  published
    property HTMLDoc;
    property HTMLFile;
    property XMLData: TComponent read FXMLData write FXMLData;
  end;

  { A page producer that answers each tag named after a field of its data set with that field's text in the current
    record; other tags go to its handler and its module as with any producer. }
  TDataSetPageProducer = class(TCustomPageProducer)
  private
    FDataSet: TDataSet;
    procedure SetDataSet(Value: TDataSet);
  protected
    function HandleTag(const TagString: string; TagParams: TStrings): string; override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  published
    property DataSet: TDataSet read FDataSet write SetDataSet;
    property HTMLDoc;
    property HTMLFile;
    property ScriptEngine;
    property OnHTMLTag;
  end;

  { A page producer over an XML broker's data. No broker is part of this framework: its template's tags are answered
    by its handler and its module only. }
  TQuillonPageProducer = class(TCustomPageProducer)
  private
    FXMLBroker: TComponent;
    procedure SetXMLBroker(Value: TComponent);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    class function GetRequiredTags: string;
  published
    property XMLBroker: TComponent read FXMLBroker write SetXMLBroker;
    property HTMLDoc;
    property HTMLFile;
    property OnHTMLTag;
  end;

implementation

class function TAdapterPageProducer.GetRequiredTags: string;
begin
  Result := '';
end;

class procedure TAdapterPageProducer.GetScriptEngines(Engines: TStrings);
begin
  Engines.Add('JScript');
end;

function TXSLPageProducer.Content: string;
begin
  raise EWebBrokerException.CreateFmt('%s cannot transform XML: no XSL processor is available', [Name]);
end;

{ TDataSetPageProducer }

procedure TDataSetPageProducer.SetDataSet(Value: TDataSet);
begin
  if FDataSet = Value then
    Exit;
  if Assigned(FDataSet) then
    FDataSet.RemoveFreeNotification(Self);
  FDataSet := Value;
  if Assigned(FDataSet) then
    FDataSet.FreeNotification(Self);
end;

procedure TDataSetPageProducer.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FDataSet) then
    FDataSet := nil;
end;

function TDataSetPageProducer.HandleTag(const TagString: string; TagParams: TStrings): string;
var
  Field: TField;
begin
  Field := nil;
  if Assigned(FDataSet) and FDataSet.Active and not FDataSet.IsEmpty then
    Field := FDataSet.FindField(TagString);
  if Assigned(Field) then
    Result := HTMLEncode(Field.DisplayText)
  else
    Result := inherited HandleTag(TagString, TagParams);
end;

{ TQuillonPageProducer }

class function TQuillonPageProducer.GetRequiredTags: string;
begin
  Result := '';
end;

procedure TQuillonPageProducer.SetXMLBroker(Value: TComponent);
begin
  if FXMLBroker = Value then
    Exit;
  if Assigned(FXMLBroker) then
    FXMLBroker.RemoveFreeNotification(Self);
  FXMLBroker := Value;
  if Assigned(FXMLBroker) then
    FXMLBroker.FreeNotification(Self);
end;

procedure TQuillonPageProducer.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FXMLBroker) then
    FXMLBroker := nil;
end;

initialization
  RegisterClasses([TAdapterPageProducer, TXSLPageProducer, TDataSetPageProducer, TQuillonPageProducer]);
end.
