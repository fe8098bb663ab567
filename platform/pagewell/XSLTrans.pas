{ Transforms XML text with an XSL style sheet, through the system's libxslt. A transform reaches nothing outside the
  two texts it is given: no document(), no xsl:include or xsl:import, no external entity or DTD, no file written and
  nothing read from the network; a style sheet that asks for any of these is refused with the name it asked for. }
unit XSLTrans;

interface

uses
  SysUtils, Classes, Math, HTTPApp;

type
  EXSLTransformError = class(EWebBrokerException);

{ The result of the style sheet over the XML, as its xsl:output says (HTML unless it says otherwise). Raises
  EXSLTransformError when either text is not well formed, or the style sheet is not one or reaches outside. }
function TransformXML(const XML, StyleSheet: string): string;

implementation

{$linklib xslt}
{$linklib xml2}

type
  PXmlDoc = Pointer;
  PXsltStylesheet = Pointer;
  PXsltSecurityPrefs = Pointer;
  TXmlFreeFunc = procedure(Mem: Pointer); cdecl;
  TXsltDocLoader = function(URI: PChar; Dict: Pointer; Options: Integer; Ctxt: Pointer;
    LoadType: Integer): PXmlDoc; cdecl;
  TXmlEntityLoader = function(URL, ID: PChar; Context: Pointer): Pointer; cdecl;
  TXsltSecurityCheck = function(Sec: PXsltSecurityPrefs; Ctxt: Pointer; Value: PChar): Integer; cdecl;
  TXmlGenericError = procedure(Ctx: Pointer; Msg: PChar); cdecl;

const
  XML_PARSE_NOENT = 1 shl 1;
  XML_PARSE_NOERROR = 1 shl 5;
  XML_PARSE_NOWARNING = 1 shl 6;
  XML_PARSE_NONET = 1 shl 11;
  XML_PARSE_NOCDATA = 1 shl 14;
  XSLT_SECPREF_READ_FILE = 1;
  XSLT_SECPREF_WRITE_FILE = 2;
  XSLT_SECPREF_CREATE_DIRECTORY = 3;
  XSLT_SECPREF_READ_NETWORK = 4;
  XSLT_SECPREF_WRITE_NETWORK = 5;

function xmlReadMemory(Buffer: PChar; Size: Integer; URL, Encoding: PChar; Options: Integer): PXmlDoc; cdecl;
  external;
procedure xmlFreeDoc(Doc: PXmlDoc); cdecl; external;
function xmlMemGet(out FreeFunc, MallocFunc, ReallocFunc, StrdupFunc: Pointer): Integer; cdecl; external;
procedure xmlSetExternalEntityLoader(Loader: TXmlEntityLoader); cdecl; external;
procedure xmlSetGenericErrorFunc(Ctx: Pointer; Handler: TXmlGenericError); cdecl; external;
function xsltParseStylesheetDoc(Doc: PXmlDoc): PXsltStylesheet; cdecl; external;
procedure xsltFreeStylesheet(Style: PXsltStylesheet); cdecl; external;
function xsltApplyStylesheet(Style: PXsltStylesheet; Doc: PXmlDoc; Params: PPChar): PXmlDoc; cdecl; external;
function xsltSaveResultToString(out Text: PChar; out Len: Integer; Result: PXmlDoc;
  Style: PXsltStylesheet): Integer; cdecl; external;
procedure xsltSetLoaderFunc(Loader: TXsltDocLoader); cdecl; external;
procedure xsltSetGenericErrorFunc(Ctx: Pointer; Handler: TXmlGenericError); cdecl; external;
function xsltNewSecurityPrefs: PXsltSecurityPrefs; cdecl; external;
procedure xsltFreeSecurityPrefs(Sec: PXsltSecurityPrefs); cdecl; external;
function xsltSetSecurityPrefs(Sec: PXsltSecurityPrefs; Option: Integer; Check: TXsltSecurityCheck): Integer; cdecl;
  external;
procedure xsltSetDefaultSecurityPrefs(Sec: PXsltSecurityPrefs); cdecl; external;

var
  Security: PXsltSecurityPrefs = nil;
  Lock: TRTLCriticalSection;
  { What the transform under way asked for outside its texts; empty while it asked for nothing. }
  Refused: string;

function RefuseDocument(URI: PChar; Dict: Pointer; Options: Integer; Ctxt: Pointer; LoadType: Integer): PXmlDoc;
  cdecl;
begin
  if Refused = '' then
    Refused := StrPas(URI);
  Result := nil;
end;

function RefuseEntity(URL, ID: PChar; Context: Pointer): Pointer; cdecl;
begin
  if Refused = '' then
  begin
    if Assigned(URL) then
      Refused := StrPas(URL)
    else if Assigned(ID) then
      Refused := StrPas(ID)
    else
      Refused := 'an external entity';
  end;
  Result := nil;
