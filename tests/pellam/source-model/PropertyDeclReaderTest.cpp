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
    { what the shape shows (* its caption *) }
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

// A class's own methods and properties in source order, each with its declaration on one line without the comment
// before it, its section and its type; the nested class's stay its own, and a class that is not declared has none.
TEST(PropertyDeclReader, ListsTheClasssOwnMethodsAndPropertiesAsDeclared) {
    const auto members = ReadClassMembers(Unit, "tshape");
    ASSERT_TRUE(members);
    std::vector<std::string> methods, properties;
    for (const auto& method : members->Methods)
        methods.push_back(method.Visibility + " | " + method.Name + " | " + method.Declaration + " | " + method.Type);
    for (const auto& property : members->Properties)
        properties.push_back(property.Visibility + " | " + property.Name + " | " + property.Declaration + " | " +
                             property.Type + " | " + Shown(property.Property));
    EXPECT_THAT(methods,
                testing::ElementsAre("private | GetText | function GetText: string; | string",
                                     "private | GetLabel | function GetLabel(Index: Integer): string; | string",
                                     "private | GetItem | function GetItem(I: Integer): string; | string"));
    EXPECT_THAT(
        properties,
        testing::ElementsAre(
            "public | Text | property Text: string read GetText write FText; | string | GetText",
            "public | Plain | property Plain: string read FText; | string | FText",
            "public | Left | property Left: Integer read FBounds.Left; | Integer | FBounds.Left",
            "public | First | property First: string index 1 read GetLabel; | string | GetLabel index 1",
            "public | Last | property Last: string index Ord('9') - 48 read GetLabel write SetLabel; | string | "
            "GetLabel index Ord('9') - 48",
            "public | Items | property Items[I: Integer]: string read GetItem; | string | GetItem [params]",
            "public | Type | property &Type: Integer read FType; | Integer | FType",
            "public | Visible | property Visible; |  | "));
    const auto nested = ReadClassMembers(Unit, "TShape.TPart");
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->Methods.empty());
    ASSERT_EQ(nested->Properties.size(), 1U);
    EXPECT_EQ(nested->Properties[0].Name, "Height");
    EXPECT_FALSE(ReadClassMembers(Unit, "TSquare"));
}

// Installed, it is the debugger's reader until it is taken away again.
TEST(PropertyDeclReader, IsTheDebuggersReaderWhileInstalled) {
    InitPropertyDeclReader();
    ASSERT_TRUE(ormic::HasPropertyDeclReader());
    EXPECT_EQ(ormic::FindPropertyDecl(Unit, "TShape", "Plain")->Reader, "FText");
    EXPECT_EQ(ormic::FindClassMembers(Unit, "TShape")->Properties.size(), 8U);
    DonePropertyDeclReader();
    EXPECT_FALSE(ormic::HasPropertyDeclReader());
    EXPECT_FALSE(ormic::HasClassMembersReader());
    EXPECT_THROW(ormic::FindPropertyDecl(Unit, "TShape", "Plain"), Exception);
    EXPECT_THROW(ormic::FindClassMembers(Unit, "TShape"), Exception);
}

}  // namespace
}  // namespace pellam
