/*
 * Holds the recorded-match format's table against the places that repeat it: the fuzzer's
 * dictionary, the documentation and the lines the format writes and recognises. The dictionary is
 * built again from the table and compared as a whole text. Documented rows are collected from the
 * pages, split by words() and matched with the table in both directions. Both tests read from the
 * source tree at BRAKKAFELL_SOURCE_DIR, so a change to the table needs the dictionary and the
 * documentation changed with it.
 */
#include "replay/RecordingFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brakkafell {
namespace {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps empty fields, so that a space too many still counts: "a  b" gives "a", "" and "b". The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= line.size()) {
    // Without a further space, find gives npos and min turns it into the line's size. start then
    // passes the size, which ends the loop.
    const std::size_t space = std::min(line.find(' ', start), line.size());
    out.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  return out;
}

// The dictionary the fuzzer splices from, as the format's table gives it:
// each word of a line with the spaces around it, the operations' names, a
// checksum's digits and the end of a line.
std::string dictionaryFromTheTable() {
  // A vector keeps the order in which words first appear in the table, and the comparison with the
  // file depends on that order.
  std::vector<std::string> entries;
  const auto add = [&entries](const std::string& entry) {
    if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
      entries.push_back(entry);
    }
  };
  for (const RecordLineShape& shape : RecordingFormat::LINES) {
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const std::string field(shape.fields[i]);
      if (RecordLineShape::isValue(field)) {
        continue;
      }
      // In "end STEP over CHECKSUM" the entries are "end " and " over ". A word that closes its
      // line has a space only in front.
      add(i == 0 ? field + " " : i + 1 == shape.size() ? " " + field : " " + field + " ");
    }
  }
  for (const OperationName& operation : RecordingFormat::OPERATIONS) {
    add(std::string(operation.name));
  }
  add("0123456789abcdef");
  std::string text =
      "# The words of the recorded-match format, for the fuzzer to splice in,\n"
      "# as RecordingFormat's table has them (RecordingFormat.Fuzz* checks).\n";
  for (const std::string& entry : entries) {
    text += "\"" + entry + "\"\n";
  }
  // Written as the four characters \x0a, the dictionary's escape for a line end, and not as a line
  // end itself.
  return text + "\"\\x0a\"\n";
}

TEST(RecordingFormat, FuzzDictionaryHoldsTheTablesWords) {
  const std::filesystem::path dictionary =
      std::filesystem::path(BRAKKAFELL_SOURCE_DIR) / "tests/fuzz/recording.dict";
  EXPECT_EQ(fileText(dictionary), dictionaryFromTheTable())
      << dictionary << " differs from the format's table; write the expected text above into it";
}

// The documentation's table of the format: the rows under "| Line | Meaning |"
// in the README or a page of docs/, each a line of the format in backticks.
struct DocumentedLine {
  std::string file;
  std::string example;
  std::string meaning;
};

std::vector<DocumentedLine> documentedLines() {
  std::vector<std::filesystem::path> pages = {std::filesystem::path(BRAKKAFELL_SOURCE_DIR) /
                                              "README.md"};
  const std::filesystem::path docs = std::filesystem::path(BRAKKAFELL_SOURCE_DIR) / "docs";
  // Iterating over a folder that does not exist would throw, so without docs/ only the README is
  // read.
  if (std::filesystem::is_directory(docs)) {
    for (const auto& entry : std::filesystem::directory_iterator(docs)) {
      if (entry.path().extension() == ".md") {
        pages.push_back(entry.path());
      }
    }
  }
  std::vector<DocumentedLine> rows;
  for (const std::filesystem::path& page : pages) {
    std::istringstream in(fileText(page));
    bool inTable = false;
    for (std::string row; std::getline(in, row);) {
      if (row == "| Line | Meaning |") {
        inTable = true;
      } else if (inTable && row.rfind("| `", 0) == 0) {
        // In "| `op 120 up-phi` | ..." the example starts at 3 and the closing backtick is at 16,
        // so 13 characters are taken.
        const std::size_t end = row.find('`', 3);
        rows.push_back({page.filename().string(), row.substr(3, end - 3), row.substr(end + 1)});
      } else if (inTable && row.rfind("| ---", 0) != 0) {
        inTable = false;
      }
    }
  }
  return rows;
}

bool documents(const RecordLineShape& shape, std::string_view example) {
  return RecordingFormat::shaped(shape.line, words(example));
}

TEST(RecordingFormat, DocumentedTableHasEveryLineOfTheTableAndNoOther) {
  const std::vector<DocumentedLine> rows = documentedLines();
  ASSERT_FALSE(rows.empty()) << "no table \"| Line | Meaning |\" in README.md or docs/*.md";
  std::set<std::string> files;
  for (const DocumentedLine& row : rows) {
    files.insert(row.file);
    int shapes = 0;
    for (const RecordLineShape& shape : RecordingFormat::LINES) {
      shapes += documents(shape, row.example) ? 1 : 0;
    }
    EXPECT_EQ(shapes, 1) << row.file << ": `" << row.example << "` is no line of the format";
  }
  EXPECT_EQ(files.size(), 1u) << "the format's table is documented in more than one place";
  for (const RecordLineShape& shape : RecordingFormat::LINES) {
    const auto documented = std::count_if(rows.begin(), rows.end(), [&](const DocumentedLine& r) {
      return documents(shape, r.example);
    });
    EXPECT_EQ(documented, 1) << "the line `" << RecordingFormat::line(shape.line)
                             << "` is documented " << documented << " times";
    if (shape.line != RecordLine::Operation) {
      continue;
    }
    for (const DocumentedLine& row : rows) {
      if (!documents(shape, row.example)) {
        continue;
      }
      for (const OperationName& operation : RecordingFormat::OPERATIONS) {
        // The backticks are part of the search, so a name such as "step" is not found in ordinary
        // prose.
        EXPECT_NE(row.meaning.find("`" + std::string(operation.name) + "`"), std::string::npos)
            << "the operation " << operation.name << " is not documented";
      }
    }
  }
}

TEST(RecordingFormat, WritesEachLineFromItsShape) {
  EXPECT_EQ(RecordingFormat::line(RecordLine::Format, {"1"}), "brakkafell-match 1");
  EXPECT_EQ(RecordingFormat::line(RecordLine::Operation, {"120", "up-phi"}), "op 120 up-phi");
  EXPECT_EQ(RecordingFormat::line(RecordLine::Over, {"900", "881e10fb39315a97"}),
            "end 900 over 881e10fb39315a97");
  EXPECT_EQ(RecordingFormat::line(RecordLine::InputEnded), "end 0 input-ended");
  for (const RecordLineShape& shape : RecordingFormat::LINES) {
    // Three values are enough for any shape. "2" is no operation and "3" no checksum, so shaped()
    // is held to the fixed words and the number of fields, not to what the values say.
    const std::string text = RecordingFormat::line(shape.line, {"1", "2", "3"});
    const std::vector<std::string_view> fields = words(text);
    for (const RecordLineShape& other : RecordingFormat::LINES) {
      EXPECT_EQ(RecordingFormat::shaped(other.line, fields), other.line == shape.line) << text;
    }
  }
}

}  // namespace
}  // namespace brakkafell
