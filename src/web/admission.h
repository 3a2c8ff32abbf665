// The bound on open connections, HTTP and WebSocket alike, and who gives way when it is
// reached. A connection that is being served keeps its place; one that waits (for a
// request still coming in, or for a busy tab's close reply) may be turned away, the one
// that has waited longest first. A slow client that trickles its headers is always the
// longest waiter, while a real request finishes in a moment, so a flood of the first
// cannot keep the second out.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>

namespace web {

class Admission {
  struct Entry;

 public:
  // Closes the connection at once, so that its descriptor is free for the newcomer.
  using GiveWay = std::function<void()>;

  // A connection's place, given back when it goes.
  class Place {
   public:
    Place() = default;
    Place(Place&& other) noexcept;
    Place& operator=(Place&& other) noexcept;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

    // From now on waiting, and so the first to go once it has waited longest.
    void wait(GiveWay give_way);
    // Being served: kept until it ends.
    void serve();

   private:
    friend class Admission;
    void leave();
    Admission* admission_ = nullptr;
    std::list<Entry>::iterator entry_;
  };

  explicit Admission(std::size_t bound) : bound_(bound) {}
  Admission(const Admission&) = delete;
  Admission& operator=(const Admission&) = delete;

  // A place for a new connection, served until it waits; when every place is taken the
  // longest waiter gives way, and when none waits there is no place.
  std::optional<Place> admit();
  std::size_t size() const { return waiting_.size() + served_.size(); }
  std::size_t bound() const { return bound_; }

 private:
  struct Entry {
    Place* place;
    bool waiting;  // in waiting_, else in served_
    GiveWay give_way;
  };
  std::size_t bound_;
  std::list<Entry> waiting_;  // the longest waiting first
  std::list<Entry> served_;
};

// How many connections the descriptor limit allows, after raising the soft limit to the
// hard one: a tab takes three descriptors (its socket and its door's two), and a few
// are kept for the server's own (the listening socket, the signals, a door starting).
std::size_t connection_bound_from_descriptor_limit();

}  // namespace web
