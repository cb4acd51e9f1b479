/*
 * Turns Ogg Vorbis file images into 16-bit PCM and back, all in memory. For decoding, vorbisfile
 * reads through callbacks over a span, and an object opens the stream for one call and clears it
 * afterwards. ReadOggInfo gives the byte count a caller allocates for; DecodeOgg opens the same
 * bytes afresh and fills the caller's buffer, so the two share no state. Encoding drives the
 * library in a fixed order: headers, blocks of samples, then an empty write that ends the stream.
 */
#include "sound/ogg_decode.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace qelta {
namespace {

// The file image as the library's data source.
struct MemorySource {
  std::span<const uint8_t> data;
  size_t at = 0;
};

// Counts whole items, as fread does: with 10 bytes left, size 4 and count 5 copy 2 items and leave
// 2 bytes unread.
size_t ReadMemory(void* into, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemorySource*>(source);
  if (size == 0) return 0;
  const size_t items = std::min(count, (m->data.size() - m->at) / size);
  if (items == 0) return 0;
  std::memcpy(into, m->data.data() + m->at, items * size);
  m->at += items * size;
  return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemorySource*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->at) : static_cast<int64_t>(m->data.size());
  // base is never negative, so only a positive offset can overflow; a negative one can at worst
  // give a target below 0, refused next.
  if (offset > 0 && base > INT64_MAX - offset) return -1;
  const int64_t to = base + offset;
  // The end itself is a valid target, as vorbisfile seeks there to learn the length. A refused
  // seek leaves the position alone.
  if (to < 0 || to > static_cast<int64_t>(m->data.size())) return -1;
  m->at = static_cast<size_t>(to);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->at); }

// An opened stream, cleared when it goes.
class OggFile {
 public:
  explicit OggFile(std::span<const uint8_t> data) : source_{data} {
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    open_ = ov_open_callbacks(&source_, &file_, nullptr, 0, callbacks) == 0;
  }
  ~OggFile() {
    if (open_) ov_clear(&file_);
  }
  // file_ holds the address of source_, so a copy would read through the first object and clear
  // the same library state twice.
  OggFile(const OggFile&) = delete;
  OggFile& operator=(const OggFile&) = delete;

  bool open() const { return open_; }
  OggVorbis_File* get() { return &file_; }

 private:
  MemorySource source_;
  OggVorbis_File file_{};
  bool open_ = false;
};

}  // namespace

bool ReadOggInfo(std::span<const uint8_t> file, OggInfo* info) {
  OggFile ogg(file);
  if (!ogg.open()) return false;
  const vorbis_info* vi = ov_info(ogg.get(), -1);
  // The argument -1 asks for the frames of all links of a chained stream together.
  const ogg_int64_t frames = ov_pcm_total(ogg.get(), -1);
  if (!vi || (vi->channels != 1 && vi->channels != 2) || vi->rate <= 0 || frames < 0) return false;
  info->channels = vi->channels;
  info->rate = static_cast<uint32_t>(vi->rate);
  info->decoded_bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(vi->channels) * 2;
  return true;
}

bool DecodeOgg(std::span<const uint8_t> file, std::span<uint8_t> out) {
  size_t done = 0;
  bool ok = false;
  {
    OggFile ogg(file);
    const vorbis_info* first = ogg.open() ? ov_info(ogg.get(), -1) : nullptr;
    if (first) {
      const int channels = first->channels;
      const long rate = first->rate;
      int section = 0;
      for (;;) {
        if (done == out.size()) {
          ok = true;
          break;
        }
        // ov_read takes an int and may return less than asked, so done advances by got, not by
        // want.
        const int want = static_cast<int>(std::min<size_t>(out.size() - done, 1 << 16));
        const long got = ov_read(ogg.get(), reinterpret_cast<char*>(out.data() + done), want, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        if (got < 0) break;
        if (got == 0) {
          ok = true;
          break;
        }
        const vorbis_info* now = ov_info(ogg.get(), section);
        // ov_read has already written this block into out; left out of done, it is wiped by the
        // fill below.
        if (!now || now->channels != channels || now->rate != rate) {
          ok = true;  // a link in another format: the sound ends before it
          break;
        }
        done += static_cast<size_t>(got);
      }
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0);
  return ok;
}

std::vector<uint8_t> EncodeOggVorbis(std::span<const int16_t> samples, int channels, uint32_t rate) {
  std::vector<uint8_t> file;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (channels < 1 || channels > 2 || vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return file;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  auto write_page = [&](const ogg_page& page) {
    file.insert(file.end(), page.header, page.header + page.header_len);
    file.insert(file.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comments, codebooks;
  // A Vorbis stream starts with these three packets in this order, and the flush puts audio on a
  // fresh page.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) write_page(page);

  const size_t frames = samples.size() / static_cast<size_t>(channels);
  constexpr size_t kChunk = 4096;
  for (size_t at = 0;; at += kChunk) {
    // 5000 frames go in as 4096, 904 and 0; the comparison keeps frames - at from wrapping once at
    // is 8192.
    const size_t n = at < frames ? std::min(kChunk, frames - at) : 0;
    if (n) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0: the end of the samples
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) write_page(page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &page)) write_page(page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  // vi goes last because the analysis state refers to it.
  vorbis_info_clear(&vi);
  return file;
}

}  // namespace qelta
