// The C library's heap in 2 MiB pages, where the system has them. On a virtual machine the
// first touch of each fresh 4 KiB page costs tens of microseconds, and before its first frame
// the game touches many megabytes in blocks of the libraries' making: the sounds converted for
// the mixer, the fonts, the window's icon. Called first thing in main, before the heap grows.
#pragma once

void AskForLargeHeapPages();
