#include <thread>

#include <gtest/gtest.h>

#include "compiler/insight/CodeSymbols.h"

namespace ormic::insight {
namespace {

TEST(SpotFile, SpotsOfOneFileHoldItsNameOnceAndCompareByText) {
    const std::string name = "/projects/shapes/shapes.pas";
    const TSourceSpot first{name, 1, 1}, second{name, 2, 5};
    EXPECT_EQ(first.File.str().data(), second.File.str().data());

    const TSourceSpot other{"/projects/shapes/other.pas", 3, 1}, again{name, 4, 1};
    EXPECT_NE(other.File, first.File);
    EXPECT_EQ(again.File, first.File);
    EXPECT_EQ(again.File, name);

    TSpotFile elsewhere;
    std::thread([&] { elsewhere = TSpotFile(name); }).join();
    EXPECT_EQ(elsewhere, first.File);
    EXPECT_EQ("@" + elsewhere, "@" + name);
}

TEST(SpotFile, NoFileIsEmpty) {
    const TSourceSpot unknown;
    EXPECT_TRUE(unknown.File.empty());
    EXPECT_EQ(unknown.File.str(), "");
    EXPECT_EQ(unknown.File, TSpotFile(""));
    EXPECT_NE(unknown.File, TSpotFile("a.pas"));
}

TEST(SparseText, CopiesAreTheirOwnAndEmptyTextHoldsNothing) {
    TCodeSymbol property{.Kind = TSymbolKind::Property, .Name = "Count"};
    property.Property.Edit().Reader = std::string("GetCount");
    TCodeSymbol copy = property;
    copy.Property.Edit().Reader = "FCount";
    EXPECT_EQ(property.Property->Reader, "GetCount");
    EXPECT_EQ(" read " + copy.Property->Reader, " read FCount");
    copy.Property.Edit().Reader = "";
    EXPECT_TRUE(copy.Property->Reader.empty());
    EXPECT_EQ(copy.Property->Reader.str(), "");
    EXPECT_TRUE(property.Property->Writer.empty());

    // A symbol that is no property holds no parts of one, and its copies hold none either.
    TCodeSymbol field{.Kind = TSymbolKind::Field, .Name = "FCount"};
    TCodeSymbol fieldCopy = field;
    EXPECT_EQ(field.Property.Get(), nullptr);
    EXPECT_EQ(fieldCopy.Property.Get(), nullptr);
    EXPECT_TRUE(fieldCopy.Property->Reader.empty());
    EXPECT_TRUE(fieldCopy.Property->Indexes.empty());
}

TEST(SparseShared, CopiesShareThePartAndOneLeftOutHoldsNothing) {
    TCodeSymbol type{.Kind = TSymbolKind::Type, .Name = "TPoint"};
    type.Definition = std::make_shared<TCodeType>();
    type.Definition->Kind = TTypeKind::Record;
    TCodeSymbol copy = type;
    EXPECT_EQ(copy.Definition.get(), type.Definition.get());
    EXPECT_EQ(type.Definition.Shared().use_count(), 2);

    // Another part for the copy leaves the original's as it was; so does giving the copy itself.
    copy.Definition = std::make_shared<TCodeType>();
    EXPECT_EQ(type.Definition->Kind, TTypeKind::Record);
    EXPECT_EQ(copy.Definition->Kind, TTypeKind::Unknown);
    const TCodeType* before = copy.Definition.get();
    const TCodeSymbol& itself = copy;
    copy = itself;
    EXPECT_EQ(copy.Definition.get(), before);
    copy.Definition = nullptr;
    EXPECT_FALSE(copy.Definition);
    EXPECT_EQ(type.Definition.Shared().use_count(), 1);

    // A type named, not written in place, has no part, and reads as a null pointer.
    const TTypeRef named{.Name = "Integer", .Inline = {}}, namedCopy = named;
    EXPECT_FALSE(namedCopy.Inline);
    EXPECT_EQ(namedCopy.Inline.get(), nullptr);
    EXPECT_EQ(static_cast<const std::shared_ptr<TCodeType>&>(namedCopy.Inline), nullptr);
    EXPECT_EQ(namedCopy.Name, "Integer");
}

TEST(CodeScope, FindsEveryDeclarationOfANameInOrderWithoutRegardToCase) {
    TCodeUnit unit;
    for (const char* name : {"Draw", "Count", "DRAW", "Area", "draw", "Größe"})
        unit.Interface.Symbols.push_back({.Kind = TSymbolKind::Routine, .Name = name});
    unit.Link();
    const auto& scope = unit.Interface;

    std::vector<std::string> found;
    for (const TCodeSymbol* symbol : scope.FindAll("dRaW")) found.push_back(symbol->Name);
    EXPECT_EQ(found, (std::vector<std::string>{"Draw", "DRAW", "draw"}));
    EXPECT_EQ(scope.Find("draw"), &scope.Symbols[4]);
    EXPECT_EQ(scope.Find("AREA"), &scope.Symbols[3]);
    EXPECT_EQ(scope.Find("Größe"), &scope.Symbols[5]);
    EXPECT_EQ(scope.Find("GRÖSSE"), nullptr);
    EXPECT_EQ(scope.Find("Dra"), nullptr);

    TCodeScope handler;
    handler.Symbols.push_back({.Kind = TSymbolKind::Variable, .Name = "E"});
    handler.Index.emplace(IdentKey("E"), 0);
    EXPECT_EQ(handler.Find("e"), &handler.Symbols[0]);
}

}  // namespace
}  // namespace ormic::insight
