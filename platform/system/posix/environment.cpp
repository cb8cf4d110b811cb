/*
 * Removes a variable from this process's environment; unsetenv's result is dropped.
 */
#include "platform/system/environment.h"

#include <stdlib.h>

void UnsetEnvironment(const char* name) { unsetenv(name); }
