#pragma once

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tamsel/GestureDesign.h"
#include "tests/support/Gui.h"

namespace tamsel {

/// The gesture editors over a design library of the bridge and Tessel alone.
class GestureEditors : public testing::Test {
protected:
    void SetUp() override {
        Runtime.Use(Builder.Build({}));
        SetGestureLibrary([this]() -> const design::TDesignLibrary& { return Runtime.Library(); });
    }
    /// What a test exported on its way to the disk ends while its folder is still there, and any failure of it is
    /// the test's, not the next one's.
    void TearDown() override {
        SetGestureLibrary({});
        FinishWritesAside();
        ProcessPostedCalls();
    }

    /// A stroke through the corners, with a point every few pixels, as a mouse draws it.
    static TGesturePoints Stroke(const TGesturePoints& corners) {
        TGesturePoints stroke{corners.front()};
        for (size_t i = 1; i < corners.size(); ++i)
            for (int step = 1; step <= 10; ++step)
                stroke.push_back({corners[i - 1].X + (corners[i].X - corners[i - 1].X) * step / 10,
                                  corners[i - 1].Y + (corners[i].Y - corners[i - 1].Y) * step / 10});
        return stroke;
    }

    const bool Started = (NeedApplication(), true);
    TTempDirectory Temporary;
    ormic::TDesignLibraryBuilder Builder{Temporary / "design"};
    design::TDesignRuntime Runtime{Temporary / "cache"};
};

}  // namespace tamsel
