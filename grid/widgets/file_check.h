#pragma once

// The window's once-a-second outside-change check. It waits while the window holds it (a box or
// dialog of the window is open, a save or a command runs) and while any modal dialog is open,
// and runs once they have closed: a reload never replaces the table under a dialog that points
// into it, nor comes up over another question.

#include <QObject>
#include <QTimer>
#include <functional>

namespace table {

class FileCheck : public QObject {
 public:
  // `check` is the check itself, run on a tick that is not held.
  explicit FileCheck(std::function<void()> check, QObject* parent = nullptr);

  void Start();
  // A tick that was waiting is dropped too.
  void Stop();
  // Whether the ticks come and are not held.
  bool IsRunning() const { return timer_.isActive() && holds_ == 0; }
  bool IsStarted() const { return timer_.isActive(); }
  bool IsHeld() const { return holds_ > 0; }

  // While one lives, ticks wait; when the last one ends, a tick that came meanwhile runs, from
  // the event loop once the holder has returned.
  class Hold {
   public:
    explicit Hold(FileCheck& check) : check_(&check) { check_->AddHold(); }
    Hold(Hold&& other) noexcept : check_(other.check_) { other.check_ = nullptr; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    Hold& operator=(Hold&&) = delete;
    ~Hold() {
      if (check_ != nullptr) check_->DropHold();
    }

   private:
    FileCheck* check_;
  };
  [[nodiscard]] Hold Held() { return Hold(*this); }
  // The same without a scope, for holders that begin and end in different places; every
  // AddHold is matched by one DropHold.
  void AddHold() { ++holds_; }
  void DropHold();

  // One tick: the check runs now, unless it is held or a modal dialog is open; then it runs
  // once they are gone.
  void Tick();

 private:
  std::function<void()> check_;
  QTimer timer_;
  int holds_ = 0;
  bool due_ = false;
};

}  // namespace table
