#include <QThread>
#include <QThreadPool>

#include "base/Format.h"
#include "pellam/packages/palette/PaletteIcons.h"
#include "tests/journeys/Journey.h"
#include "tests/support/SlowDrawings.h"

namespace {

using StartAndEnd = Journey;

// The palette decodes the drawings of its icons aside as it paints: an IDE closed as soon as its window shows, with
// drawings still being decoded, ends as it should, the statics of its packages with it.
TEST_F(StartAndEnd, AnIDEClosedAsItsWindowShowsWhileThePalettesDrawingsAreDecodedEndsCleanly) {
    const std::string folder = Path("drawings");
    constexpr int Drawings = 40;
    fake::WriteSlowDrawings(folder, Drawings);
    Run({"-NS"}, [&] {
        pellam::AddPaletteIconFolder(folder);
        pellam::TBitmapsMadeAside aside(nullptr);
        for (int made = 0; made < Drawings; ++made)
            EXPECT_FALSE(pellam::LoadPaletteBitmap(Format("TDrawn%d", made), pellam::pisMedium, false));
        EXPECT_TRUE(aside.Pending());
    });
}

// Until its first idle moment the IDE keeps the pool that paints hand their fills to at one thread, made aside, and
// makes the rest aside then: however late the machine starts the one's making, the pool ends with its full size.
TEST_F(StartAndEnd, ThePoolThatPaintsHandTheirFillsToHasItsFullSizeOnceTheIDEHasBeenIdle) {
    Run({"-NS"}, [&] {
        WaitFor([] { return QThreadPool::globalInstance()->maxThreadCount() == QThread::idealThreadCount(); });
    });
}

}  // namespace
