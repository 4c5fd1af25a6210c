# What `cmake --install` puts where, and the Debian package made from it:
# the programs in bin, the sample scenes the build writes into samples/ in
# share/corvandel, a man page per program made from its --help, and the docs.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvandel)

get_property(CORV_PROGRAMS GLOBAL PROPERTY CORV_PROGRAMS)
install(TARGETS ${CORV_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_BINARY_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/corvandel
        REGEX "CMakeFiles|Makefile|\\.cmake$|\\.ninja" EXCLUDE)

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")

# One line on each program for its man page's NAME section.
set(CORV_SUMMARY_corvandel "real-time 3D software renderer on an emulated 256-colour PC")
set(CORV_SUMMARY_ctable "build and describe colour tables for the renderer")
set(CORV_SUMMARY_flicplay "play, describe and decode FLI and FLC animations")
set(CORV_SUMMARY_g3dconv "report on model files and convert them")
set(CORV_SUMMARY_imgconv "convert pictures and palettes among BMP, PCX, GIF and PNG")
set(CORV_SUMMARY_pcview "show a test picture in one of the emulated PC's screen modes")
set(CORV_SUMMARY_scenegen "write the material of the sample scenes")

find_program(HELP2MAN help2man)
set(CORV_MAN_PAGES)
if(HELP2MAN)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  foreach(program ${CORV_PROGRAMS})
    set(summary "${CORV_SUMMARY_${program}}")
    if(NOT summary)
      set(summary "a program of the Corvandel renderer")
    endif()
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${HELP2MAN} --no-info --version-string=${PROJECT_VERSION} --name=${summary}
              --output=${page} $<TARGET_FILE:${program}>
      DEPENDS ${program} VERBATIM)
    list(APPEND CORV_MAN_PAGES ${page})
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${CORV_MAN_PAGES})
  install(FILES ${CORV_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  add_custom_target(manpages)
  message(STATUS "help2man not found: no man pages")
endif()

# Everything the install needs, without the tests and benchmarks: what
# scripts/package.sh builds. `install` itself builds nothing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
add_custom_target(installables DEPENDS ${CORV_PROGRAMS} samples manpages)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvandel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time 3D software renderer on an emulated 256-colour PC")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads a text scene configuration, loads a model, a texture and colour tables, and renders every frame with its own fixed-point rasterizer while the user flies the camera; with sample scenes (corvandel --sample NAME) and tools for pictures, animations, models and colour tables.")
set(CPACK_PACKAGE_CONTACT "Corvandel developers <corvandel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
