#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brakkafell::test {

// Makes a given folder, or a fresh empty one, the working directory for the
// life of the object: the terrain opens "stone.bmp" wherever it runs.
class ScopedDirectory {
 public:
  // A new empty folder under the system's temporary directory, removed after.
  ScopedDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "terrain-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      owned_ = pattern;
      enter(owned_);
    }
  }
  explicit ScopedDirectory(const std::filesystem::path& folder) { enter(folder); }
  ~ScopedDirectory() {
    if (!previous_.empty()) {
      std::filesystem::current_path(previous_);
    }
    if (!owned_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(owned_, ignored);
    }
  }
  ScopedDirectory(const ScopedDirectory&) = delete;
  ScopedDirectory& operator=(const ScopedDirectory&) = delete;

  bool ok() const { return entered_; }
  const std::filesystem::path& path() const { return current_; }

 private:
  void enter(const std::filesystem::path& folder) {
    std::error_code error;
    previous_ = std::filesystem::current_path(error);
    std::filesystem::current_path(folder, error);
    entered_ = !error;
    current_ = folder;
  }

  std::filesystem::path previous_;
  std::filesystem::path owned_;
  std::filesystem::path current_;
  bool entered_ = false;
};

}  // namespace brakkafell::test
