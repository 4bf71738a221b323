// The bitmap routines that the skin loader and the skinned controls share: loading a skin
// picture file, cutting a control's picture out of a full-window sheet, and drawing a
// picture or the skin's text into a device context.
#pragma once

#include "../framework/gdi.h"

constexpr wchar_t kSkinFontFace[] = L"Max Offc Pro Extlight";
constexpr COLORREF kSkinTextColour = RGB(0xFF, 0xFF, 0xFF);
// Drawn where a picture is missing (its skin file failed to load), so that text stays readable.
constexpr COLORREF kMissingPictureColour = RGB(0x30, 0x30, 0x30);
constexpr COLORREF kMissingFillColour = RGB(0x50, 0x78, 0x50);

// Replaces dest by a copy of rect of src, compatible with dc. A src without a bitmap
// changes nothing; an empty or inverted rect leaves dest empty.
void CropBitmap(CDC* dc, CBitmap* dest, CBitmap* src, RECT rect);

// Loads a picture file through the system's picture loader into bitmap, which then owns a
// bitmap of its own (the picture object is released). size, when not null, receives the
// picture's width and height. On failure bitmap is left empty, size is untouched and
// error, when not null, receives the reason in words.
bool LoadPictureFile(LPCWSTR path, CBitmap* bitmap, SIZE* size, CString* error = nullptr);

// The skin font: CreateFontW with height and weight, DEFAULT_CHARSET, DEFAULT_QUALITY and
// DEFAULT_PITCH | FF_SWISS.
BOOL CreateSkinFont(CFont* font, int height, int weight, LPCWSTR face = kSkinFontFace);

// Copies width by height of picture from its origin to the origin of target; without a
// bitmap the area is filled with missing instead.
void DrawSkinPicture(CDC* target, CBitmap* picture, int width, int height,
                     COLORREF missing = kMissingPictureColour);

// Draws text on a transparent background in the skin font, selected only for this call.
void DrawSkinText(CDC* target, const CString& text, RECT rect, UINT format, COLORREF colour, int fontHeight,
                  int fontWeight, LPCWSTR face = kSkinFontFace);
