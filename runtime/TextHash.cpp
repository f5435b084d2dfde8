/*
 * Hashes a text under a 128-bit key drawn on first use: the text goes through the state in 8-byte
 * words, one round each, then a last word, then finishing rounds.
 */
#include "runtime/TextHash.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

namespace runtime {
namespace {

struct Key {
  std::uint64_t k0, k1;
};

Key processKey() {
  std::uint64_t k0 = 0, k1 = 0;
  try {
    std::random_device random;
    // Each 64-bit half comes from two 32-bit draws; if the device throws, both halves stay 0 until
    // the mixing below.
    k0 = (std::uint64_t{random()} << 32) ^ random();
    k1 = (std::uint64_t{random()} << 32) ^ random();
  } catch (const std::exception&) {
  }
  // Without a random device, at least not the same key in every process.
  k0 ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  k1 ^= reinterpret_cast<std::uintptr_t>(&k0);
  return {k0, k1};
}

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

}  // namespace

// SipHash-1-3.
std::size_t TextHash::operator()(std::string_view text) const noexcept {
  // A function-local static: the key is drawn once, on the first hash, shared by every table, and
  // thread-safe to initialise.
  static const Key key = processKey();
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ key.k0, v1 = 0x646f72616e646f6dULL ^ key.k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ key.k0, v3 = 0x7465646279746573ULL ^ key.k1;
  auto round = [&] {
    v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
    v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
  };
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t whole = text.size() & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m;
    std::memcpy(&m, p + i, 8);
    v3 ^= m, round(), v0 ^= m;
  }
  // The length's low byte goes in the top byte and the leftover bytes go below it: "abc" gives 3
  // << 56 with its three bytes in the low end.
  std::uint64_t last = std::uint64_t{text.size()} << 56;
  for (std::size_t i = whole; i < text.size(); ++i) last |= std::uint64_t{p[i]} << (8 * (i - whole));
  v3 ^= last, round(), v0 ^= last;
  // XOR-ing 0xff into v2 sets the finish apart from the per-word rounds.
  v2 ^= 0xff, round(), round(), round();
  return static_cast<std::size_t>(v0 ^ v1 ^ v2 ^ v3);
}

}  // namespace runtime
