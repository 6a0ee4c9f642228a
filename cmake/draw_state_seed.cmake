# Plays the demo's road with the game and keeps the journal of draw states the run wrote: a
# player's first run, which has no journal of its own, draws ahead from it the states its
# scenes will meet (the software rasteriser builds its code for a state at the first draw under
# it, which without a journal falls in the first frame of each scene).
#
#   cmake -DGAME=bin/vostrel -DINPUT=demo_road_input.txt -DOUT=bin/draw-states -DWORK=folder -P draw_state_seed.cmake
#
# INPUT is an input file whose "# frames N" line gives the road's length. The run draws through
# GL's no-op driver (every state is still set and noted; no pixel is filled), in folders of its
# own under WORK, and does not read an earlier OUT: the journal holds what this build's game
# meets on this build's content. A run that fails leaves an empty OUT (no journal) and a warning.
foreach(name GAME INPUT OUT WORK)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "draw_state_seed.cmake: ${name} is not set")
  endif()
endforeach()
file(REMOVE ${OUT})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config/PellumorWorks/Vostrel ${WORK}/data ${WORK}/runtime ${WORK}/cache)
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# Each page shown at once, as the road's input counts on.
file(WRITE ${WORK}/config/PellumorWorks/Vostrel/settings.cfg
     "VOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n")
file(STRINGS ${INPUT} frames REGEX "^# frames [0-9]+$")
string(REGEX REPLACE "^# frames " "" frames "${frames}")
if(NOT frames MATCHES "^[0-9]+$")
  message(FATAL_ERROR "draw_state_seed.cmake: ${INPUT} has no \"# frames N\" line")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env
          SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_NOOP=1 LP_NUM_THREADS=0
          XDG_CONFIG_HOME=${WORK}/config XDG_DATA_HOME=${WORK}/data XDG_RUNTIME_DIR=${WORK}/runtime
          XDG_CACHE_HOME=${WORK}/cache DBUS_SESSION_BUS_ADDRESS=unix:path=${WORK}/runtime/no-session-bus
          ${GAME} --frames ${frames} --input ${INPUT}
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE errors
  TIMEOUT 900)
set(journal ${WORK}/cache/PellumorWorks/Vostrel/programs/draw-states)
if(status STREQUAL "0" AND EXISTS ${journal})
  file(COPY_FILE ${journal} ${OUT})
else()
  message(WARNING "The demo's road did not run (${status}), so a player's first run draws nothing ahead:\n${errors}")
  file(WRITE ${OUT} "")
endif()
file(REMOVE_RECURSE ${WORK})
