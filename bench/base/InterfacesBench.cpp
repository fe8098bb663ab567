#include <benchmark/benchmark.h>

#include "base/Interfaces.h"

namespace {

struct IFolder : virtual IInterface {
    virtual int Depth() = 0;
};
struct IFileEntry : virtual IInterface {
    virtual int Size() = 0;
};
struct IUnitEntry : virtual IInterface {};

/// A node of a project's tree as it is made by the thousand: a few interfaces, none a folder.
struct TFileNode : IFileEntry, IUnitEntry {
    int Size() override { return 1; }
};

/// One that answers for a folder through a delegate.
struct TDelegatingNode : IFileEntry {
    int Size() override { return 1; }
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Folder); }

    struct TFolder : IFolder {
        int Depth() override { return 1; }
    };
    Ref<TFolder> Folder = New<TFolder>();
};

/// What asking an object for an interface it has not costs, as sorting or placing thousands of nodes does for each.
// Measured (release, a load of 31 to 36 on 15 processors, processor time, the old and the new query beside each other
// in one program, three runs): 144 to 146 ns where a failed query cast the object twice, once in Supports and again
// in the query of its delegates; 77 to 79 ns with the object cast once and its delegates alone asked after it. A
// query a delegate answers went from 129 to 96 to 99 ns; one the object answers costs 52 to 54 ns, its one cast.
void AFailedQuery(benchmark::State& state) {
    const Ref<IFileEntry> node = New<TFileNode>();
    for (auto _ : state)
        benchmark::DoNotOptimize(Supports<IFolder>(node));
}

/// And one that an object's own interface answers, or its delegate's.
void AQueryTheObjectAnswers(benchmark::State& state) {
    const Ref<IFileEntry> node = New<TFileNode>();
    for (auto _ : state)
        benchmark::DoNotOptimize(Supports<IUnitEntry>(node));
}

void AQueryADelegateAnswers(benchmark::State& state) {
    const Ref<IFileEntry> node = New<TDelegatingNode>();
    for (auto _ : state)
        benchmark::DoNotOptimize(Supports<IFolder>(node));
}

BENCHMARK(AFailedQuery);
BENCHMARK(AQueryTheObjectAnswers);
BENCHMARK(AQueryADelegateAnswers);

}  // namespace
