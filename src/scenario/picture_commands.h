// The picture commands of scenario scripts: layers, the queued transitions and their
// attachment to an item, wipes, stands, faces, captures, sprites, names and priorities,
// difference pictures, the curtains and the gallery mark. Each acts on the item list of
// scenario_items.h; every command that names an item remembers the name as the last item
// name, which an empty name stands for.
#pragma once

#include <cstddef>
#include <string>

// Asks the picture loader for the pictures a script's text names in its picture commands
// (layers, stands, faces, transition rules), so that workers decode them before the script
// shows them; `deferred`: kept until the loader's deferred pictures are started (a script
// just loaded may first open the title, which has no use for them).
void PrefetchScriptPictures(const std::string& source, bool deferred = false);
void LayerCommand(const char* file, const char* name, int a, int r, int g, int b, int priority, double w, double h);
void EffectCommand(int kind, double x, double y, int a, int r, int g, int b, const char* name, double seconds,
                   int curve);
void TransCommand(const char* item, const char* rule, double seconds);
void StandCommand(const char* name, int position, double seconds, int curve);
void FaceCommand(const char* name);
void CaptureCommand(const char* name, const char* source, int priority, double scale, double interval);
void ClearCommand(const char* name);
void PriorityCommand(const char* name, int priority);
void SpriteCommand(const char* file, const char* name, double x, double y, const char* animation, bool loop);
void RenameCommand(const char* oldName, const char* newName);
void PatchCommand(const char* file, const char* layer, int x, int y);
void CurtainCommand(bool show, double seconds);
void SetMemoryCommand(const char* name);

// The last item name; the number of transitions waiting for `_effect` kind 0.
const std::string& LastItemName();
std::size_t PendingTransitionCount();
// No last name and no waiting transitions (the sprite-name counter runs on).
void ResetPictureCommands();
