#include "tavrin/projects/files/TransactionList.h"

#include <gmock/gmock.h>

#include "base/Format.h"

using namespace tavrin;
using testing::ElementsAre;

namespace {

/// The changes happen a millisecond apart.
TTransactionList LogOf(const TStrings& changes) {
    TTransactionList log;
    for (int time = 0; const std::string& change : changes)
        log.Add(Format("2010/05/04 10:11:12.%.3d,%s", time++, change));
    return log;
}

TEST(TransactionList, TellsWhatBecameOfAFile) {
    const struct {
        TStrings changes;
        const char* name;
        std::optional<TFileTransaction> expected;
    } cases[] = {
        {{"A=B"}, "A", std::nullopt},
        {{"A=B", "B=C"}, "C", TFileTransaction{"A", "C"}},
        {{"A=B", "B=A"}, "A", TFileTransaction{"A", "A"}},
        {{"=A", "A=B", "B=C"}, "C", TFileTransaction{"", "C"}},
        {{"A=B", "=A"}, "B", TFileTransaction{"A", "B"}},  // another file took the old name
        {{"=A", "A="}, "A", TFileTransaction{"A", ""}},
        {{"A=", "=A"}, "A", TFileTransaction{"", "A"}},
    };
    for (const auto& [changes, name, expected] : cases)
        EXPECT_EQ(LogOf(changes).GetFileTransaction(name), expected) << Join(changes, " ");
}

TEST(TransactionList, StoresItsLinesInOrderOfTimeAndSkipsDamagedOnes) {
    TTransactionList log;
    for (auto line : {"2010/05/04 10:11:12.500,A=", "2010/05/04 10:11:12.000.123,B=C", "2010/05/04 10:11:12,=D", "x"})
        log.Add(line);
    EXPECT_THAT(log.GetItems(), ElementsAre("2010/05/04 10:11:12.123,B=C", "2010/05/04 10:11:12.500,A="));
}

TEST(TransactionList, ACommitForgetsWhatWasAskedFor) {
    auto log = LogOf({"=A", "B=", "C=D"});
    log.BeginUpdate();
    auto files = log.GetAddedDeletedFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1]->GetFileName(), "B");
    EXPECT_EQ(files[1]->GetTransactionType(), TOTATransactionType::Delete);
    log.EndUpdate(true);
    EXPECT_EQ(log.GetItems().size(), 1u);
    EXPECT_EQ(log.GetFileTransactionList("D").at(0)->GetOldFileName(), "C");
}

}  // namespace
