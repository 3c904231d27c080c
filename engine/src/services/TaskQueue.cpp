// A game's main-thread task queue: buttons, timers, triggers, message boxes and background jobs post work
// that must run at a safe point of the frame (its task step), never in the middle of an entity pass or an
// event.
#include "services/Game.h"
#include "services/Redraw.h"

namespace qle {

void Game::PostTask(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_tasks.push_back(std::move(task));
}

void Game::runQueuedTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(m_taskMutex);
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        redraw::markChanged(*this); // a task acts on the scene or the script
        task();
    }
}

void Game::clearQueuedTasks() {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_tasks.clear();
}

} // namespace qle
