# Read by cpack as it makes each package (CPACK_PROJECT_CONFIG_FILE). A
# Debian package takes its dependencies from dpkg-shlibdeps, which needs
# file; without them CPack would make a package that depends on nothing,
# so it is refused instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(DOORLOCK_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(DOORLOCK_FILE_PROGRAM file)
  if(NOT DOORLOCK_DPKG_SHLIBDEPS OR NOT DOORLOCK_FILE_PROGRAM)
    message(FATAL_ERROR "The Debian package's dependencies are found by dpkg-shlibdeps and file: install the packages dpkg-dev and file")
  endif()
endif()
