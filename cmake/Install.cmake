# Installation and the Debian package: cmake --install puts vindrel and vindrel-batch in bin/,
# the desktop entry in share/applications and the icon in the hicolor theme; cpack builds a .deb
# whose dependencies dpkg-shlibdeps reads from the installed programs.
include(GNUInstallDirs)

install(TARGETS vindrel-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET vindrel)
  install(TARGETS vindrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  if(UNIX AND NOT APPLE)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/vindrel.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

    # The icon, drawn from the same picture the window shows (MAINICON), at build time.
    find_package(Qt6 REQUIRED COMPONENTS Gui)
    add_executable(vindrel_export_icon ${CMAKE_CURRENT_LIST_DIR}/ExportIcon.cpp
                                       ${PROJECT_SOURCE_DIR}/src/gui/app/MainIcon.cpp)
    target_include_directories(vindrel_export_icon PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vindrel_export_icon PRIVATE Qt6::Gui)
    set(_vindrel_icon ${PROJECT_BINARY_DIR}/vindrel.png)
    add_custom_command(
      OUTPUT ${_vindrel_icon}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              $<TARGET_FILE:vindrel_export_icon> ${_vindrel_icon}
      DEPENDS vindrel_export_icon
      COMMENT "Exporting the icon as vindrel.png")
    add_custom_target(vindrel_icon ALL DEPENDS ${_vindrel_icon})
    install(FILES ${_vindrel_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  endif()
endif()

# cpack: a Debian package (a zip file for the Windows build).
set(CPACK_PACKAGE_NAME vindrel)
set(CPACK_PACKAGE_VENDOR "Vindrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch scripts from a list and a script template")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Vindrel loads a semicolon-separated list (skv) into a grid, expands a script\n"
       "template (skt) with placeholders such as [03] once per list row, and saves the\n"
       "script as a .bat file. vindrel-batch does the same from the command line.")
set(CPACK_PACKAGE_CONTACT "Vindrel maintainers <vindrel@localhost>")
if(WIN32)
  set(CPACK_GENERATOR ZIP)  # the Windows build: the two programs in a zip file
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")  # the window font it looks for first
set(CPACK_STRIP_FILES ON)
include(CPack)
