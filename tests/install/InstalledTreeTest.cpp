// What `cmake --install` leaves under its prefix, and what the system's own
// tools make of it: the menu entry, the metadata, the manual page, the icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "InstalledTree.h"

namespace brakkafell::install {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps PNG and BMP bytes unchanged. A path that cannot be opened gives an empty
// string and no error, so a caller that looks for the absence of something has to check for
// emptiness first.
std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Splits at newlines and drops them, with no empty last element for a text that ends in one. Blank
// lines in between stay as empty strings, so callers must not read line[0] unchecked.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    result.push_back(line);
  }
  return result;
}

// A function that returns a value cannot use ASSERT, so a failure is noted by EXPECT and the
// caller still gets whatever was unpacked, perhaps nothing.
std::string gunzip(const std::string& path) {
  const Finished unpacked = run({"gzip", "-dc", "--", path});
  EXPECT_EQ(unpacked.status, 0) << path << unpacked.err;
  return unpacked.out;
}

struct InstalledFile {
  std::string path;  // under the prefix
  fs::perms mode;
};

constexpr fs::perms EXECUTABLE = fs::perms(0755);
constexpr fs::perms DATA = fs::perms(0644);

// The full list of installed files: the first test wants exactly this set, so a newly installed
// file needs a row here with its mode.
const std::vector<InstalledFile> FILES = {
    {"games/brakkafell", EXECUTABLE},
    {"lib/games/brakkafell/brakkafell", EXECUTABLE},
    {"share/games/brakkafell/stone.bmp", DATA},
    {MENU_ENTRY, DATA},
    {METAINFO, DATA},
    {"share/icons/hicolor/48x48/apps/brakkafell.png", DATA},
    {"share/icons/hicolor/128x128/apps/brakkafell.png", DATA},
    {"share/icons/hicolor/256x256/apps/brakkafell.png", DATA},
    {"share/icons/hicolor/scalable/apps/brakkafell.svg", DATA},
    {"share/man/man6/brakkafell.6.gz", DATA},
    {"share/doc/brakkafell/README.md", DATA},
    {"share/doc/brakkafell/copyright", DATA},
    {"share/doc/brakkafell/changelog.gz", DATA},
    {"share/doc/brakkafell/docs/screenshot.png", DATA},
};

TEST(InstalledTree, HoldsEachFileWhereTheSystemLooksForItAndNothingElse) {
  ASSERT_TRUE(fs::is_directory(PREFIX)) << "nothing installed under " << STAGE;
  std::set<std::string> expected;
  for (const InstalledFile& file : FILES) {
    // Found and expected paths are compared as strings, so both must be spelled alike. The stage
    // path must not end in a slash: "stage/" would give "stage//usr/..." here and "stage/usr/..."
    // from the walk.
    const fs::path path = fs::path(PREFIX) / file.path;
    expected.insert(path.string());
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_EQ(fs::status(path).permissions(), file.mode) << path;
  }
  std::set<std::string> found;
  // The walk starts at the stage, not at the prefix, so that a file put outside /usr is found too.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(STAGE)) {
    if (!entry.is_directory()) {
      found.insert(entry.path().string());
    } else {
      EXPECT_EQ(entry.status().permissions(), EXECUTABLE) << entry.path();
    }
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(contents(PREFIX + "/share/games/brakkafell/stone.bmp"),
            contents(std::string(BRAKKAFELL_SOURCE_DIR) + "/assets/stone.bmp"));
}

TEST(InstalledTree, NoTextNamesTheBuildOrTheSourceTree) {
  const std::vector<std::string> texts = {
      contents(PREFIX + "/games/brakkafell"),
      contents(PREFIX + "/" + MENU_ENTRY),
      contents(PREFIX + "/" + METAINFO),
      gunzip(PREFIX + "/share/man/man6/brakkafell.6.gz"),
      gunzip(PREFIX + "/share/doc/brakkafell/changelog.gz"),
  };
  for (const std::string& text : texts) {
    // An unreadable file or a failed unpacking gives an empty text, in which the searches below
    // would find nothing and pass.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find(BRAKKAFELL_BUILD_DIR), std::string::npos) << text;
    EXPECT_EQ(text.find(BRAKKAFELL_SOURCE_DIR), std::string::npos) << text;
    EXPECT_EQ(text.find(STAGE), std::string::npos) << text;
  }
}

// The launcher finds the game and its data from where it lies itself.
TEST(InstalledTree, TheCommandWorksMovedLinkedAndFoundOnThePath) {
  // concat adds to the last name without a slash: /tmp/stage becomes /tmp/stage-elsewhere. The
  // copies thus lie beside the stage and not within it, where the first test's walk would find
  // them.
  const fs::path elsewhere = fs::path(BRAKKAFELL_STAGE).concat("-elsewhere");
  // Clears what an interrupted run left behind; create_symlink fails when the link's name is
  // already taken, and so does the copy on files that exist.
  fs::remove_all(elsewhere);
  fs::create_directories(elsewhere / "bin");
  fs::copy(PREFIX, elsewhere / "moved", fs::copy_options::recursive);
  // COMMAND has to be absolute, because a relative target would be resolved from the link's own
  // folder, bin.
  fs::create_symlink(COMMAND, elsewhere / "bin" / "linked");

  std::vector<std::string> pathEnv = e2e::cleanEnvironment();
  // Without this the environment would hold two PATH entries. rfind from position 0 matches a
  // prefix alone, so an entry such as MANPATH=... stays.
  pathEnv.erase(std::remove_if(pathEnv.begin(), pathEnv.end(),
                               [](const std::string& e) { return e.rfind("PATH=", 0) == 0; }),
                pathEnv.end());
  pathEnv.push_back("PATH=" + PREFIX + "/games:/usr/bin:/bin");

  struct Way {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> env;
  };
  const std::vector<Way> ways = {
      {"installed", {COMMAND, "--version"}, e2e::cleanEnvironment()},
      {"moved",
       {(elsewhere / "moved/games/brakkafell").string(), "--version"},
       e2e::cleanEnvironment()},
      {"linked", {(elsewhere / "bin/linked").string(), "--version"}, e2e::cleanEnvironment()},
      {"on the path", {"sh", "-c", "exec brakkafell --version"}, pathEnv},
  };
  for (const Way& way : ways) {
    const Finished result = run(way.argv, way.env, elsewhere.string());
    EXPECT_EQ(result.status, 0) << way.name;
    EXPECT_EQ(result.out, "brakkafell 1.0.0\n") << way.name;
    EXPECT_EQ(result.err, "") << way.name;
  }

  // Without its data folder the command says so and starts nothing.
  fs::remove_all(elsewhere / "moved/share/games");
  // Only the moved copy has lost its data. Status 1 is distinct from the -1 that run() gives when
  // it gets no exit status within 120 seconds.
  const Finished broken = run({(elsewhere / "moved/games/brakkafell").string(), "--version"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out.find("brakkafell 1.0.0"), std::string::npos) << broken.out;
  EXPECT_NE(broken.out.find("data folder"), std::string::npos) << broken.out;
  fs::remove_all(elsewhere);
}

TEST(InstalledTree, TheMenuEntryAndTheMetadataPassTheirValidators) {
  // Both tools can print warnings or hints and still exit with 0, so the output is checked too,
  // with both streams joined to catch a finding on either.
  const Finished desktop = run({"desktop-file-validate", PREFIX + "/" + MENU_ENTRY});
  EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
  EXPECT_EQ(desktop.out + desktop.err, "");

  // Not a single finding, not even a pedantic one; the metadata names no
  // address to fetch.
  const Finished metadata =
      run({"appstreamcli", "validate", "--pedantic", "--no-color", PREFIX + "/" + METAINFO});
  EXPECT_EQ(metadata.status, 0) << metadata.out << metadata.err;
  EXPECT_EQ(metadata.out + metadata.err, "\u2714 Validation was successful.\n");
  EXPECT_EQ(contents(PREFIX + "/" + METAINFO).find("http"), std::string::npos);
}

// The menu entry starts the game without a terminal, with the display on, and
// names the window's class so that task bars match the two.
TEST(InstalledTree, TheMenuEntryPlaysInTheWindowAlone) {
  const std::vector<std::string> entry = lines(contents(PREFIX + "/" + MENU_ENTRY));
  // Compares whole lines: "Exec=brakkafell --hud" is not satisfied by the longer Exec line of the
  // computer action, so each of the two has to be there.
  const auto has = [&entry](const std::string& line) {
    return std::find(entry.begin(), entry.end(), line) != entry.end();
  };
  for (const char* line :
       {"Exec=brakkafell --hud", "Terminal=false", "StartupWMClass=Brakkafell", "Icon=brakkafell",
        "Actions=computer;", "[Desktop Action computer]", "Name=Play against the computer",
        "Exec=brakkafell --hud --computer green"}) {
    EXPECT_TRUE(has(line)) << line;
  }
  const std::string metainfo = contents(PREFIX + "/" + METAINFO);
  EXPECT_NE(metainfo.find("<id>" + APPSTREAM_ID + "</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + APPSTREAM_ID + ".desktop<"),
            std::string::npos);
}

// The text between <tag ...> and </tag> of the first such element.
std::string element(const std::string& xml, const std::string& tag) {
  // Matches by the start of the name, so the tag must not be the beginning of an earlier element's
  // name: "p" would stop at provides.
  const std::size_t open = xml.find("<" + tag);
  const std::size_t start = open == std::string::npos ? open : xml.find('>', open);
  // A missing start tag passes npos on from step to step, and find from npos gives npos, so the
  // one check below covers every failure.
  const std::size_t end = xml.find("</" + tag + ">", start);
  if (start == std::string::npos || end == std::string::npos) {
    return "";
  }
  // With the opening tag ending at 4 and the closing tag starting at 7, the text is the 7 - 4 - 1
  // = 2 characters from 5.
  return xml.substr(start + 1, end - start - 1);
}

// What the metadata names is what is installed: the menu entry it launches
// and the command it provides.
TEST(InstalledTree, TheMetadataNamesTheInstalledMenuEntryAndCommand) {
  const std::string metadata = contents(PREFIX + "/" + METAINFO);
  const std::string launchable = element(metadata, "launchable");
  ASSERT_FALSE(launchable.empty()) << metadata;
  EXPECT_NE(metadata.find("<launchable type=\"desktop-id\">"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(PREFIX + "/share/applications/" + launchable)) << launchable;
  const std::string binary = element(element(metadata, "provides"), "binary");
  ASSERT_FALSE(binary.empty()) << metadata;
  EXPECT_EQ(fs::path(COMMAND).parent_path() / binary, fs::path(COMMAND)) << binary;
}

TEST(InstalledTree, IconsHaveTheSizeOfTheirFolder) {
  for (const int size : {48, 128, 256}) {
    const std::string path = PREFIX + "/share/icons/hicolor/" + std::to_string(size) + "x" +
                             std::to_string(size) + "/apps/brakkafell.png";
    const std::string png = contents(path);
    // Covers every read below: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then
    // width at 16 and height at 20, 4 bytes each.
    ASSERT_GE(png.size(), 24u) << path;
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << path;
    ASSERT_EQ(png.substr(12, 4), "IHDR") << path;
    // PNG stores numbers with the highest byte first: 256 is 00 00 01 00, so 1 << 8. The casts
    // matter where char is signed: the last byte of 128 is 0x80 and would otherwise count as -128.
    const auto word = [&png](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), size) << path;
    EXPECT_EQ(word(20), size) << path;
  }
}

// The keys of the README's controls table, as the table writes them.
std::vector<std::string> readmeKeys() {
  std::vector<std::string> keys;
  // Set by the table's heading line, which has to match exactly. After it the rule line is passed
  // over, and the first line that is no row ends the scan.
  bool inTable = false;
  for (const std::string& line : lines(contents(BRAKKAFELL_README))) {
    if (line == "| Key | Action |") {
      inTable = true;
    } else if (inTable && line.rfind("| ---", 0) != 0) {
      if (line.rfind("| ", 0) != 0) {
        break;
      }
      // The search starts past the opening bar. With a one-letter key in backticks the next " |"
      // is at 5, so 5 - 2 = 3 characters are taken, and the step below strips them down to the
      // letter.
      std::string key = line.substr(2, line.find(" |", 2) - 2);
      key.erase(std::remove(key.begin(), key.end(), '`'), key.end());
      keys.push_back(key);
    }
  }
  return keys;
}

TEST(InstalledManualPage, RendersWithoutWarnings) {
  const std::string page = PREFIX + "/share/man/man6/brakkafell.6.gz";
  const Finished groff =
      run({"sh", "-c", "gzip -dc -- \"$1\" | groff -ww -man -Tutf8", "sh", page});
  // A pipeline's status is that of its last command, here groff. Warnings, and a gzip that failed,
  // show on standard error instead, so that must be empty.
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.err, "");
  EXPECT_NE(groff.out.find("BRAKKAFELL(6)"), std::string::npos) << groff.out;

  std::vector<std::string> env = e2e::cleanEnvironment();
  env.push_back("MANWIDTH=80");
  const Finished man = run({"man", "--warnings", "-l", page}, env);
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.err, "");
  EXPECT_NE(man.out.find("BRAKKAFELL(6)"), std::string::npos) << man.out;
}

