#pragma once

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace brakkafell::test {

// Collects what is written to a stream and what each flush pushed out, so
// that tests see both the bytes and the one-flush-per-line rule.
class RecordingBuffer : public std::streambuf {
 public:
  // Everything written so far, flushed or not.
  const std::string& text() const { return text_; }
  // The text pushed out by each flush, in order.
  const std::vector<std::string>& flushes() const { return flushes_; }
  // Text written after the last flush.
  std::string unflushed() const { return text_.substr(flushedUpTo_); }
  void clear() {
    text_.clear();
    flushes_.clear();
    flushedUpTo_ = 0;
  }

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
    flushes_.push_back(text_.substr(flushedUpTo_));
    flushedUpTo_ = text_.size();
    return 0;
  }

 private:
  std::string text_;
  std::vector<std::string> flushes_;
  std::size_t flushedUpTo_ = 0;
};

// Takes over std::cout while it lives and records it.
class ConsoleCapture {
 public:
  ConsoleCapture() : previous_(std::cout.rdbuf(&buffer_)) {}
  ~ConsoleCapture() { std::cout.rdbuf(previous_); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  const std::string& text() const { return buffer_.text(); }
  const std::vector<std::string>& flushes() const { return buffer_.flushes(); }
  std::string unflushed() const { return buffer_.unflushed(); }
  void clear() { buffer_.clear(); }

 private:
  RecordingBuffer buffer_;
  std::streambuf* previous_;
};

// A text cut after every newline: what one flush per line pushes out.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      pieces.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  return pieces;
}

}  // namespace brakkafell::test
