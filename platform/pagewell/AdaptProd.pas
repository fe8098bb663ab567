{ The producers that a page module may hold besides the plain page producer. }
unit AdaptProd;

interface

uses
  SysUtils, Classes, HTTPApp, HTTPProd;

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

initialization
  RegisterClasses([TAdapterPageProducer, TXSLPageProducer]);
end.
