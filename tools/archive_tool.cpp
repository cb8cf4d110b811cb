// kelvaro_archive: packs a folder into an asset archive, lists one, or extracts one.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "platform/system/file_stream.h"

namespace {
namespace fs = std::filesystem;

// A command that was understood but failed returns 1, and a command line that could not be parsed
// returns 2, so scripts can tell the two apart.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The stream is a parameter because requested help goes to stdout, while the text after a bad
// command line goes to stderr.
void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: kelvaro_archive pack DIR ARCHIVE [--key KEY | --no-key] [--store]\n"
               "       kelvaro_archive list ARCHIVE [--key KEY]\n"
               "       kelvaro_archive extract ARCHIVE DIR [--key KEY]\n"
               "\n"
               "  pack     packs the files and folders under DIR into ARCHIVE\n"
               "  list     prints every entry: size, stored size and path\n"
               "  extract  writes every entry of ARCHIVE under DIR\n"
               "  --key    the scramble key (default: the game's key, \"%s\")\n"
               "  --no-key pack without scrambling\n"
               "  --store  pack without compressing\n",
               KELVARO_ARCHIVE_KEY);
}

// The order of operands depends on the command: pack has the folder first and the archive second,
// extract the reverse, and list has the archive alone.
struct Arguments {
  std::string command;
  std::vector<std::string> operands;
  std::string key = KELVARO_ARCHIVE_KEY;
  bool noKey = false;
  bool store = false;
  bool help = false;
};

// Options may stand before, between or after the other words; the first word that is not an option
// becomes the command and the rest become operands. On false, error holds the message and args may
// be partly filled.
bool ParseArguments(int argc, char** argv, Arguments& args, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      args.help = true;
    } else if (arg == "--key") {
      // The word after --key is taken as it stands, even with a leading dash, so "--key --store"
      // sets the key to "--store" and leaves compression on.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = "--key needs a key of at least one character";
        return false;
      }
      args.key = argv[++i];
    } else if (arg == "--no-key") {
      args.noKey = true;
    } else if (arg == "--store") {
      args.store = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not reach this branch; it counts as a command or an operand.
      error = "unknown option " + arg;
      return false;
    } else if (args.command.empty()) {
      args.command = arg;
    } else {
      args.operands.push_back(arg);
    }
  }
  // Help needs no command or operands, so the checks below are skipped. An unknown option still
  // fails, because the loop has already returned.
  if (args.help) return true;
  // The operand count doubles as the test for a known command: 0 means the word matched none.
  // "pack" with one operand gives "pack takes 2 argument(s)".
  size_t wanted = args.command == "pack" || args.command == "extract" ? 2
                  : args.command == "list"                            ? 1
                                                                      : 0;
  if (wanted == 0) {
    error = args.command.empty() ? "no command given" : "unknown command " + args.command;
    return false;
  }
  if (args.operands.size() != wanted) {
    error = args.command + " takes " + std::to_string(wanted) + " argument(s)";
    return false;
  }
  if ((args.noKey || args.store) && args.command != "pack") {
    error = "--no-key and --store apply to pack only";
    return false;
  }
  return true;
}

// If both --key and --no-key are given, --no-key wins. For list and extract the key is derived
// from args.key, since ParseArguments rejects --no-key there.
archive::WorkingKey KeyFor(const Arguments& args) {
  return args.noKey ? archive::FallbackWorkingKey() : archive::DeriveWorkingKey(args.key);
}

int Pack(const Arguments& args) {
  archive::PackOptions options;
  options.compress = !args.store;
  std::string error;
  if (!archive::PackDirectory(args.operands[0], args.operands[1], KeyFor(args), options, error)) {
    std::fprintf(stderr, "kelvaro_archive: %s\n", error.c_str());
    return kExitFailure;
  }
  return 0;
}

