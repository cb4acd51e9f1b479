/*
 * Checks WA1 headers and turns the compressed stream back into PCM. DecodeWa1Samples picks a
 * decoder by method and gives each channel a SampleWriter over the shared output; predictor and
 * step start afresh for each channel, and decoding ends when the writer is full or the input runs
 * out. In nibble streams the right channel starts at a computed byte, in prefix streams at the bit
 * where the left pass ended. NibbleChannelDecoder does the nibble work in pieces and therefore
 * carries its state from call to call.
 */
#include "sound/wa1.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qelta {
namespace {

constexpr int32_t kIndexedSteps[49] = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,   55,   60,   66,   73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230,  253,  279,  307,  337,  371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr int32_t kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One entry per 8-bit window of the bit stream (low bit first): the code it starts with and
// that code's length in bits.
struct PrefixEntry {
  uint8_t code, length;
};
// Each window maps to the code it begins with, whatever the bits after that code are. Bits 1, 1,
// 0, 1 (low first) are two ones, the 0 and b = 1: code 2, length 4; with b = 0 it is code 10. The
// longest code takes 8 bits, so one window is always enough.
constexpr std::array<PrefixEntry, 256> MakePrefixTable() {
  // Codes for k leading ones (k < 7) when the bit after the 0 is 1; 8 more when it is 0.
  constexpr uint8_t kOnes[7] = {0, 1, 2, 3, 4, 5, 7};
  std::array<PrefixEntry, 256> table{};
  for (unsigned window = 0; window < 256; ++window) {
    unsigned ones = 0;
    while (ones < 7 && (window >> ones & 1)) ++ones;
    if (ones == 7) {
      // After seven ones there is no closing 0, and b works the other way round: 1 selects the
      // code with bit 3 set.
      const bool b = window >> 7 & 1;
      table[window] = {static_cast<uint8_t>(b ? 14 : 6), 8};
    } else {
      const bool b = window >> (ones + 1) & 1;
      table[window] = {static_cast<uint8_t>(b ? kOnes[ones] : kOnes[ones] + 8), static_cast<uint8_t>(ones + 2)};
    }
  }
  return table;
}
constexpr std::array<PrefixEntry, 256> kPrefixTable = MakePrefixTable();

// Writes samples of one channel: 16-bit little-endian or 8-bit, every `step`-th sample.
struct SampleWriter {
  uint8_t* out;
  size_t count;  // samples the output holds for this channel
  size_t step;   // 1 mono, 2 interleaved stereo
  int bits;
  size_t written = 0;

