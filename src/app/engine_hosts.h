// Installs the engine's implementations of the lower layers' host interfaces: the main
// window's host, the script API package and the script state's bindings, the voice volume
// of the sound-effect cache, the battle framework's script starter and scenario captures,
// the shapes' picture rows from the game data and the dungeon state that game data's
// resets clear. Start-up calls it first; so does every program that runs the
// engine's subsystems without start-up (tests, tools).
#pragma once

void InstallEngineHosts();