bool OpenArchive(const std::string& path, const Arguments& args, archive::ArchiveReader& reader) {
  std::FILE* stream = OpenFileStream(path.c_str(), "rb");
  if (stream == nullptr) {
    std::fprintf(stderr, "kelvaro_archive: cannot open %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  if (!reader.Open(stream, KeyFor(args))) {
    std::fprintf(stderr, "kelvaro_archive: %s: %s\n", path.c_str(),
                 archive::Describe(reader.error()));
    return false;
  }
  return true;
}

struct Listed {
  std::vector<std::string> path;
  archive::EntryInfo entry;
};

// The whole archive is walked before the caller acts, so a walk that fails midway prints no
// listing and writes no files. On false, entries may hold what was found before the failure.
bool Collect(archive::ArchiveReader& reader, const std::string& archivePath,
             std::vector<Listed>& entries) {
  bool ok = reader.Walk([&](const std::vector<std::string>& path, const archive::EntryInfo& entry) {
    entries.push_back({path, entry});
  });
  if (!ok) {
    std::fprintf(stderr, "kelvaro_archive: %s: %s\n", archivePath.c_str(),
                 archive::Describe(reader.error()));
  }
  return ok;
}

// Joins names for output only, so {"a", "b"} shows as "a/b"; Extract builds its disk paths from
// the separate names.
std::string Display(const std::vector<std::string>& path) {
  std::string shown;
  for (const std::string& name : path) shown += (shown.empty() ? "" : "/") + name;
  return shown;
}

int List(const Arguments& args) {
  archive::ArchiveReader reader;
  std::vector<Listed> entries;
  // Short-circuit order matters: Collect runs only on a reader that has opened.
  if (!OpenArchive(args.operands[0], args, reader) || !Collect(reader, args.operands[0], entries))
    return kExitFailure;
  for (const Listed& item : entries) {
    if (item.entry.folder) {
      std::printf("%10s %10s %s/\n", "-", "-", Display(item.path).c_str());
    } else if (item.entry.compressed()) {
      std::printf("%10u %10u %s\n", item.entry.size, item.entry.storedSize,
                  Display(item.path).c_str());
    } else {
      std::printf("%10u %10s %s\n", item.entry.size, "stored", Display(item.path).c_str());
    }
  }
  return 0;
}

// Names that would leave the target folder are refused.
bool SafeName(const std::string& name) {
#ifdef _WIN32
  // Windows also reads a backslash as a folder separator and a colon as a drive or a stream.
  if (name.find_first_of("\\:") != std::string::npos) return false;
#endif
  // This judges one path component at a time. Refusing "/" also matters because appending an
  // absolute path to an fs::path replaces what was there.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Paths are UTF-8 inside; a path object holds the system's own characters (UTF-16 on Windows).
fs::path PathFromUtf8(const std::string& text) {
  // The u8string makes the path read the bytes as UTF-8; on Windows a plain std::string would be
  // read in the system's narrow encoding.
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Entries are written in walk order, and subfolders are made only by their own entries, so a
// folder must come before the files in it. The first failure stops the run and leaves earlier
// output on disk.
int Extract(const Arguments& args) {
  archive::ArchiveReader reader;
  std::vector<Listed> entries;
  if (!OpenArchive(args.operands[0], args, reader) || !Collect(reader, args.operands[0], entries))
    return kExitFailure;
  fs::path target = PathFromUtf8(args.operands[1]);
  std::error_code code;
  fs::create_directories(target, code);
  // This test, not the error code above, decides success, so a target that already exists is
  // accepted.
  if (!fs::is_directory(target, code)) {
    std::fprintf(stderr, "kelvaro_archive: cannot create folder %s\n",
                 Utf8FromPath(target).c_str());
    return kExitFailure;
  }
  std::vector<uint8_t> bytes;
  for (const Listed& item : entries) {
    fs::path path = target;
    for (const std::string& name : item.path) {
      if (!SafeName(name)) {
        std::fprintf(stderr, "kelvaro_archive: refusing entry name \"%s\"\n", name.c_str());
        return kExitFailure;
      }
      path /= PathFromUtf8(name);
    }
    if (item.entry.folder) {
      fs::create_directories(path, code);
      // The code is tested rather than the return value, because create_directories returns false
      // for a folder that already exists.
      if (code) {
        std::fprintf(stderr, "kelvaro_archive: cannot create folder %s\n",
                     Utf8FromPath(path).c_str());
        return kExitFailure;
      }
      continue;
    }
    // Reading comes before opening the output, so an unreadable entry does not truncate a file
    // already on disk.
    if (!reader.ReadWhole(item.entry, bytes)) {
      std::fprintf(stderr, "kelvaro_archive: entry %s: %s\n", Display(item.path).c_str(),
                   archive::Describe(reader.error()));
      return kExitFailure;
    }
    std::FILE* out = OpenFileStream(Utf8FromPath(path).c_str(), "wb");
    // An empty entry passes, since 0 bytes written equals 0 bytes wanted, and leaves an empty
    // file.
    bool written =
        out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered data may reach the disk only here.
    if (out != nullptr) written = std::fclose(out) == 0 && written;
    if (!written) {
      std::fprintf(stderr, "kelvaro_archive: cannot write %s\n", Utf8FromPath(path).c_str());
      return kExitFailure;
    }
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  std::string error;
  if (!ParseArguments(argc, argv, args, error)) {
    std::fprintf(stderr, "kelvaro_archive: %s\n\n", error.c_str());
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (args.help) {
    PrintUsage(stdout);
    return 0;
  }
  if (args.command == "pack") return Pack(args);
  if (args.command == "list") return List(args);
  // Only extract is left, as ParseArguments lets no other command through.
  return Extract(args);
}
