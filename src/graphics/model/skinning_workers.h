// Software skinning on a pool of worker threads. While the field scene's model batch is
// open, models queue their skinned containers and the workers (woken once the batch is
// worth it) skin them, a large model in several parts at once;
// outside a batch a container is skinned at once on the calling thread. Anything that reads
// or replaces a skinned mesh flushes the workers first (D3DMesh::WaitForSkinning).
#pragma once

// The batch of the field scene's animated-model update: skinning is queued while it is
// open; closing the outermost batch flushes the workers when anything was queued.
void BeginSkinningBatch();
void EndSkinningBatch();
int SkinningBatchDepth();

// A job was queued since the last flush. Read on the main thread only.
bool SkinningPending();

// The pool size for a machine with that many physical cores: max(2, min(cores - 1, 8)).
int SkinningWorkersFor(int physicalCores);
// Tests and benchmarks choose the pool size (0: from the system report); takes effect when
// the pool is next created.
void SetSkinningWorkerCount(int count);
// Tests choose how many vertices one part of a model's skinning has (0: the default).
void SetSkinningPartSize(int vertices);
// Threads running now (0 before the first job and after shut-down).
int SkinningThreadCount();
// How many times a batch has woken sleeping workers. A batch whose work (measured cost per
// vertex times its vertices) is below a couple of wake-ups' measured cost wakes none: while
// the workers sleep, the calling thread skins such a batch's models as they are queued.
int SkinningWakeUps();

// Ends the workers and frees their events (at device shut-down, before models go).
void D3D_ShutdownSkinning();
