// The one way the platform and the tools say that something failed: an operation that
// can fail returns a Status (done, or why not) or an Expected<T> (the value, or why
// not). Both must be looked at, so a failure is never dropped by accident.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace console {

// Why an operation failed, in words for a message ("No space left on device").
struct Failure {
  std::string why;
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // done
  Status(Failure failure) : why_(std::move(failure.why)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Empty when done.
  const std::string& why() const { return why_; }

 private:
  std::string why_;
  bool failed_ = false;
};

template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // Empty when there is a value.
  const std::string& why() const {
    static const std::string none;
    return ok() ? none : std::get<1>(state_).why;
  }
  // The failure alone, to pass on as a Status.
  Status status() const { return ok() ? Status() : Status(std::get<1>(state_)); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace console