  bool full() const { return written >= count; }
  // Does not test the bound itself; callers check full() before each call.
  void Put(int16_t sample) {
    if (bits == 16) {
      uint8_t* p = out + written * step * 2;
      p[0] = static_cast<uint8_t>(sample);
      p[1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
    } else {
      out[written * step] = EightBitOf(sample);
    }
    ++written;
  }
};

// Nibble-coded channel: codes from `stream`, high nibble first.
size_t DecodeNibbles(std::span<const uint8_t> stream, SampleWriter& w) {
  StepAdpcm adpcm;
  size_t at = 0;
  while (!w.full() && at < stream.size()) {
    const uint8_t byte = stream[at++];
    w.Put(adpcm.Decode(byte >> 4));
    // With an odd count the last low nibble is padding and is dropped here.
    if (!w.full()) w.Put(adpcm.Decode(byte & 15));
  }
  return at;
}

// The nibble order is the reverse of DecodeNibbles: byte 0x3A gives code 10, then 3.
void DecodeIndexedNibbles(std::span<const uint8_t> stream, SampleWriter& w) {
  IndexedAdpcm adpcm;
  for (size_t at = 0; !w.full() && at < stream.size(); ++at) {
    const uint8_t byte = stream[at];
    w.Put(adpcm.Decode(byte & 15));
    if (!w.full()) w.Put(adpcm.Decode(byte >> 4));
  }
}

// Prefix-coded channel; returns the bit position after its last code.
uint64_t DecodePrefixed(std::span<const uint8_t> stream, uint64_t first_bit, SampleWriter& w) {
  PrefixCodeReader reader(stream, first_bit);
  StepAdpcm adpcm;
  unsigned code;
  while (!w.full() && reader.Next(&code)) w.Put(adpcm.Decode(code));
  return reader.bit_position();
}

}  // namespace

// From the initial state, code 7 gives delta (15 x 16) >> 3 = 30, so the predictor becomes 30 and
// the output 1920; the index moves to 8, where the step is 34. Code 15 does the same downwards.
int16_t IndexedAdpcm::Decode(unsigned code) {
  const unsigned magnitude = code & 7;
  const int32_t delta = ((2 * static_cast<int32_t>(magnitude) + 1) * kIndexedSteps[index]) >> 3;
  int32_t q = (code & 8) ? predictor - delta : predictor + delta;
  // These limits keep the scaled output within 16 bits: -512 x 64 = -32768 and 511 x 64 = 32704.
  predictor = q < -512 ? -512 : q > 511 ? 511 : q;
  const int32_t i = index + kIndexMoves[magnitude];
  index = i < 0 ? 0 : i > 48 ? 48 : i;
  return static_cast<int16_t>(predictor * 64);
}

// At bit 13 the window takes the top three bits of byte 1 and the low five of byte 2. On failure
// neither the position nor the code changes.
bool PrefixCodeReader::Next(unsigned* code) {
  const uint64_t byte = bit_ >> 3;
  const unsigned shift = static_cast<unsigned>(bit_ & 7);
  if (byte >= input_.size()) return false;
  // The next 8 bits, low bit first; bits past the end read as 0.
  unsigned window = input_[byte] >> shift;
  if (shift && byte + 1 < input_.size()) window |= unsigned(input_[byte + 1]) << (8 - shift);
  const PrefixEntry entry = kPrefixTable[window & 0xFF];
  // The zero bits filled in past the end could look like the rest of a code, so a code that is
  // longer than the remaining input is refused.
  if (bit_ + entry.length > uint64_t(input_.size()) * 8) return false;
  bit_ += entry.length;
  *code = entry.code;
  return true;
}

Wa1Method Wa1MethodInfo(uint32_t method) {
  switch (method) {
    case 0: case 2: case 4: return {true, false, 16};
    case 1: case 3: return {true, false, 8};
    case 8: case 12: return {true, true, 16};
    case 9: return {true, true, 8};
    default: return {};
  }
}

Wa1HeaderResult ReadWa1Header(std::span<const uint8_t> file) {
  Wa1HeaderResult r;
  if (file.size() < kWa1HeaderBytes) {
    r.fault = Wa1Fault::Short;
    return r;
  }
  // Past the method word, so the offsets below are those of a plain WAVE header.
  const uint8_t* h = file.data() + 4;
  r.header.method = U32(file.data());
  const Wa1Method m = Wa1MethodInfo(r.header.method);
  if (!m.defined) {
    r.fault = Wa1Fault::UndefinedMethod;
    return r;
  }
  // The header's own format fields; the fields that follow from them are made consistent.
  const uint16_t tag = U16(h + 20), channels = U16(h + 22), bits = U16(h + 34);
  const uint32_t rate = U32(h + 24);
  r.header.data_bytes = U32(h + 40);
  // A mono method may announce two channels; its codes still fill the output as one run of
  // samples.
  if (tag != kWaveFormatPcm || bits != m.bits || (m.stereo ? channels != 2 : channels != 1 && channels != 2) ||
      rate == 0) {
    r.fault = Wa1Fault::BadFormat;
    return r;
  }
  r.header.format = PcmFormat(channels, rate, bits);
  const uint32_t average = U32(h + 28);
  if (average) r.header.format.average_bytes = average;  // as the file gives it: lengths follow it
  return r;
}

uint64_t Wa1CodesPerChannel(uint32_t method, uint64_t data_bytes) {
  const Wa1Method m = Wa1MethodInfo(method);
  if (!m.defined) return 0;
  const uint64_t samples = m.bits == 16 ? data_bytes / 2 : data_bytes;
  return m.stereo ? samples / 2 : samples;
}

// For method 8 and 20 bytes there are 10 samples, 5 per channel, so the left codes take bytes 0 to
// 2 and the right ones start at byte 3.
uint64_t Wa1RightChannelOffset(uint32_t method, uint64_t data_bytes) {
  return (Wa1CodesPerChannel(method, data_bytes) + 1) / 2;
}

void DecodeWa1Samples(uint32_t method, std::span<const uint8_t> stream, std::span<uint8_t> out) {
  const Wa1Method m = Wa1MethodInfo(method);
  // Silence goes in first, so whatever the decoders do not reach needs no further care.
  std::fill(out.begin(), out.end(), m.bits == 8 ? 0x80 : 0);
  if (!m.defined) return;
  const uint64_t codes = Wa1CodesPerChannel(method, out.size());
  const size_t step = m.stereo ? 2 : 1;
  const size_t sample_bytes = m.bits / 8;
  SampleWriter left{out.data(), static_cast<size_t>(codes), step, m.bits};
  // Starts one sample into the output and so fills the odd places; mono methods never write
  // through it.
  SampleWriter right{out.data() + sample_bytes, static_cast<size_t>(codes), step, m.bits};
  switch (method) {
    case 0:
    case 1: DecodeNibbles(stream, left); break;
    case 2:
    case 3: DecodeIndexedNibbles(stream, left); break;
    case 4: DecodePrefixed(stream, 0, left); break;
    case 8:
    case 9: {
      const uint64_t right_at = Wa1RightChannelOffset(method, out.size());
      DecodeNibbles(stream.first(static_cast<size_t>(std::min<uint64_t>(right_at, stream.size()))), left);
      if (right_at < stream.size()) DecodeNibbles(stream.subspan(static_cast<size_t>(right_at)), right);
      break;
    }
    case 12: {
      // The right pass goes on at the bit where the left one ended.
      const uint64_t next_bit = DecodePrefixed(stream, 0, left);
      // If the input ended during the left pass, there is no start for the right one, which stays
      // silent.
      if (left.full()) DecodePrefixed(stream, next_bit, right);
      break;
    }
  }
}

// For five codes asked for as 3 and 2, the first call uses two bytes and keeps the second one's
// low nibble; the next call starts with that nibble and then takes the high nibble of a new byte.
// The caller must continue its input after the bytes reported, as a half-used byte already counts
// as consumed.
NibbleChannelDecoder::Progress NibbleChannelDecoder::Decode(std::span<const uint8_t> input, int16_t* out,
                                                            size_t stride, size_t max_samples) {
  Progress p;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(max_samples, codes_left_));
  size_t at = 0;
  if (low_pending_ && p.samples < want) {
    out[0] = adpcm_.Decode(pending_byte_ & 15);
    low_pending_ = false;
    ++p.samples;
  }
  // Takes whole bytes only while at least two samples are wanted; a single one left over is
  // handled below.
  while (p.samples + 1 < want && at < input.size()) {
    const uint8_t byte = input[at++];
    out[p.samples * stride] = adpcm_.Decode(byte >> 4);
    out[(p.samples + 1) * stride] = adpcm_.Decode(byte & 15);
    p.samples += 2;
  }
  if (p.samples < want && at < input.size()) {
    // One code short of the request: the byte's high nibble now, its low nibble next time.
    pending_byte_ = input[at++];
    out[p.samples * stride] = adpcm_.Decode(pending_byte_ >> 4);
    ++p.samples;
    low_pending_ = true;
  }
  codes_left_ -= p.samples;
  // After an odd number of codes the waiting nibble is padding, not a sample.
  if (codes_left_ == 0) low_pending_ = false;
  p.bytes = at;
  return p;
}

}  // namespace qelta
