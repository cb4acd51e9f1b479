// Drawing programs: lists of integers naming drawing operations with their operands, replayed
// by the animation slots and by the icon runner of choice lists. Each command is a code and
// its operands; codes 0 and above draw the sprite of that number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/engine.h"

namespace qelta {

constexpr int32_t kProgramJump = -3;
constexpr int32_t kProgramWait = -2;
constexpr int32_t kProgramEnd = -1;

// Which commands a runner takes: the animation slots take every code; icon programs take
// neither the jump, the wait nor the self-weighted blends (-46 to -43).
enum class CommandSet { Animation, Icon };

struct CommandOutcome {
  enum Kind {
    Drew,   // a drawing command ran (or drew nothing by its own rules); go on at `next`
    Jump,   // continue at `value`
    Wait,   // wait `value` ticks, then continue at `next`
    End,    // the program's end
    Fault,  // not a command of this set, or its operands run past the program: the runner stops
  } kind = Fault;
  int32_t value = 0;
  size_t next = 0;
  // What a fault was, for the log.
  const char* why = "";
};

// Executes the command at `position`. Window numbers, channels and rectangles are handed to
// the operations, which check them where they use them; an operation that refuses its
// operands makes the command a fault. A `cls` or `copy` with an effect never starts a gradual
// transition: on a shown window it draws nothing, elsewhere it draws at once.
CommandOutcome RunDrawingCommand(Engine& e, std::span<const int32_t> program, size_t position, CommandSet set);

}  // namespace qelta
