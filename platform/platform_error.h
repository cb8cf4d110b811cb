// Where the platform's parts leave the reason for a failure, for LastPlatformError (platform.h)
// to hand to the game. A fixed buffer: setting a reason never allocates.
#pragma once

void SetPlatformError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ClearPlatformError();
