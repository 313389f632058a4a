// Where the font's face comes from: fontconfig, asked for Japanese text.
#pragma once

#include <string>
#include <vector>

namespace d3dx8 {

struct FaceFile {
  std::string path;
  int index = 0;        // face within the file (collections)
  std::string family;   // the face's first family name
};

// Faces to try, best first: those named `family` (UTF-8), then the
// proportional Mincho face IPAPMincho, then Japanese serif faces, then every
// other face, those covering Japanese first. Empty when the system has none.
std::vector<FaceFile> FaceCandidates(const std::string& family);

}  // namespace d3dx8
