# `make install` and `make package`: the game, its tools, its assets, the desktop entry, the icons at every
# size, the AppStream metainfo, the manual pages and the README. The game looks for its assets in
# <prefix>/share/slidemerge/Resources, next to its own bin directory, so the prefix can be moved.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(SLIDEMERGE_HOMEPAGE "https://slidemerge.example.org" CACHE STRING
    "Where the game is published; the metainfo's screenshots are <homepage>/screenshots/<name>.png")
set(SLIDEMERGE_MAINTAINER "Slidemerge maintainers <maintainers@slidemerge.example.org>" CACHE STRING
    "The Debian package's Maintainer field")

set(install_src ${CMAKE_CURRENT_SOURCE_DIR}/platform/desktop/install)
set(slidemerge_docdir ${CMAKE_INSTALL_DATADIR}/doc/slidemerge)

# Debian keeps games in /usr/games: under the /usr prefix the game goes there, under any other (/usr/local,
# ~/.local) beside its tools in bin/. Decided when installing, as the package and `make install` share one
# build; the game finds its assets from either, in ../share/slidemerge/Resources.
install(CODE "set(slidemerge_gamedir ${CMAKE_INSTALL_BINDIR})
if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  set(slidemerge_gamedir games)
endif()")
install(TARGETS slidemerge RUNTIME DESTINATION \${slidemerge_gamedir})
foreach(tool slidemerge-sim slidemerge-store)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/slidemerge/Resources)
install(FILES ${install_src}/slidemerge.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# hicolor/NxN/apps/slidemerge.png and hicolor/scalable/apps/slidemerge.svg, drawn by tools/assets/icons.py
install(DIRECTORY ${install_src}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The metainfo's newest release is the version of everything installed: the project and it must agree.
set(metainfo ${CMAKE_BINARY_DIR}/install/com.vantor.slidemerge.metainfo.xml)
configure_file(${install_src}/com.vantor.slidemerge.metainfo.xml.in ${metainfo} @ONLY)
file(STRINGS ${metainfo} newest_release REGEX "<release " LIMIT_COUNT 1)
if(NOT newest_release MATCHES "version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "the metainfo's newest release (${newest_release}) is not version ${PROJECT_VERSION}")
endif()
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages made from each program's own --help at build time, so the two cannot drift apart.
set(manpage_py ${install_src}/man/manpage.py)
set(man_pages)
foreach(page slidemerge:6 slidemerge-sim:1 slidemerge-store:1)
  string(REPLACE ":" ";" page ${page})
  list(GET page 0 program)
  list(GET page 1 section)
  if(TARGET ${program})
    set(out ${CMAKE_BINARY_DIR}/man/${program}.${section}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${Python3_EXECUTABLE} ${manpage_py} ${program} $<TARGET_FILE:${program}> ${metainfo} ${out}
      DEPENDS ${program} ${manpage_py} ${metainfo}
      COMMENT "Manual page ${program}(${section}) from its --help" VERBATIM)
    list(APPEND man_pages ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

# The package's changelog, from the metainfo's releases.
set(changelog ${CMAKE_BINARY_DIR}/install/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${Python3_EXECUTABLE} ${install_src}/changelog.py ${metainfo} ${SLIDEMERGE_MAINTAINER} ${changelog}
  DEPENDS ${install_src}/changelog.py ${metainfo} VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${slidemerge_docdir})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${slidemerge_docdir})
# under docs/, so the README's links to its pictures hold in the installed copy too
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/docs/screenshots DESTINATION ${slidemerge_docdir}/docs)

# `make package`: a Debian package of the same install tree under /usr. The library dependencies are what
# dpkg-shlibdeps finds the binaries need; only what the game opens by name is named here: SDL_mixer, loaded
# when the sound device opens (SdlAudio.cpp), and the bold and the Chinese fonts (Label.cpp). There are no maintainer scripts and no conffiles: removing the package leaves
# nothing behind, and the desktop's menu, icon cache and manual index follow through their own triggers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slidemerge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile-merging puzzle on a 6 by 6 board")
# Control files wrap the long description; each line break here starts a continuation line there.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "On a 6x6 board with one empty cell you slide a line of items into the empty"
  "cell; three or more equal items that touch merge into the next level of their"
  "chain. Moves are limited, robots drop in and block cells with bubbles, and"
  "tools, a power-up meter, a results panel with gold and a collection of nine"
  "pictures keep each game different. In English and Simplified Chinese, with the"
  "mouse, a touch screen or the keyboard."
  "."
  "The simulator slidemerge-sim and the settings tool slidemerge-store come with"
  "it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SLIDEMERGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SLIDEMERGE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libX11 is opened by name for the window's real size on X (where SDL has loaded it already).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, fonts-dejavu-core, libx11-6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
