#include "platform/foundation/UUID.h"

#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>

namespace platform {
namespace {

// 128 random bits straight from the system's entropy source (getrandom: no library to load or
// seed for one identifier). Should it fail, a generator seeded from the clock and a
// process-wide counter still gives distinct identifiers within and across processes.
std::array<uint8_t, 16> randomBytes() {
  std::array<uint8_t, 16> bytes{};
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  if (filled == bytes.size()) return bytes;
  static std::atomic<uint64_t> counter{0};
  std::seed_seq seed{
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()),
      counter.fetch_add(1), reinterpret_cast<uintptr_t>(&bytes)};
  std::mt19937_64 generator(seed);
  for (size_t i = 0; i < bytes.size(); i += 8) {
    const uint64_t word = generator();
    for (size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
  }
  return bytes;
}

}  // namespace

std::string makeUUIDString() {
  std::array<uint8_t, 16> bytes = randomBytes();
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10xx
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace platform