end;

function RefuseAccess(Sec: PXsltSecurityPrefs; Ctxt: Pointer; Value: PChar): Integer; cdecl;
begin
  if (Refused = '') and Assigned(Value) then
    Refused := StrPas(Value);
  Result := 0;
end;

{ libxml2 and libxslt would write their messages on the program's standard error; the exception says it instead. }
procedure Silent(Ctx: Pointer; Msg: PChar); cdecl;
begin
end;

{ Frees what libxml2 allocated, with the allocator it was given. }
procedure FreeXml(P: Pointer);
var
  FreeFunc, Others: Pointer;
begin
  if Assigned(P) and (xmlMemGet(FreeFunc, Others, Others, Others) = 0) then
    TXmlFreeFunc(FreeFunc)(P);
end;

function ParseText(const Text, What: string): PXmlDoc;
begin
  Result := xmlReadMemory(PChar(Text), Length(Text), nil, nil,
    XML_PARSE_NOENT or XML_PARSE_NONET or XML_PARSE_NOCDATA or XML_PARSE_NOERROR or XML_PARSE_NOWARNING);
  if Refused <> '' then
  begin
    xmlFreeDoc(Result);
    raise EXSLTransformError.CreateFmt('The %s refers to %s: a page reads nothing outside its own data and style ' +
      'sheet', [What, Refused]);
  end;
  if Result = nil then
    raise EXSLTransformError.CreateFmt('The %s is not well-formed XML', [What]);
end;

function TransformXML(const XML, StyleSheet: string): string;
var
  StyleDoc, Data, Output: PXmlDoc;
  Style: PXsltStylesheet;
  Text: PChar;
  Len: Integer;
  Mask: TFPUExceptionMask;
begin
  EnterCriticalSection(Lock);
  // XPath computes with NaN and infinities, which must not trap.
  Mask := SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow, exUnderflow, exPrecision]);
  try
    Refused := '';
    StyleDoc := ParseText(StyleSheet, 'style sheet');
    // The style sheet owns its document from here, even when it is refused.
    Style := xsltParseStylesheetDoc(StyleDoc);
    if Style = nil then
    begin
      xmlFreeDoc(StyleDoc);
      if Refused <> '' then
        raise EXSLTransformError.CreateFmt('The style sheet includes %s: a page reads nothing outside its own ' +
          'data and style sheet', [Refused]);
      raise EXSLTransformError.Create('The style sheet is not a valid XSL style sheet');
    end;
    try
      Data := ParseText(XML, 'XML data');
      try
        Output := xsltApplyStylesheet(Style, Data, nil);
        try
          if Refused <> '' then
            raise EXSLTransformError.CreateFmt('The style sheet reaches %s: a page reads nothing ' +
              'outside its own data and style sheet', [Refused]);
          if Output = nil then
            raise EXSLTransformError.Create('The style sheet failed on the XML data');
          Text := nil;
          Len := 0;
          if xsltSaveResultToString(Text, Len, Output, Style) <> 0 then
            raise EXSLTransformError.Create('The result of the style sheet could not be written');
          SetString(Result, Text, Len);
          FreeXml(Text);
        finally
          if Assigned(Output) then
            xmlFreeDoc(Output);
        end;
      finally
        xmlFreeDoc(Data);
      end;
    finally
      xsltFreeStylesheet(Style);
    end;
  finally
    SetExceptionMask(Mask);
    LeaveCriticalSection(Lock);
  end;
end;

initialization
  InitCriticalSection(Lock);
  xmlSetExternalEntityLoader(@RefuseEntity);
  xsltSetLoaderFunc(@RefuseDocument);
  xmlSetGenericErrorFunc(nil, @Silent);
  xsltSetGenericErrorFunc(nil, @Silent);
  Security := xsltNewSecurityPrefs;
  xsltSetSecurityPrefs(Security, XSLT_SECPREF_READ_FILE, @RefuseAccess);
  xsltSetSecurityPrefs(Security, XSLT_SECPREF_WRITE_FILE, @RefuseAccess);
  xsltSetSecurityPrefs(Security, XSLT_SECPREF_CREATE_DIRECTORY, @RefuseAccess);
  xsltSetSecurityPrefs(Security, XSLT_SECPREF_READ_NETWORK, @RefuseAccess);
  xsltSetSecurityPrefs(Security, XSLT_SECPREF_WRITE_NETWORK, @RefuseAccess);
  xsltSetDefaultSecurityPrefs(Security);
finalization
  xsltSetDefaultSecurityPrefs(nil);
  xsltFreeSecurityPrefs(Security);
  DoneCriticalSection(Lock);
end.
