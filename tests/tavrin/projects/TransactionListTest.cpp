/*
 * Feeds lines of a time and a change, written as old name, equals sign, new name, to the
 * transaction list and checks what it makes of them. An empty old name means an added file, an
 * empty new name a deleted one. The tests cover following a file through its renames, order and
 * damaged lines, text that is read and written again, and what a commit removes.
 */
#include "tavrin/projects/files/TransactionList.h"

#include <gmock/gmock.h>

#include "base/Format.h"

using namespace tavrin;
using testing::ElementsAre;

namespace {

/// The changes happen a millisecond apart.
TTransactionList LogOf(const TStrings& changes) {
    TTransactionList log;
    // The counter fills the fraction, .000, .001 and so on, so the order of the changes is also
    // their order in time.
    for (int time = 0; const std::string& change : changes)
        log.Add(Format("2010/05/04 10:11:12.%.3d,%s", time++, change));
    return log;
}

TEST(TransactionList, TellsWhatBecameOfAFile) {
    // A file is asked for by its last name: after A=B nothing is known of A, while A=B and B=C
    // lead from C back to A. Where a name was used twice the later file counts, so A deleted and
    // added again is an addition.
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
    // The line for 12.500 is added first and comes out second. No fraction, an empty fraction and
    // a line without a time are skipped.
    TTransactionList log;
    for (auto line : {"2010/05/04 10:11:12.500,A=", "2010/05/04 10:11:12.000.123,B=C", "2010/05/04 10:11:12,=D",
                      "2010/05/04 10:11:12.,=E", "x"})
        log.Add(line);
    // What followed the time's last "." is kept as it was and written after the time again.
    EXPECT_THAT(log.GetItems(), ElementsAre("2010/05/04 10:11:12.000.123,B=C", "2010/05/04 10:11:12.000.500,A="));
}

TEST(TransactionList, ALineReadAndWrittenAgainReadsBackToTheSameItem) {
    TTransactionItem made{"P.pas", "", EncodeDateTime({2010, 5, 4, 10, 11, 12, 123})};
    EXPECT_EQ(made.GetText(), "2010/05/04 10:11:12.123,=P.pas");
    // Reading keeps ".123" apart as the extension, so the text gains ".000" the first time it is
    // written again. From then on it stays the same, and the time is the same throughout.
    const TTransactionItem read = TTransactionItem::FromText(made.GetText());
    EXPECT_EQ(read.Ext, ".123");
    EXPECT_EQ(read.GetText(), "2010/05/04 10:11:12.000.123,=P.pas");
    EXPECT_EQ(read.Time, made.Time);
    const TTransactionItem again = TTransactionItem::FromText(read.GetText());
    EXPECT_EQ(again.Time, made.Time);
    EXPECT_EQ(again.GetText(), read.GetText());
}

TEST(TransactionList, ACommitForgetsWhatWasAskedFor) {
    auto log = LogOf({"=A", "B=", "C=D"});
    log.BeginUpdate();
    // Gives the addition and the deletion but not the rename. The commit below removes these two,
    // and C=D is the one item left.
    auto files = log.GetAddedDeletedFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1]->GetFileName(), "B");
    EXPECT_EQ(files[1]->GetTransactionType(), TOTATransactionType::Delete);
    log.EndUpdate(true);
    EXPECT_EQ(log.GetItems().size(), 1u);
    EXPECT_EQ(log.GetFileTransactionList("D").at(0)->GetOldFileName(), "C");
}

}  // namespace
