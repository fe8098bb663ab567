{ The producers that a page module may hold besides the plain page producer. }
unit AdaptProd;

interface

uses
  SysUtils, Classes, DB, HTTPApp, HTTPProd, WebAdapt, WebComps;

type
  { A page producer whose template scripts reach the module's adapters, and which renders its web components (forms,
    grids, command groups) where the template holds the tag <#WebPageItems>, else before "</body>", else at the end.
    A request whose parameter "__action" names "Adapter.Action" runs that action of the module first. }
  TCustomAdapterPageProducer = class(TCustomPageProducer, IWebComponentContainer)
  private
    FWebPageItems: TWebComponentList;
    FStylesFile: string;
    procedure RunRequestedAction;
    function ItemsContent: string;
  protected
    function HandleTag(const TagString: string; TagParams: TStrings): string; override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function GetWebComponents: TWebComponentList;
    function Content: string; override;
    property WebPageItems: TWebComponentList read FWebPageItems;
    { A style sheet that the page links to. }
    property StylesFile: string read FStylesFile write FStylesFile;
  end;

  TAdapterPageProducer = class(TCustomAdapterPageProducer)
  public
    { The tags that every template of this producer holds. }
    class function GetRequiredTags: string;
    class procedure GetScriptEngines(Engines: TStrings);
  published
    property HTMLDoc;
    property HTMLFile;
    property ScriptEngine;
    property StylesFile;
    property WebPageItems;
    property OnHTMLTag;
  end;

  { Produces a page from an XSL style sheet (its template) over the XML of its XMLData, a component with
    IXMLDataPacket such as an XML broker; without one over an empty data packet. The style sheet reads nothing
    outside these two: see XSLTrans. }
  TCustomXSLPageProducer = class(TCustomPageProducer)
  private
    FXMLData: TComponent;
    procedure SetXMLData(Value: TComponent);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    function Content: string; override;
  published
    property HTMLDoc;
    property HTMLFile;
    property XMLData: TComponent read FXMLData write SetXMLData;
  end;

  TXSLPageProducer = class(TCustomXSLPageProducer);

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

  { A page producer over an XML broker's data: a tag named after a field of the broker's data set answers that
    field's text in the current record, escaped; other tags go to its handler and its module. }
  TQuillonPageProducer = class(TCustomPageProducer)
  private
    FXMLBroker: TComponent;
    procedure SetXMLBroker(Value: TComponent);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    function HandleTag(const TagString: string; TagParams: TStrings): string; override;
  public
    class function GetRequiredTags: string;
  published
    property XMLBroker: TComponent read FXMLBroker write SetXMLBroker;
    property HTMLDoc;
    property HTMLFile;
    property OnHTMLTag;
  end;

implementation

uses
  WebModu, SiteComp, XSLTrans, XMLBrokr;

const
  ItemsTag = 'WebPageItems';

{ TCustomAdapterPageProducer }

constructor TCustomAdapterPageProducer.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FWebPageItems := TWebComponentList.Create(Self);
  FWebPageItems.Name := 'WebPageItems';
end;

destructor TCustomAdapterPageProducer.Destroy;
begin
  FreeAndNil(FWebPageItems);
  inherited Destroy;
end;

function TCustomAdapterPageProducer.GetWebComponents: TWebComponentList;
begin
  Result := FWebPageItems;
end;

procedure TCustomAdapterPageProducer.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to FWebPageItems.Count - 1 do
    if FWebPageItems[I].Owner = Root then
      Proc(FWebPageItems[I]);
end;

function TCustomAdapterPageProducer.HandleTag(const TagString: string; TagParams: TStrings): string;
begin
  if SameText(TagString, ItemsTag) then
    Result := ItemsContent
  else
    Result := inherited HandleTag(TagString, TagParams);
end;

procedure TCustomAdapterPageProducer.RunRequestedAction;
var
  Request: TWebRequest;
  Named, AdapterName: string;
  Dot: Integer;
  Found: TComponent;
  Action: TBaseAdapterAction;
  Params: TStringList;
begin
  if not (Owner is TWebModuleBase) then
    Exit;
  { The module's own components only: the name is looked up, never evaluated. }
  Request := TWebModuleBase(Owner).Request;
  if Request = nil then
    Exit;
  Named := Request.FieldValue(ActionParam);
  if Named = '' then
    Exit;
  Dot := Pos('.', Named);
  AdapterName := Copy(Named, 1, Dot - 1);
  Found := nil;
  if (Dot > 1) and IsValidIdent(AdapterName) then
    Found := Owner.FindComponent(AdapterName);
  if not (Found is TCustomAdapter) then
    raise EWebBrokerException.CreateFmt('The page has no adapter %s', [AdapterName]);
  Action := TCustomAdapter(Found).Actions.ActionByName(Copy(Named, Dot + 1, MaxInt));
  if Action = nil then
    raise EWebBrokerException.CreateFmt('%s has no action %s', [AdapterName, Copy(Named, Dot + 1, MaxInt)]);
  Params := TStringList.Create;
  try
    // The action sees what the request gives, a posted field before a query field of the same name.
    Params.AddStrings(Request.ContentFields);
    Params.AddStrings(Request.QueryFields);
    try
      Action.Execute(Params);
    except
      on E: Exception do
        TCustomAdapter(Found).Errors.Add(E.Message);
    end;
  finally
    Params.Free;
  end;
end;

function TCustomAdapterPageProducer.Content: string;
var
  Template, Items: string;
  I: Integer;
begin
  if Assigned(Owner) then
    for I := 0 to Owner.ComponentCount - 1 do
      if Owner.Components[I] is TCustomAdapter then
        TCustomAdapter(Owner.Components[I]).Errors.Clear;
  RunRequestedAction;
  Template := RunScripts(PageTemplate);
  Result := ContentFromString(Template);
  if Pos('<#' + LowerCase(ItemsTag), LowerCase(Template)) > 0 then
    Exit;
  Items := ItemsContent;
  I := Pos('</body>', LowerCase(Result));
  if I > 0 then
    Insert(Items, Result, I)
  else
    Result := Result + Items;
end;

function TCustomAdapterPageProducer.ItemsContent: string;
begin
  Result := '';
  if FStylesFile <> '' then
    Result := '<link rel="stylesheet" href="' + HTMLEncode(FStylesFile) + '">' + LineEnding;
  Result := Result + FWebPageItems.Content;
end;

class function TAdapterPageProducer.GetRequiredTags: string;
begin
  Result := '';
end;

class procedure TAdapterPageProducer.GetScriptEngines(Engines: TStrings);
begin
  Engines.Add('JScript');
end;

procedure TCustomXSLPageProducer.SetXMLData(Value: TComponent);
begin
  if FXMLData = Value then
    Exit;
  if Assigned(Value) and not Supports(Value, IXMLDataPacket) then
    raise EWebBrokerException.CreateFmt('%s gives no XML data', [Value.Name]);
  if Assigned(FXMLData) then
    FXMLData.RemoveFreeNotification(Self);
  FXMLData := Value;
  if Assigned(FXMLData) then
    FXMLData.FreeNotification(Self);
end;

procedure TCustomXSLPageProducer.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FXMLData) then
    FXMLData := nil;
end;

function TCustomXSLPageProducer.Content: string;
var
  Data: IXMLDataPacket;
  XML: string;
begin
  if Supports(FXMLData, IXMLDataPacket, Data) then
    XML := Data.GetXMLData
  else
    XML := '<?xml version="1.0"?><DATAPACKET Version="2.0"/>';
  try
    Result := TransformXML(XML, PageTemplate);
  except
    on E: EXSLTransformError do
      raise EXSLTransformError.CreateFmt('%s: %s', [Name, E.Message]);
  end;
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
  if Assigned(Value) and not (Value is TXMLBroker) then
    raise EWebBrokerException.CreateFmt('%s is no XML broker', [Value.Name]);
  if Assigned(FXMLBroker) then
    FXMLBroker.RemoveFreeNotification(Self);
  FXMLBroker := Value;
  if Assigned(FXMLBroker) then
    FXMLBroker.FreeNotification(Self);
end;

function TQuillonPageProducer.HandleTag(const TagString: string; TagParams: TStrings): string;
var
  Data: TDataSet;
  Field: TField;
begin
  Field := nil;
  if Assigned(FXMLBroker) then
  begin
    Data := TXMLBroker(FXMLBroker).ActiveDataSet;
    if not Data.IsEmpty then
      Field := Data.FindField(TagString);
  end;
  if Assigned(Field) then
    Result := HTMLEncode(Field.DisplayText)
  else
    Result := inherited HandleTag(TagString, TagParams);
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
