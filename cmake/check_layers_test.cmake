# The layer check's own test: it runs check_layers.cmake on two small source trees made in a
# scratch folder. In the first every folder of the order includes itself and each folder
# below it, core/'s drawing modules include graphics/ and script/, and a few spellings that
# are no engine includes stand beside them: the check must pass. The second holds all of
# that plus, in every folder, an include of each folder above it, and the rule's edges (an
# angled or spaced include, core/ reaching graphics/ outside its drawing modules, a folder
# without a place in the order, tools/ and bench/ including app/): the check must fail and
# name every wrong file, and none of the right ones.
#
# Run as `cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P check_layers_test.cmake`.
set(order platform core vlib graphics script menu2 framework effects scenario gamedata field battle dungeon
    frontend app)

if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "check_layers_test: CHECK and WORK must be given")
endif()
file(REMOVE_RECURSE "${WORK}")

# Files that must pass, as "relative path|text" pairs, and files that must be reported.
set(right "")
set(wrong "")
list(LENGTH order count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET order ${i} folder)
  set(text "#include \"${folder}/${folder}_base.h\"")
  foreach(j RANGE ${last})
    list(GET order ${j} other)
    if(j LESS i)
      string(APPEND text "\n#include \"${other}/${other}_base.h\"")
    elseif(j GREATER i)
      # A header deep in the folder, as the engine's sub-folders hold them.
      list(APPEND wrong "src/${folder}/sub/up_to_${other}.h|#pragma once\n#include <vector>\n#include \"${other}/x.h\"")
    endif()
  endforeach()
  list(APPEND right "src/${folder}/${folder}_base.h|#pragma once\n${text}")
endforeach()
list(APPEND right
  # core/'s drawing modules reach graphics/ and script/.
  "src/core/cursor.cpp|#include \"graphics/x.h\"\n#include \"script/x.h\""
  "src/core/movie/ds_movie9.cpp|#include <graphics/x.h>"
  # A commented-out include, and library folders that only begin like an engine folder.
  "src/platform/commented.cpp|// #include \"core/x.h\"\n/* #include \"app/x.h\" */"
  "src/platform/libraries.cpp|#include <corefoundation/x.h>\n#include \"apps/x.h\"\n#include <script.h>"
  "tools/pak/main.cpp|#include \"core/x.h\"\n#include \"frontend/x.h\"")
list(APPEND wrong
  "src/platform/angled.cpp|#include <core/x.h>"
  "src/gamedata/spaced.cpp|  #  include   \"dungeon/x.h\""
  "src/core/registry.cpp|#include \"graphics/x.h\""
  "src/core/cursor_tools/x.cpp|#include \"script/x.h\""
  "src/newsystem/a.cpp|#include \"core/x.h\""
  "tools/pak/root.cpp|#include \"app/x.h\""
  "bench/a_bench.cpp|#include <app/x.h>")

# Writes the pairs under `root`, runs the check and leaves its result and messages.
function(run_check root result_var messages_var)
  foreach(pair ${ARGN})
    string(FIND "${pair}" "|" bar)
    string(SUBSTRING "${pair}" 0 ${bar} path)
    math(EXPR text_start "${bar} + 1")
    string(SUBSTRING "${pair}" ${text_start} -1 text)
    file(WRITE "${root}/${path}" "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${messages_var} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")
run_check("${WORK}/right" result messages ${right})
if(NOT result EQUAL 0)
  string(APPEND failures "\n  the tree of right includes failed the check:\n${messages}")
endif()

run_check("${WORK}/wrong" result messages ${right} ${wrong})
if(result EQUAL 0)
  string(APPEND failures "\n  the tree of wrong includes passed the check")
endif()
list(LENGTH wrong wrong_count)
foreach(pair ${wrong})
  string(REGEX REPLACE "\\|.*" "" path "${pair}")
  if(path MATCHES "^src/newsystem/")
    set(path "src/newsystem/")  # reported as a folder
  endif()
  string(FIND "${messages}" "${path}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  not reported: ${path}")
  endif()
endforeach()
foreach(pair ${right})
  string(REGEX REPLACE "\\|.*" "" path "${pair}")
  string(FIND "${messages}" "${path}:" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "\n  reported although right: ${path}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "the layer check judged wrong:${failures}\n\nits messages on the wrong tree:\n${messages}")
endif()
message(STATUS "the layer check passed the right tree and named all ${wrong_count} wrong files")
