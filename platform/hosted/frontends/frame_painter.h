// The console front end's painter: a thread that shows a frame made while the program works
// once its time has come, also when the program has gone on into a long call by then.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace hosted {

class FramePainter {
  public:
    using Clock = std::chrono::steady_clock;

    ~FramePainter() { Stop(); }

    // Starts the thread. show puts the frame made last on the terminal; it gives false when the
    // terminal is busy (the program's thread holds it), and the frame is then tried again
    // shortly instead of waited for.
    void Start(std::function<bool()> show);
    // Ends the thread; a frame still pending is not shown.
    void Stop();
    // A frame is made and is to be shown at the time given.
    void ShowAt(Clock::time_point when);
    // The program has shown the screen itself: no frame is pending.
    void Shown();

  private:
    void Run();

    std::function<bool()> show_;
    std::mutex lock_; // guards the three members below
    std::condition_variable due_;
    bool pending_ = false;
    bool stop_ = false;
    Clock::time_point dueAt_{};
    std::thread thread_;
};

} // namespace hosted
