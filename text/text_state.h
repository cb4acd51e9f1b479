// State of the text subsystem: the kanji window, the gaiji strip, the fonts, the anti-aliasing
// weights, the writing direction, the font list, the message being typed, the click-wait
// mark and the choices.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "text/choice_types.h"
#include "text/glyph_cache.h"
#include "text/one_bit_mask.h"

namespace qelta {

struct Engine;

constexpr int kFontListSize = 64;
constexpr int kFontNameBytes = 255;
constexpr int kGaijiCount = 188;

// One of the two fonts: the face name (Shift-JIS) and the size it was asked for, and the face
// that renders it.
struct FontChoice {
  std::string face;
  int size = 0;
  std::shared_ptr<CachedFace> cached;
};

struct MessageState {
  int32_t window = 0;
  std::string buffer;  // the substituted text
  size_t position = 0;
  int32_t chars_per_step = 0, idle_steps = 0;
  int32_t saved_chars_per_step = 0, saved_idle_steps = 0;
  int32_t speed_source = 0;
  int32_t idle_counter = 0;
  int32_t page_full = 0;
  int32_t skip_waits = 0;
  uint32_t key_release_time = 0;
  uint32_t pause_ms = 0;
  // The input that ended the last click wait (1 left button, 2 right, 4 middle, or a key).
  int32_t click_wait_input = 0;
  // Attribute overrides of registers 1017-1023 for the rest of a message.
  std::array<int32_t, 7> saved_attributes{};
  std::array<bool, 7> overridden{};
};

// Settings the system libraries set; the runtime reset leaves them alone.
struct MessageSettings {
  int32_t click_completes = 0;     // a click or Enter/Space while typing completes the page
  uint32_t key_release_delay = 0;  // ms after a click wait before a key release counts
  int32_t overflow_warning = 0;    // warn when a message stops in its first step
};

struct ClickWaitMark {
  int32_t mode = -1;  // -1 none; 0 animation; 1 erase by fill; 2 erase by copy; 3 chain
  int32_t animation = 0;
  int32_t after_click = -1;  // -1: none
  int32_t erase_x = 0, erase_y = 0, erase_w = 0, erase_h = 0;
  int32_t erase_color = 0;
  int32_t erase_window = 0;
  int32_t source_window = 0, source_x = 0, source_y = 0;
};

struct TextState {
  std::shared_ptr<FontLibrary> library;
  // Faces by (UTF-8 name, em pixels), each with its glyphs.
  std::map<std::pair<std::string, int>, std::shared_ptr<CachedFace>> faces;
  std::set<std::string> missing_faces;  // faces no installed font could stand for (reported once)

  OneBitMask kanji;
  // The part of the kanji window the last rendering painted (mask pixels); the rest counts
  // as clear.
  int painted_w = 0, painted_h = 0;
  OneBitMask gaiji;
  bool gaiji_loaded = false;

  FontChoice message_font;
  FontChoice plain_font;
  int32_t anti_alias = 0;
  std::array<uint8_t, 16> weights{};  // background weight by 2 x 2 pattern
  int32_t vertical = 0;
  std::vector<std::string> font_list;

  MessageState message;
  MessageSettings settings;
  ClickWaitMark mark;

  ChoiceState choices;
  // Called when a selection starts to wait: the input layer puts the click region under the
  // pointer back to its normal look.
  void (*selection_starting)(Engine&) = nullptr;
};

}  // namespace qelta
