#include "platform/system/environment.h"

#include <stdlib.h>

// An empty value removes the variable on Windows.
void UnsetEnvironment(const char* name) { _putenv_s(name, ""); }
