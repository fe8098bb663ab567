#include <gmock/gmock.h>

#include "base/Errors.h"
#include "pellam/source-model/project/PropertyDeclReader.h"
#include "tests/support/PropertyDecls.h"

namespace pellam {
namespace {

std::string Declared(std::string_view source, std::string_view className, std::string_view property) {
    return Shown(ReadPropertyDecl(source, className, property));
}

constexpr std::string_view Unit = R"(unit Shapes;
interface
type
  TShape = class;
  TShapeClass = class of TShape;
  { property Width read Nothing; }
  TShape = class(TObject)
  private
    FText: string; // property Text read Other;
    FBounds: record Left, Top: Integer; end;
    FType: Integer;
    function GetText: string;
    function GetLabel(Index: Integer): string;
    function GetItem(I: Integer): string;
  public
    const Quote = 'property Text read Quoted;';
    type
      TPart = class
        property Height: Integer read FHeight;
      end;
    property Text: string read GetText write FText;
    property Plain: string read FText;
    property Left: Integer read FBounds.Left;
    property First: string index 1 read GetLabel;
    property Last: string index Ord('9') - 48 read GetLabel write SetLabel;
    property Items[I: Integer]: string read GetItem; default;
    property &Type: Integer read FType;
    property Visible;
  end;
  TCircle = class(TShape);
  TAnyShape = class of TShape;
implementation
function TShape.GetText: string; begin Result := FText; end;
end.
)";

// The property's reader as the class declares it, passing over comments, strings, nested types and what does not
// declare the class's body; names compare without regard to case.
TEST(PropertyDeclReader, ReadsTheReaderIndexAndParametersOfTheClasssOwnDeclaration) {
    const struct {
        std::string_view ClassName, Property, Expected;
    } cases[] = {
        {"TShape", "Text", "GetText"},
        {"tshape", "PLAIN", "FText"},
        {"TShape", "Left", "FBounds.Left"},
        {"TShape", "First", "GetLabel index 1"},
        {"TShape", "Last", "GetLabel index Ord('9') - 48"},
        {"TShape", "Items", "GetItem [params]"},
        {"TShape", "Type", "FType"},
        // It only makes an ancestor's property visible.
        {"TShape", "Visible", ""},
        // In a comment, or the nested class's.
        {"TShape", "Width", "none"},
        {"TShape", "Height", "none"},
        {"TShape.TPart", "Height", "FHeight"},
        {"TCircle", "Text", "none"},
        {"TSquare", "Text", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Declared(Unit, c.ClassName, c.Property), c.Expected) << c.ClassName << "." << c.Property;
}

// A program's classes, without a heading or with one, and a class after a declaration that cannot be read.
TEST(PropertyDeclReader, ReadsTheClassesOfAProgram) {
    const std::string classes = "type TPart = class FName: string; property Name: string read FName; end;";
    EXPECT_EQ(Declared("program P; {$mode objfpc} " + classes + " begin end.", "TPart", "Name"), "FName");
    EXPECT_EQ(Declared(classes + " begin end.", "TPart", "Name"), "FName");
    EXPECT_EQ(Declared("program P; var X: ; " + classes + " begin end.", "TPart", "Name"), "FName");
    EXPECT_EQ(Declared("", "TPart", "Name"), "none");
}

// Installed, it is the debugger's reader until it is taken away again.
TEST(PropertyDeclReader, IsTheDebuggersReaderWhileInstalled) {
    InitPropertyDeclReader();
    ASSERT_TRUE(ormic::HasPropertyDeclReader());
    EXPECT_EQ(ormic::FindPropertyDecl(Unit, "TShape", "Plain")->Reader, "FText");
    DonePropertyDeclReader();
    EXPECT_FALSE(ormic::HasPropertyDeclReader());
    EXPECT_THROW(ormic::FindPropertyDecl(Unit, "TShape", "Plain"), Exception);
}

}  // namespace
}  // namespace pellam
