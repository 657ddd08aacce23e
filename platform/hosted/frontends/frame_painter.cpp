/*
 * Runs a thread that sleeps until a pending frame is due and then calls show. The program's thread
 * only changes the pending state under the lock and wakes it.
 */
#include "platform/hosted/frontends/frame_painter.h"

#include <utility>

namespace hosted {
namespace {

// How soon a frame is tried again when the terminal was busy.
constexpr auto kRetryInterval = std::chrono::milliseconds(10);

} // namespace

void FramePainter::Start(std::function<bool()> show) {
    show_ = std::move(show);
    thread_ = std::thread([this] { Run(); });
}

void FramePainter::Stop() {
    {
        std::lock_guard lock(lock_);
        stop_ = true;
    }
    due_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FramePainter::ShowAt(Clock::time_point when) {
    {
        std::lock_guard lock(lock_);
        pending_ = true;
        dueAt_ = when;
    }
    due_.notify_all();
}

void FramePainter::Shown() {
    std::lock_guard lock(lock_);
    pending_ = false;
}

void FramePainter::Run() {
    std::unique_lock lock(lock_);
    while (!stop_) {
        if (!pending_) {
            due_.wait(lock);
            continue;
        }
        // Waking before the time means that the state may have changed, so everything is checked
        // again.
        if (due_.wait_until(lock, dueAt_) != std::cv_status::timeout) continue;
        if (stop_ || !pending_) continue;
        // Cleared before the lock is released for show_, so that ShowAt can announce a newer frame
        // meanwhile; a retry then leaves that frame's time alone.
        pending_ = false;
        lock.unlock();
        const bool retry = !show_();
        lock.lock();
        if (retry && !pending_) {
            pending_ = true;
            dueAt_ = Clock::now() + kRetryInterval;
        }
    }
}

} // namespace hosted
