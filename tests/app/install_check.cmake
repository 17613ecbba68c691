# cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake: installs the build into PREFIX and
# checks what a desktop needs of it: the program, a valid desktop entry naming it and its icon,
# and the icon in the hicolor theme.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(entry ${PREFIX}/share/applications/com.lumoq.fingerprint.desktop)
foreach(file ${PREFIX}/bin/lumoq-fingerprint ${entry}
        ${PREFIX}/share/icons/hicolor/512x512/apps/lumoq-fingerprint.png
        ${PREFIX}/share/icons/hicolor/48x48/apps/lumoq-fingerprint.png)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND test -x ${PREFIX}/bin/lumoq-fingerprint RESULT_VARIABLE runnable)
if(NOT runnable EQUAL 0)
  message(FATAL_ERROR "the installed program is not executable")
endif()
execute_process(COMMAND desktop-file-validate ${entry} RESULT_VARIABLE valid
                OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "the desktop entry is not valid: ${said}")
endif()
file(STRINGS ${entry} lines)
foreach(wanted "Exec=lumoq-fingerprint" "Icon=lumoq-fingerprint" "Name=LUMOQ Fingerprint")
  if(NOT wanted IN_LIST lines)
    message(FATAL_ERROR "the desktop entry lacks ${wanted}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
