// The recovery copy's worker thread.
#include "io/core/RecoveryWriter.h"

namespace plaquet {

// mThread is declared last, so every other member is built before run() starts on this object.
RecoveryWriter::RecoveryWriter(RecoveryStore store)
    : mStore(std::move(store)), mThread([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    // run() returns only when no job is pending, so a snapshot submitted before destruction is
    // still written before join returns.
    mThread.join();
}

void RecoveryWriter::submit(Project snapshot, std::string originalPath, int64_t savedAt) {
    {
        std::lock_guard lock(mMutex);
        // Any waiting job is replaced; only the newest snapshot is written.
        mPending = Job{std::move(snapshot), std::move(originalPath), savedAt};
    }
    mWake.notify_all();
}

void RecoveryWriter::discard() {
    std::unique_lock lock(mMutex);
    mPending.reset();
    mIdle.wait(lock, [this] { return !mBusy; });
    // The mutex is still held here, so the worker cannot start another write between the wait and
    // the removal.
    mStore.remove();
}

void RecoveryWriter::waitIdle() {
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [this] { return !mBusy && !mPending; });
}

size_t RecoveryWriter::written() const {
    std::lock_guard lock(mMutex);
    return mWritten;
}

std::string RecoveryWriter::lastError() const {
    std::lock_guard lock(mMutex);
    return mLastError;
}

void RecoveryWriter::run() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStop || mPending; });
        // Being woken with a job pending means that job is written even when stopping.
        if (!mPending)
            return; // stopping with nothing left to write
        Job job = std::move(*mPending);
        mPending.reset();
        mBusy = true;
        // The lock is released during the disk write, so submit and the other calls do not wait on
        // it.
        lock.unlock();
        std::string reason = mStore.write(job.project, job.path, job.savedAt);
        lock.lock();
        mBusy = false;
        if (reason.empty())
            ++mWritten;
        // Each success clears the last error.
        mLastError = reason;
        mIdle.notify_all();
    }
}

} // namespace plaquet
