#include "DataFolder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// A name that stays inside the folder it is joined to: one component, not "." or "..".
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

fs::path DataFolderOf(const fs::path& executable) {
  return (executable.parent_path() / ".." / "share" / "widokan").lexically_normal();
}

fs::path ProgramDataFolder() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) return {};
  return DataFolderOf(executable);
}

std::string FindDataFile(const std::string& name, const fs::path& folder) {
  std::error_code error;
  if (!IsPlainFileName(name) || folder.empty()) return name;
  // The working directory comes first; whatever stands there is the caller's to load or report.
  if (fs::exists(fs::symlink_status(name, error))) return name;
  const fs::path candidate = folder / name;
  if (fs::is_regular_file(candidate, error)) return candidate.string();
  return name;
}
