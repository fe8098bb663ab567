{ Page producers: a template whose "<#Name param=value>" tags are replaced by the producer's handler, or by the
  module that holds it. }
unit HTTPProd;

interface

uses
  SysUtils, Classes, HTTPApp;

type
  { What a module offers the producers it holds: their template when they have none of their own, and the tags
    that their handler leaves unanswered. }
  IPageProducerHost = interface
    ['{6C1B3E52-2A47-4C1E-9E35-0D8C53A1F6B0}']
    function GetTemplate(out Text: string): Boolean;
    function ReplaceTag(const TagString: string; TagParams: TStrings; out Text: string): Boolean;
  end;

  TBasePageProducer = class(TCustomContentProducer)
  private
    FOnHTMLTag: THTMLTagEvent;
  protected
    { The template as it stands; empty when there is none. }
    function GetTemplateText: string; virtual;
    { The producer's own template, else the one its module gives. }
    function PageTemplate: string;
    function HandleTag(const TagString: string; TagParams: TStrings): string; virtual;
    { The language of the template's scripts; empty: the one installed. }
    function ScriptEngineName: string; virtual;
    { The template with its server-side scripts run, which see the adapters of the producer's module. }
    function RunScripts(const Template: string): string;
    function DoTagEvent(Tag: TTag; const TagString: string; TagParams: TStrings; var ReplaceText: string): Boolean;
    property OnHTMLTag: THTMLTagEvent read FOnHTMLTag write FOnHTMLTag;
  public
    { The template with each tag replaced; a tag that nobody answers disappears. }
    function ContentFromString(const Template: string): string;
    function Content: string; override;
  end;

  TCustomPageProducer = class(TBasePageProducer)
  private
    FHTMLDoc: TStrings;
    FHTMLFile, FScriptEngine: string;
    procedure SetHTMLDoc(Value: TStrings);
  protected
    function GetTemplateText: string; override;
    function ScriptEngineName: string; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { A relative file name is read from the program's folder. }
    property HTMLFile: string read FHTMLFile write FHTMLFile;
    property HTMLDoc: TStrings read FHTMLDoc write SetHTMLDoc;
    property ScriptEngine: string read FScriptEngine write FScriptEngine;
  end;

  TPageProducer = class(TCustomPageProducer)
  published
    property HTMLDoc;
    property HTMLFile;
    property ScriptEngine;
    property OnHTMLTag;
  end;

{ The kind of tag that a name stands for: "Link" is tgLink, an unknown name tgCustom. }
function TagOfName(const Name: string): TTag;
{ Parses the "name=value" parameters of a tag; values may be quoted with " or '. }
procedure ExtractTagParams(const Text: string; Params: TStrings);
{ The folder where a program finds its templates: the one it lies in. }
function ProgramFolder: string;

implementation

uses
  WebScriptAS, WebAdapt;

const
  TagNames: array[TTag] of string = ('', 'Link', 'Image', 'Table', 'ImageMap', 'Object', 'Embed');

function ProgramFolder: string;
begin
  Result := ExtractFilePath(ExpandFileName(ParamStr(0)));
end;

function TagOfName(const Name: string): TTag;
var
  T: TTag;
begin
  for T := Succ(tgCustom) to High(TTag) do
    if SameText(TagNames[T], Name) then
      Exit(T);
  Result := tgCustom;
end;

procedure ExtractTagParams(const Text: string; Params: TStrings);
var
  I, Start: Integer;
  Name, Value: string;
  Quote: Char;
begin
  I := 1;
  while I <= Length(Text) do
  begin
    while (I <= Length(Text)) and (Text[I] <= ' ') do
      Inc(I);
    Start := I;
    while (I <= Length(Text)) and (Text[I] > ' ') and (Text[I] <> '=') do
      Inc(I);
    Name := Copy(Text, Start, I - Start);
    Value := '';
    if (I <= Length(Text)) and (Text[I] = '=') then
    begin
      Inc(I);
      if (I <= Length(Text)) and (Text[I] in ['"', '''']) then
      begin
        Quote := Text[I];
        Inc(I);
        Start := I;
        while (I <= Length(Text)) and (Text[I] <> Quote) do
          Inc(I);
        Value := Copy(Text, Start, I - Start);
        Inc(I);
      end
      else
      begin
        Start := I;
        while (I <= Length(Text)) and (Text[I] > ' ') do
          Inc(I);
        Value := Copy(Text, Start, I - Start);
      end;
    end;
    if Name <> '' then
      Params.Add(Name + '=' + Value);
  end;
end;

{ TBasePageProducer }

function TBasePageProducer.GetTemplateText: string;
begin
  Result := '';
end;

function TBasePageProducer.DoTagEvent(Tag: TTag; const TagString: string; TagParams: TStrings;
  var ReplaceText: string): Boolean;
begin
  Result := Assigned(FOnHTMLTag);
  if Result then
    FOnHTMLTag(Self, Tag, TagString, TagParams, ReplaceText);
end;

function TBasePageProducer.HandleTag(const TagString: string; TagParams: TStrings): string;
var
  Host: IPageProducerHost;
  Answered: Boolean;
begin
  Result := #0;
  Answered := DoTagEvent(TagOfName(TagString), TagString, TagParams, Result) and (Result <> #0);
  if not Answered then
    if not (Assigned(Owner) and Supports(Owner, IPageProducerHost, Host)
            and Host.ReplaceTag(TagString, TagParams, Result)) then
      Result := '';
end;

function TBasePageProducer.ContentFromString(const Template: string): string;
var
  I, Stop, NameEnd: Integer;
  Inner, TagName: string;
  Params: TStringList;
begin
  Result := '';
  I := 1;
  while I <= Length(Template) do
  begin
    if (Template[I] = '<') and (I < Length(Template)) and (Template[I + 1] = '#') then
    begin
      Stop := I + 2;
      while (Stop <= Length(Template)) and (Template[Stop] <> '>') do
        Inc(Stop);
      if Stop > Length(Template) then
      begin
        { An unfinished tag is text. }
        Result := Result + Copy(Template, I, MaxInt);
        Break;
      end;
      Inner := Copy(Template, I + 2, Stop - I - 2);
      NameEnd := 1;
      while (NameEnd <= Length(Inner)) and (Inner[NameEnd] > ' ') do
        Inc(NameEnd);
      TagName := Copy(Inner, 1, NameEnd - 1);
      Params := TStringList.Create;
      try
        ExtractTagParams(Copy(Inner, NameEnd, MaxInt), Params);
        Result := Result + HandleTag(TagName, Params);
      finally
        Params.Free;
      end;
      I := Stop + 1;
    end
    else
    begin
      Result := Result + Template[I];
      Inc(I);
    end;
  end;
end;

function TBasePageProducer.PageTemplate: string;
var
  Host: IPageProducerHost;
begin
  Result := GetTemplateText;
  if (Result = '') and Assigned(Owner) and Supports(Owner, IPageProducerHost, Host) then
    Host.GetTemplate(Result);
end;

function TBasePageProducer.ScriptEngineName: string;
begin
  Result := '';
end;

function TBasePageProducer.RunScripts(const Template: string): string;
var
  Names, Values: TStringList;
begin
  if not HasPageScript(Template) then
    Exit(Template);
  Names := TStringList.Create;
  Values := TStringList.Create;
  try
    if Assigned(Owner) then
      AdapterScriptObjects(Owner, Names, Values);
    Result := ActiveScriptEngine.RenderPage(Template, ScriptEngineName, Names, Values, Owner);
  finally
    Names.Free;
    Values.Free;
  end;
end;

{ The scripts run first, so that the tags they write are answered as the template's own. }
function TBasePageProducer.Content: string;
begin
  Result := ContentFromString(RunScripts(PageTemplate));
end;

{ TCustomPageProducer }

constructor TCustomPageProducer.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FHTMLDoc := TStringList.Create;
end;

destructor TCustomPageProducer.Destroy;
begin
  FHTMLDoc.Free;
  inherited Destroy;
end;

procedure TCustomPageProducer.SetHTMLDoc(Value: TStrings);
begin
  FHTMLDoc.Assign(Value);
end;

function TCustomPageProducer.ScriptEngineName: string;
begin
  Result := FScriptEngine;
end;

function TCustomPageProducer.GetTemplateText: string;
var
  FileName: string;
  Lines: TStringList;
begin
  if FHTMLDoc.Count > 0 then
    Exit(FHTMLDoc.Text);
  Result := '';
  if FHTMLFile = '' then
    Exit;
  FileName := FHTMLFile;
  if FileName[1] <> '/' then
    FileName := ProgramFolder + FileName;
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(FileName);
    Result := Lines.Text;
  finally
    Lines.Free;
  end;
end;

initialization
  RegisterClass(TPageProducer);
end.
