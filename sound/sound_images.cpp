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

// The loader's message, naming the file; the log says why.
void Refuse(Engine& e, const std::string& name, const char* message, const std::string& why) {
  FileNote(e, SjisToUtf8(name) + ": " + why);
  ReportError(e, Sjis(message), ": " + name, BoxIcon::Warning, BoxButtons::Ok);
}

// Room for `bytes` of decoded samples, asked for with Retry/Cancel while it is refused.
bool Reserve(Engine& e, const std::string& name, uint64_t bytes, const char* message) {
  while (bytes > kMaxDecodedBytes) {
    FileNote(e, SjisToUtf8(name) + " would decode to " + std::to_string(bytes) + " bytes, more than " +
                    std::to_string(kMaxDecodedBytes));
    if (ReportError(e, Sjis(message), BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) return false;
  }
  return true;
}

bool LoadOgg(Engine& e, const std::string& name, const std::vector<uint8_t>& file, SoundImage* image) {
  OggInfo info;
  if (!ReadOggInfo(file, &info)) {
    Refuse(e, name, "ogg file が読み込めません", "no Ogg Vorbis stream of one or two channels");
    return false;
  }
  if (!Reserve(e, name, info.decoded_bytes, "load ogg allocateに失敗しました")) return false;
  const WaveFormat format = PcmFormat(static_cast<uint16_t>(info.channels), info.rate, 16);
  image->bytes.assign(static_cast<size_t>(info.decoded_bytes) + 46, 0);
  const size_t header = WriteWaveHeader(format, static_cast<uint32_t>(info.decoded_bytes), image->bytes, true);
  const std::span<uint8_t> samples = std::span<uint8_t>(image->bytes).subspan(header);
  while (!DecodeOgg(file, samples)) {
    FileNote(e, SjisToUtf8(name) + ": the Ogg Vorbis data ends in an error");
    if (ReportError(e, Sjis("load ogg allocateに失敗しました"), BoxIcon::Warning, BoxButtons::RetryCancel) !=
        BoxAnswer::Retry) {
      return false;
    }
  }
  image->layout = {format, header, static_cast<size_t>(info.decoded_bytes)};
  return true;
}

bool LoadWa1(Engine& e, const std::string& name, const std::vector<uint8_t>& file, SoundImage* image) {
  const Wa1HeaderResult r = ReadWa1Header(file);
  switch (r.fault) {
    case Wa1Fault::None: break;
    case Wa1Fault::Short:
      Refuse(e, name, "wav file が読み込めません", "shorter than the 48-byte WA1 header");
      return false;
    case Wa1Fault::UndefinedMethod:
      Refuse(e, name, "wav file が読み込めません", "WA1 method " + std::to_string(r.header.method) + " is not defined");
      return false;
    case Wa1Fault::BadFormat:
      Refuse(e, name, "wav file が読み込めません",
             "the WA1 header describes no 8- or 16-bit PCM that method " + std::to_string(r.header.method) + " decodes to");
      return false;
  }
  const uint64_t n = r.header.data_bytes;
  if (!Reserve(e, name, n + kWaveHeaderBytes, "load wav allocateに失敗しました")) return false;
  image->bytes.assign(static_cast<size_t>(n) + kWaveHeaderBytes, 0);
  WriteWaveHeader(r.header.format, static_cast<uint32_t>(n), image->bytes);
  DecodeWa1Samples(r.header.method, std::span<const uint8_t>(file).subspan(kWa1HeaderBytes),
                   std::span<uint8_t>(image->bytes).subspan(kWaveHeaderBytes));
  image->layout = {r.header.format, kWaveHeaderBytes, static_cast<size_t>(n)};
  return true;
}

bool LoadWave(Engine& e, const std::string& name, std::vector<uint8_t> file, SoundImage* image) {
  const WaveParse parse = ParseWave(file);
  switch (parse.fault) {
    case WaveFault::None:
    case WaveFault::Unplayable: break;
    case WaveFault::NotRiff:
      Refuse(e, name, "wav file が読み込めません", "no RIFF WAVE file");
      return false;
    case WaveFault::NoFormat:
      Refuse(e, name, "wav file が読み込めません", "the WAVE file has no format chunk");
      return false;
    case WaveFault::NoData:
      Refuse(e, name, "wav file が読み込めません", "the WAVE file has no data chunk");
      return false;
  }
  if (parse.fault == WaveFault::Unplayable) {
    // Kept as it is, as the game gave it; it plays as silence.
    const WaveFormat& f = parse.layout.format;
    FileNote(e, SjisToUtf8(name) + ": a WAVE format the mixer does not play (tag " + std::to_string(f.tag) + ", " +
                    std::to_string(f.channels) + " channels, " + std::to_string(f.bits) + " bits)");
  }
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
  const WaveFormat to = At44k(f);
  image.bytes = MakeWaveImage(to, converted);
  image.layout = {to, kWaveHeaderBytes, converted.size()};
}

}  // namespace

std::shared_ptr<const SoundImage>& SoundImageSlot(Engine& e, int64_t slot) {
  if (slot < 0 || slot >= kSoundImageSlots) {
    ThrowScriptFault("sound image " + std::to_string(slot) + " outside 0-" + std::to_string(kSoundImageSlots - 1));
  }
  return e.sound.images[static_cast<size_t>(slot)];
}

std::shared_ptr<const SoundImage> DecodeSoundFile(Engine& e, const std::string& name, bool for_memory_player) {
  std::vector<uint8_t> file;
  if (!LoadWholeFile(e, name, &file, LoadMode::Auto)) {
    Refuse(e, name, "wav file が読み込めません", "the file cannot be read");
    return nullptr;
  }
  auto image = std::make_shared<SoundImage>();
  bool ok = false;
  switch (DetectSoundKind(file)) {
    case SoundKind::Ogg: ok = LoadOgg(e, name, file, image.get()); break;
    case SoundKind::Wa1: ok = LoadWa1(e, name, file, image.get()); break;
    case SoundKind::Wave: ok = LoadWave(e, name, std::move(file), image.get()); break;
  }
  if (!ok) return nullptr;
  image->playable = image->layout.format.Playable();
  if (for_memory_player && image->playable) ConvertForMemoryPlayer(e, *image);
  return image;
}

int LoadSoundImage(Engine& e, int64_t slot, const std::string& name) {
  auto& entry = SoundImageSlot(e, slot);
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
