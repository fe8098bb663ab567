#include <algorithm>

#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/insight/errors/ErrorInsite.h"
#include "tavrin/structure/StructureViewForm.h"
#include "tests/journeys/Journey.h"
#include "tests/support/Sanitized.h"

namespace tavrin {
namespace {

/// The most of the main thread's CPU that one hold of the window may take; unoptimised, the same work takes some three
/// times as long.
#ifdef NDEBUG
constexpr double MostHeldMs = 50;
#else
constexpr double MostHeldMs = 150;
#endif

class LargeUnitStructure : public Journey {
protected:
    LargeUnitStructure() { LimitRunsTo(300); }

    static TVirtualNode* Row(TVirtualTree& tree, std::string_view caption) {
        for (int index = 0; TVirtualNode* row = tree.Child(nullptr, index); ++index)
            if (tree.OnGetText(*row, 0) == caption)
                return row;
        return nullptr;
    }
};

// A unit of 100,000 routines whose every name but the last's is cut by a stray number, opened from the command line: as
// its first parse ends, its 100,000 errors' marks and the Structure window's folders come without the main thread
// working for more than a moment at a time.
TEST_F(LargeUnitStructure, TheFirstParseOfALargeUnitShowsItsStructureAndErrorsWithoutHoldingTheWindow) {
    if (Sanitized)
        GTEST_SKIP() << "A unit of 100,000 routines is too slow for the sanitized build";
    constexpr int routines = 100'000;
    std::string unit = "unit Big;\n\ninterface\n\nimplementation\n\n";
    for (int routine = 0; routine < routines; ++routine)
        unit += Format("procedure P %d; begin end;\n", routine);
    unit += "procedure Last; begin end;\n\nend.\n";
    const std::string file = Write("Big.pas", unit);
    Run({"-NS", file}, [&] {
        TStructureViewForm& form = *StructureViewForm();
        TVirtualTree& tree = form.Tree();
        WaitFor([&] {
            TVirtualNode* errors = Row(tree, "Errors");
            return Row(tree, "Procedures") && errors && tree.ChildCount(errors) == routines;
        });
        Settle();
        EXPECT_TRUE(Row(tree, "Errors")->Expanded());
        const TEditorLineMarks& marks = FindTopEditView()->GetEditBuffer()->LineMarks();
        for (const int line : {7, 7 + routines - 1})
            EXPECT_TRUE(std::ranges::any_of(
                marks.MarksOf(line),
                [](const auto& mark) { return dynamic_cast<const TErrorMark*>(mark.get()) != nullptr; }))
                << "no error mark on line " << line;
    });
    EXPECT_LT(LongestStallCpu(), MostHeldMs) << "the main thread worked " << LongestStallCpu() << " ms at "
                                             << LongestStallStep() << ": " << LongestStallStack();
}

}  // namespace
}  // namespace tavrin
