#include <gmock/gmock.h>

#include "compiler/insight/CodeSymbols.h"

namespace ormic::insight {
namespace {

using namespace testing;

/// Names held in place and in a block of their own read back whole and end in a null byte, through copies, moves
/// and assignments, one from a part of itself among them.
TEST(SymbolName, ReadsBackAsWrittenInPlaceAndHeld) {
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
        copy = moved;
        EXPECT_EQ(copy.view(), name);

        if (!name.empty()) {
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
    EXPECT_FALSE(name == "TLis");
    EXPECT_LT(TSymbolName("Alpha"), TSymbolName("Beta"));
    EXPECT_EQ(name + ".Add", "TList.Add");
    EXPECT_EQ("type " + name, "type TList");
    EXPECT_EQ(std::string(name), "TList");
    EXPECT_TRUE(SameIdent(name, "tlist"));
}

}  // namespace
}  // namespace ormic::insight
