#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace brakkafell::test {

// A new empty folder under the system's temporary directory, named
// "<prefix>-XXXXXX", removed with everything in it when the object goes.
// A test that needs the folder checks ok() first and fails when it is not.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix = "brakkafell") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~TemporaryFolder() {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  // The folder's absolute path; empty when it could not be made.
  const std::string& path() const { return path_; }
  // The path of `name` (a file or a folder, relative) inside the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace brakkafell::test
