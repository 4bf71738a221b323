// The skin loader: Skins.xml names five full-window pictures under skins\, Buttons.xml
// places the controls; every control cuts its pictures out of the sheets at its own place.
// What cannot be read is reported in one box after loading, and the window keeps a usable
// size when the BASE picture is missing.
#include <climits>
#include <vector>

#include "../skin/skin_bitmap.h"
#include "../skin/skin_entry.h"
#include "config.h"
#include "../skin/label_text.h"
#include "log_writer.h"
#include "pellworth_dlg.h"
#include "xml_doc.h"

namespace {

constexpr UINT kProgressBarId = 0x5001;
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_MULTILINE | BS_OWNERDRAW;
constexpr wchar_t kSkinsFile[] = L"Skins.xml";
constexpr wchar_t kLayoutFile[] = L"Buttons.xml";

// One skin file read into its document, with what went wrong on the way.
class SkinFile {
 public:
  SkinFile(const wchar_t* name, std::vector<CString>* problems) : m_name(name), m_problems(problems) {
    if (!m_doc.LoadFile(CString(g_szExeDir) + name)) {
      Report(L"the file cannot be read.");
      return;
    }
    if (!m_doc.Parse()) {
      // No element table at all: memory ran out, as for a file that cannot be read.
      Report(m_doc.GetElementCount() == 0 ? L"the file cannot be read."
                                          : L"the file is not well-formed XML; its keys may be missing or wrong.");
      return;
    }
    m_bWellFormed = true;
  }

  // The key's value inside MAIN; a well-formed file that lacks the key is reported.
  CString Value(const wchar_t* key, const wchar_t* missing) {
    CString value = GetXmlChildText(m_doc, L"MAIN", key);
    if (value.IsEmpty() && m_bWellFormed) Report(CString(key) + L" " + missing + L".");
    return value;
  }

  void Report(const CString& text) { m_problems->push_back(CString(m_name) + L": " + text); }

 private:
  CXmlDoc m_doc;
  const wchar_t* m_name;
  std::vector<CString>* m_problems;
  bool m_bWellFormed = false;  // read and parsed: a missing key is the file's own fault
};

CString Joined(const std::vector<CString>& lines) {
  CString text;
  for (const CString& line : lines) text += L"\n" + line;
  return text;
}

}  // namespace

void CPellworthDlg::LoadSkin() {
  std::vector<CString> problems;
  SkinFile skins(kSkinsFile, &problems);
  SkinFile layout(kLayoutFile, &problems);

  const struct {
    const wchar_t* key;
    CBitmap* sheet;
  } sheets[] = {{L"BASE", &m_bmpBase},
                {L"DISABLED", &m_bmpDisabled},
                {L"NORMAL", &m_bmpNormal},
                {L"OVER", &m_bmpOver},
                {L"DOWN", &m_bmpDown}};
  for (const auto& sheet : sheets) {
    CString name = skins.Value(sheet.key, L"names no picture");
    SIZE size{0, 0};
    CString why;
    sheet.sheet->DeleteObject();
    if (!name.IsEmpty() && !LoadPictureFile(CString(g_szExeDir) + L"skins\\" + name, sheet.sheet, &size, &why)) {
      problems.push_back(L"skins\\" + name + L" (" + sheet.key + L"): " + why + L".");
    }
    if (sheet.sheet == &m_bmpBase) {
      RECT window;
      ::GetWindowRect(m_hWnd, &window);
      if (size.cx <= 0 || size.cy <= 0) size = SIZE{window.right - window.left, window.bottom - window.top};
      MoveWindow(0, 0, size.cx, size.cy, TRUE);
    }
  }

  SkinEntry bar;
  ParseSkinRect(layout.Value(L"BAR", L"gives no place"), bar);
  CreateSkinFont(&m_progress.m_font, m_progress.m_nFontHeight, m_progress.m_nFontWeight);
  m_progress.m_nPos = INT_MIN;  // 0x80000000: no fill and no text until the first position
  m_progress.Create(nullptr, L"", kChildStyle, bar.rect, this, kProgressBarId);
  m_progress.SetBitmaps(bar.rect, &m_bmpNormal, &m_bmpDown);

  CreateSkinButton(m_btnClose, layout.Value(L"BUTTON_CLOSE", L"gives no place"));
  m_btnClose.SetText(L"", 0);
  CreateSkinButton(m_btnUpdate, layout.Value(L"BUTTON_UPDATE", L"gives no place"));
  m_btnUpdate.SetText(L"Update", 0);

  const struct {
    const wchar_t* key;
    XLabel* label;
    int align;
    const wchar_t* text;  // null: none
  } labels[] = {{L"BUTTON_LOADING", &m_lblStatus, 1, nullptr},
                {L"BUTTON_CURFWTXT", &m_lblCurFwTxt, 0, L"Current version:"},
                {L"BUTTON_CURFW", &m_lblCurFw, 2, nullptr},
                {L"BUTTON_NEWFWTXT", &m_lblNewFwTxt, 0, L"New version:"},
                {L"BUTTON_NEWFW", &m_lblNewFw, 2, nullptr},
                {L"BUTTON_COPYRIGHT", &m_lblTitle, 1, g_strTitle}};
  for (const auto& entry : labels) {
    CreateSkinLabel(*entry.label, layout.Value(entry.key, L"gives no place"));
    entry.label->PostMessage(WM_LABEL_ALIGN, static_cast<WPARAM>(entry.align), 0);
    if (entry.text) PostLabelText(entry.label->m_hWnd, entry.text);
  }

  if (!problems.empty()) {
    CString text = L"The skin could not be loaded completely:" + Joined(problems);
    WriteLog(text);
    ::MessageBoxW(m_hWnd, text, g_strTitle, MB_OK | MB_ICONWARNING);
  }
}

void CPellworthDlg::CreateSkinButton(CBitmapBtn2& button, const CString& value) {
  SkinEntry entry;
  ParseSkinRect(value, entry);
  button.Create(L"", kButtonStyle, entry.rect, this, 0);
  button.SetBitmaps(entry.rect, &m_bmpNormal, &m_bmpOver, &m_bmpDown, &m_bmpDisabled);
  button.SetChecked(entry.bChecked);
  button.SetTooltipText(entry.strText);
}

void CPellworthDlg::CreateSkinLabel(XLabel& label, const CString& value) {
  SkinEntry entry;
  ParseSkinRect(value, entry);
  label.Create(entry.rect, L"", this, 0);
  CClientDC dc(&label);
  CropBitmap(&dc, &label.m_bmpBack, &m_bmpNormal, entry.rect);
}
