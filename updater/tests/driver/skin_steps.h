// The person driver's steps for a skinned window: what a person sees and does with the mouse.
// Points and regions are in the window's client coordinates; pictures are read from the
// program's folder.
//
//   size: PICTURE               the window has the picture's size
//   min-size: W H               the window is shown and at least this large
//   pixels: PICTURE X Y W H     the region shows exactly that region of the picture
//   ink: PICTURE X Y W H        something (text) is drawn over the picture in the region
//   hover: X Y                  rest the mouse there
//   tooltip: TEXT               a tooltip with this text shows
//   click-at: X Y               press and release the left mouse button there
//   enabled: X Y yes|no         the control there is enabled or not
//   label: X Y TEXT             the label there shows TEXT
//   align: PICTURE X Y W H left|centre|right
//                               the text drawn over the picture in the region sits at that side
#pragma once

#include <windows.h>

#include <string>

bool IsSkinStep(const std::string& key);

// Runs one step on the program's main window; prints what it saw and false on a failure.
bool RunSkinStep(const std::string& key, const std::wstring& value, HWND main, DWORD process,
                 const std::wstring& programFolder);
