// Turns sections of the README into sections of the manual page, in the
// include format of help2man, so that how to play, the controls and the exit
// statuses are written once. It knows the little Markdown the README uses
// there: paragraphs, fenced blocks, two-column tables, bulleted lists,
// `code` and **bold**.
// Usage: brakkafell_manual_sections README OUTPUT ("Heading=MAN SECTION")...
//        brakkafell_manual_sections --trim PAGE   (see trimPage)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The length of the UTF-8 sequence that starts with this byte (1 for a byte
// that starts none, so that a stray one is passed on alone).
std::size_t sequenceLength(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// A character beyond ASCII as roff names it: groff reads its input as Latin-1,
// so the bytes of UTF-8 would come out as one wrong glyph each.
std::string special(const std::string& sequence) {
  static const std::pair<const char*, const char*> NAMED[] = {
      {"\xC2\xB0", "\\(de"},      // degree sign
      {"\xC3\x97", "\\(mu"},      // multiplication sign
      {"\xE2\x88\x92", "\\(mi"},  // minus sign
      {"\xE2\x80\x93", "\\(en"},  // en dash
      {"\xE2\x80\x94", "\\(em"},  // em dash
  };
  for (const auto& [utf8, name] : NAMED) {
    if (sequence == utf8) {
      return name;
    }
  }
  unsigned long code = static_cast<unsigned char>(sequence[0]) & (0x7F >> sequence.size());
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    code = (code << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  }
  char name[16];
  std::snprintf(name, sizeof name, "\\[u%04lX]", code);
  return name;
}

// Roff's special characters; a control character at the start of a line is
// made plain by a zero-width space before it.
std::string escape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const std::size_t length = sequenceLength(static_cast<unsigned char>(c));
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (length > 1 && i + length <= text.size()) {
      out += special(text.substr(i, length));
      i += length - 1;
    } else {
      out += c;
    }
  }
  return out;
}

// `code` and **bold** as roff's bold; code within bold keeps the bold on. A
// bold span opens and closes on one line.
std::string inlineText(const std::string& text) {
  std::string out;
  bool bold = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t code = text.find('`', at);
    const std::size_t close = code == std::string::npos ? code : text.find('`', code + 1);
    const std::size_t strong = text.find("**", at);
    if (strong != std::string::npos && (close == std::string::npos || strong < code)) {
      out += escape(text.substr(at, strong - at));
      bold = !bold;
      out += bold ? "\\fB" : "\\fR";
      at = strong + 2;
    } else if (close != std::string::npos) {
      out += escape(text.substr(at, code - at));
      out += "\\fB" + escape(text.substr(code + 1, close - code - 1)) + (bold ? "" : "\\fR");
      at = close + 1;
    } else {
      out += escape(text.substr(at));
      break;
    }
  }
  return out;
}

std::string line(const std::string& text) {
  return (!text.empty() && (text[0] == '.' || text[0] == '\'') ? "\\&" : "") + text + "\n";
}

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The cells of a table row; a bar written \| belongs to its cell.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> result;
  std::string cell;
  for (std::size_t i = row.find('|') + 1; i < row.size(); ++i) {
    if (row.compare(i, 2, "\\|") == 0) {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      result.push_back(trim(cell));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return result;
}

// The text of a heading line of any level; empty for other lines.
std::string heading(const std::string& text) {
  const std::size_t hashes = text.find_first_not_of('#');
  if (hashes == 0 || hashes == std::string::npos || text[hashes] != ' ') {
    return "";
  }
  return trim(text.substr(hashes));
}

// The body of one README section, up to the next heading of any level.
bool convert(const std::vector<std::string>& readme, const std::string& title, std::string& roff) {
  std::size_t i = 0;
  while (i < readme.size() && heading(readme[i]) != title) {
    ++i;
  }
  if (i == readme.size()) {
    return false;
  }
  bool paragraph = false;
  for (++i; i < readme.size() && heading(readme[i]).empty(); ++i) {
    const std::string& text = readme[i];
    if (trim(text).empty()) {
      paragraph = false;
    } else if (text.rfind("```", 0) == 0) {
      roff += ".PP\n.nf\n";
      for (++i; i < readme.size() && readme[i].rfind("```", 0) != 0; ++i) {
        roff += line(escape(readme[i]));
      }
      roff += ".fi\n";
    } else if (text.rfind('|', 0) == 0) {
      // The header row and the rule under it name the columns only.
      for (i += 1; i + 1 < readme.size() && readme[i + 1].rfind('|', 0) == 0;) {
        const std::vector<std::string> row = cells(readme[++i]);
        if (row.size() != 2) {
          return false;
        }
        roff += ".TP\n" + line(inlineText(row[0])) + line(inlineText(row[1]));
      }
    } else if (text.rfind("- ", 0) == 0) {
      // A list item; its indented lines continue it as a paragraph does.
      roff += ".IP \\(bu 2\n" + line(inlineText(trim(text.substr(2))));
      paragraph = true;
    } else {
      if (!paragraph) {
        roff += ".PP\n";
        paragraph = true;
      }
      roff += line(inlineText(trim(text)));
    }
  }
  return true;
}

}  // namespace

// The page help2man made, made fit to stand alone: --help's own short list of
// exit statuses goes (the page's EXIT STATUS section is the one list), and so
// does each sentence that points to the page itself.
int trimPage(const char* path) {
  std::ifstream in(path);
  std::string page;
  bool inExitStatus = false;
  for (std::string text; std::getline(in, text);) {
    if (text.rfind(".SS", 0) == 0 || text.rfind(".SH", 0) == 0) {
      inExitStatus = text == ".SS \"Exit status:\"";
    }
    if (inExitStatus) {
      continue;
    }
    for (std::size_t at; (at = text.find("brakkafell(6)")) != std::string::npos;) {
      const std::size_t stop = text.rfind(". ", at);
      const std::size_t start = stop == std::string::npos ? 0 : stop + 1;
      const std::size_t end = text.find('.', at);
      text.erase(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    }
    page += text + "\n";
  }
  in.close();
  std::ofstream(path) << page;
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--trim") {
    return trimPage(argv[2]);
  }
  if (argc < 4) {
    std::cout << "usage: " << argv[0] << " README OUTPUT Heading=SECTION..." << std::endl;
    return 2;
  }
  std::ifstream file(argv[1]);
  std::vector<std::string> readme;
  for (std::string text; std::getline(file, text);) {
    readme.push_back(text);
  }
  std::string roff;
  for (int a = 3; a < argc; ++a) {
    const std::string request(argv[a]);
    const std::size_t equals = request.find('=');
    const std::string title = request.substr(0, equals);
    roff += "[" + request.substr(equals + 1) + "]\n";
    if (equals == std::string::npos || !convert(readme, title, roff)) {
      std::cout << argv[1] << ": no section \"" << title << "\" in the form expected" << std::endl;
      return 1;
    }
  }
  std::ofstream(argv[2]) << roff;
  return 0;
}
