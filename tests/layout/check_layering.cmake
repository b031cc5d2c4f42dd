# Fails when a file under src/ includes a header of a folder that may not
# be below it, so the folders keep one order with no cycle between them:
# host and mml at the bottom, then diag, brace, scanner, the file-level
# conversion, and the tools on top. The driver is vodiv's own: no other
# folder includes it, so the companions share only what lies below.
# The language server is in layers of its own, each a folder of lsp/ in
# this order: a layer includes only itself and those before it, and the
# files of lsp/ itself (the program) stand on top of them all.
cmake_policy(SET CMP0057 NEW)
set(order host mml diag brace scanner convert driver check lsp)
set(private_tools driver)
set(lsp_layers transport protocol document features session)
list(LENGTH lsp_layers lsp_top)

# The rank of a path under src/lsp/ ("transport/framing.h", "main.cpp"):
# its layer's place, the top for a file of lsp/ itself, -1 for a folder
# that is no layer.
function(lsp_rank path out)
  if(path MATCHES "^([^/]+)/")
    list(FIND lsp_layers ${CMAKE_MATCH_1} rank)
  else()
    set(rank ${lsp_top})
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  list(FIND order ${folder} rank)
  if(rank EQUAL -1)
    string(APPEND faults "  ${source}: the folder ${folder} has no place in the order\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${source} includes REGEX "^#include \"[^/\"]+/")
  if(folder STREQUAL "lsp")
    string(REGEX REPLACE "^lsp/" "" inside "${source}")
    lsp_rank("${inside}" layer_rank)
    if(layer_rank EQUAL -1)
      string(APPEND faults "  ${source}: its folder is no layer of lsp (${lsp_layers})\n")
    endif()
    foreach(line IN LISTS includes)
      if(line MATCHES "^#include \"lsp/([^\"]+)\"")
        lsp_rank("${CMAKE_MATCH_1}" target_rank)
        if(target_rank EQUAL -1 OR target_rank GREATER layer_rank OR target_rank EQUAL lsp_top)
          string(APPEND faults "  ${source} includes lsp/${CMAKE_MATCH_1}, above its layer\n")
        endif()
      endif()
    endforeach()
  endif()
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" target "${line}")
    list(FIND order ${target} target_rank)
    if(NOT target STREQUAL folder AND NOT (target_rank GREATER -1 AND target_rank LESS rank))
      string(APPEND faults "  ${source} includes ${target}/\n")
    elseif(NOT target STREQUAL folder AND target IN_LIST private_tools)
      string(APPEND faults "  ${source} includes ${target}/, which is no other folder's\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR
    "includes against the order ${order} (lsp: ${lsp_layers}):\n${faults}")
endif()
