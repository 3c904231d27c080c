// The main-thread task queue: buttons, timers, triggers and message boxes post work that must run at a safe
// point of the frame (its task step), never in the middle of an entity pass or an event.
#include <deque>
#include <mutex>

#include "services/Redraw.h"
#include "services/Services.h"

namespace qle {

namespace {
std::mutex g_taskMutex;
std::deque<std::function<void()>> g_tasks;
} // namespace

void Services::PostTask(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(g_taskMutex);
    g_tasks.push_back(std::move(task));
}

void runQueuedTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(g_taskMutex);
            if (g_tasks.empty()) return;
            task = std::move(g_tasks.front());
            g_tasks.pop_front();
        }
        redraw::markChanged(); // a task acts on the scene or the script
        task();
    }
}

void clearQueuedTasks() {
    std::lock_guard<std::mutex> lock(g_taskMutex);
    g_tasks.clear();
}

} // namespace qle
