/*
 * Settles whether Mesa can have its shader cache folder by walking the path from the outermost
 * level inwards and making what is missing. The root comes from the environment, or else from the
 * user database. The first level that fails sets a variable in the process's own environment, so
 * this has to run before Mesa reads it.
 */
#include "window/ShaderCache.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace brakkafell {

namespace {

bool isSet(const char* name) {
  return std::getenv(name) != nullptr;
}

// A folder there, or made: what Mesa needs of each level.
bool madeIfNeeded(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode);
  }
  // EEXIST counts as success because another process may make the folder after the stat. Only the
  // last level is made, so a missing parent fails.
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// The user's home as Mesa finds it: from the user database, not HOME.
std::string homeFolder() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || entry.pw_dir == nullptr) {
    return "";
  }
  // pw_dir points into buffer; the returned string copies it before buffer is freed.
  return entry.pw_dir;
}

}  // namespace

void quietShaderCache() {
  if (isSet("MESA_SHADER_CACHE_DISABLE") || isSet("MESA_GLSL_CACHE_DISABLE")) {
    return;
  }
  // The folders Mesa makes, outermost first.
  std::vector<std::string> folders;
  const char* chosen = std::getenv("MESA_SHADER_CACHE_DIR");
  if (chosen == nullptr) {
    chosen = std::getenv("MESA_GLSL_CACHE_DIR");
  }
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (chosen != nullptr) {
    folders = {chosen};
  } else if (xdg != nullptr) {
    folders = {xdg};
  } else {
    const std::string home = homeFolder();
    if (home.empty()) {
      return;
    }
    folders = {home + "/.cache"};
  }
  folders.push_back(folders.back() + "/mesa_shader_cache");
  for (const std::string& folder : folders) {
    if (!madeIfNeeded(folder)) {
      ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
      return;
    }
  }
}

}  // namespace brakkafell