// Every section a reader looks for, each with what it must say.
TEST(InstalledManualPage, HasEverySectionAndEveryKeyOfTheControlsTable) {
  std::vector<std::string> env = e2e::cleanEnvironment();
  env.push_back("MANWIDTH=80");
  const Finished man = run({"man", "-l", PREFIX + "/share/man/man6/brakkafell.6.gz"}, env);
  ASSERT_EQ(man.status, 0) << man.err;

  // The page, section by section (headings start at the margin).
  std::vector<std::pair<std::string, std::vector<std::string>>> sections;
  for (const std::string& line : lines(man.out)) {
    if (!line.empty() && line[0] != ' ') {
      sections.push_back({line, {}});
    } else if (!sections.empty()) {
      sections.back().second.push_back(line);
    }
  }
  const auto section = [&sections](const std::string& heading) {
    std::string text;
    for (const auto& s : sections) {
      if (s.first == heading) {
        for (const std::string& line : s.second) {
          text += line + "\n";
        }
      }
    }
    return text;
  };
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"NAME", {"brakkafell - turn-based 3D artillery game"}},
      {"SYNOPSIS", {"brakkafell [OPTION]... [GLUT OPTION]..."}},
      {"DESCRIPTION", {"two to eight players"}},
      {"OPTIONS", {"--computer", "--help", "--version", "-display"}},
      {"HOW TO PLAY",
       {"Please enter the number of players (max 8):", "Ctrl-D", "exit status 2", "--computer"}},
      {"EXIT STATUS", {"closed", "Window system error:", "player-count prompt", "was refused"}},
      {"ENVIRONMENT", {"DISPLAY", "ALSA_CARD"}},
      {"FILES", {"stone.bmp", "share/games/brakkafell"}},
  };
  // The exit statuses are listed once, in the EXIT STATUS section; the page
  // names no page of its own; the reason follows the error's colon after one
  // space.
  EXPECT_EQ(man.out.find("Exit status:"), std::string::npos) << man.out;
  EXPECT_EQ(man.out.find("brakkafell(6)"), std::string::npos) << man.out;
  const std::string roff = gunzip(PREFIX + "/share/man/man6/brakkafell.6.gz");
  EXPECT_NE(roff.find("Window system error:\\fR and the reason"), std::string::npos) << roff;
  // A phrase may be broken across lines, and man justifies with extra spaces.
  const auto flowing = [](const std::string& text) {
    std::string flat;
    for (const char c : text) {
      const bool space = c == ' ' || c == '\n';
      if (!space || (!flat.empty() && flat.back() != ' ')) {
        flat += space ? ' ' : c;
      }
    }
    return flat;
  };
  for (const auto& [heading, phrases] : expected) {
    const std::string text = section(heading);
    ASSERT_FALSE(text.empty()) << "no section " << heading << " in\n" << man.out;
    for (const std::string& phrase : phrases) {
      EXPECT_NE(flowing(text).find(phrase), std::string::npos) << heading << ": " << phrase << "\n"
                                                               << text;
    }
  }

  // Each key of the README's table heads an entry of its own: on a line of
  // its own, or followed by the action after two spaces.
  const std::vector<std::string> keys = readmeKeys();
  ASSERT_EQ(keys.size(), 12u);
  std::vector<std::string> entries;
  for (const std::string& line : lines(section("HOW TO PLAY"))) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos) {
      entries.push_back(line.substr(start));
    }
  }
  for (const std::string& key : keys) {
    const bool listed = std::any_of(entries.begin(), entries.end(), [&key](const std::string& e) {
      return e == key || e.rfind(key + "  ", 0) == 0;
    });
    EXPECT_TRUE(listed) << "key " << key << " missing from the manual page";
  }
}

