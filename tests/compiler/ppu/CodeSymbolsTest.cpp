/*
 * Checks the compact values that code insight builds its symbols from. TSpotFile keeps one copy of
 * each file name, TSymbolName holds identifier text, and TCodeSymbol leaves out parts that have
 * nothing to say. The tests look past equal values at pointers, use counts and moved-from objects,
 * since sharing and ownership are what these types promise. Scope lookups go through an index that
 * Link builds after the symbols are in place.
 */
#include <thread>

#include <gtest/gtest.h>

#include "compiler/insight/CodeSymbols.h"

namespace ormic::insight {
namespace {

TEST(SpotFile, SpotsOfOneFileHoldItsNameOnceAndCompareByText) {
    const std::string name = "/projects/shapes/shapes.pas";
    const TSourceSpot first{name, 1, 1}, second{name, 2, 5};
    // Equal addresses, not just equal text, show that both spots use one stored name.
    EXPECT_EQ(first.File.str().data(), second.File.str().data());

    const TSourceSpot other{"/projects/shapes/other.pas", 3, 1}, again{name, 4, 1};
    EXPECT_NE(other.File, first.File);
    EXPECT_EQ(again.File, first.File);
    EXPECT_EQ(again.File, name);

    TSpotFile elsewhere;
    // The name made on another thread must equal the one made here. The join comes before
    // elsewhere is read, as the thread writes it.
    std::thread([&] { elsewhere = TSpotFile(name); }).join();
    EXPECT_EQ(elsewhere, first.File);
    EXPECT_EQ("@" + elsewhere, "@" + name);
}

TEST(SpotFile, ManyFilesEachReadBackTheirOwnName) {
    // More than one block of the pool's numbers.
    std::vector<TSpotFile> files;
    for (int i = 0; i < 5000; ++i) files.emplace_back("/projects/many/unit" + std::to_string(i) + ".pas");
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(files[size_t(i)].str(), "/projects/many/unit" + std::to_string(i) + ".pas");
        // Making the name again must lead to the entry made earlier, even after the pool has grown
        // by thousands of names.
        ASSERT_EQ(files[size_t(i)], TSpotFile("/projects/many/unit" + std::to_string(i) + ".pas"));
    }
    EXPECT_NE(files[0], files[4999]);
}

TEST(SpotFile, NoFileIsEmpty) {
    const TSourceSpot unknown;
    EXPECT_TRUE(unknown.File.empty());
    EXPECT_EQ(unknown.File.str(), "");
    // A spot without a file and one made from an empty name are the same value, so empty() is
    // enough to test for both.
    EXPECT_EQ(unknown.File, TSpotFile(""));
    EXPECT_NE(unknown.File, TSpotFile("a.pas"));
}

/// Names held in place and in a block of their own read back whole and end in a null byte, through copies, moves
/// and assignments, one from a part of itself among them.
TEST(SymbolName, ReadsBackAsWrittenInPlaceAndHeld) {
    // The neighbouring lengths 14, 15 and 16 would show a slip of one in the size or the closing
    // null byte if the change from in place to held falls among them.
    const std::string names[] = {"", "A", std::string(14, 'b'), std::string(15, 'c'), std::string(16, 'd'),
                                 "TVeryLongClassNameOfSomeGeneratedUnit.Method"};
    for (const std::string& name : names) {
        const TSymbolName made(name);
        EXPECT_EQ(made.view(), name);
        EXPECT_EQ(made.size(), name.size());
        EXPECT_EQ(made.empty(), name.empty());
        EXPECT_STREQ(made.c_str(), name.c_str());

        TSymbolName copy = made;
        EXPECT_EQ(copy, made);
        TSymbolName moved = std::move(copy);
        EXPECT_EQ(moved.view(), name);
        EXPECT_TRUE(copy.empty());  // What a name was moved from is empty.
        // A moved-from name must also take a new value, not just read as empty.
        copy = moved;
        EXPECT_EQ(copy.view(), name);

        // substr(1) throws on an empty string. For "A" it gives an empty text, which is tried as
        // well.
        if (!name.empty()) {
            // The view points into the storage of moved itself, so the assignment must not release
            // or overwrite that text before it has been copied.
            moved = moved.view().substr(1);
            EXPECT_EQ(moved.view(), name.substr(1));
        }
        moved = "X";
        EXPECT_EQ(moved.str(), "X");
    }
}

TEST(SymbolName, ComparesAndJoinsAsItsText) {
    const TSymbolName name("TList");
    EXPECT_TRUE(name == "TList");
    EXPECT_TRUE(name == std::string("TList"));
    // A beginning of the name is not equal to it: the length counts.
    EXPECT_FALSE(name == "TLis");
    EXPECT_LT(TSymbolName("Alpha"), TSymbolName("Beta"));
    EXPECT_EQ(name + ".Add", "TList.Add");
    EXPECT_EQ("type " + name, "type TList");
    EXPECT_EQ(std::string(name), "TList");
    // SameIdent ignores case, as Pascal does for identifiers.
    EXPECT_TRUE(SameIdent(name, "tlist"));
}

TEST(SparseText, CopiesAreTheirOwnAndEmptyTextHoldsNothing) {
    TCodeSymbol property{.Kind = TSymbolKind::Property, .Name = "Count"};
    property.EditProperty().Reader = std::string("GetCount");
    TCodeSymbol copy = property;
    // The property part is copied in depth: changing the copy's reader must leave GetCount in the
    // original.
    copy.EditProperty().Reader = "FCount";
    EXPECT_EQ(property.Property().Reader, "GetCount");
    EXPECT_EQ(" read " + copy.Property().Reader, " read FCount");
    copy.EditProperty().Reader = "";
    EXPECT_TRUE(copy.Property().Reader.empty());
    EXPECT_EQ(copy.Property().Reader.str(), "");
    EXPECT_TRUE(property.Property().Writer.empty());

    // A symbol that is no property holds no parts of one, and its copies hold none either.
    TCodeSymbol field{.Kind = TSymbolKind::Field, .Name = "FCount"};
    TCodeSymbol fieldCopy = field;
    EXPECT_EQ(field.PropertyToChange(), nullptr);
    EXPECT_EQ(fieldCopy.PropertyToChange(), nullptr);
    // Property() can be read even where PropertyToChange() gives null; it then shows empty texts
    // and no indexes.
    EXPECT_TRUE(fieldCopy.Property().Reader.empty());
    EXPECT_TRUE(fieldCopy.Property().Indexes.empty());

    // The comment and the value share one part, which empty texts leave out; copies are their own.
    field.SetComment("");
    field.SetValue("");
    EXPECT_EQ(field.Parts.Get(), nullptr);
    field.SetComment("how many");
    TCodeSymbol commented = field;
    // The copy gets a value while the original, which had the same part's content, still has none.
    commented.SetValue("0");
    EXPECT_EQ(field.Comment(), "how many");
    EXPECT_EQ(field.Value(), "");
    EXPECT_EQ(commented.Comment(), "how many");
    EXPECT_EQ(commented.Value(), "0");
}

TEST(SparseShared, CopiesShareThePartAndOneLeftOutHoldsNothing) {
    TCodeSymbol type{.Kind = TSymbolKind::Type, .Name = "TPoint"};
    type.Definition = std::make_shared<TCodeType>();
    type.Definition->Kind = TTypeKind::Record;
    TCodeSymbol copy = type;
    EXPECT_EQ(copy.Definition.get(), type.Definition.get());
    // The owners are type and copy. Shared() gives the pointer by reference, since a returned copy
    // would make the count three.
    EXPECT_EQ(type.Definition.Shared().use_count(), 2);

    // Another part for the copy leaves the original's as it was; so does giving the copy itself.
    copy.Definition = std::make_shared<TCodeType>();
    EXPECT_EQ(type.Definition->Kind, TTypeKind::Record);
    EXPECT_EQ(copy.Definition->Kind, TTypeKind::Unknown);
    const TCodeType* before = copy.Definition.get();
    const TCodeSymbol& itself = copy;
    // Assigning a part to itself must not let go of it before taking it again.
    copy = itself;
    EXPECT_EQ(copy.Definition.get(), before);
    copy.Definition = nullptr;
    EXPECT_FALSE(copy.Definition);
    // The copy gave up its share when it got another part, so only type is left as owner.
    EXPECT_EQ(type.Definition.Shared().use_count(), 1);

    // A type named, not written in place, has no part, and reads as a null pointer.
    const TTypeRef named{.Name = "Integer", .Inline = {}}, namedCopy = named;
    EXPECT_FALSE(namedCopy.Inline);
    EXPECT_EQ(namedCopy.Inline.get(), nullptr);
    // The conversion gives a reference to a shared_ptr, even where no part is stored.
    EXPECT_EQ(static_cast<const std::shared_ptr<TCodeType>&>(namedCopy.Inline), nullptr);
    EXPECT_EQ(namedCopy.Name, "Integer");
}

TEST(CodeScope, FindsEveryDeclarationOfANameInOrderWithoutRegardToCase) {
    TCodeUnit unit;
    for (const char* name : {"Draw", "Count", "DRAW", "Area", "draw", "Größe"})
        unit.Interface.Symbols.push_back({.Kind = TSymbolKind::Routine, .Name = name});
    // Link comes after the last symbol is added, so that the index covers all six.
    unit.Link();
    const auto& scope = unit.Interface;

    std::vector<std::string> found;
    for (const TCodeSymbol* symbol : scope.FindAll("dRaW")) found.push_back(symbol->Name);
    EXPECT_EQ(found, (std::vector<std::string>{"Draw", "DRAW", "draw"}));
    // Of several declarations Find gives the last, here number 4, while FindAll keeps them in
    // order: 0, 2, 4.
    EXPECT_EQ(scope.Find("draw"), &scope.Symbols[4]);
    EXPECT_EQ(scope.Find("AREA"), &scope.Symbols[3]);
    EXPECT_EQ(scope.Find("Größe"), &scope.Symbols[5]);
    // SS is not taken for ß, and the beginning of a name does not match either.
    EXPECT_EQ(scope.Find("GRÖSSE"), nullptr);
    EXPECT_EQ(scope.Find("Dra"), nullptr);

    TCodeScope handler;
    handler.Symbols.push_back({.Kind = TSymbolKind::Variable, .Name = "E"});
    // A scope filled by hand, without Link, needs its own index entry: the folded name and the
    // symbol's position, here 0. That is why "e" finds "E".
    handler.Index.emplace(IdentKey("E"), 0);
    EXPECT_EQ(handler.Find("e"), &handler.Symbols[0]);
}

}  // namespace
}  // namespace ormic::insight
