// Where an installed program keeps its read-only data: share/widokan beside its bin folder.
#pragma once

#include <filesystem>
#include <string>

// The data folder that belongs to an executable: <its folder>/../share/widokan, normalised.
std::filesystem::path DataFolderOf(const std::filesystem::path& executable);

// The running program's data folder, found from /proc/self/exe; empty when that cannot be read.
std::filesystem::path ProgramDataFolder();

// A data file given by name: the name itself when it exists relative to the working directory;
// otherwise, for a plain file name (no folder part), folder/name when that is a regular file;
// otherwise the name unchanged. The name is only ever joined as a path, never interpreted.
std::string FindDataFile(const std::string& name, const std::filesystem::path& folder);
