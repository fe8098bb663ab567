#include <gmock/gmock.h>

#include <thread>

#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/compiler/CompiledUnits.h"

namespace pellam {
namespace {

TEST(CompiledUnits, TheCompilersOwnUnitsReachCodeInsightWhileThePersonalityIsLoaded) {
    ASSERT_FALSE(ormic::insight::DefaultCompiledUnitSource());
    InitCompiledUnits();
    const auto source = ormic::insight::DefaultCompiledUnitSource();
    ASSERT_TRUE(source);
    std::shared_ptr<const ormic::insight::TCodeUnit> classes;
    std::thread([&] { classes = source->Find("Classes", {}); }).join();
    ASSERT_TRUE(classes);
    EXPECT_TRUE(classes->Interface.Find("TStringList"));
    DoneCompiledUnits();
    EXPECT_FALSE(ormic::insight::DefaultCompiledUnitSource());
}

}  // namespace
}  // namespace pellam
