// Makes the demo game's sounds:
//   DATA/CLICK.WA1     a short chime for every click (WA1 method 4, 22 050 Hz mono), archived
//   GAME/THEME.MID     eight bars of a music-box tune, written as a standard MIDI file
//   GAME/track02.ogg   track 2 of the demo's virtual disc: twelve seconds of a soft chord
//                      sequence (Ogg Vorbis, 44.1 kHz stereo)
// The MIDI file and the disc's track stand beside DEMO.EXE, where the players look for them.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sound/midi_file.h"
#include "sound/ogg_decode.h"
#include "sound/wa1_encode.h"

namespace {

using namespace qelta;

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return !bytes.empty() && static_cast<bool>(out);
}

// Two bell partials that ring down in a fifth of a second.
std::vector<int16_t> Chime() {
  constexpr int kRate = 22050;
  std::vector<int16_t> s(kRate / 5);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kRate;
    const double ring = std::exp(-t * 22) * (std::sin(2 * M_PI * 1318.5 * t) + 0.4 * std::sin(2 * M_PI * 2637 * t));
    const double attack = std::min(1.0, t * 2000);
    s[i] = static_cast<int16_t>(8000 * ring * attack);
  }
  return s;
}

// A tune in C major on the music box (program 10), with a soft bass on the harp (program 46).
std::vector<uint8_t> Theme() {
  const uint8_t melody[] = {76, 79, 84, 83, 81, 79, 77, 76, 74, 76, 77, 79, 81, 79, 77, 74,
                            72, 76, 79, 81, 79, 77, 76, 74, 72, 74, 76, 77, 76, 74, 72, 72};
  const uint8_t bass[] = {48, 55, 53, 55, 45, 52, 43, 48};
  std::vector<MidiNote> notes;
  for (size_t i = 0; i < std::size(melody); ++i) {
    notes.push_back({static_cast<uint32_t>(i * 250), 240, melody[i], 84, 0});
  }
  for (size_t i = 0; i < std::size(bass); ++i) {
    notes.push_back({static_cast<uint32_t>(i * 1000), 950, bass[i], 64, 1});
  }
  const uint8_t programs[] = {10, 46};
  return MakeMidiFile(notes, 8000, programs);
}

// Slow chords of soft sine tones, each bar fading in and out, twelve seconds in all.
std::vector<int16_t> DiscTrack() {
  constexpr int kRate = 44100;
  const double chords[][3] = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
  std::vector<int16_t> s(2 * 12 * kRate);
  for (size_t i = 0; i < s.size() / 2; ++i) {
    const double t = double(i) / kRate;
    const size_t bar = static_cast<size_t>(t / 3) % 4;
    const double in_bar = std::fmod(t, 3.0);
    const double swell = std::sin(M_PI * in_bar / 3.0);
    double left = 0, right = 0;
    for (int k = 0; k < 3; ++k) {
      const double tone = std::sin(2 * M_PI * chords[bar][k] * t);
      left += tone * (k == 2 ? 0.6 : 1.0);
      right += tone * (k == 0 ? 0.6 : 1.0);
    }
    s[2 * i] = static_cast<int16_t>(2600 * swell * left);
    s[2 * i + 1] = static_cast<int16_t>(2600 * swell * right);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_demo_sounds DATA-DIR GAME-DIR\n");
    return 2;
  }
  const std::string data = argv[1], game = argv[2];
  const std::vector<int16_t> chime = Chime(), disc = DiscTrack();
  const bool ok = Write(data + "/CLICK.WA1", EncodeWa1(4, 22050, chime)) && Write(game + "/THEME.MID", Theme()) &&
                  Write(game + "/track02.ogg", EncodeOggVorbis(disc, 2, 44100));
  if (!ok) std::fprintf(stderr, "make_demo_sounds: cannot write the sounds into %s and %s\n", data.c_str(), game.c_str());
  return ok ? 0 : 1;
}
