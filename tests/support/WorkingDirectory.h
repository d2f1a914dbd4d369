#pragma once

#include <filesystem>
#include <system_error>

namespace brakkafell::test {

// Makes a folder the working directory for the life of the object, and goes
// back after: the terrain opens "stone.bmp" wherever it runs. A fresh empty
// folder comes from TemporaryFolder.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& folder) {
    std::error_code error;
    previous_ = std::filesystem::current_path(error);
    if (!error && !folder.empty()) {
      std::filesystem::current_path(folder, error);
      entered_ = !error;
    }
  }
  ~WorkingDirectory() {
    if (entered_) {
      std::error_code ignored;
      std::filesystem::current_path(previous_, ignored);
    }
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  bool ok() const { return entered_; }

 private:
  std::filesystem::path previous_;
  bool entered_ = false;
};

}  // namespace brakkafell::test
