#pragma once
// Zip records made by hand, for the faults no tool writes: a local header
// with any fields, and an end of central directory record of no entries.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// One local header with the given fields, then `data`.
inline std::vector<std::uint8_t> localEntry(const std::string& name, std::uint16_t method, const std::string& data,
                                            const std::vector<std::uint8_t>& extra = {}, std::uint16_t flags = 0) {
  std::vector<std::uint8_t> b;
  auto u16 = [&](unsigned v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xffff);
    u16(v >> 16);
  };
  u32(0x04034b50);
  u16(20);
  u16(flags);
  u16(method);
  u16(0);
  u16(0x21);
  u32(0);
  u32(static_cast<unsigned>(data.size()));
  u32(static_cast<unsigned>(data.size()));
  u16(static_cast<unsigned>(name.size()));
  u16(static_cast<unsigned>(extra.size()));
  b.insert(b.end(), name.begin(), name.end());
  b.insert(b.end(), extra.begin(), extra.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

inline std::vector<std::uint8_t> endOfCentralDirectory() {
  std::vector<std::uint8_t> b = {0x50, 0x4b, 0x05, 0x06};
  b.resize(22, 0);
  return b;
}

}  // namespace testing_support
