# Run by `cmake --install`: writes the desktop entry with the installed program's full path,
# so that the entry (and the "orvane" links it declares) starts the program under whatever
# prefix the install was given. The install code sets, before including this script:
#   ORVANE_DESKTOP_TEMPLATE, ORVANE_DESKTOP_STAGING (a file of the build tree),
#   ORVANE_BINDIR and ORVANE_DATADIR (relative to the prefix or absolute),
#   ORVANE_APP_ID, ORVANE_PRODUCT_NAME, ORVANE_DESCRIPTION.
foreach(kind BINDIR DATADIR)
  if(IS_ABSOLUTE "${ORVANE_${kind}}")
    set(full_${kind} "${ORVANE_${kind}}")
  else()
    set(full_${kind} "${CMAKE_INSTALL_PREFIX}/${ORVANE_${kind}}")
  endif()
endforeach()
set(ORVANE_PROGRAM "${full_BINDIR}/orvane-launcher")
if(ORVANE_PROGRAM MATCHES "[ \t\n\"'\\\\`$%]")
  message(FATAL_ERROR "the desktop entry cannot name a program path with spaces or quotes: ${ORVANE_PROGRAM}")
endif()
configure_file("${ORVANE_DESKTOP_TEMPLATE}" "${ORVANE_DESKTOP_STAGING}" @ONLY)
file(INSTALL "${ORVANE_DESKTOP_STAGING}" DESTINATION "${full_DATADIR}/applications")

# Links find their program through the folder's MIME cache. A package leaves the cache to the
# system's own triggers (DESTDIR set); a direct install refreshes it here.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(UPDATE_DESKTOP_DATABASE)
    execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" "${full_DATADIR}/applications" COMMAND_ERROR_IS_FATAL ANY)
  else()
    message(WARNING "update-desktop-database is missing: run it on ${full_DATADIR}/applications so that "
                    "\"orvane\" links open the launcher")
  endif()
endif()
