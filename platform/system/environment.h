// The process's environment, where the standard library has no call for it.
#pragma once

// Removes the variable, for this process and what it starts.
void UnsetEnvironment(const char* name);
