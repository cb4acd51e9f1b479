// The archive work of qelta-arc as a library: building the DAT, LST and TAG of an archive from
// members, appending it to an executable, loading an archive for listing and extraction. The
// test suite builds its fixture games with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/qrn_format.h"

namespace qelta::arc {

struct MemberSource {
  std::string name;           // Shift-JIS, at most 13 bytes
  std::vector<uint8_t> data;  // the file's bytes
  bool pack = false;          // store as an LZSS block (as compiled scripts are)
  uint16_t attributes = 0x20;
  uint16_t dos_date = 0;
  uint16_t dos_time = 0;
};

struct ArchiveFiles {
  std::vector<uint8_t> dat, lst, tag;
};

// Members back to back in the given order. Fails for a name that does not fit 13 bytes, holds a
// backslash, or appears twice (a later one could never be found), and for archives past 4 GiB.
bool BuildArchive(const std::vector<MemberSource>& members, ArchiveFiles* out, std::string* error);

// The executable without an archive appended to it (the whole file when there is none).
std::span<const uint8_t> ExecutableImage(std::span<const uint8_t> file);

// The executable image, then DAT, LST, TAG and the trailer. An archive already appended to exe
// is replaced.
bool AppendArchive(std::span<const uint8_t> exe, const ArchiveFiles& archive, std::vector<uint8_t>* out,
                   std::string* error);

// An archive read whole into memory: appended to an executable, or a separate DAT/LST/TAG set.
struct LoadedArchive {
  std::string data_path;           // the executable or the DAT file
  std::vector<uint8_t> data;       // its bytes
  std::vector<ArchiveMember> members;  // offsets absolute in data
  std::vector<TagEntry> tags;
  bool has_tag = false;
  bool appended = false;
};

// path: an executable with an appended archive, or a DAT or LST file of a separate archive; the
// other files of a set are found beside it by base name unless lst_path / tag_path name them.
bool LoadArchive(const std::string& path, const std::string& lst_path, const std::string& tag_path,
                 LoadedArchive* out, std::string* error);

// The stored bytes of member i; false with *error when they lie outside the data.
bool MemberBytes(const LoadedArchive& archive, size_t i, std::span<const uint8_t>* bytes, std::string* error);
// True when the stored bytes are an LZSS block (length field = stored size - 8).
bool MemberIsPacked(std::span<const uint8_t> stored);
// The member's bytes as a reader that unpacks blocks would see them.
bool UnpackedMember(std::span<const uint8_t> stored, std::vector<uint8_t>* out, std::string* error);

// A member name turned into a host file name that stays inside its folder: not empty, not "."
// or "..", no separators or control bytes. Empty with *error when the name is unsafe.
std::string SafeHostName(const std::string& sjis_name, std::string* error);

// "YYYY-MM-DD HH:MM:SS" of a DOS date and time, "-" when both are zero.
std::string DosDateText(uint16_t date, uint16_t time);
bool ParseDosDateText(const std::string& text, uint16_t* date, uint16_t* time);

}  // namespace qelta::arc
