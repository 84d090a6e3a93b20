#pragma once
// Timed routines: C++20 coroutines that wait in game seconds or frames.
//
//   Routine DelayedWin() {
//     co_await WaitForSeconds(1.0f);
//     ui->Win();
//   }
//   StartCoroutine(DelayedWin());
//
// A routine runs at once up to its first wait; the world resumes it between
// frames; it ends when its owner's object is destroyed or StopAllCoroutines.
#include <coroutine>
#include <exception>
#include <utility>

namespace sk {

/// What a suspended routine is waiting for.
struct RoutineWait {
  enum class Kind { None, Seconds, Frame } kind = Kind::None;
  float seconds = 0.0f;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  /// Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// co_await WaitForSeconds(s): resume once s seconds of game time have passed.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait{RoutineWait::Kind::Seconds, seconds};
  }
  void await_resume() const noexcept {}
};

/// co_await NextFrame(): resume in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait{RoutineWait::Kind::Frame, 0.0f};
  }
  void await_resume() const noexcept {}
};

}  // namespace sk
