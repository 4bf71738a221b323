// Texts for the labels travel as posted messages: WM_USER+1 with a heap copy of the text
// that the label takes over. Only blocks handed out here are ever taken back, so a
// WM_USER+1 posted by anyone else frees or reads nothing.
#pragma once

#include <windows.h>

constexpr UINT WM_LABEL_ALIGN = WM_USER;      // wParam 0 left, 1 centre, 2 right
constexpr UINT WM_LABEL_TEXT = WM_USER + 1;   // lParam: a block from PostLabelText

// Posts a copy of text to the label window; a block that cannot be posted (no window,
// full queue, no memory) is freed here and the text is dropped. Any thread.
void PostLabelText(HWND label, const wchar_t* text);

// The receiving side: the text of a block that PostLabelText handed out, which the caller
// now owns and frees with free(); null for null and for any block not handed out here.
wchar_t* TakeLabelText(LPARAM block);
