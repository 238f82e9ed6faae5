// The connection's worker that sends a bulk writer's full block while the writer's caller goes on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace plat::db::fb {

/// Runs one piece of work on the connection at a time, on a thread of its own, so that a block of
/// rows travels to the server and is stored there while the caller reads, computes and gathers the
/// next rows (submit()). Through a server a block costs a round trip plus the server's work, and the
/// caller would otherwise wait for both before it does anything else. The calls a GUI thread makes
/// on a server connection run here too (run()), so that it stays free to keep its windows painted,
/// and to end a call whose server has gone silent, while it waits (see setWatch()).
///
/// Every other use of the connection first waits for the piece of work to end (settle()): the
/// connection is never used from two threads at once, and everything reaches the engine in the order
/// the program gave it. A piece handed over by submit() must not throw; none may settle.
///
/// Putting a thread to sleep and waking it costs tens of microseconds on a virtual machine, about
/// what a block's own round trip costs, and a writer hands over a block every millisecond or so.
/// So the caller sleeps until shortly before the block on its way is expected to end (as long as
/// the last blocks took) and waits awake only around that moment, and the worker waits awake for
/// the next piece briefly after each one: each side spins at most kAwake per piece, then sleeps.
class BlockSender {
public:
    /// The longest a side waits awake per block before it sleeps.
    static constexpr std::chrono::microseconds kAwake{200};
    /// The same for a call: long enough for one the client answers from what it holds (a row
    /// fetched ahead), short enough that one waiting for its round trip spins little.
    static constexpr std::chrono::microseconds kCallAwake{30};
    /// How often a caller that sleeps on a piece wakes to run the watch (see setWatch()).
    static constexpr std::chrono::milliseconds kWatchInterval{40};

    BlockSender() = default;
    ~BlockSender();
    BlockSender(const BlockSender&) = delete;
    BlockSender& operator=(const BlockSender&) = delete;

    /// Waits for the work before, then hands \p work over and returns.
    void submit(std::function<void()> work);
    /// Runs \p work here and waits for it, rethrowing what it throws; on the sender's own thread
    /// (from inside a piece) it runs at once.
    void run(const std::function<void()>& work);
    /// Waits until no work is running; cheap when none is.
    void settle();

    /// \p watch is called on a waiting caller's thread every kWatchInterval or so while the piece
    /// on its way has not ended, with the time since the piece was handed over. It may use the
    /// sender it watches: a run() or settle() inside it waits for the piece on its way first,
    /// calling the watch again meanwhile (the database layer lets only the letting go of handles
    /// through there, and refuses every other call: see Database::setWaitHandler()). Set before
    /// the first piece.
    void setWatch(std::function<void(std::chrono::steady_clock::duration)> watch) {
        mWatch = std::move(watch);
    }

    /// True on the sender's own thread.
    bool onOwnThread() const { return std::this_thread::get_id() == mThreadId.load(); }

private:
    void post(std::function<void()> work, bool predicted);
    void run();

    std::mutex mMutex;
    std::condition_variable mWorkPosted;
    std::condition_variable mWorkDone;
    std::function<void()> mWork;      // under mMutex
    std::atomic<bool> mPosted{false}; // mWork holds work not yet taken
    std::atomic<bool> mBusy{false};   // work handed over and not yet done
    int mCallersAsleep = 0;           // under mMutex
    bool mWorkerAsleep = false;       // under mMutex
    bool mStop = false;               // under mMutex
    // When the piece on its way was handed over, and whether its end can be foreseen from the
    // pieces before (a block) or not (a call); written before mBusy is set.
    std::chrono::steady_clock::time_point mHandedOver;
    bool mPredicted = false;
    bool mLastPredicted = false; // the worker's last piece was a block; worker only
    // How long the last blocks took, smoothed (nanoseconds); written by the worker.
    std::atomic<long long> mExpectedNs{0};
    std::function<void(std::chrono::steady_clock::duration)> mWatch;
    std::atomic<std::thread::id> mThreadId{};
    std::thread mThread;
};

} // namespace plat::db::fb
