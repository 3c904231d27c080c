#include "support/BackgroundJob.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace qle::background {

namespace {

struct Runner {
    std::mutex mutex; // guards thread: start and finish may come from different threads
    std::thread thread;
    std::atomic<bool> running{false};
    // A process that ends without shutting the engine down still gets the files of its last job.
    ~Runner() { finish(); }
    void finish() {
        std::lock_guard<std::mutex> lock(mutex);
        if (thread.joinable()) thread.join();
    }
};

Runner& runner() {
    static Runner r;
    return r;
}

} // namespace

void start(std::function<void()> job) {
    Runner& r = runner();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.thread.joinable()) r.thread.join();
    r.running = true;
    r.thread = std::thread([&r, job = std::move(job)] {
        job();
        r.running = false;
    });
}

bool pending() {
    return runner().running;
}

void finish() {
    runner().finish();
}

} // namespace qle::background
