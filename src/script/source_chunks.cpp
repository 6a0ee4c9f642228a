#include "script/source_chunks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/files/regular_file.h"
#include "script/script_watchdog.h"

namespace {

// The parser is handed the text in slices of this size, and the compile's time is looked at
// between two of them: Lua runs no hook while it compiles. Each "or" of a chain (and each
// "elseif") walks a jump list that Lua's longest encodable jump bounds, so one slice compiles
// in a few hundredths of a second at most, however long the chain.
constexpr std::size_t kSlice = 1024;

// The chunk's name as Lua shows it in its messages: "=name" as given, "@file" as the file's
// name (its end, when long), any other as [string "its first line"].
void ShortChunkName(const char* chunk, char* out, std::size_t size) {
  if (!chunk) chunk = "?";
  if (*chunk == '=') {
    std::snprintf(out, size, "%s", chunk + 1);
  } else if (*chunk == '@') {
    const std::size_t length = std::strlen(chunk + 1);
    if (length + 1 > size)
      std::snprintf(out, size, "...%s", chunk + 1 + length - (size - 4));
    else
      std::snprintf(out, size, "%s", chunk + 1);
  } else {
    const std::size_t line = std::strcspn(chunk, "\r\n");
    const std::size_t room = size - sizeof "[string \"...\"]";
    if (line > room || chunk[line] != '\0')
      std::snprintf(out, size, "[string \"%.*s...\"]", static_cast<int>(std::min(line, room)), chunk);
    else
      std::snprintf(out, size, "[string \"%s\"]", chunk);
  }
}

struct CompileWatch {
  explicit CompileWatch(const char* name) : chunk(name) {}
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  const char* chunk;
  bool stopped = false;  // the engine's own compile was stopped
};

// Between two slices, from inside the reader: raises the error that stops the compile when it
// has run too long (CompileStopReason). The reader holds nothing that needs unwinding.
void CheckBetweenSlices(lua_State* L, CompileWatch* watch) {
  const char* why = CompileStopReason(L, watch->started);
  if (!why) return;
  watch->stopped = true;
  char name[64];
  ShortChunkName(watch->chunk, name, sizeof name);
  lua_pushfstring(L, "%s: the compile was stopped: %s", name, why);
  lua_error(L);
}

// A refused engine compile fails as a chunk that cannot be loaded does: lua_load's own
// failures are syntax and memory errors.
int CompileStatus(const CompileWatch& watch, int status) {
  return watch.stopped && status == LUA_ERRRUN ? LUA_ERRSYNTAX : status;
}

struct BufferReader {
  const char* data;
  std::size_t size;
  std::size_t at;
  CompileWatch watch;
};

const char* ReadSlice(lua_State* L, void* data, std::size_t* size) {
  auto* reader = static_cast<BufferReader*>(data);
  if (reader->at > 0) CheckBetweenSlices(L, &reader->watch);
  *size = std::min(kSlice, reader->size - reader->at);
  const char* slice = reader->data + reader->at;
  reader->at += *size;
  return *size > 0 ? slice : nullptr;
}

constexpr char kRefused[] = "%s: a precompiled chunk is not loaded (scripts are source text)";

// Pushes the refusal's message and answers the status of a failed load.
int PushRefusal(lua_State* L, const char* chunk_name) {
  const char* name = chunk_name ? chunk_name : "?";
  if (*name == '@' || *name == '=') ++name;
  lua_pushfstring(L, kRefused, name);
  return LUA_ERRSYNTAX;
}

// nil and the message on top, as load and friends answer a failure.
int LoadFailed(lua_State* L) {
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// loadstring(text [, name])
int LoadString(lua_State* L) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* name = luaL_optstring(L, 2, text);
  return LoadSourceBuffer(L, text, size, name) == 0 ? 1 : LoadFailed(L);
}

// The reader of load: calls the function at index 1 for each piece and hands the piece on in
// slices; the first byte of the first non-empty piece decides whether the chunk is source.
// Slot 3 keeps the latest piece alive while the parser reads it.
struct ReaderState {
  explicit ReaderState(const char* name) : watch(name) {}
  bool first = true;
  bool binary = false;
  bool reading = false;  // a slice was handed out
  const char* piece = nullptr;
  std::size_t left = 0;  // bytes of the piece not yet handed out
  CompileWatch watch;
};

const char* ReadPiece(lua_State* L, void* data, std::size_t* size) {
  auto* reader = static_cast<ReaderState*>(data);
  if (reader->reading) CheckBetweenSlices(L, &reader->watch);
  reader->reading = true;
  if (reader->left == 0) {
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
      *size = 0;
      lua_pop(L, 1);
      return nullptr;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    std::size_t length = 0;
    reader->piece = lua_tolstring(L, 3, &length);
    if (length == 0) {  // an empty piece ends the chunk, as Lua's own load takes it
      *size = 0;
      return reader->piece;
    }
    reader->left = length;
    if (reader->first) {
      reader->first = false;
      if (IsBinaryChunk(reader->piece, length)) {
        reader->binary = true;
        reader->left = 0;
        *size = 0;
        return nullptr;  // the parser sees an empty chunk; load answers the refusal instead
      }
    }
  }
  *size = std::min(kSlice, reader->left);
  const char* slice = reader->piece;
  reader->piece += *size;
  reader->left -= *size;
  return slice;
}

// load(function [, name])
int Load(lua_State* L) {
  const char* name = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);
  ReaderState reader(name);
  const ScriptCompile compile;
  const int status = CompileStatus(reader.watch, lua_load(L, ReadPiece, &reader, name));
  if (reader.binary) {
    if (status == 0) lua_pop(L, 1);
    PushRefusal(L, name);
    return LoadFailed(L);
  }
  return status == 0 ? 1 : LoadFailed(L);
}

// Pushes the whole file at the disk path, or nil and a message (answers false).
bool PushFile(lua_State* L, const char* path) {
  // A FIFO or device of the name is refused (and named in the log) rather than waited on.
  const int fd = platform::OpenRegularFile(path, O_RDONLY);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    if (fd >= 0) ::close(fd);
    lua_pushnil(L);
    lua_pushfstring(L, "cannot open %s", path);
    return false;
  }
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  std::size_t got = 0;
  do {
    char* room = luaL_prepbuffer(&buffer);
    got = std::fread(room, 1, LUAL_BUFFERSIZE, file);
    luaL_addsize(&buffer, got);
  } while (got == LUAL_BUFFERSIZE);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  luaL_pushresult(&buffer);
  if (failed) {
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_pushfstring(L, "cannot read %s", path);
    return false;
  }
  return true;
}

// Loads the file at the disk path as luaL_loadfile does (a first line starting with '#' is
// skipped, its line break kept), source only. Pushes the chunk (0) or a message.
int LoadSourceFile(lua_State* L, const char* path) {
  if (!PushFile(L, path)) {
    lua_remove(L, -2);
    return LUA_ERRFILE;
  }
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  std::size_t skip = 0;
  if (size > 0 && text[0] == '#') {
    while (skip < size && text[skip] != '\n') ++skip;
  }
  lua_pushfstring(L, "@%s", path);
  const int status = LoadSourceBuffer(L, text + skip, size - skip, lua_tostring(L, -1));
  lua_replace(L, -3);  // the chunk or message takes the text's slot
  lua_pop(L, 1);       // the chunk name
  return status;
}

// loadfile(path)
int LoadFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  return LoadSourceFile(L, path) == 0 ? 1 : LoadFailed(L);
}

// dofile(path)
int DoFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (LoadSourceFile(L, path) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

}  // namespace

bool IsBinaryChunk(const char* data, std::size_t size) {
  return data && size > 0 && data[0] == LUA_SIGNATURE[0];
}

int LoadSourceBuffer(lua_State* L, const char* data, std::size_t size, const char* chunk_name) {
  if (IsBinaryChunk(data, size)) return PushRefusal(L, chunk_name);
  BufferReader reader{data, size, 0, CompileWatch(chunk_name)};
  const ScriptCompile compile;
  return CompileStatus(reader.watch, lua_load(L, ReadSlice, &reader, chunk_name));
}

void RefuseBinaryChunks(lua_State* L) {
  const struct {
    const char* name;
    lua_CFunction function;
  } loaders[] = {{"load", Load}, {"loadstring", LoadString}, {"loadfile", LoadFile}, {"dofile", DoFile}};
  for (const auto& loader : loaders) {
    lua_pushcfunction(L, loader.function);
    lua_setfield(L, LUA_GLOBALSINDEX, loader.name);
  }
  lua_getfield(L, LUA_GLOBALSINDEX, "string");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
  }
  lua_pop(L, 1);
}
