// Places in two lists, moved between them by splicing, so that each step is constant
// time however many connections there are.
#include "web/admission.h"

#include <sys/resource.h>

#include <utility>

namespace web {
namespace {

// Each Place holds an iterator to its Entry in one of two lists, and the Entry points back at its
// Place. Splicing keeps that iterator valid, while moving a Place repoints the Entry at the new
// object. The waiting flag has to change together with the list, because it tells leave() which
// list to erase from. When the bound is reached, admit() takes the front of waiting_ out before it
// adds the new entry.
constexpr rlim_t descriptors_kept = 64;
constexpr rlim_t descriptors_per_connection = 3;

}  // namespace

Admission::Place::Place(Place&& other) noexcept
    : admission_(std::exchange(other.admission_, nullptr)), entry_(other.entry_) {
  if (admission_) entry_->place = this;
}

Admission::Place& Admission::Place::operator=(Place&& other) noexcept {
  if (this != &other) {
    leave();
    admission_ = std::exchange(other.admission_, nullptr);
    entry_ = other.entry_;
    if (admission_) entry_->place = this;
  }
  return *this;
}

Admission::Place::~Place() {
  leave();
}

void Admission::Place::leave() {
  if (admission_ == nullptr) return;
  (entry_->waiting ? admission_->waiting_ : admission_->served_).erase(entry_);
  admission_ = nullptr;
}

void Admission::Place::wait(GiveWay give_way) {
  if (admission_ == nullptr) return;
  auto& from = entry_->waiting ? admission_->waiting_ : admission_->served_;
  // A place that was waiting already goes to the back too, so a second wait() starts its turn
  // afresh.
  admission_->waiting_.splice(admission_->waiting_.end(), from, entry_);
  entry_->waiting = true;
  entry_->give_way = std::move(give_way);
}

void Admission::Place::serve() {
  if (admission_ == nullptr || !entry_->waiting) return;
  admission_->served_.splice(admission_->served_.end(), admission_->waiting_, entry_);
  entry_->waiting = false;
  entry_->give_way = nullptr;
}

std::optional<Admission::Place> Admission::admit() {
  if (size() >= bound_) {
    if (waiting_.empty()) return std::nullopt;
    Entry longest = std::move(waiting_.front());
    waiting_.pop_front();
    // Detached before the callback runs, so that a leave() set off by the closing finds no
    // admission and does not erase the popped entry again.
    longest.place->admission_ = nullptr;
    if (longest.give_way) longest.give_way();
  }
  Place place;
  place.admission_ = this;
  place.entry_ = served_.insert(served_.end(), Entry{&place, false, nullptr});
  // The move into the optional runs the move constructor, which repoints the entry from this local
  // to the returned Place.
  return place;
}

std::size_t connection_bound_from_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1 << 20) limit.rlim_cur = 1 << 20;
  // Below 64 the unsigned subtraction would wrap, so small limits give 1; a limit of 1024 gives
  // (1024 - 64) / 3 = 320.
  if (limit.rlim_cur <= descriptors_kept + descriptors_per_connection) return 1;
  return static_cast<std::size_t>((limit.rlim_cur - descriptors_kept) / descriptors_per_connection);
}

}  // namespace web
