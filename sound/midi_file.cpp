/*
 * Builds a single-track MIDI file in memory from a list of timed notes. Each note becomes an on
 * and an off event at absolute ticks; the events are sorted, then written with the distance from
 * the one before. The track is put together first, because its byte length stands in front of it.
 */
#include "sound/midi_file.h"

#include <algorithm>

namespace qelta {
namespace {

struct Event {
  uint32_t tick;
  // Tempo and programs take 0, so at tick 0 they come before the first note.
  int order;  // at one tick: notes off before notes on
  std::vector<uint8_t> bytes;
};

// Writes seven bits a byte, high group first, with the top bit set on all but the last: 200 is 1 *
// 128 + 72 and gives 0x81 0x48. Zero still gives one byte.
void PutVariable(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

std::vector<uint8_t> MakeMidiFile(std::span<const MidiNote> notes, uint32_t end_ms, std::span<const uint8_t> programs) {
  std::vector<Event> events;
  events.push_back({0, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});  // 500 000 us a beat
  for (size_t c = 0; c < programs.size() && c < 16; ++c) {
    events.push_back({0, 0, {static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(programs[c] & 0x7F)}});
  }
  for (const MidiNote& n : notes) {
    const uint8_t ch = n.channel & 15;
    events.push_back({n.start_ms, 2, {static_cast<uint8_t>(0x90 | ch), n.key, n.velocity}});
    events.push_back({n.start_ms + n.length_ms, 1, {static_cast<uint8_t>(0x80 | ch), n.key, 0}});
    // The end is raised to the last note off, so that end_ms - at below does not wrap under zero.
    end_ms = std::max(end_ms, n.start_ms + n.length_ms);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::vector<uint8_t> track;
  uint32_t at = 0;
  for (const Event& ev : events) {
    PutVariable(track, ev.tick - at);
    at = ev.tick;
    track.insert(track.end(), ev.bytes.begin(), ev.bytes.end());
  }
  PutVariable(track, end_ms - at);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4};  // format 0, 500 ticks
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  Put32(file, static_cast<uint32_t>(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace qelta
