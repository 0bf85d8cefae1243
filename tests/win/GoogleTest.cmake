# GoogleTest for the Windows programs: built with the project's own cross compiler from Debian's
# googletest sources (the package googletest), so that its ABI is the target's. Gives
# GTest::gtest and GTest::gtest_main, as find_package(GTest) does on the host.
set(VINDREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest sources to build")
if(NOT EXISTS ${VINDREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No googletest sources at ${VINDREL_GOOGLETEST_SOURCE}: install googletest")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${VINDREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own sources are no concern of our warning flags.
foreach(_target gtest gtest_main)
  target_compile_options(${_target} PRIVATE -w)
endforeach()
