// The archive slots: the archive appended to the executable (slot 7 at start-up), separate
// DAT/LST/TAG sets in any slot, member lookup and queries, extraction of members to files and
// the merge of two archives into a third.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/qrn_format.h"
#include "engine/engine.h"
#include "archive/archive_state.h"

namespace qelta {

// Opens the primary archive as configuration line 7 says. 1 ready, 0 start-up fails (after
// the message of the "EXE" mode).
int OpenPrimaryArchive(Engine& e);

// Loads the archive appended to the executable at host_path into slot 7. 1 = loaded, 0 = not
// (no trailer: silently; a failed or lying read: after the Retry/Cancel box).
int InitQRNExe(Engine& e, const std::string& host_path);
// Opens a separate archive into a slot; names go through the search path with the disc
// prompt allowed. Non-strict: a missing LST or TAG leaves the slot empty and gives 1.
int OpenSeparateArchive(Engine& e, int slot, std::string_view dat_name, std::string_view lst_name,
                        std::string_view tag_name, bool strict);
int CloseArchiveSlot(Engine& e, int slot);
void CloseAllArchiveSlots(Engine& e);

struct MemberLocation {
  int slot = -1;
  uint32_t entry = 0;
  uint64_t offset = 0;  // absolute in the slot's DAT file
  uint32_t size = 0;
};
// Slots 0..15 in order, entries in index order, names without regard to case; a name with a
// directory part never matches.
std::optional<MemberLocation> FindMember(const Engine& e, std::string_view name);

int MemberExists(const Engine& e, std::string_view name);
int64_t MemberOffset(const Engine& e, std::string_view name);
int64_t MemberStoredSize(const Engine& e, std::string_view name);
// The TAG date and time as a calendar time (all zero without a TAG); 0 when not found.
int MemberTime(const Engine& e, std::string_view name, CalendarTime* time);
// The write time (seconds since 1970, UTC; 0 without a TAG) and the attribute of an extracted copy.
int MemberWriteTimeAndAttribute(const Engine& e, std::string_view name, int64_t* write_time, uint32_t* attribute);

// Copies a member to a file created as CreateGameFile does; unpack: an LZSS block (length field
// = stored size - 8) is written unpacked. 1 / 0 (the destination is then left as it was).
int ExtractMember(Engine& e, std::string_view member, std::string_view destination, bool unpack);

// Merges the archives A and B (base names; ".LST", ".TAG", ".DAT" are appended) into C: each
// name once, in its newest version by TAG date and time (A's on equal times), in A's order then
// the names only B has. 0 done, 1 failed.
int MergeArchives(Engine& e, std::string_view a, std::string_view b, std::string_view c);

// The one attribute an extracted file gets from the low byte of the TAG attributes.
uint32_t ExtractedAttribute(uint16_t tag_attributes);

}  // namespace qelta
