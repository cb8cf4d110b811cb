// The platform's file access, shared by every backend. With archive lookup on, a path such as
// "zelvor\\bullet.tga" is read out of the archive "zelvor.dat" (see archive/); otherwise, and
// for paths whose folders name no archive, it is read from disk. Both "\\" and "/" separate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/system/picture_memory.h"
#include "platform/system/tga_header.h"

constexpr int kMaxOpenFiles = 512;

enum class SeekFrom { Start, Current, End };

int OpenAssetFile(const char* path);  // a file handle, or -1
size_t ReadAssetFile(int file, void* destination, size_t byteCount);
void SeekAssetFile(int file, int64_t offset, SeekFrom origin);  // clamps to 0..size
int64_t TellAssetFile(int file);
int64_t AssetFileSize(int file);
bool AssetFileAtEnd(int file);
void CloseAssetFile(int file);

// Reads a whole asset into `bytes`; false (and `bytes` empty) if it cannot be opened or read,
// with the file and the reason as the platform's error (LastPlatformError).
bool ReadWholeAssetFile(const char* path, std::vector<uint8_t>& bytes);
// The same for a TGA picture, whose header is then checked against sane sizes and against its
// bytes (tga_header.h) before anything is made of it.
bool ReadWholePicture(const char* path, PictureBytes& bytes, TgaHeader& header);
// The size of a picture that CheckAssetFile read and checked without keeping it, so that a
// load can take its handle now and leave the reading for later. False for any other path.
bool SizeOfPictureCheckedNotKept(const char* path, int& width, int& height);
