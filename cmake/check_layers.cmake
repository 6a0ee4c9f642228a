# The engine's folders under src/ form one order of layers, from the bottom up:
#
#   platform   the stand-in for the operating system's interfaces; includes nothing of the engine
#              (the log sink and the code-page rules it needs are its own)
#   core       application core
#   vlib       value-tree files
#   graphics   graphics layer
#   script     Lua host and script API
#   menu2      menu toolkit
#   framework  render framework and effect core
#   effects    spell, skill and status effects
#   scenario   scenario player
#   gamedata   game data and the party
#   field      field map and scenes
#   battle     battle core, phases, units, actions
#   dungeon    dungeon and town
#   frontend   front end and system UI
#   app        the composition root: main(), start-up and shut-down, and the engine's hosts
#
# A file includes only its own folder and the folders below it. Where a lower layer calls
# upward it owns a small host interface or registration that the upper subsystem or app/
# fills in. One exception: core/'s drawing modules (the cursor, screenshots, the FPS line,
# movies and the display helpers that set the device's filters) include graphics/ and
# script/. Nothing outside app/ includes app/, also in tools/, bench/ and fuzz/ (tests
# install the engine's hosts and may include it). Every folder under src/ needs its place in
# the order: a new one fails here until it has one.
#
# Run as `cmake -DROOT=<source tree> -P check_layers.cmake`; ROOT may be any tree with a src/
# folder (the check's own test runs it on small trees of its own).
set(order platform core vlib graphics script menu2 framework effects scenario gamedata field battle dungeon
    frontend app)
set(core_drawing "^core/(cursor[^/]*|screenshot[^/]*|fps_line[^/]*|display_helpers[^/]*|movie/[^/]*)$")

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}/src")
  message(FATAL_ERROR "check_layers: ROOT must name a source tree with a src/ folder")
endif()

set(bad "")
# Every folder under src/ has a place in the order.
file(GLOB entries RELATIVE ${ROOT}/src ${ROOT}/src/*)
foreach(entry ${entries})
  if(IS_DIRECTORY "${ROOT}/src/${entry}")
    list(FIND order "${entry}" place)
    if(place EQUAL -1)
      list(APPEND bad "src/${entry}/: a folder without a place in the order of layers")
    endif()
  endif()
endforeach()

# Quoted or angled includes whose first component is one of the engine's folders.
string(REPLACE ";" "|" folder_alt "${order}")
set(include_re "^[ \t]*#[ \t]*include[ \t]*[\"<](${folder_alt})/")
file(GLOB_RECURSE files RELATIVE ${ROOT}/src ${ROOT}/src/*.h ${ROOT}/src/*.hpp ${ROOT}/src/*.cpp ${ROOT}/src/*.c
     ${ROOT}/src/*.inl)
foreach(f ${files})
  string(REGEX MATCH "^[^/]+" layer "${f}")
  list(FIND order "${layer}" layer_place)
  if(layer_place EQUAL -1)
    continue()  # a file directly in src/, or in a folder reported above
  endif()
  file(STRINGS "${ROOT}/src/${f}" lines REGEX "${include_re}")
  foreach(line ${lines})
    string(REGEX MATCH "${include_re}" m "${line}")
    set(target "${CMAKE_MATCH_1}")
    list(FIND order "${target}" target_place)
    if(target_place LESS_EQUAL layer_place)
      continue()
    endif()
    if(layer STREQUAL "core" AND (target STREQUAL "graphics" OR target STREQUAL "script")
       AND f MATCHES "${core_drawing}")
      continue()
    endif()
    if(target STREQUAL "app")
      list(APPEND bad "src/${f}: ${line} (nothing includes the composition root)")
    elseif(layer STREQUAL "core" AND (target STREQUAL "graphics" OR target STREQUAL "script"))
      list(APPEND bad "src/${f}: ${line} (core reaches ${target}/ only where it draws)")
    else()
      list(APPEND bad "src/${f}: ${line} (${layer}/ lies below ${target}/)")
    endif()
  endforeach()
endforeach()

foreach(dir tools bench fuzz)
  file(GLOB_RECURSE others ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(f ${others})
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
    if(lines)
      file(RELATIVE_PATH shown ${ROOT} ${f})
      list(APPEND bad "${shown}: ${lines} (nothing includes the composition root)")
    endif()
  endforeach()
endforeach()

if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "includes across the layers:\n${msg}")
endif()
message(STATUS "layers: every folder under src/ includes only itself and the folders below it")
