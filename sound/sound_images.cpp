/*
 * Turns a sound file of one of three kinds into a WAVE image in memory and keeps such images in a
 * table of slots. DecodeSoundFile reads the file and picks a loader by its first bytes; the loader
 * fills in the bytes and the layout that tells where the samples lie, and a rate conversion may
 * follow. A loader that fails says why in the log, and in Shown mode also in a message box.
 * LoadSoundImage puts the result in a slot or stops the engine. Images are shared, so emptying a
 * slot leaves an image alive for a player that still holds it.
 */
#include "sound/sound_images.h"

#include <string>

#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "engine/script_fault.h"
#include "sound/ogg_decode.h"
#include "sound/rate_convert.h"
#include "sound/sound_kind.h"
#include "sound/wa1.h"

namespace qelta {
namespace {

// No sound image is decoded to more than this: 25 minutes of 44.1 kHz 16-bit stereo.
constexpr uint64_t kMaxDecodedBytes = uint64_t(256) << 20;

// One decode: the file's name and how its failures are told.
struct Decode {
  Engine& e;
  // A reference, so a Decode must not outlive the DecodeSoundFile call whose argument it names.
  const std::string& name;
  DecodeFailures failures;
};

// The loader's message, naming the file; the log says why.
void Refuse(const Decode& d, const char* message, const std::string& why) {
  // The name is Shift-JIS: converted to UTF-8 for the log, passed on unchanged to the box.
  FileNote(d.e, SjisToUtf8(d.name) + ": " + why);
  if (d.failures == DecodeFailures::Shown) ReportError(d.e, Sjis(message), ": " + d.name, BoxIcon::Warning, BoxButtons::Ok);
}

// A failure that Retry may mend: true for Retry.
bool AskRetry(const Decode& d, const char* message) {
  // In Logged mode the answer is false without a box, so a loop that asks here ends after one try.
  return d.failures == DecodeFailures::Shown &&
         ReportError(d.e, Sjis(message), BoxIcon::Warning, BoxButtons::RetryCancel) == BoxAnswer::Retry;
}

// Room for `bytes` of decoded samples, asked for with Retry/Cancel while it is refused.
bool Reserve(const Decode& d, uint64_t bytes, const char* message) {
  while (bytes > kMaxDecodedBytes) {
    FileNote(d.e, SjisToUtf8(d.name) + " would decode to " + std::to_string(bytes) + " bytes, more than " +
                      std::to_string(kMaxDecodedBytes));
    if (!AskRetry(d, message)) return false;
  }
  // From here bytes is at most 268435456, so the loaders' casts of the sample size to 32 bits lose
  // nothing.
  return true;
}

bool LoadOgg(const Decode& d, const std::vector<uint8_t>& file, SoundImage* image) {
  OggInfo info;
  if (!ReadOggInfo(file, &info)) {
    Refuse(d, "ogg file が読み込めません", "no Ogg Vorbis stream of one or two channels");
    return false;
  }
  if (!Reserve(d, info.decoded_bytes, "load ogg allocateに失敗しました")) return false;
  const WaveFormat format = PcmFormat(static_cast<uint16_t>(info.channels), info.rate, 16);
  image->bytes.assign(static_cast<size_t>(info.decoded_bytes) + 46, 0);
  // The samples start at the offset returned here, and the layout below must record the same one.
  const size_t header = WriteWaveHeader(format, static_cast<uint32_t>(info.decoded_bytes), image->bytes, true);
  const std::span<uint8_t> samples = std::span<uint8_t>(image->bytes).subspan(header);
  const auto decode = [&] {
    // Each try opens the stream anew and rewrites all of samples, so Retry keeps nothing of a
    // failed attempt.
    if (DecodeOgg(file, samples)) return true;
    FileNote(d.e, SjisToUtf8(d.name) + ": the Ogg Vorbis data ends in an error");
    return false;
  };
  if (d.failures == DecodeFailures::Shown) {
    if (!DecodeWithRetry(d.e, decode, Sjis("load ogg allocateに失敗しました"))) return false;
  } else if (!decode()) {
    return false;
  }
  image->layout = {format, header, static_cast<size_t>(info.decoded_bytes)};
  return true;
}

bool LoadWa1(const Decode& d, const std::vector<uint8_t>& file, SoundImage* image) {
  const Wa1HeaderResult r = ReadWa1Header(file);
  switch (r.fault) {
    case Wa1Fault::None: break;
    case Wa1Fault::Short:
      Refuse(d, "wav file が読み込めません", "shorter than the 48-byte WA1 header");
      return false;
    case Wa1Fault::UndefinedMethod:
      Refuse(d, "wav file が読み込めません", "WA1 method " + std::to_string(r.header.method) + " is not defined");
      return false;
    case Wa1Fault::BadFormat:
      Refuse(d, "wav file が読み込めません",
             "the WA1 header describes no 8- or 16-bit PCM that method " + std::to_string(r.header.method) + " decodes to");
      return false;
  }
  // The sum with the header is made in 64 bits, so a 32-bit size near its maximum goes over the
  // limit instead of wrapping to a small one.
  const uint64_t n = r.header.data_bytes;
  if (!Reserve(d, n + kWaveHeaderBytes, "load wav allocateに失敗しました")) return false;
  image->bytes.assign(static_cast<size_t>(n) + kWaveHeaderBytes, 0);
  WriteWaveHeader(r.header.format, static_cast<uint32_t>(n), image->bytes);
  // The subspan needs a file at least as long as the header; a shorter one was refused as Short
  // above.
  DecodeWa1Samples(r.header.method, std::span<const uint8_t>(file).subspan(kWa1HeaderBytes),
                   std::span<uint8_t>(image->bytes).subspan(kWaveHeaderBytes));
  image->layout = {r.header.format, kWaveHeaderBytes, static_cast<size_t>(n)};
  return true;
}

bool LoadWave(const Decode& d, std::vector<uint8_t> file, SoundImage* image) {
  const WaveParse parse = ParseWave(file);
  switch (parse.fault) {
    case WaveFault::None:
    case WaveFault::Unplayable: break;
    case WaveFault::NotRiff:
      Refuse(d, "wav file が読み込めません", "no RIFF WAVE file");
      return false;
    case WaveFault::NoFormat:
      Refuse(d, "wav file が読み込めません", "the WAVE file has no format chunk");
      return false;
    case WaveFault::NoData:
      Refuse(d, "wav file が読み込めません", "the WAVE file has no data chunk");
      return false;
  }
  if (parse.fault == WaveFault::Unplayable) {
    // Kept as it is, as the game gave it; it plays as silence.
    const WaveFormat& f = parse.layout.format;
    FileNote(d.e, SjisToUtf8(d.name) + ": a WAVE format the mixer does not play (tag " + std::to_string(f.tag) + ", " +
                    std::to_string(f.channels) + " channels, " + std::to_string(f.bits) + " bits)");
  }
  // The file's own buffer becomes the image, so the parsed data offset still holds. Nothing is
  // decoded or allocated, which is why this loader does not call Reserve.
  image->bytes = std::move(file);
  image->layout = parse.layout;
  return true;
}

// The memory player takes 32 000 Hz only where the output accepts it and 22 050 Hz unless the
// setting keeps it.
void ConvertForMemoryPlayer(Engine& e, SoundImage& image) {
  const WaveFormat& f = image.layout.format;
  const SoundSettings& s = e.sound.settings;
  std::vector<uint8_t> converted;
  if (f.rate == 32000 && !s.accepts_32k) {
    converted = Stretch32kTo44k(image.samples(), f.FrameBytes());
  } else if (f.rate == 22050 && !s.keep_22k) {
    converted = DoubleFrames(image.samples(), f.FrameBytes());
  } else {
    return;
  }
  // f refers into image.layout, so the new format has to be made before the layout is replaced. A
  // second of 16-bit stereo at 22050 Hz grows from 88200 to 176400 bytes.
  const WaveFormat to = At44k(f);
  image.bytes = MakeWaveImage(to, converted);
  image.layout = {to, kWaveHeaderBytes, converted.size()};
}

}  // namespace

bool DecodeWithRetry(Engine& e, const std::function<bool()>& decode, const std::string& message) {
  while (!decode()) {
    if (ReportError(e, message, BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) return false;
  }
  return true;
}

std::shared_ptr<const SoundImage>& SoundImageSlot(Engine& e, int64_t slot) {
  if (slot < 0 || slot >= kSoundImageSlots) {
    ThrowScriptFault("sound image " + std::to_string(slot) + " outside 0-" + std::to_string(kSoundImageSlots - 1));
  }
  return e.sound.images[static_cast<size_t>(slot)];
}

std::shared_ptr<const SoundImage> DecodeSoundFile(Engine& e, const std::string& name, bool for_memory_player,
                                                  DecodeFailures failures) {
  const Decode d{e, name, failures};
  std::vector<uint8_t> file;
  if (!LoadWholeFile(e, name, &file, LoadMode::Auto)) {
    Refuse(d, "wav file が読み込めません", "the file cannot be read");
    return nullptr;
  }
  auto image = std::make_shared<SoundImage>();
  bool ok = false;
  switch (DetectSoundKind(file)) {
    case SoundKind::Ogg: ok = LoadOgg(d, file, image.get()); break;
    case SoundKind::Wa1: ok = LoadWa1(d, file, image.get()); break;
    case SoundKind::Wave: ok = LoadWave(d, std::move(file), image.get()); break;
  }
  if (!ok) return nullptr;
  image->playable = image->layout.format.Playable();
  // An image that is not playable skips the conversion, so the converters divide only by the frame
  // size of a format that passed Playable().
  if (for_memory_player && image->playable) ConvertForMemoryPlayer(e, *image);
  return image;
}

int LoadSoundImage(Engine& e, int64_t slot, const std::string& name) {
  auto& entry = SoundImageSlot(e, slot);
  // Emptied before decoding, so the old image's memory can go before the new one is allocated,
  // unless a player holds it. After a failure the slot stays empty.
  entry.reset();
  entry = DecodeSoundFile(e, name, true);
  if (!entry) {
    StopEngine(e);
    return -1;
  }
  return 0;
}

void FreeSoundImages(Engine& e) {
  for (auto& image : e.sound.images) image.reset();
}

}  // namespace qelta
