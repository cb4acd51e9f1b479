# Writes qelta's desktop entry at install time, when the prefix is known: the Exec line names
# the installed qelta by its full path, so that the entry works from a prefix outside PATH
# (~/.local). Set before this runs: QELTA_DESKTOP_TEMPLATE, QELTA_DESKTOP_STAGE, QELTA_BINDIR,
# QELTA_APPLICATIONS_DIR.
set(exec "${CMAKE_INSTALL_PREFIX}/${QELTA_BINDIR}/qelta")
# A path with more than plain characters goes in double quotes, with " ` $ and \ escaped; the
# value's own escaping then doubles every backslash. A literal % is written %%.
if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" QELTA_DESKTOP_EXEC "${exec}")
configure_file("${QELTA_DESKTOP_TEMPLATE}" "${QELTA_DESKTOP_STAGE}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QELTA_APPLICATIONS_DIR}" TYPE FILE FILES "${QELTA_DESKTOP_STAGE}")
