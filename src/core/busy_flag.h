// A flag that is set for the lifetime of a scope and cleared however the scope ends (return or exception),
// so that a failing pass or engine never leaves the server believing it is still busy.
#pragma once

class BusyFlag {
  public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

  private:
    bool& flag_;
};
