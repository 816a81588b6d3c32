# Install rules and packages: the two programs into bin, their manual pages into man1, and CPack
# archives (.tar.gz, .deb) of the same tree. `cmake --install BUILD --prefix DIR` stages it;
# `cpack --config BUILD/CPackConfig.cmake` (or `cmake --build BUILD --target package`) packs it.
include(GNUInstallDirs)

install(TARGETS wthorize wthor-dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/wthorize.1 ${PROJECT_SOURCE_DIR}/man/wthor-dump.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(EXISTS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(WTHORIZE_MAINTAINER "wthorize maintainers <maintainers@users.noreply.c-seed-5c4fefca.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME wthorize)
set(CPACK_PACKAGE_VENDOR "wthorize")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts GGS Othello game archives (GGF) into a WTHOR game database")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "wthorize reads the GGF game files of the GGS Othello server in the working directory "
       "and writes the complete standard 8x8 games into the WTHOR game database GGS_2002.wtb "
       "and the player file GGS.JOU. wthor-dump lists and checks any 8x8 WTHOR game database "
       "or player file.")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WTHORIZE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The C++ runtime the programs link; found by dpkg-shlibdeps where it is installed.
find_program(WTHORIZE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(WTHORIZE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
