// The connection's worker that sends a bulk writer's full block while the writer's caller goes on.
#include "platform/db/firebird/block_sender.h"

namespace plat::db::fb {

namespace {

using Clock = std::chrono::steady_clock;

// Waits awake until \p done answers true or \p budget has passed; answers whether it did.
template <class Done> bool waitAwake(Done&& done, std::chrono::microseconds budget) {
    const auto until = Clock::now() + budget;
    for (int spin = 0;; ++spin) {
        if (done())
            return true;
        if ((spin & 63) == 63 && Clock::now() >= until)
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
    post(std::move(work), true);
}

void BlockSender::run(const std::function<void()>& work) {
    if (onOwnThread()) {
        work();
        return;
    }
    std::exception_ptr error;
    post(
        [&] {
            // The caller's thread rethrows it: nothing may leave the sender's thread.
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        },
        false);
    settle();
    if (error)
        std::rethrow_exception(error);
}

void BlockSender::post(std::function<void()> work, bool predicted) {
    settle();
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mThread.joinable()) {
            mThread = std::thread([this] { run(); });
            mThreadId = mThread.get_id();
        }
        mWork = std::move(work);
        mHandedOver = Clock::now();
        mPredicted = predicted;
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
    if (idle())
        return;
    // A block usually takes about as long as the ones before it: asleep until shortly before then.
    if (mPredicted) {
        const auto wake =
            mHandedOver + std::chrono::nanoseconds(mExpectedNs.load(std::memory_order_relaxed)) - kAwake / 2;
        if (Clock::now() < wake) {
            std::unique_lock<std::mutex> lock(mMutex);
            ++mCallersAsleep;
            mWorkDone.wait_until(lock, wake, idle);
            --mCallersAsleep;
        }
    }
    if (idle() || waitAwake(idle, mPredicted ? kAwake : kCallAwake))
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    ++mCallersAsleep;
    while (!mWorkDone.wait_for(lock, kWatchInterval, idle)) {
        if (!mWatch)
            continue;
        const Clock::duration since = Clock::now() - mHandedOver;
        lock.unlock();
        mWatch(since);
        lock.lock();
    }
    --mCallersAsleep;
}

void BlockSender::run() {
    for (;;) {
        waitAwake([this] { return mPosted.load(std::memory_order_acquire); },
                  mLastPredicted ? kAwake : kCallAwake);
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
        const bool predicted = mPredicted;
        mLastPredicted = predicted;
        mPosted.store(false, std::memory_order_relaxed);
        lock.unlock();
        const auto started = Clock::now();
        work();
        if (predicted) {
            const long long took = std::chrono::nanoseconds(Clock::now() - started).count();
            const long long before = mExpectedNs.load(std::memory_order_relaxed);
            mExpectedNs.store(before == 0 ? took : (3 * before + took) / 4, std::memory_order_relaxed);
        }
        lock.lock();
        mBusy.store(false, std::memory_order_release);
        if (mCallersAsleep > 0)
            mWorkDone.notify_all();
    }
}

} // namespace plat::db::fb
