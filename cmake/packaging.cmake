# Install rules and packages: the three programs into bin, their manual pages into man1, the
# README, the licence and the changelog into the documentation directory, and CPack archives
# (.tar.gz, .deb) of the same tree. `cmake --install BUILD --prefix DIR` stages it;
# `cpack --config BUILD/CPackConfig.cmake` packs it, `cpack --config BUILD/CPackSourceConfig.cmake`
# packs the sources.
#
# The .deb follows Debian's rules on top of that: manual pages and changelog compressed with
# `gzip -9n` (no name, no time stamp, so equal inputs give equal bytes), a machine-readable
# `copyright` file made from LICENSE, and a Debian changelog made from the releases in
# CHANGELOG.md. They are added to the .deb's staging tree only, so that a plain install keeps
# its manual pages as they are in man/.
include(GNUInstallDirs)

install(TARGETS wthorize wthor-dump wthor-solve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/wthorize.1 ${PROJECT_SOURCE_DIR}/man/wthor-dump.1
              ${PROJECT_SOURCE_DIR}/man/wthor-solve.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The installed README speaks of the installed programs: from its section on wthor-dump up to
# the install section, the examples that run the build tree's programs (from examples/, or as
# build/default/wthor-solve) name the programs on the PATH, run where wthorize ran. The quick
# start and the install section stay, as they are about the sources.
if(EXISTS ${PROJECT_SOURCE_DIR}/README.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
  file(READ ${PROJECT_SOURCE_DIR}/README.md wthorize_readme)
  string(FIND "${wthorize_readme}" "## Looking into a WTHOR file" wthorize_looking)
  string(FIND "${wthorize_readme}" "## Installing" wthorize_installing)
  if(wthorize_looking GREATER -1 AND wthorize_installing GREATER wthorize_looking)
    math(EXPR wthorize_looking_length "${wthorize_installing} - ${wthorize_looking}")
    string(SUBSTRING "${wthorize_readme}" 0 ${wthorize_looking} wthorize_before)
    string(SUBSTRING "${wthorize_readme}" ${wthorize_looking} ${wthorize_looking_length}
           wthorize_section)
    string(SUBSTRING "${wthorize_readme}" ${wthorize_installing} -1 wthorize_after)
    string(REGEX REPLACE "\\(cd examples && \\.\\./build/default/(wthor-dump[^)\n]*)\\)" "\\1"
           wthorize_section "${wthorize_section}")
    string(REPLACE "build/default/wthor-" "wthor-" wthorize_section "${wthorize_section}")
    string(REPLACE "After the quick start, in the source directory (the outputs are in `examples/`):"
           "In a directory where `wthorize` ran (the installed programs are on the PATH):"
           wthorize_section "${wthorize_section}")
    set(wthorize_readme "${wthorize_before}${wthorize_section}${wthorize_after}")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/installed/README.md "${wthorize_readme}")
  install(FILES ${PROJECT_BINARY_DIR}/installed/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(WTHORIZE_MAINTAINER "wthorize maintainers <maintainers@users.noreply.c-seed-5c4fefca.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME wthorize)
set(CPACK_PACKAGE_VENDOR "The wthorize authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of GGS Othello game archives into WTHOR databases")
# Lines of at most 80 columns: the .deb's extended description shows them as they are.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "wthorize reads the GGF game files of the GGS Othello server in the working\n"
       "directory and writes the complete standard 8x8 games into the WTHOR game\n"
       "database GGS_2002.wtb and the player file GGS.JOU, the binary format that\n"
       "Othello programs and databases read.\n"
       "\n"
       "wthor-dump lists and checks WTHOR game databases (8x8 and 10x10), player files\n"
       "and tournament files of any producer, as text, CSV or JSON.\n"
       "\n"
       "wthor-solve solves Othello endgame positions exactly: the final disc difference\n"
       "after perfect play by both sides, and a best move.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WTHORIZE_MAINTAINER})
# Not "games": Debian keeps that section for packages that install a game into /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The C++ runtime the programs link; found by dpkg-shlibdeps where it is installed.
find_program(WTHORIZE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(WTHORIZE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS 
      "libc6, libstdc++6, libgcc-s1, zlib1g, libbz2-1.0, liblzma5, libsqlite3-0")
endif()

# ---- The Debian copyright file: LICENSE in the machine-readable form ----

set(wthorize_debian_dir ${PROJECT_BINARY_DIR}/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE wthorize_license_lines)
set(wthorize_license_text "")
set(wthorize_copyright_line "")
foreach(line IN LISTS wthorize_license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(wthorize_copyright_line ${CMAKE_MATCH_1})
  elseif(NOT line STREQUAL "MIT License")
    # A blank line of the licence is " ." in a field's continuation lines.
    if(line STREQUAL "")
      string(APPEND wthorize_license_text " .\n")
    else()
      string(APPEND wthorize_license_text " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" wthorize_license_text "${wthorize_license_text}")
if(wthorize_copyright_line STREQUAL "")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) YEAR HOLDER\"")
endif()
file(WRITE ${wthorize_debian_dir}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: wthorize\n"
     "\n"
     "Files: *\n"
     "Copyright: ${wthorize_copyright_line}\n"
     "License: Expat\n"
     "${wthorize_license_text}")

# ---- The Debian changelog: one entry for each release of CHANGELOG.md, newest first ----

# The RFC 5322 date of YYYY-MM-DD at `hour` o'clock UTC, as Debian changelog entries carry it.
function(wthorize_rfc5322_date iso hour out)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" ignored ${iso})
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  set(day_text ${CMAKE_MATCH_3})
  # Sakamoto's day of the week, 0 for Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  if(hour LESS 10)
    set(hour "0${hour}")
  endif()
  set(${out} "${weekday_name}, ${day_text} ${month_name} ${year} ${hour}:00:00 +0000" PARENT_SCOPE)
endfunction()

file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md wthorize_releases
     REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - [0-9-]+$")
set(wthorize_debian_changelog "")
# Debian wants every entry later than the one before it; releases of one day are an hour apart,
# the oldest at midnight.
set(wthorize_oldest_first ${wthorize_releases})
list(REVERSE wthorize_oldest_first)
set(previous_day "")
set(hour 0)
foreach(heading IN LISTS wthorize_oldest_first)
  string(REGEX MATCH "^## \\[([0-9.]+)\\] - ([0-9-]+)$" ignored "${heading}")
  set(version ${CMAKE_MATCH_1})
  set(day ${CMAKE_MATCH_2})
  if(day STREQUAL previous_day)
    math(EXPR hour "${hour} + 1")
  else()
    set(hour 0)
  endif()
  set(previous_day ${day})
  wthorize_rfc5322_date(${day} ${hour} date)
  # Newest first, as Debian lists them.
  string(PREPEND wthorize_debian_changelog
         "wthorize (${version}) unstable; urgency=medium\n\n"
         "  * Release ${version}; its changes are listed in\n"
         "    /usr/share/doc/wthorize/CHANGELOG.md.\n\n"
         " -- ${WTHORIZE_MAINTAINER}  ${date}\n\n")
endforeach()
if(NOT wthorize_debian_changelog MATCHES "^wthorize \\(${PROJECT_VERSION}\\)")
  message(WARNING "CHANGELOG.md: the newest release is not ${PROJECT_VERSION}; the .deb's "
                  "changelog will not match its version")
endif()
string(REGEX REPLACE "\n\n$" "\n" wthorize_debian_changelog "${wthorize_debian_changelog}")
file(WRITE ${wthorize_debian_dir}/changelog "${wthorize_debian_changelog}")

# ---- Run by CPack once the files of a package are staged, before they are packed ----

find_program(WTHORIZE_GZIP gzip)
file(WRITE ${wthorize_debian_dir}/pre-build.cmake
     "# Generated by cmake/packaging.cmake: the Debian files of the .deb.\n"
     "if(NOT CPACK_GENERATOR STREQUAL \"DEB\")\n"
     "  return()\n"
     "endif()\n"
     "set(gzip \"${WTHORIZE_GZIP}\")\n"
     "if(NOT gzip)\n"
     "  message(FATAL_ERROR \"gzip is needed to build the .deb\")\n"
     "endif()\n"
     "set(root \"\${CPACK_TEMPORARY_INSTALL_DIRECTORY}\${CPACK_PACKAGING_INSTALL_PREFIX}\")\n"
     "set(doc \"\${root}/share/doc/wthorize\")\n"
     "file(COPY \"${wthorize_debian_dir}/copyright\" DESTINATION \"\${doc}\")\n"
     "file(COPY \"${wthorize_debian_dir}/changelog\" DESTINATION \"\${doc}\")\n"
     "# The copyright file holds the licence, where Debian looks for it.\n"
     "file(REMOVE \"\${doc}/LICENSE\")\n"
     "file(GLOB pages \"\${root}/share/man/man1/*.1\")\n"
     "foreach(file IN LISTS pages ITEMS \"\${doc}/changelog\")\n"
     "  execute_process(COMMAND \"\${gzip}\" -9nf \"\${file}\" RESULT_VARIABLE status)\n"
     "  if(NOT status EQUAL 0)\n"
     "    message(FATAL_ERROR \"gzip -9n \${file} failed: \${status}\")\n"
     "  endif()\n"
     "endforeach()\n")
set(CPACK_PRE_BUILD_SCRIPTS ${wthorize_debian_dir}/pre-build.cmake)

# ---- The source package: the tree as it is kept, without what builds and runs leave ----

# Anchored at the source directory, so that a checkout under some ".../build/..." still packs.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" wthorize_source_pattern
       "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")
set(wthorize_source_ignored
    "^${wthorize_source_pattern}/\\.git/"
    "^${wthorize_source_pattern}/\\.git$"
    "^${wthorize_source_pattern}/build/"
    "^${wthorize_source_pattern}/bench/cache/"
    "^${wthorize_source_pattern}/examples/GGS_2002\\.wtb$"
    "^${wthorize_source_pattern}/examples/GGS\\.JOU$"
    "\\.swp$"
    "~$")
# CPack writes the patterns into CPackSourceConfig.cmake as they are and reads them back as CMake
# strings, so every backslash is doubled to survive that.
string(REPLACE "\\" "\\\\" CPACK_SOURCE_IGNORE_FILES "${wthorize_source_ignored}")

include(CPack)
