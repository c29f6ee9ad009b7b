# `make install`: the game, its tools, its assets, a desktop entry and an icon. The game looks for its assets
# in <prefix>/share/slidemerge/Resources, next to its own bin directory, so the prefix can be moved.
include(GNUInstallDirs)

foreach(tool slidemerge-sim slidemerge-store)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/slidemerge/Resources)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/platform/desktop/install/slidemerge.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/platform/desktop/install/slidemerge.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/docs/screenshots)
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/docs/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
