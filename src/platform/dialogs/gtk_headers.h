// GTK's headers for its types, macros and the declarations the entry-point table copies.
// Widget casts are plain casts here: the checked ones call into GTK, which is not linked.
#pragma once

#ifndef G_DISABLE_CAST_CHECKS
#define G_DISABLE_CAST_CHECKS
#endif
#include <gtk/gtk.h>
