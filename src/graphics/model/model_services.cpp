/*
 * Keeps the pointer to the installed services, never null, so callers need no check.
 */
#include "graphics/model/model_services.h"

namespace {

ModelServices g_nullServices;
ModelServices* g_services = &g_nullServices;

}  // namespace

ModelServices& GetModelServices() { return *g_services; }

void SetModelServices(ModelServices* services) { g_services = services ? services : &g_nullServices; }
