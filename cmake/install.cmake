# What `cmake --install` puts where, in the usual GNU places, and the Debian
# package CPack makes of it (`cmake --build build --target package`).
#
#   bin/                          doorlock, doorlock-replay, doorlock-check
#   share/man/man1, man5/         the manual pages in man/ (gzipped where gzip is found)
#   share/doorlock/gtkwave/       the GTKWave view and its translate file (states.filter)
#   share/doorlock/lock.req       the lock's own promises as requirements (doorlock-requirements(5))
#   share/doc/doorlock/           README.md, docs/ and examples/; copyright and
#                                 changelog.Debian.gz, as Debian wants them
#   share/lintian/overrides/      the lintian tag the package is exempt from, and why
#
# Included by the top-level CMakeLists.txt for the programs of the machine
# it builds on (not for a board or the web page).
include(GNUInstallDirs)

set(DOORLOCK_INSTALLED_PROGRAMS doorlock doorlock-replay)
if(TARGET doorlock-check)
  list(APPEND DOORLOCK_INSTALLED_PROGRAMS doorlock-check)
endif()
install(TARGETS ${DOORLOCK_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the package) also drops
# the compilers' .comment notes, which a program never reads.
if(CMAKE_OBJCOPY)
  foreach(program ${DOORLOCK_INSTALLED_PROGRAMS})
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()

# The manual pages: every man/NAME.SECTION there is, each into its
# section's folder, written by the build into man/ of the build tree with
# their lists of facts from the tables (tools/man/make-page.cmake). Debian
# installs them gzipped (gzip -9n: the best compression and no time stamp,
# so the package is reproducible).
file(GLOB DOORLOCK_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
list(SORT DOORLOCK_MAN_PAGES)
find_program(DOORLOCK_GZIP gzip)
set(DOORLOCK_MAN_OUTPUTS)
set(DOORLOCK_MAN_FACTS)
set(DOORLOCK_MAN_FACTS_TARGET)
if(TARGET doorlock_man_facts)
  set(DOORLOCK_MAN_FACTS $<TARGET_FILE:doorlock_man_facts>)
  set(DOORLOCK_MAN_FACTS_TARGET doorlock_man_facts)
endif()
foreach(page ${DOORLOCK_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${name})
  set(written ${CMAKE_BINARY_DIR}/man/${name})
  add_custom_command(
    OUTPUT ${written}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DFACTS=${DOORLOCK_MAN_FACTS} -DOUTPUT=${written}
            -P ${PROJECT_SOURCE_DIR}/tools/man/make-page.cmake
    DEPENDS ${page} ${PROJECT_SOURCE_DIR}/tools/man/make-page.cmake ${DOORLOCK_MAN_FACTS_TARGET}
    COMMENT "Writing the manual page ${name}"
    VERBATIM)
  list(APPEND DOORLOCK_MAN_OUTPUTS ${written})
  if(DOORLOCK_GZIP)
    add_custom_command(
      OUTPUT ${written}.gz
      COMMAND ${DOORLOCK_GZIP} -9nkf ${written}
      DEPENDS ${written}
      COMMENT "Compressing the manual page ${name}"
      VERBATIM)
    list(APPEND DOORLOCK_MAN_OUTPUTS ${written}.gz)
    install(FILES ${written}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES ${written} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${DOORLOCK_MAN_OUTPUTS})

# The GTKWave view (made by the build from the registry) names its translate
# file by a path from the repository's top folder; the installed view names
# the installed translate file, so it works from any folder. The path is worked out when installing, under the
# prefix installed to (the package's /usr, or --prefix).
set(DOORLOCK_GTKWAVE_DIR ${CMAKE_INSTALL_DATADIR}/doorlock/gtkwave)
# The translate file is data the view reads, not a text to read: installed
# as states.filter, so that nothing takes it for documentation.
install(FILES ${PROJECT_SOURCE_DIR}/tools/gtkwave/states.txt DESTINATION ${DOORLOCK_GTKWAVE_DIR}
        RENAME states.filter)
install(CODE "
  set(states \"^1 tools/gtkwave/states.txt\")
  if(IS_ABSOLUTE \"${DOORLOCK_GTKWAVE_DIR}\")
    set(installed \"${DOORLOCK_GTKWAVE_DIR}/states.filter\")
  else()
    set(installed \"\${CMAKE_INSTALL_PREFIX}/${DOORLOCK_GTKWAVE_DIR}/states.filter\")
  endif()
  file(READ \"${DOORLOCK_GTKWAVE_VIEW}\" view)
  string(FIND \"\${view}\" \"\${states}\" found)
  if(found EQUAL -1)
    message(FATAL_ERROR \"${DOORLOCK_GTKWAVE_VIEW} has no line '\${states}' to point at the installed translate file\")
  endif()
  string(REPLACE \"\${states}\" \"^1 \${installed}\" view \"\${view}\")
  file(WRITE \"${CMAKE_BINARY_DIR}/gtkwave/doorlock.gtkw\" \"\${view}\")
")
install(FILES ${CMAKE_BINARY_DIR}/gtkwave/doorlock.gtkw DESTINATION ${DOORLOCK_GTKWAVE_DIR})

# The lock's own promises in the requirements language, for doorlock-check --requirements.
install(FILES ${PROJECT_SOURCE_DIR}/requirements/lock.req DESTINATION ${CMAKE_INSTALL_DATADIR}/doorlock)

# The docs keep their folders, so the README's links to docs/ and
# examples/ lead to the installed pages and scenarios.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.scn" PATTERN "*.out")

set(DOORLOCK_PACKAGE_MAINTAINER "doorlock maintainers <maintainers@users.noreply.c-seed-60a4b1b0.example>"
    CACHE STRING "The Debian package's maintainer: NAME <EMAIL>")

# The copyright file, in Debian's machine-readable format, and the Debian
# changelog of this version (gzip -9n: no time stamp; its date is
# SOURCE_DATE_EPOCH's when that is set, so the package is reproducible).
set(DOORLOCK_PACKAGE_REVISION 1)
install(FILES ${PROJECT_SOURCE_DIR}/tools/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told not to warn about, each with its reason in the file.
install(FILES ${PROJECT_SOURCE_DIR}/tools/package/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME doorlock)
string(TIMESTAMP DOORLOCK_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(DOORLOCK_CHANGELOG ${CMAKE_BINARY_DIR}/package/changelog.Debian)
file(WRITE ${DOORLOCK_CHANGELOG}
  "doorlock (${PROJECT_VERSION}-${DOORLOCK_PACKAGE_REVISION}) unstable; urgency=medium\n\n"
  "  * doorlock ${PROJECT_VERSION}, packaged by its own build (CPack).\n\n"
  " -- ${DOORLOCK_PACKAGE_MAINTAINER}  ${DOORLOCK_CHANGELOG_DATE}\n")
if(DOORLOCK_GZIP)
  add_custom_command(
    OUTPUT ${DOORLOCK_CHANGELOG}.gz
    COMMAND ${DOORLOCK_GZIP} -9nkf ${DOORLOCK_CHANGELOG}
    DEPENDS ${DOORLOCK_CHANGELOG}
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
  add_custom_target(package_changelog ALL DEPENDS ${DOORLOCK_CHANGELOG}.gz)
  install(FILES ${DOORLOCK_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${DOORLOCK_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The Debian package: dpkg-shlibdeps finds the shared libraries the programs
# need, the version is the project's.
set(CPACK_PACKAGE_NAME doorlock)
set(CPACK_PACKAGE_VENDOR "doorlock maintainers")
set(CPACK_PACKAGE_CONTACT "${DOORLOCK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "digital door lock control software, simulated in a text console")
# The long description, wrapped for dpkg's and apt's 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "The control software of a digital door lock, run as a simulation in a text"
  "console. The keyboard stands in for the lock's keypad, cover, key sensor,"
  "inside button and door, and a seven-line status panel on standard output"
  "for its backlight, locking device and three alarm channels."
  "."
  "The package holds the lock itself (doorlock), a scenario runner with a"
  "virtual clock that checks expectations and writes waveforms for GTKWave"
  "(doorlock-replay), and a checker that explores every state the lock can"
  "reach (doorlock-check), with example scenarios and manual pages.")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR ZIP)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DOORLOCK_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DOORLOCK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS gtkwave)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-checks.cmake)
include(CPack)
