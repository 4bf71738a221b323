/*
 * Keeps a set of the blocks that PostLabelText has handed out, guarded by one mutex. TakeLabelText
 * returns a block only if it is still in the set, and removes it under the same lock, so each
 * block is taken back at most once.
 */
#include "label_text.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <unordered_set>

namespace {
std::mutex g_lock;
std::unordered_set<const void*>& Outstanding() {
  static std::unordered_set<const void*> blocks;
  return blocks;
}

void Forget(const void* block) {
  std::lock_guard<std::mutex> lock(g_lock);
  Outstanding().erase(block);
}
}  // namespace

void PostLabelText(HWND label, const wchar_t* text) {
  if (!text) text = L"";
  // The count includes the terminator: "ab" gives 3 * sizeof(wchar_t) bytes.
  size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  auto* block = static_cast<wchar_t*>(std::malloc(bytes));
  if (!block) return;
  std::memcpy(block, text, bytes);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Outstanding().insert(block);
  }
  if (!label || !::PostMessageW(label, WM_LABEL_TEXT, 0, reinterpret_cast<LPARAM>(block))) {
    Forget(block);
    std::free(block);
  }
}

wchar_t* TakeLabelText(LPARAM block) {
  auto* text = reinterpret_cast<wchar_t*>(block);
  if (!text) return nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  return Outstanding().erase(text) ? text : nullptr;
}
