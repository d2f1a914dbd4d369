#pragma once

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace brakkafell::test {

// Collects what is written to a stream and where each flush happened, so that
// tests see the text and the one-flush-per-line rule.
class RecordingBuffer : public std::streambuf {
 public:
  const std::string& text() const { return text_; }
  // The length of the text at each flush.
  const std::vector<std::size_t>& flushes() const { return flushes_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      text_.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    flushes_.push_back(text_.size());
    return 0;
  }

 private:
  std::string text_;
  std::vector<std::size_t> flushes_;
};

// Sends std::cout to a RecordingBuffer while it lives.
class CoutCapture {
 public:
  CoutCapture() : previous_(std::cout.rdbuf(&buffer_)) {}
  ~CoutCapture() { std::cout.rdbuf(previous_); }
  CoutCapture(const CoutCapture&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;

  const std::string& text() const { return buffer_.text(); }
  const std::vector<std::size_t>& flushes() const { return buffer_.flushes(); }

 private:
  RecordingBuffer buffer_;
  std::streambuf* previous_;
};

// The offsets just past every newline of a text: where one flush per line
// puts its flushes.
inline std::vector<std::size_t> lineEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ends.push_back(i + 1);
    }
  }
  return ends;
}

}  // namespace brakkafell::test
