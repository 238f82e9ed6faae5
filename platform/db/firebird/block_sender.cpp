// The connection's worker that sends a bulk writer's full block while the writer's caller goes on.
#include "platform/db/firebird/block_sender.h"

namespace plat::db::fb {

BlockSender::~BlockSender() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mChanged.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void BlockSender::submit(std::function<void()> work) {
    settle();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mThread.joinable())
            mThread = std::thread([this] { run(); });
        mWork = std::move(work);
        mBusy.store(true, std::memory_order_release);
    }
    mChanged.notify_all();
}

void BlockSender::settle() {
    // What the work wrote is seen here: it ends under the lock before the flag clears.
    if (!mBusy.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return !mBusy.load(std::memory_order_relaxed); });
}

void BlockSender::run() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [this] { return mStop || mWork; });
        if (!mWork) // stopping, with nothing left to do
            return;
        std::function<void()> work = std::move(mWork);
        mWork = nullptr;
        lock.unlock();
        work();
        lock.lock();
        mBusy.store(false, std::memory_order_release);
        mChanged.notify_all();
    }
}

} // namespace plat::db::fb
