// Instructions written by hand, for opcode tests that need exact bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qelta::test {

struct Ops {
  std::vector<uint8_t> v;
  Ops& u8(uint8_t b) { v.push_back(b); return *this; }
  Ops& u16(uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
  Ops& u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Ops& val(int32_t x) { return u8(0x01).u32(static_cast<uint32_t>(x)).u8(0); }  // V operand
  Ops& reg(int32_t r) { return u8(0x02).u32(static_cast<uint32_t>(r)).u8(0); }  // R operand
  Ops& vals(std::initializer_list<int32_t> xs) {
    for (int32_t x : xs) val(x);
    return *this;
  }
};

inline std::vector<uint8_t> Op(uint16_t op, const Ops& operands = Ops()) {
  Ops b;
  b.u16(op).u16(static_cast<uint16_t>(4 + operands.v.size()));
  b.v.insert(b.v.end(), operands.v.begin(), operands.v.end());
  return b.v;
}

// The instructions followed by the end of the script.
inline std::vector<uint8_t> Program(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  const auto end = Op(0);
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

// _let R, value
inline std::vector<uint8_t> Let(int32_t r, int32_t value) { return Op(512, Ops().reg(r).val(value)); }

}  // namespace qelta::test
