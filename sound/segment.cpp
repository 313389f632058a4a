#include "sound/segment.h"

#include "app/errorbox.h"
#include "app/winmain.h"
#include "sound/dmusic.h"

IDirectMusicSegment8* g_pSegment[32] = {};

BOOL LoadSegment(int index, const char* file, BOOL loop) {
  // A slot loaded again (the match music after the title's): nothing plays
  // the old segment any more, so it goes now rather than leak.
  if (g_pSegment[index]) {
    if (g_pPerformance) g_pSegment[index]->Unload(g_pPerformance);
    g_pSegment[index]->Release();
    g_pSegment[index] = nullptr;
  }

  WCHAR wideFile[MAX_PATH] = {};  // a name too long to convert stays empty: a failed load
  MultiByteToWideChar(CP_ACP, 0, file, -1, wideFile, MAX_PATH);
  HRESULT hr = g_pLoader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, wideFile,
                                            reinterpret_cast<LPVOID*>(&g_pSegment[index]));
  if (FAILED(hr)) {
    ErrorBox(g_hWnd, "MIDIファイルのロードに失敗");
    return FALSE;
  }

  if (loop) {
    hr = g_pSegment[index]->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr);
    if (FAILED(hr)) {
      ErrorBox(g_hWnd, "セグメントのパラメータ設定に失敗");
      return FALSE;
    }
    MUSIC_TIME length;
    hr = g_pSegment[index]->GetLength(&length);
    if (FAILED(hr)) ErrorBox(g_hWnd, "セグメントの長さの取得に失敗");
    // The whole piece, over and over until it is stopped.
    hr = g_pSegment[index]->SetLoopPoints(0, 0);
    if (FAILED(hr)) ErrorBox(g_hWnd, "セグメントのループ範囲の設定に失敗");
    hr = g_pSegment[index]->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
    if (FAILED(hr)) ErrorBox(g_hWnd, "セグメントのループ回数の設定に失敗");
  }

  hr = g_pSegment[index]->Download(g_pPerformance);
  if (FAILED(hr)) {
    ErrorBox(g_hWnd, "セグメントのバンドダウンロードに失敗");
    return FALSE;
  }
  return TRUE;
}

BOOL ReleaseSegments() {
  HRESULT hr = S_OK;
  if (g_pPerformance) {
    hr = g_pPerformance->Stop(nullptr, nullptr, 0, 0);
    if (FAILED(hr)) ErrorBox(g_hWnd, "全セグメントの演奏停止に失敗");
  }
  for (int i = 0; i < 3; ++i) {
    if (!g_pSegment[i]) continue;
    hr = g_pSegment[i]->Unload(g_pPerformance);
    if (SUCCEEDED(hr)) continue;
    if (i == 0)
      ErrorBox(g_hWnd, "セグメント１の音色データのアンロードに失敗");
    else if (i == 1)
      ErrorBox(g_hWnd, "セグメント２の音色データのアンロードに失敗");
    else
      ErrorBox(g_hWnd, "セグメント３の音色データのアンロードに失敗");
  }
  for (int i = 0; i < 3; ++i) {
    if (!g_pSegment[i]) continue;
    g_pSegment[i]->Release();
    g_pSegment[i] = nullptr;
  }
  return SUCCEEDED(hr);
}
