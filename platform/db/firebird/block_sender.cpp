// The connection's worker that sends a bulk writer's full block while the writer's caller goes on.
#include "platform/db/firebird/block_sender.h"

#include <chrono>

namespace plat::db::fb {

namespace {

// How long a side waits awake before it sleeps: longer than a block's round trip on a quiet
// network, and short enough that an idle writer gives its processor back at once.
constexpr std::chrono::microseconds kAwake{1500};

// Waits awake until \p done answers true or kAwake has passed; answers whether it did.
template <class Done> bool waitAwake(Done&& done) {
    const auto until = std::chrono::steady_clock::now() + kAwake;
    for (int spin = 0;; ++spin) {
        if (done())
            return true;
        if ((spin & 63) == 63 && std::chrono::steady_clock::now() >= until)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

} // namespace

BlockSender::~BlockSender() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWorkPosted.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void BlockSender::submit(std::function<void()> work) {
    settle();
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mThread.joinable())
            mThread = std::thread([this] { run(); });
        mWork = std::move(work);
        mBusy.store(true, std::memory_order_release);
        mPosted.store(true, std::memory_order_release);
        wake = mWorkerAsleep;
    }
    if (wake)
        mWorkPosted.notify_one();
}

void BlockSender::settle() {
    // What the work wrote is seen here: the worker clears the flag after the work, with release.
    const auto idle = [this] { return !mBusy.load(std::memory_order_acquire); };
    if (idle() || waitAwake(idle))
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    mCallerAsleep = true;
    mWorkDone.wait(lock, idle);
    mCallerAsleep = false;
}

void BlockSender::run() {
    for (;;) {
        waitAwake([this] { return mPosted.load(std::memory_order_acquire); });
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mWork && !mStop) {
            mWorkerAsleep = true;
            mWorkPosted.wait(lock, [this] { return mStop || mWork; });
            mWorkerAsleep = false;
        }
        if (!mWork) // stopping, with nothing left to do
            return;
        std::function<void()> work = std::move(mWork);
        mWork = nullptr;
        mPosted.store(false, std::memory_order_relaxed);
        lock.unlock();
        work();
        lock.lock();
        mBusy.store(false, std::memory_order_release);
        if (mCallerAsleep)
            mWorkDone.notify_all();
    }
}

} // namespace plat::db::fb
