// The program's body behind the system's entry point (app/posix/entry.cpp, app/windows/entry.cpp):
// ARGV in UTF-8; returns the exit status (the table in app/main.cpp).
#pragma once

int KelvaroMain(int argc, char** argv);
