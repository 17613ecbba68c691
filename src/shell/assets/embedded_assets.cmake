# lumoq_embedded_assets(<library> ASSETS /path=file... [ICON file] [HASH_PAGE file]
#                       [DEPENDS target...])
# A static library with the generated asset tables (shell/assets/asset_source.hpp) of one program:
# each asset Brotli-compressed into the binary, the page script hashes computed from the HTML
# assets, the window icon's raw pixels. A program links exactly one such library.
function(lumoq_embedded_assets library)
  cmake_parse_arguments(arg "" "ICON;HASH_PAGE" "ASSETS;DEPENDS" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${library})
  set(source ${dir}/embedded_assets.cpp)
  set(args ${source} ${dir})
  set(files)
  foreach(asset ${arg_ASSETS})
    string(FIND "${asset}" "=" eq)
    math(EXPR after "${eq} + 1")
    string(SUBSTRING "${asset}" ${after} -1 file)
    list(APPEND files ${file})
    list(APPEND args ${asset})
  endforeach()
  if(arg_ICON)
    list(APPEND args --icon ${arg_ICON})
    list(APPEND files ${arg_ICON})
  endif()
  if(arg_HASH_PAGE)
    list(APPEND args --hash-page ${arg_HASH_PAGE})
    list(APPEND files ${arg_HASH_PAGE})
  endif()
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${source}
    COMMAND lumoq-pack-assets ${args}
    DEPENDS lumoq-pack-assets ${files} ${arg_DEPENDS}
    COMMENT "Packing the embedded assets of ${library}"
    VERBATIM)
  add_library(${library} STATIC ${source})
  target_link_libraries(${library} PUBLIC lumoq_shell)
  if(arg_DEPENDS)
    add_dependencies(${library} ${arg_DEPENDS})
  endif()
endfunction()
