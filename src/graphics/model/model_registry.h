// The model lock and the two lists it guards: every live mesh container and every live
// model. Records enter their list when constructed and leave it when destroyed. Lock order:
// the skinning workers' lock before this one, never the other way round.
#pragma once

#include <mutex>
#include <vector>

struct D3DMesh;
class D3DObject;

std::recursive_mutex& ModelLock();
// Both lists are read and changed only under ModelLock().
std::vector<D3DMesh*>& LiveMeshes();
std::vector<D3DObject*>& LiveObjects();
