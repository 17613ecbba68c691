# Fails the build unless the linked module has the shape the page relies on: no imports, no
# start function and no custom (name, debug) sections; exactly the nine exports in their fixed
# order; one memory of 17 pages without a maximum; the stack pointer as the only global,
# starting at 1,048,576, with the static data from there; and valid WebAssembly 1.0 using no
# extension beyond sign extension, non-trapping float-to-int, bulk memory and 128-bit SIMD.
# Usage: cmake -DMODULE=<file> -DOBJDUMP=<wasm-objdump> -DVALIDATE=<wasm-validate> -P <this>

function(objdump out)
  execute_process(COMMAND ${OBJDUMP} ${ARGN} ${MODULE} OUTPUT_VARIABLE text
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "wasm-objdump failed on ${MODULE}: ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(reject message)
  file(REMOVE ${MODULE})
  message(FATAL_ERROR "lumoq-fingerprint.wasm: ${message}")
endfunction()

objdump(headers -h)
foreach(section Import Start Custom)
  if(headers MATCHES "\n *${section} ")
    reject("has a ${section} section")
  endif()
endforeach()

objdump(exports -x -j Export)
string(REGEX MATCHALL "-> \"[^\"]*\"" found "${exports}")
string(REGEX REPLACE "-> \"([^\"]*)\"" "\\1" found "${found}")
set(expected memory lf_alloc lf_compare lf_compare_out lf_fingerprint lf_free lf_iscc lf_out_ptr
             lf_str_ptr)
if(NOT found STREQUAL expected)
  reject("exports are \"${found}\", expected \"${expected}\"")
endif()
if(NOT exports MATCHES "memory\\[0\\] -> \"memory\"")
  reject("the export \"memory\" is not the memory")
endif()

objdump(memory -x -j Memory)
if(NOT memory MATCHES "Memory\\[1\\]:\n - memory\\[0\\] pages: initial=17\n")
  reject("memory is not one memory of 17 pages without a maximum: ${memory}")
endif()

objdump(globals -x -j Global)
if(NOT globals MATCHES "Global\\[1\\]:\n - global\\[0\\] i32 mutable=1 - init i32=1048576\n")
  reject("the stack pointer is not the only global or does not start at 1048576: ${globals}")
endif()

objdump(data -x -j Data)
string(REGEX MATCHALL "init i32=[0-9]+" starts "${data}")
set(first "")
if(starts)
  list(GET starts 0 first)
endif()
if(NOT first STREQUAL "init i32=1048576")
  reject("static data does not start at 1048576: ${data}")
endif()

execute_process(
  COMMAND ${VALIDATE} --disable-mutable-globals --disable-multi-value --disable-reference-types
          ${MODULE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  reject("not valid with only sign extension, non-trapping float-to-int, bulk memory and SIMD: "
         "${output}")
endif()
