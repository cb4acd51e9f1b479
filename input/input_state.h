// The tables scripts use to choose what keys and buttons do.
#pragma once

#include <array>
#include <cstdint>

namespace qelta {

struct InputState {
  // By input code: bit 0, the press enters the key event; bit 1, the release does (while the
  // key hook is on).
  std::array<uint8_t, 256> key_hook_table{};
  // By input code: 1 = this input ends a message's click wait.
  std::array<uint8_t, 256> click_wait_table{};
  int32_t click_wait_input = 0;
  int32_t selection_input = 0;
};

}  // namespace qelta
