// The operations of the register opcodes: R := f(V1, V2) and R := f(R, V) share them. Shift and
// bit counts are taken modulo 32; the divisions give 0 when either side is 0.
#pragma once

#include <bit>
#include <cstdint>

#include "script/expression_codes.h"

namespace qelta::arith {

inline uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
inline int32_t S(uint32_t v) { return static_cast<int32_t>(v); }
inline uint32_t Count(int32_t b) { return U(b) & 31; }

inline int32_t Identity(int32_t a) { return a; }
inline int32_t Not(int32_t a) { return ~a; }
inline int32_t Shl(int32_t a, int32_t b) { return expr::ShiftLeft(a, b); }
inline int32_t Shr(int32_t a, int32_t b) { return S(U(a) >> Count(b)); }
inline int32_t Sar(int32_t a, int32_t b) { return expr::ShiftRightArithmetic(a, b); }
inline int32_t Rol(int32_t a, int32_t b) { return S(std::rotl(U(a), static_cast<int>(Count(b)))); }
inline int32_t Ror(int32_t a, int32_t b) { return S(std::rotr(U(a), static_cast<int>(Count(b)))); }
inline int32_t And(int32_t a, int32_t b) { return a & b; }
inline int32_t Or(int32_t a, int32_t b) { return a | b; }
inline int32_t Xor(int32_t a, int32_t b) { return a ^ b; }
inline int32_t BitSet(int32_t a, int32_t b) { return S(U(a) | (1u << Count(b))); }
inline int32_t BitClr(int32_t a, int32_t b) { return S(U(a) & ~(1u << Count(b))); }
inline int32_t DivU(int32_t a, int32_t b) { return a == 0 || b == 0 ? 0 : S(U(a) / U(b)); }
inline int32_t Div(int32_t a, int32_t b) { return a == 0 || b == 0 ? 0 : expr::Divide(a, b); }
inline int32_t ModU(int32_t a, int32_t b) { return a == 0 || b == 0 ? 0 : S(U(a) % U(b)); }
inline int32_t Mod(int32_t a, int32_t b) { return a == 0 || b == 0 ? 0 : expr::Remainder(a, b); }

}  // namespace qelta::arith
