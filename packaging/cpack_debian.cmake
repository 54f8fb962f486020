# Read by cpack while it packs: how many jobs build what it packs; the package's Depends, from what dpkg-shlibdeps finds that
# the program file and the display driver module need (PRICEMILL_FILES_TO_ASK, asked in
# PRICEMILL_SHLIBDEPS_FOLDER), and the DejaVu fonts that the driver puts in place of the
# dialogs' period fonts.
# The build that cpack makes before it packs (every target, the tests' too) runs on all the
# machine's processors, as the tests' own build does, unless the caller chose a number.
if(NOT DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  cmake_host_system_information(RESULT processors QUERY NUMBER_OF_LOGICAL_CORES)
  set(ENV{CMAKE_BUILD_PARALLEL_LEVEL} ${processors})
endif()
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# dpkg-shlibdeps reads a source package's control file in the folder it runs in.
set(ask ${PRICEMILL_SHLIBDEPS_FOLDER})
file(MAKE_DIRECTORY ${ask}/debian)
file(WRITE ${ask}/debian/control "Source: pricemill\n\nPackage: pricemill\nArchitecture: any\n")
set(arguments)
foreach(file IN LISTS PRICEMILL_FILES_TO_ASK)
  list(APPEND arguments -e${file})
endforeach()
execute_process(COMMAND dpkg-shlibdeps -O ${arguments}
  WORKING_DIRECTORY ${ask}
  OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE failed
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed OR NOT found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps could not say what Pricemill needs: ${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${found}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}, fonts-dejavu-core")
