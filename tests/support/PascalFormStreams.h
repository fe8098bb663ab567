#pragma once

#include <string>

#include "base/Files.h"

/// The Pascal unit FormStreams, for test programs that write a component as a form file holds it and read it back:
/// in text, the way the designer writes a form and a program reads it.
inline constexpr char FormStreamsUnit[] = R"(unit FormStreams;
interface
uses Classes;
{ The component as the text of a form file. }
function FormText(Component: TComponent): string;
{ The component that the text of a form file holds, made anew; its class is registered. }
function FromFormText(const Form: string): TComponent;
implementation
function FormText(Component: TComponent): string;
var
  Binary: TMemoryStream;
  Text: TStringStream;
begin
  Binary := TMemoryStream.Create;
  Text := TStringStream.Create('');
  try
    Binary.WriteComponent(Component);
    Binary.Position := 0;
    ObjectBinaryToText(Binary, Text);
    Result := Text.DataString;
  finally
    Binary.Free;
    Text.Free;
  end;
end;
function FromFormText(const Form: string): TComponent;
var
  Binary: TMemoryStream;
  Text: TStringStream;
begin
  Binary := TMemoryStream.Create;
  Text := TStringStream.Create(Form);
  try
    ObjectTextToBinary(Text, Binary);
    Binary.Position := 0;
    Result := Binary.ReadComponent(nil);
  finally
    Binary.Free;
    Text.Free;
  end;
end;
end.
)";

/// Puts the unit into the folder, beside a program that uses it.
inline void WriteFormStreamsUnit(const std::string& folder) { WriteFile(JoinPath(folder, "FormStreams.pas"), FormStreamsUnit); }
