#pragma once

#include <gtest/gtest.h>

#include <QThreadPool>
#include <chrono>
#include <latch>
#include <semaphore>
#include <thread>

#include "tests/support/Gui.h"

/// Holds each of Qt's pooled threads busy for as long as it lives, or until 20 s have passed: a paint that hands a fill
/// to the pool and waits for it is let go then, and Waited() tells.
class THeldPool {
public:
    THeldPool() : FPool(*QThreadPool::globalInstance()) {
        for (int thread = 0; thread < FPool.maxThreadCount(); ++thread)
            FPool.start([this] { FHeld.wait(); });
        FRelease = std::jthread([this] {
            FWaited = !FPainted.try_acquire_for(std::chrono::seconds(20));
            FHeld.count_down();
        });
        EXPECT_TRUE(WaitUntil([this] { return FPool.activeThreadCount() == FPool.maxThreadCount(); }));
    }
    ~THeldPool() { Waited(); }

    bool Waited() {
        if (FRelease.joinable()) {
            FPainted.release();
            FRelease.join();
            FPool.waitForDone();
        }
        return FWaited;
    }

private:
    QThreadPool& FPool;
    std::latch FHeld{1};
    std::binary_semaphore FPainted{0};
    bool FWaited = false;
    std::jthread FRelease;
};
