// The archive work of qelta-arc as a library: building the DAT, LST and TAG of an archive from
// members, appending it to an executable, loading an archive for listing and extraction. The
// test suite builds its fixture games with it.
//
// Members are read one at a time: a member that comes from a file is copied from it (or packed
// from it) straight into the output, so building an archive holds at most one packed member in
// memory, never the whole archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "archive/qrn_format.h"
#include "platform/posix/posix_file_system.h"

namespace qelta::arc {

struct MemberSource {
  std::string name;           // Shift-JIS, at most 13 bytes
  std::vector<uint8_t> data;  // the bytes, when they are held in memory (path empty)
  std::string path;           // otherwise: the host file that holds them,
  uint64_t offset = 0;        // from this offset
  uint64_t size = 0;          // this many bytes
  bool pack = false;          // store as an LZSS block (as compiled scripts are)
  uint16_t attributes = 0x20;
  uint16_t dos_date = 0;
  uint16_t dos_time = 0;
};

// The member's bytes, from memory or from its file.
bool MemberData(const MemberSource& m, std::vector<uint8_t>* out, std::string* error);

struct ArchiveFiles {
  std::vector<uint8_t> dat, lst, tag;
};

// Where stored member bytes go, in order; false when they cannot be written (with *error set).
using StoredSink = std::function<bool(std::span<const uint8_t> bytes, std::string* error)>;

// Builds the LST and TAG while the members' bytes go to a sink, checking each name first: a name
// that does not fit 13 bytes, holds a backslash, or appears twice (a later one could never be
// found) fails, and so does a DAT past 4 GiB. A member to be packed that already is an LZSS
// block is stored as it is, never packed twice; a script stored unpacked is warned of. Notes go
// to `notes` when it is set.
class ArchiveBuilder {
 public:
  // dat_limit: the most bytes the DAT may take (less than 4 GiB when it goes behind an image).
  ArchiveBuilder(StoredSink sink, FILE* notes, uint64_t dat_limit = UINT32_MAX)
      : sink_(std::move(sink)), notes_(notes), dat_limit_(dat_limit) {}
  bool Add(const MemberSource& m, std::string* error);
  uint64_t dat_size() const { return dat_size_; }
  const std::vector<uint8_t>& lst() const { return lst_; }
  const std::vector<uint8_t>& tag() const { return tag_; }

 private:
  bool CheckName(const MemberSource& m, std::string* error);
  // Checked before a member's bytes go to the sink, so that nothing is written in vain.
  bool Fits(const MemberSource& m, uint64_t size, std::string* error) const;
  bool Store(const MemberSource& m, uint64_t* stored, std::string* error);

  StoredSink sink_;
  FILE* notes_;
  uint64_t dat_limit_;
  std::set<std::string> folded_names_;
  std::vector<uint8_t> lst_, tag_;
  uint64_t dat_size_ = 0;
};

// Members back to back in the given order, all in memory.
bool BuildArchive(const std::vector<MemberSource>& members, ArchiveFiles* out, std::string* error,
                  FILE* notes = nullptr);

// The size of the executable without an archive appended to it (the whole file when there is
// none), from its size and its last 64 bytes.
uint64_t ExecutableImageSize(uint64_t file_size, std::span<const uint8_t> last_bytes);
std::span<const uint8_t> ExecutableImage(std::span<const uint8_t> file);

// The executable image, then DAT, LST, TAG and the trailer. An archive already appended to exe
// is replaced.
bool AppendArchive(std::span<const uint8_t> exe, const ArchiveFiles& archive, std::vector<uint8_t>* out,
                   std::string* error);

// The same from files to a file: the executable's image is copied from exe_path and the members
// from their files, each as it comes, into a new file that replaces out_path when complete.
// out_path may be exe_path or a file that a member comes from.
bool WriteAppendedArchive(const std::string& exe_path, const std::vector<MemberSource>& members,
                          const std::string& out_path, FILE* notes, std::string* error);
// BASE.DAT (written as the members come), BASE.LST and BASE.TAG.
bool WriteSeparateArchive(const std::vector<MemberSource>& members, const std::string& base, FILE* notes,
                          uint64_t* dat_size, std::string* error);

// An archive opened for listing and extraction: appended to an executable, or a separate
// DAT/LST/TAG set. Only the index is read into memory; members are read when asked for.
struct LoadedArchive {
  std::string data_path;           // the executable or the DAT file
  HostFile file;                   // open on data_path
  uint64_t file_size = 0;
  std::vector<ArchiveMember> members;  // offsets absolute in the file
  std::vector<TagEntry> tags;
  bool has_tag = false;
  bool appended = false;
};

// path: an executable with an appended archive, or a DAT or LST file of a separate archive; the
// other files of a set are found beside it by base name unless lst_path / tag_path name them.
bool LoadArchive(const std::string& path, const std::string& lst_path, const std::string& tag_path,
                 LoadedArchive* out, std::string* error);

// False with *error when member i's stored bytes lie outside the file.
bool MemberInside(const LoadedArchive& archive, size_t i, std::string* error);
// The stored bytes of member i.
bool ReadMember(const LoadedArchive& archive, size_t i, std::vector<uint8_t>* stored, std::string* error);
// Member i as a source for a new archive: its stored bytes, copied as they are.
bool MemberAsSource(const LoadedArchive& archive, size_t i, MemberSource* out, std::string* error);
// True when the stored bytes are an LZSS block (archive/script_form.h).
bool MemberIsPacked(std::span<const uint8_t> stored);
// The same from the member's first bytes (at least 8) and its stored size.
bool MemberIsPacked(std::span<const uint8_t> first_bytes, uint64_t stored_size);
// The member's bytes as a reader that unpacks blocks would see them.
bool UnpackedMember(std::span<const uint8_t> stored, std::vector<uint8_t>* out, std::string* error);
// True for names ending in .SO4 (any case): compiled scripts, which the game reads as blocks.
bool IsScriptName(const std::string& name);

// A member name turned into a host file name that stays inside its folder: not empty, not "."
// or "..", no separators or control bytes. Empty with *error when the name is unsafe.
std::string SafeHostName(const std::string& sjis_name, std::string* error);

// "YYYY-MM-DD HH:MM:SS" of a DOS date and time, "-" when both are zero.
std::string DosDateText(uint16_t date, uint16_t time);
bool ParseDosDateText(const std::string& text, uint16_t* date, uint16_t* time);

}  // namespace qelta::arc
