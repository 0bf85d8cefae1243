# Installation and the packages. On Linux, cmake --install puts vindrel and vindrel-batch in
# bin/, their manual pages in share/man/man1, the menu entry in share/applications, the icon in
# the hicolor theme, the AppStream metainfo in share/metainfo and the copyright file and
# changelog in share/doc/vindrel; cpack builds a .deb whose dependencies dpkg-shlibdeps reads
# from the installed programs. On Windows the two programs are installed side by side with the
# licence of the editor control the window holds, and cpack builds a zip file of them
# (scripts/package.sh also builds the .msi from packaging/windows/vindrel.wxs).
include(GNUInstallDirs)

set(_vindrel_packaging ${PROJECT_SOURCE_DIR}/packaging)
if(WIN32)
  set(_vindrel_bindir .)
else()
  set(_vindrel_bindir ${CMAKE_INSTALL_BINDIR})
endif()

# gzip -9n, as Debian wants manual pages and changelogs: no name or time stamp inside.
function(vindrel_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM
    COMMENT "Compressing ${source}")
endfunction()

install(TARGETS vindrel-batch RUNTIME DESTINATION ${_vindrel_bindir})

if(UNIX AND NOT APPLE)
  set(_vindrel_man_pages vindrel-batch.1)
  if(TARGET vindrel)
    list(APPEND _vindrel_man_pages vindrel.1)
  endif()
  set(_vindrel_compressed)
  foreach(_page ${_vindrel_man_pages})
    # The page's footer names the version.
    configure_file(${_vindrel_packaging}/man/${_page} ${PROJECT_BINARY_DIR}/man/${_page} @ONLY)
    vindrel_gzip(${PROJECT_BINARY_DIR}/man/${_page} ${PROJECT_BINARY_DIR}/man/${_page}.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND _vindrel_compressed ${PROJECT_BINARY_DIR}/man/${_page}.gz)
  endforeach()
  vindrel_gzip(${_vindrel_packaging}/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  list(APPEND _vindrel_compressed ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_custom_target(vindrel_compressed_docs ALL DEPENDS ${_vindrel_compressed})
  install(FILES ${_vindrel_packaging}/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vindrel)
endif()

if(TARGET vindrel)
  install(TARGETS vindrel RUNTIME DESTINATION ${_vindrel_bindir})
  if(WIN32)
    # The Windows window holds Scintilla's editor control: its copyright and permission notice
    # goes with every copy.
    install(FILES ${PROJECT_SOURCE_DIR}/third_party/scintilla/License.txt
            DESTINATION ${_vindrel_bindir} RENAME Scintilla-License.txt)
  endif()

  if(UNIX AND NOT APPLE)
    install(FILES ${_vindrel_packaging}/linux/vindrel.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # The AppStream file is named by the component id it holds.
    install(FILES ${_vindrel_packaging}/linux/vindrel.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME invalid.vindrel.vindrel.metainfo.xml)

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
set(CPACK_PACKAGE_CONTACT "Vindrel maintainers <maintainers@vindrel.invalid>")
if(WIN32)
  set(CPACK_GENERATOR ZIP)  # the Windows build: the two programs in a zip file
  set(CPACK_PACKAGE_FILE_NAME vindrel-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")  # the window font it looks for first
set(CPACK_STRIP_FILES ON)
include(CPack)
