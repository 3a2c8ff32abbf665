// A library a test preloads (LD_PRELOAD) into the program so that the clock's second is
// the one KESTRIAD_FIXED_TIME names: two runs started apart, the local program and a
// door, then place the same stars (they are placed from the second a run starts in),
// however long each took to start. Unset, time() is the system's.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

extern "C" std::time_t time(std::time_t* out) noexcept {
  static const auto real =
      reinterpret_cast<std::time_t (*)(std::time_t*)>(dlsym(RTLD_NEXT, "time"));
  const char* fixed = std::getenv("KESTRIAD_FIXED_TIME");
  if (fixed == nullptr) return real(out);
  const std::time_t now = static_cast<std::time_t>(std::strtoll(fixed, nullptr, 10));
  if (out != nullptr) *out = now;
  return now;
}
