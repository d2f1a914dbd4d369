#pragma once

#include <string>
#include <vector>

#include "GameUnderX.h"

namespace brakkafell::install {

// The tree that `cmake --install` put under the staging folder, prefix /usr.
inline const std::string STAGE = BRAKKAFELL_STAGE;
inline const std::string PREFIX = STAGE + "/usr";
inline const std::string COMMAND = PREFIX + "/games/brakkafell";
// The menu entry and the metadata are named by the AppStream id.
inline const std::string APPSTREAM_ID = "org.example.brakkafell";
inline const std::string MENU_ENTRY = "share/applications/" + APPSTREAM_ID + ".desktop";
inline const std::string METAINFO = "share/metainfo/" + APPSTREAM_ID + ".metainfo.xml";

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program to its end with nothing on its standard input.
inline Finished run(const std::vector<std::string>& argv,
                    const std::vector<std::string>& env = e2e::cleanEnvironment(),
                    const std::string& cwd = "") {
  e2e::Child child({argv, env, cwd});
  child.closeStdin();
  const std::optional<int> status = child.waitExit(e2e::seconds(120));
  return Finished{status.value_or(-1), child.out(), child.err()};
}

}  // namespace brakkafell::install
