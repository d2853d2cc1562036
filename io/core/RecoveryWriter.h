// Writes recovery copies on a worker thread of its own, from snapshots the
// caller hands over, so the window that takes the snapshot never waits for
// the disk. At most one snapshot waits; a newer one replaces it.
#pragma once

#include "io/core/RecoveryStore.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace plaquet {

class RecoveryWriter {
public:
    explicit RecoveryWriter(RecoveryStore store);
    /// Finishes the write under way; a waiting snapshot is still written
    /// (the program may be ending because of trouble).
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    const RecoveryStore& store() const { return mStore; }

    /// Queues a snapshot of the project with the path it belongs to.
    void submit(Project snapshot, std::string originalPath, int64_t savedAt);
    /// Drops a waiting snapshot, waits for the write under way and removes
    /// the copy (after a successful save, or at a clean exit).
    void discard();
    /// Waits until nothing waits and nothing is being written.
    void waitIdle();

    /// Copies written so far, and the reason of the last failed write ("" if
    /// the last write succeeded).
    size_t written() const;
    std::string lastError() const;

private:
    struct Job {
        Project project;
        std::string path;
        int64_t savedAt = 0;
    };
    void run();

    RecoveryStore mStore;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::optional<Job> mPending;
    bool mBusy = false;
    bool mStop = false;
    size_t mWritten = 0;
    std::string mLastError;
    std::thread mThread;
};

} // namespace plaquet