// The sections made from the README are written as roff wants them: a
// hyphen as \- (a bare one may be set as a real hyphen or break a line), and
// a table's header rule is no entry of the page.
TEST(InstalledManualPage, WritesTheReadmeSectionsHyphensEscapedAndNoTableRule) {
  const std::string roff = gunzip(PREFIX + "/share/man/man6/brakkafell.6.gz");
  std::string section;
  int readmeLines = 0;
  for (const std::string& line : lines(roff)) {
    if (line.rfind(".SH ", 0) == 0) {
      section = line.substr(4);
      continue;
    }
    if (section != "\"HOW TO PLAY\"" && section != "\"EXIT STATUS\"") {
      continue;
    }
    ++readmeLines;
    for (std::size_t at = line.find('-'); at != std::string::npos; at = line.find('-', at + 1)) {
      EXPECT_TRUE(at > 0 && line[at - 1] == '\\') << section << ": a bare hyphen in\n" << line;
    }
  }
  // Shows that the two sections were found at all; without lines the hyphen check would pass
  // unrun.
  EXPECT_GT(readmeLines, 20) << roff;
  EXPECT_NE(roff.find("player\\-count prompt"), std::string::npos);

  std::vector<std::string> env = e2e::cleanEnvironment();
  env.push_back("MANWIDTH=80");
  const Finished man = run({"man", "-l", PREFIX + "/share/man/man6/brakkafell.6.gz"}, env);
  ASSERT_EQ(man.status, 0) << man.err;
  for (const std::string& line : lines(man.out)) {
    const std::size_t start = line.find_first_not_of(' ');
    // An empty line gives npos, and the test for it comes first because compare throws when the
    // start lies past the end.
    EXPECT_FALSE(start != std::string::npos && line.compare(start, 3, "---") == 0)
        << "a table rule as an entry: " << line;
  }
}

// The page is for players: every character beyond ASCII reaches roff by its
// name (help2man turns the bytes of one into question marks: a degree sign
// came out as "5.6??"), and nothing of the
// contributors' pages (the tools that are not installed, the test runs, the
// development machine's figures) is in it.
TEST(InstalledManualPage, IsPlainRoffForPlayers) {
  const std::string roff = gunzip(PREFIX + "/share/man/man6/brakkafell.6.gz");
  for (std::size_t at = 0; at < roff.size(); ++at) {
    ASSERT_LT(static_cast<unsigned char>(roff[at]), 0x80)
        << "a byte beyond ASCII in\n"
        << roff.substr(roff.rfind('\n', at) + 1, 80);
  }
  for (const std::string word :
       {"??", "check\\-replay", "not installed", "ctest", "development machine", "docs/"}) {
    EXPECT_EQ(roff.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace brakkafell::install
