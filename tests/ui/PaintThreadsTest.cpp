#include "ui/PaintThreads.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>
#include <filesystem>
#include <fstream>

#include "tests/support/Gui.h"

namespace {

/// The threads of Qt's pool that the process has, by the name that the pool gives them.
int PoolThreads() {
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        threads += name == "Thread (pooled)";
    }
    return threads;
}

// Made, they stay: a tall gradient, which the raster engine fills in bands on them, makes none on the main thread.
TEST(PaintThreads, ThePoolMakesAllItsThreadsAsideAndATallFillFindsThemMade) {
    NeedApplication();
    QThreadPool& pool = *QThreadPool::globalInstance();
    StartPaintThreads();
    EXPECT_EQ(pool.expiryTimeout(), -1);
    ASSERT_TRUE(WaitUntil([&] { return PoolThreads() == pool.maxThreadCount() && pool.activeThreadCount() == 0; }))
        << PoolThreads() << " of " << pool.maxThreadCount();
    QImage picture(64, 2000, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QLinearGradient gradient(0, 0, 64, 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::darkGray);
    QPainter(&picture).fillRect(picture.rect(), gradient);
    EXPECT_EQ(PoolThreads(), pool.maxThreadCount());
    // Every band is filled.
    EXPECT_EQ(picture.pixel(32, 1999), picture.pixel(32, 0));
    EXPECT_EQ(qAlpha(picture.pixel(32, 1999)), 255);
}

}  // namespace
