# Unity batches: a target's sources are compiled a batch at a time, so that the engine's headers are
# parsed, and their inline code generated, once a batch instead of once a file. A build from nothing
# (CI's) is then several times quicker; a developer's incremental build is quicker file by file, so
# batches are off by default.
#
# A batch holds sources of one top folder (a subsystem of src/, a folder of tests/), in the order of
# their paths. A source's batch is fixed by its place among all the folder's sources, so that adding,
# removing or compiling one source alone moves no other source to another batch.
#
# Sources whose file-local names clash with a neighbour's are compiled alone: cmake/unity_alone.txt
# lists them (paths from the project's root). The engine sources that the fuzz targets link
# (cmake/fuzz_engine_sources.txt) are batched apart from the rest of their folder, so that the
# fuzz build, which compiles only the batches its targets need, compiles little else.
option(VOSTREL_UNITY "Compile sources in unity batches" OFF)
set(VOSTREL_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")

function(vostrel_unity_batches target)
  if(NOT VOSTREL_UNITY)
    return()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity_alone.txt alone REGEX "^[^#]")
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/fuzz_engine_sources.txt fuzzed REGEX "^src/")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/cmake/unity_alone.txt ${PROJECT_SOURCE_DIR}/cmake/fuzz_engine_sources.txt)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|c)$")
      continue()
    endif()
    file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${source})
    file(RELATIVE_PATH from_target ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    if(from_target MATCHES "^([^/]+)/")
      set(folder ${CMAKE_MATCH_1})
    else()
      set(folder top)
    endif()
    if(from_root IN_LIST fuzzed)
      set(folder ${folder}_fuzzed)
    endif()
    if(NOT DEFINED count_${folder})
      set(count_${folder} 0)
    endif()
    math(EXPR batch "${count_${folder}} / ${VOSTREL_UNITY_BATCH}")
    math(EXPR count_${folder} "${count_${folder}} + 1")
    if(from_root IN_LIST alone)
      continue()
    endif()
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${folder}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
