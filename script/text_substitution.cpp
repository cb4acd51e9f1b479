#include "script/text_substitution.h"

namespace qelta {

// Register values and string registers are expanded with the string subsystem.
std::string SubstituteText(Engine&, std::string_view text) { return std::string(text); }

}  // namespace qelta
