#include "platform/d3dx8/font_face.h"

#include <fontconfig/fontconfig.h>

#include <functional>

namespace d3dx8 {

namespace {

const char kFallbackFamily[] = "IPAPMincho";

typedef std::function<bool(FcPattern*)> Accept;

bool HasFamily(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
  return false;
}

bool CoversJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
         FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

// Adds the faces fontconfig ranks for the family (null: any) and Japanese
// text that `accept` takes and that are not in the list yet.
void Collect(const char* family, const Accept& accept, std::vector<FaceFile>* out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return;
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!fonts) return;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !accept(font)) continue;
    FaceFile face;
    face.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
    FcChar8* name = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch) face.family = reinterpret_cast<const char*>(name);
    bool known = false;
    for (const FaceFile& f : *out) known = known || (f.path == face.path && f.index == face.index);
    if (!known) out->push_back(face);
  }
  FcFontSetDestroy(fonts);
}

}  // namespace

std::vector<FaceFile> FaceCandidates(const std::string& family) {
  std::vector<FaceFile> faces;
  if (!FcInit()) return faces;
  if (!family.empty())
    Collect(family.c_str(), [&](FcPattern* f) { return HasFamily(f, family); }, &faces);
  Collect(kFallbackFamily, [](FcPattern* f) { return HasFamily(f, kFallbackFamily); }, &faces);
  Collect("serif", CoversJapanese, &faces);
  Collect(nullptr, [](FcPattern*) { return true; }, &faces);
  return faces;
}

}  // namespace d3dx8

#if defined(__SANITIZE_ADDRESS__)
// fontconfig (2.14) loses a block while reading the system's set-up, even for
// a bare FcInit; it is not ours to free. So does D-Bus, which SDL's X11 video
// opens for the screen saver and input methods.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif
