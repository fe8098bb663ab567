/*
 * Checks the filter string that SourceFileFilters builds from the debugger traits registered with
 * the personality services: the current personality's filter leads, repeated ones are dropped and
 * the any-file entry closes the list.
 */
#include "drossel/engine/DebugFindFile.h"
#include "plugin-api/Debugger.h"
#include "plugin-api/Personalities.h"
#include "tests/tavrin/groups/Groups.h"

namespace drossel::test {
namespace {

using FindFile = tavrin::TGroupTest;

TEST_F(FindFile, TheFindFileDialogOffersEachPersonalitysSourcesOnceItsOwnFirst) {
    struct TTrait : IOTADebuggerTrait {
        explicit TTrait(std::string filter) : Filter(std::move(filter)) {}
        std::string GetDebuggerName() override { return "Test"; }
        std::string GetSourceFileFilter() override { return Filter; }
        std::string Filter;
    };
    const auto services = PersonalityServices();
    const struct {
        const char* personality;
        // The third filter differs from the first only in the case of its name, and the expected
        // string holds just "Alpha", the one registered earlier.
        const char* filter;
    } traits[] = {{"First", "Alpha (*.a)|*.a"}, {"Second", "Beta (*.b)|*.b"}, {"Third", "alpha (*.a)|*.a"}};
    for (const auto& [personality, filter] : traits)
        services->AddPersonalityTrait<IOTADebuggerTrait>(personality, New<TTrait>(filter));
    services->SetCurrentPersonality("Second");
    EXPECT_EQ(SourceFileFilters("/src/unknown.zz"), "Beta (*.b)|*.b|Alpha (*.a)|*.a|Any file (*.*)|*.*");
    // Removes the registrations made above from the services.
    for (const auto& [personality, filter] : traits)
        services->RemovePersonality(personality);
}

}  // namespace
}  // namespace drossel::test
