// Writes every sound cue of the game as <directory>/<NAME>.wav.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "SoundSynthesizer.h"

// Exits with 2 unless given exactly one argument, a directory that must already exist because
// opening a file does not create it. A failure ends the run with 1, leaving earlier files in
// place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cout << "usage: " << argv[0] << " <output directory>" << std::endl;
    return 2;
  }
  const std::string directory = argv[1];
  for (const auto& sound : brakkafell::SoundSynthesizer::sounds()) {
    const auto bytes = brakkafell::SoundSynthesizer::waveFile(sound.name);
    const std::string path = directory + "/" + sound.name + ".wav";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed through the write, so this later test catches it too.
    if (!file) {
      std::cout << "cannot write " << path << std::endl;
      return 1;
    }
    std::cout << path << ": " << bytes.size() << " bytes" << std::endl;
  }
  return 0;
}
