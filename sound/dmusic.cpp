/*
 * Sets up the DirectMusic objects that the segment code loads and plays through, and takes them
 * down again. The performance comes first because the audio paths are made from it, then the
 * loader, which is pointed at the working directory, then the composer. A failed required step
 * returns FALSE at once and leaves the earlier objects in the globals, where ReleaseDMusic can
 * still find them. CoInitialize must come before InitDMusic, and ReleaseSegments before
 * ReleaseDMusic, since unloading a segment needs the performance.
 */
#include "sound/dmusic.h"

#include "app/errorbox.h"
#include "app/winmain.h"

IDirectMusicPerformance8* g_pPerformance = nullptr;
IDirectMusicLoader8* g_pLoader = nullptr;
IDirectMusicAudioPath8* g_pDefaultPath = nullptr;
IDirectMusicAudioPath8* g_pAudioPath1 = nullptr;
IDirectMusicAudioPath8* g_pAudioPath2 = nullptr;
IDirectMusicAudioPath8* g_pAudioPath3 = nullptr;
IDirectMusicComposer8* g_pComposer = nullptr;

BOOL InitDMusic() {
  HRESULT hr = CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                                reinterpret_cast<LPVOID*>(&g_pPerformance));
  if (FAILED(hr)) {
    ErrorBox(g_hWnd, "DirectMusicPerformance8オブジェクトの作成に失敗");
    return FALSE;
  }

  hr = g_pPerformance->InitAudio(nullptr, nullptr, g_hWnd, DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, DMUS_AUDIOF_ALL,
                                 nullptr);
  if (FAILED(hr)) {
    ErrorBox(g_hWnd, "DirectMusicPerformance8の初期化に失敗");
    return FALSE;
  }

  hr = g_pPerformance->GetDefaultAudioPath(&g_pDefaultPath);
  if (FAILED(hr)) {
    ErrorBox(g_hWnd, "デフォルト・オーディオパスの取得に失敗");
    return FALSE;
  }

  // A missing path is reported, and the game plays on without it.
  hr = g_pPerformance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 64, TRUE, &g_pAudioPath1);
  if (FAILED(hr)) ErrorBox(g_hWnd, "オーディオ・パス1の作成に失敗");
  hr = g_pPerformance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 64, TRUE, &g_pAudioPath2);
  if (FAILED(hr)) ErrorBox(g_hWnd, "オーディオ・パス2の作成に失敗");
  hr = g_pPerformance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 64, TRUE, &g_pAudioPath3);
  if (FAILED(hr)) ErrorBox(g_hWnd, "オーディオ・パス3の作成に失敗");

  hr = CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                        reinterpret_cast<LPVOID*>(&g_pLoader));
  if (FAILED(hr)) {
    ErrorBox(g_hWnd, "DirectMusicLoader8オブジェクトの作成に失敗");
    return FALSE;
  }

  // The game names its files from the working directory.
  char path[MAX_PATH];
  WCHAR widePath[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
  // A path that does not fit gives the size it needs, which is above MAX_PATH: with a limit of
  // 260, 259 bytes fit and 260 bytes return 261.
  if (length == 0 || length > MAX_PATH) {
    ErrorBox(g_hWnd, "カレント・ディレクトリの取得に失敗");
    return FALSE;
  }
  // The -1 converts the terminating zero as well, which the loader needs to find the end.
  MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH);
  hr = g_pLoader->SetSearchDirectory(GUID_DirectMusicAllTypes, widePath, FALSE);
  if (FAILED(hr)) {
    ErrorBox(g_hWnd, "検索パスの設定に失敗");
    return FALSE;
  }

  hr = CoCreateInstance(CLSID_DirectMusicComposer, nullptr, CLSCTX_INPROC, IID_IDirectMusicComposer8,
                        reinterpret_cast<LPVOID*>(&g_pComposer));
  if (FAILED(hr)) {
    ErrorBox(g_hWnd, "IDirectMusicComposer8の作成に失敗");
    return FALSE;
  }
  return TRUE;
}

namespace {

template <class Interface>
void ReleaseObject(Interface*& object) {
  // Null is skipped and the pointer cleared afterwards, so teardown works after a partial setup
  // and may run twice.
  if (!object) return;
  object->Release();
  object = nullptr;
}

}  // namespace

BOOL ReleaseDMusic() {
  ReleaseObject(g_pComposer);
  ReleaseObject(g_pLoader);
  ReleaseObject(g_pDefaultPath);
  ReleaseObject(g_pAudioPath1);
  ReleaseObject(g_pAudioPath2);
  ReleaseObject(g_pAudioPath3);
  // The performance goes last, after the paths made from it, and is closed down before its
  // release. A failed CloseDown is reported but does not stop the release.
  if (g_pPerformance) {
    if (FAILED(g_pPerformance->CloseDown())) ErrorBox(g_hWnd, "IDirectMusicPerformance8::CloseDownに失敗");
    ReleaseObject(g_pPerformance);
  }
  return TRUE;
}
