// Resource paths: a file is named by its kind (a small number: data table, script, sound,
// picture, model, save...) and printf-style arguments; the kind gives the base folder, the
// name's format, the default extension and, for some, a second kind to fall back to when the
// first file does not exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

using resource_kind = std::int32_t;

// Bytes of every path buffer, the terminating zero included.
constexpr std::size_t kResourcePathSize = 520;

// Installs the kind table and the program's documents subfolder ("PellumorWorks\Vostrel");
// start-up calls it once before any path is built.
void SetResourceFolders(const char* documentsSubfolder);

// The path of a kind and its name arguments, in one of four buffers per thread used in turn:
// a result stays valid until the fourth following call on the same thread. A name that would
// leave its kind's folder ("..", absolute or drive paths), a path longer than the buffer or a
// kind the table does not hold gives an empty path and a log line.
const char* GetResourcePath(resource_kind kind, ...);
// The same into the caller's buffer of kResourcePathSize bytes; returns the buffer.
char* GetResourcePathTo(char* buffer, resource_kind kind, ...);

// True for a name that stays inside the folder it is put in: not absolute, no drive, and no
// ".." component. Wildcards and subfolders are allowed.
bool IsSafeResourceName(std::string_view name);
