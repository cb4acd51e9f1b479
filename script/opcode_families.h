// Each opcode family lists its opcodes in the file that implements them; the catalogue joins
// the lists. A new family adds its function here and one line to opcode_catalogue.cpp.
#pragma once

#include <span>

#include "script/opcode_catalogue.h"

namespace qelta {

std::span<const OpcodeInfo> EndOfScriptOps();   // script/end_of_script.cpp
std::span<const OpcodeInfo> SchedulerOps();     // host/scheduler_ops.cpp
std::span<const OpcodeInfo> RegisterOps();      // script/register_ops.cpp
std::span<const OpcodeInfo> JumpOps();          // script/jump_ops.cpp
std::span<const OpcodeInfo> SubroutineOps();    // script/subroutine_ops.cpp
std::span<const OpcodeInfo> ScriptFileOps();    // script/script_file_ops.cpp
std::span<const OpcodeInfo> EventOps();         // script/event_ops.cpp
std::span<const OpcodeInfo> InputOps();         // input/input_ops.cpp
std::span<const OpcodeInfo> SystemMouseOps();   // input/system_mouse_ops.cpp
std::span<const OpcodeInfo> MenuOps();          // input/menu_ops.cpp
std::span<const OpcodeInfo> MainWindowOps();    // host/main_window_ops.cpp
std::span<const OpcodeInfo> HostLibraryOps();   // host/host_library_ops.cpp
std::span<const OpcodeInfo> WindowOps();        // graphics/window_ops.cpp
std::span<const OpcodeInfo> ScaleOps();         // graphics/scale_ops.cpp
std::span<const OpcodeInfo> PaletteOps();       // graphics/palette_ops.cpp
std::span<const OpcodeInfo> BlitOps();          // graphics/blit_ops.cpp
std::span<const OpcodeInfo> GrphLibOps();       // graphics/grph_lib_ops.cpp
std::span<const OpcodeInfo> LineOps();          // graphics/line_ops.cpp
std::span<const OpcodeInfo> AnimationOps();     // graphics/animation_ops.cpp
std::span<const OpcodeInfo> ChipOps();          // graphics/chip_ops.cpp
std::span<const OpcodeInfo> IconLibOps();       // graphics/icon_lib_ops.cpp
std::span<const OpcodeInfo> ClickWaitMemberOps();  // input/click_wait_members.cpp
std::span<const OpcodeInfo> CopyPatternOps();   // graphics/copy_pattern_ops.cpp
std::span<const OpcodeInfo> ExtensionOps();     // graphics/extension_ops.cpp
std::span<const OpcodeInfo> GaugeOps();         // graphics/gauge_ops.cpp
std::span<const OpcodeInfo> RegisterSearchOps();  // script/register_search_ops.cpp
std::span<const OpcodeInfo> ControlStructureOps();  // script/control_structures.cpp
std::span<const OpcodeInfo> StringOps();            // script/string_ops.cpp
std::span<const OpcodeInfo> CharacterClassOps();    // script/character_class_ops.cpp
std::span<const OpcodeInfo> RegisterUtilityOps();   // script/register_utility_ops.cpp
std::span<const OpcodeInfo> ImageLoadOps();     // image/loadgrph.cpp
std::span<const OpcodeInfo> PaletteImageOps();  // image/palette_image_ops.cpp
std::span<const OpcodeInfo> SaveImageOps();     // image/save_bitmap.cpp
std::span<const OpcodeInfo> PluginOps();        // image/plugins.cpp
std::span<const OpcodeInfo> FontOps();              // text/font_ops.cpp
std::span<const OpcodeInfo> MessageOps();           // text/message_ops.cpp
std::span<const OpcodeInfo> SoundOps();             // sound/sound_ops.cpp
std::span<const OpcodeInfo> ChannelOps();           // sound/channel_ops.cpp
std::span<const OpcodeInfo> VolumeOps();            // sound/volume_ops.cpp
std::span<const OpcodeInfo> MusicOps();             // sound/music_ops.cpp
std::span<const OpcodeInfo> ChoiceOps();            // text/choice_ops.cpp
std::span<const OpcodeInfo> ChoiceIconMemberOps();  // text/choice_icon_members.cpp

// The dispatchers of the extension opcodes, whose sub-operations are rows of ExtensionOps().
int Extend00(Engine& e);  // graphics/extension_ops.cpp
int Extend01(Engine& e);
int Extend02(Engine& e);
std::span<const OpcodeInfo> RegisterFileOps();      // state/register_file_ops.cpp
std::span<const OpcodeInfo> RegistryOps();          // state/registry_ops.cpp
std::span<const OpcodeInfo> SaveOps();              // state/save_ops.cpp
std::span<const OpcodeInfo> SnapshotOps();          // state/snapshots.cpp
std::span<const OpcodeInfo> FileTimeOps();          // archive/file_time_ops.cpp
std::span<const OpcodeInfo> ArchiveLibraryOps();    // archive/archive_lib_ops.cpp
std::span<const OpcodeInfo> TextLineOps();          // archive/text_line_ops.cpp
std::span<const OpcodeInfo> CopyOps();              // archive/copy_ops.cpp

}  // namespace qelta
