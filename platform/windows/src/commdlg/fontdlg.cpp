// The font dialog: the session's font table as faces, styles and sizes,
// a sample drawn in the font chosen so far, and the checks OK makes
// before the LOGFONT goes back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commdlg/common.h"

namespace win16::commdlg {
namespace {

// Runs the font dialog from the caller's CHOOSEFONT record to the LOGFONT it gets back. ChooseFont
// checks the record, collects the faces through the enumeration callbacks, and runs the dialog
// with one FontDialog as the state its handlers share. The controls themselves hold the current
// choice: Describe turns their text into a LOGFONT, both for redrawing the sample after a change
// and for the final answer on OK. The faces must be collected before the dialog starts, because
// Init takes the first one as its fallback.
constexpr int kFace = 1136, kStyle = 1137, kSize = 1138, kColor = 1139, kStrikeOut = 1040,
              kUnderline = 1041, kSample = 1092, kColorText = 1091, kEffects = 1072;
// Items hidden without CF_EFFECTS.
constexpr int kEffectItems[] = {kStrikeOut, kUnderline, kColor, kColorText, kEffects};

// Sizes a scalable face offers, in points.
constexpr int kScalableSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct Style {
  const char* name;
  bool bold, italic;
};
// The order is part of the logic: Init computes an index as 2 for bold plus 1 for italic, and uses
// the same index in the style list. Entry 0 also stands in for an unknown style name in Describe.
constexpr Style kStyles[] = {{"Regular", false, false},
                             {"Italic", false, true},
                             {"Bold", true, false},
                             {"Bold Italic", true, true}};

struct Colour {
  const char* name;
  COLORREF rgb;
};
// Init adds these in order and uses the array index as the list index, so the colour list must
// stay unsorted. Entry 0 is selected when the caller's colour matches none of them.
constexpr Colour kColours[] = {
    {"Black", RGB(0, 0, 0)},      {"Maroon", RGB(128, 0, 0)},    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},  {"Navy", RGB(0, 0, 128)},      {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},   {"Gray", RGB(128, 128, 128)},  {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},      {"Lime", RGB(0, 255, 0)},      {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},     {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)}};

// The sizes stay empty for a scalable face, since FillSizes offers kScalableSizes for those
// instead.
struct Face {
  LOGFONT lf;  // as the table enumerates it
  bool scalable = false;
  std::vector<int> sizes;  // points, raster faces
};

// State for one run of the dialog. The CHOOSEFONT belongs to the caller, while the sample font is
// created here, replaced by UpdateSample and finally deleted by ChooseFont after the run.
struct FontDialog {
  CHOOSEFONT* cf = nullptr;
  std::vector<Face> faces;
  int lpy = 96;
  HFONT sample = 0;
};

// The length is capped at LF_FACESIZE, so a name that fills its array without a terminator is not
// read past its end.
std::string FaceName(const LOGFONT& lf) {
  return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
}

// Strips spaces at both ends. Text that is empty or all spaces returns early, so the second search
// is sure to find a character.
std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Rounds to nearest for numerators of zero or more; a denominator of zero or less gives 0 instead
// of a division fault.
int RoundDiv(int num, int den) { return den > 0 ? (num + den / 2) / den : 0; }

// EnumFonts callback that turns the character height, which is the cell height less internal
// leading, into points. A cell of 16 with leading 3 at 96 dots per inch gives (13 * 72 + 48) / 96
// = 10 points.
int CALLBACK RasterSize(const LOGFONT*, const TEXTMETRIC* tm, int, LPARAM data) {
  auto* args = reinterpret_cast<std::pair<Face*, int>*>(data);
  int points = RoundDiv((tm->tmHeight - tm->tmInternalLeading) * 72, args->second);
  std::vector<int>& sizes = args->first->sizes;
  // Drops a size that rounds to 0, and one equal to the size just before it. Equal sizes that are
  // not neighbours would both stay.
  if (points > 0 && (sizes.empty() || sizes.back() != points)) sizes.push_back(points);
  return 1;
}

// Adds a face that passes the caller's filter flags. Each path returns 1, because 0 would stop the
// enumeration and lose the faces still to come.
int CALLBACK AddFace(const LOGFONT* lf, const TEXTMETRIC*, int type, LPARAM data) {
  auto* d = reinterpret_cast<FontDialog*>(data);
  const DWORD flags = d->cf->Flags;
  bool scalable = type & TRUETYPE_FONTTYPE;
  // The low two bits of lfPitchAndFamily hold the pitch; the rest is the family and has to be
  // masked off before the comparison.
  if ((flags & CF_FIXEDPITCHONLY) && (lf->lfPitchAndFamily & 3) != FIXED_PITCH) return 1;
  if ((flags & CF_ANSIONLY) && lf->lfCharSet != ANSI_CHARSET) return 1;
  if ((flags & (CF_SCALABLEONLY | CF_TTONLY)) && !scalable) return 1;
  Face f;
  f.lf = *lf;
  f.scalable = scalable;
  d->faces.push_back(f);
  return 1;
}

// Works in two passes: first the faces, then the sizes of the raster ones. The pointers handed to
// RasterSize stay valid because the vector no longer grows in the second pass.
void ReadFaces(FontDialog& d) {
  HDC dc = GetDC(0);
  d.lpy = GetDeviceCaps(dc, LOGPIXELSY);
  // The resolution is later a divisor, so a useless answer from the device is replaced by 96.
  if (d.lpy <= 0) d.lpy = 96;
  EnumFontFamilies(dc, nullptr, AddFace, LPARAM(reinterpret_cast<intptr_t>(&d)));
  for (Face& f : d.faces) {
    if (f.scalable) continue;
    std::pair<Face*, int> args{&f, d.lpy};
    std::string name = FaceName(f.lf);
    EnumFonts(dc, name.c_str(), RasterSize, LPARAM(reinterpret_cast<intptr_t>(&args)));
  }
  ReleaseDC(0, dc);
}

// Compares without regard to case. The result points into the faces vector, which is not changed
// once the dialog runs.
const Face* FindFace(const FontDialog& d, const std::string& name) {
  for (const Face& f : d.faces)
    if (lstrcmpi(FaceName(f.lf).c_str(), name.c_str()) == 0) return &f;
  return nullptr;
}

const Style* FindStyle(const std::string& name) {
  for (const Style& s : kStyles)
    if (lstrcmpi(s.name, name.c_str()) == 0) return &s;
  return nullptr;
}

// Both limits are inclusive whole points, and they count only when CF_LIMITSIZE is set.
bool InLimits(const CHOOSEFONT* cf, int points) {
  return !(cf->Flags & CF_LIMITSIZE) || (points >= cf->nSizeMin && points <= cf->nSizeMax);
}

// "12" or "10.5" as tenths of a point; -1 when it is no such number.
int ParseTenths(const std::string& text) {
  int tenths = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    tenths = tenths * 10 + (text[i] - '0');
    // Stopping here keeps a long run of digits from overflowing the int. "9999" still parses, and
    // Describe then turns it down as above 999 points.
    if (tenths > 9999) return -1;
  }
  if (i == 0) return -1;
  tenths *= 10;
  // One decimal digit at most is taken, so "10.5" gives 105 and "10." gives 100, while "10.55"
  // leaves a character over and ends as -1.
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') tenths += text[i++] - '0';
  }
  return i == text.size() ? tenths : -1;
}

// The inverse of ParseTenths: 105 becomes "10.5" and 120 becomes "12", with no ".0", so that whole
// sizes match the entries of the size list.
std::string PointsText(int tenths) {
  char buf[16];
  if (tenths % 10)
    std::snprintf(buf, sizeof buf, "%d.%d", tenths / 10, tenths % 10);
  else
    std::snprintf(buf, sizeof buf, "%d", tenths / 10);
  return buf;
}

// Fills the size list for the face shown, keeping the size typed.
void FillSizes(HWND dlg, const FontDialog& d) {
  // Read before the list is reset, since CB_RESETCONTENT clears the edit field of a combo box as
  // well.
  std::string keep = ItemText(dlg, kSize, 15);
  const Face* face = FindFace(d, Trimmed(ItemText(dlg, kFace, LF_FACESIZE)));
  // A typed name that matches no face gets the scalable sizes too.
  std::vector<int> sizes = face && !face->scalable ? face->sizes
                                                   : std::vector<int>(std::begin(kScalableSizes),
                                                                      std::end(kScalableSizes));
  SendDlgItemMessage(dlg, kSize, CB_RESETCONTENT, 0, 0);
  for (int p : sizes) {
    if (!InLimits(d.cf, p)) continue;
    SendDlgItemMessage(dlg, kSize, CB_ADDSTRING, 0, LPARAM(PointsText(p * 10).c_str()));
  }
  LRESULT at = SendDlgItemMessage(dlg, kSize, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(keep.c_str()));
  if (at >= 0) SendDlgItemMessage(dlg, kSize, CB_SETCURSEL, WPARAM(at), 0);
  // Written back last, so a typed size that the new face's list lacks, such as 13, survives the
  // change of face.
  SetDlgItemText(dlg, kSize, keep.c_str());
}

// The LOGFONT that the controls describe now; false (with the reason for
// the user) when they describe none.
bool Describe(HWND dlg, const FontDialog& d, LOGFONT* out, int* tenths, const Style** style,
              std::string* why) {
  const DWORD flags = d.cf->Flags;
  std::string faceName = Trimmed(ItemText(dlg, kFace, LF_FACESIZE));
  const Face* face = FindFace(d, faceName);
  // Without CF_FORCEFONTEXIST an unknown face is let through, and the typed name goes into the
  // LOGFONT as it stands.
  if (!face && (flags & CF_FORCEFONTEXIST)) {
    *why = "There is no font with that name.\nChoose a font from the list of fonts.";
    return false;
  }
  *style = FindStyle(Trimmed(ItemText(dlg, kStyle, LF_FACESIZE)));
  // An unknown style is an error only under CF_FORCEFONTEXIST; otherwise Regular is used, so the
  // style is set whenever the function succeeds.
  if (!*style) {
    if (flags & CF_FORCEFONTEXIST) {
      *why =
          "There is no style of this font with that name.\nChoose a style from the list of styles.";
      return false;
    }
    *style = &kStyles[0];
  }
  *tenths = ParseTenths(Trimmed(ItemText(dlg, kSize, 15)));
  if (*tenths < 0) {
    *why = "Size must be a number.";
    return false;
  }
  // Compared in tenths, so with a maximum of 12 points a typed 12.5 is refused: 125 is above 120.
  if ((flags & CF_LIMITSIZE) && (*tenths < d.cf->nSizeMin * 10 || *tenths > d.cf->nSizeMax * 10)) {
    *why = "Size must be between " + std::to_string(d.cf->nSizeMin) + " and " +
           std::to_string(d.cf->nSizeMax) + " points.";
    return false;
  }
  if (*tenths < 10 || *tenths > 9990) {
    *why = "Size must be between 1 and 999 points.";
    return false;
  }
  // Zeroed first, which also supplies the terminator after the face name copied in below.
  LOGFONT lf{};
  if (d.cf->lpLogFont) {
    // Effects the dialog does not show stay as the caller had them.
    lf.lfUnderline = d.cf->lpLogFont->lfUnderline;
    lf.lfStrikeOut = d.cf->lpLogFont->lfStrikeOut;
  }
  // A negative height asks for a character height rather than a cell height. 720 is 72 points to
  // the inch times ten, and 360 rounds: 10 points at 96 dots gives (9600 + 360) / 720 = 13, stored
  // as -13.
  lf.lfHeight = int16_t(-((*tenths * d.lpy + 360) / 720));
  lf.lfWeight = int16_t((*style)->bold ? FW_BOLD : FW_NORMAL);
  lf.lfItalic = (*style)->italic ? 1 : 0;
  if (flags & CF_EFFECTS) {
    lf.lfUnderline = IsDlgButtonChecked(dlg, kUnderline) ? 1 : 0;
    lf.lfStrikeOut = IsDlgButtonChecked(dlg, kStrikeOut) ? 1 : 0;
  }
  lf.lfCharSet = face ? face->lf.lfCharSet : BYTE(ANSI_CHARSET);
  lf.lfOutPrecision = OUT_STRING_PRECIS;
  lf.lfClipPrecision = 2;  // stroke precision
  lf.lfQuality = 1;        // draft
  lf.lfPitchAndFamily = face ? face->lf.lfPitchAndFamily : BYTE(DEFAULT_PITCH);
  // A matched face supplies its own spelling, so the caller gets the table's upper and lower case,
  // not what was typed.
  std::string name = face ? FaceName(face->lf) : faceName;
  std::memcpy(lf.lfFaceName, name.c_str(), std::min(name.size(), size_t(LF_FACESIZE - 1)));
  *out = lf;
  return true;
}

// Gives the sample control a font made from the present choice. When the controls describe no
// font, as halfway through typing a size, the last sample stays and the reason is dropped without
// a message.
void UpdateSample(HWND dlg, FontDialog& d) {
  HWND sample = GetDlgItem(dlg, kSample);
  if (!sample) return;
  LOGFONT lf;
  int tenths;
  const Style* style;
  std::string why;
  if (!Describe(dlg, d, &lf, &tenths, &style, &why)) return;
  HFONT font = CreateFontIndirect(&lf);
  if (!font) return;
  SendMessage(sample, WM_SETFONT, WPARAM(font), TRUE);
  // The old font goes only after the control has the new one. WM_SETFONT does not hand over
  // ownership, so deleting earlier would leave the control with a dead handle.
  if (d.sample) DeleteObject(d.sample);
  d.sample = font;
}

// The size in tenths of a point that the caller's LOGFONT asks for.
int StartTenths(const FontDialog& d) {
  const LOGFONT* lf = d.cf->lpLogFont;
  // Ten points, kept when the caller gives no LOGFONT to start from or one with height 0.
  int tenths = 100;
  if ((d.cf->Flags & CF_INITTOLOGFONTSTRUCT) && lf && lf->lfHeight < 0) {
    // Undoes the conversion in Describe: -13 at 96 dots gives 98 tenths, which the rounding below
    // brings back to 100.
    tenths = RoundDiv(-lf->lfHeight * 720, d.lpy);
  } else if ((d.cf->Flags & CF_INITTOLOGFONTSTRUCT) && lf && lf->lfHeight > 0) {
    // A cell height: the character height is what the font table gives.
    HFONT f = CreateFontIndirect(lf);
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm))
      tenths = RoundDiv((tm.tmHeight - tm.tmInternalLeading) * 720, d.lpy);
    // The old font must be selected back before the delete, as a font still selected into a device
    // context must not be deleted.
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    DeleteObject(f);
  }
  // Whole points, as the size list offers them.
  tenths = RoundDiv(tenths, 10) * 10;
  // Pulls the start into the caller's range: with limits 12 to 24, the default 100 becomes 120.
  if (d.cf->Flags & CF_LIMITSIZE)
    tenths = std::max(d.cf->nSizeMin * 10, std::min(tenths, d.cf->nSizeMax * 10));
  return tenths;
}

// Fills the controls from the caller's record. The face and size texts have to be set before
// FillSizes, which reads both, and the sample comes last because it reads them all.
BOOL Init(HWND dlg, FontDialog& d) {
  CHOOSEFONT* cf = d.cf;
  const DWORD flags = cf->Flags;
  const LOGFONT* lf = (flags & CF_INITTOLOGFONTSTRUCT) ? cf->lpLogFont : nullptr;
  for (size_t i = 0; i < d.faces.size(); ++i)
    SendDlgItemMessage(dlg, kFace, CB_ADDSTRING, 0, LPARAM(FaceName(d.faces[i].lf).c_str()));
  std::string face = lf ? FaceName(*lf) : "";
  // Needs at least one face, which ChooseFont makes sure of before it runs the dialog.
  if (face.empty()) face = FaceName(d.faces.front().lf);
  LRESULT at = SendDlgItemMessage(dlg, kFace, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(face.c_str()));
  if (at >= 0) SendDlgItemMessage(dlg, kFace, CB_SETCURSEL, WPARAM(at), 0);
  // Set even when the list has no such face, so the caller's own face name is still shown.
  SetDlgItemText(dlg, kFace, face.c_str());

  for (const Style& s : kStyles) SendDlgItemMessage(dlg, kStyle, CB_ADDSTRING, 0, LPARAM(s.name));
  size_t style = 0;
  // Weights from 600 up count as bold, so 700 with italic gives 2 + 1 = 3, Bold Italic.
  if (lf) style = (lf->lfWeight >= 600 ? 2 : 0) + (lf->lfItalic ? 1 : 0);
  // A style named by the caller overrides the one worked out from the LOGFONT; a name that matches
  // nothing leaves that one in place.
  if ((flags & CF_USESTYLE) && cf->lpszStyle) {
    std::string named(cf->lpszStyle, strnlen(cf->lpszStyle, LF_FACESIZE));
    for (size_t i = 0; i < std::size(kStyles); ++i)
      if (lstrcmpi(kStyles[i].name, named.c_str()) == 0) style = i;
  }
  SendDlgItemMessage(dlg, kStyle, CB_SETCURSEL, WPARAM(style), 0);
  SetDlgItemText(dlg, kStyle, kStyles[style].name);

  SetDlgItemText(dlg, kSize, PointsText(StartTenths(d)).c_str());
  FillSizes(dlg, d);

  if (flags & CF_EFFECTS) {
    CheckDlgButton(dlg, kUnderline, lf && lf->lfUnderline ? BST_CHECKED : 0);
    CheckDlgButton(dlg, kStrikeOut, lf && lf->lfStrikeOut ? BST_CHECKED : 0);
    size_t colour = 0;
    for (size_t i = 0; i < std::size(kColours); ++i) {
      SendDlgItemMessage(dlg, kColor, CB_ADDSTRING, 0, LPARAM(kColours[i].name));
      SendDlgItemMessage(dlg, kColor, CB_SETITEMDATA, WPARAM(i), LPARAM(kColours[i].rgb));
      // The top byte of a COLORREF is not part of the colour, so it is masked off before
      // comparing.
      if (kColours[i].rgb == (cf->rgbColors & 0xFFFFFF)) colour = i;
    }
    SendDlgItemMessage(dlg, kColor, CB_SETCURSEL, WPARAM(colour), 0);
  } else {
    for (int id : kEffectItems) {
      // A caller's template may lack some of these items, so each is looked up first. Disabling as
      // well as hiding keeps the keyboard away from it.
      if (HWND h = GetDlgItem(dlg, id)) {
        ShowWindow(h, SW_HIDE);
        EnableWindow(h, FALSE);
      }
    }
  }
  UpdateSample(dlg, d);
  return TRUE;
}

// Writes the answer into the caller's record and closes the dialog. If Describe fails, the user
// sees the reason, the record stays untouched and the dialog stays open.
void Ok(HWND dlg, FontDialog& d) {
  CHOOSEFONT* cf = d.cf;
  LOGFONT lf;
  int tenths;
  const Style* style;
  std::string why;
  if (!Describe(dlg, d, &lf, &tenths, &style, &why)) {
    Message(dlg, why, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  *cf->lpLogFont = lf;
  // Tenths of a point, so 12 points is returned as 120.
  cf->iPointSize = int16_t(tenths);
  UINT type = style->bold ? BOLD_FONTTYPE : 0;
  if (style->italic) type |= ITALIC_FONTTYPE;
  // Regular is reported only when neither other bit is set; Bold Italic carries both of them.
  if (!type) type = REGULAR_FONTTYPE;
  type |= (cf->Flags & CF_SCREENFONTS) ? SCREEN_FONTTYPE : PRINTER_FONTTYPE;
  cf->nFontType = type;
  if ((cf->Flags & CF_USESTYLE) && cf->lpszStyle) lstrcpyn(cf->lpszStyle, style->name, LF_FACESIZE);
  if (cf->Flags & CF_EFFECTS) {
    LRESULT c = SendDlgItemMessage(dlg, kColor, CB_GETCURSEL, 0, 0);
    // With nothing selected the index is negative, and the caller's colour stays as it was.
    if (c >= 0)
      cf->rgbColors = COLORREF(SendDlgItemMessage(dlg, kColor, CB_GETITEMDATA, WPARAM(c), 0));
  }
  EndDialog(dlg, IDOK);
}

BOOL Command(HWND dlg, FontDialog& d, WPARAM id, UINT code) {
  switch (id) {
    case IDOK:
      Ok(dlg, d);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
    case kFace:
      // Only a new selection or typed text counts. A new face refills the sizes before the sample
      // is redrawn, since the sizes on offer depend on the face.
      if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE) return FALSE;
      FillSizes(dlg, d);
      UpdateSample(dlg, d);
      return TRUE;
    case kStyle:
    case kSize:
    case kColor:
      if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE) return FALSE;
      UpdateSample(dlg, d);
      return TRUE;
    case kStrikeOut:
    case kUnderline:
      UpdateSample(dlg, d);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL FontProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, void* self) {
  FontDialog& d = *static_cast<FontDialog*>(self);
  switch (msg) {
    case WM_INITDIALOG:
      return Init(dlg, d);
    case WM_COMMAND:
      // In the 16-bit layout of WM_COMMAND the control's id is wParam, and the notification code
      // is the high word of lParam.
      return Command(dlg, d, wParam, HIWORD(lParam));
    default:
      return FALSE;
  }
}

// Built on the first call and then kept, so the pointer that ChooseFont passes to the dialog stays
// valid.
const std::vector<uint8_t>& FontTemplate() {
  static std::vector<uint8_t> t;
  if (!t.empty()) return t;
  DialogTemplateBuilder w(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 13, 54, 264, 147,
                          "Font", 8, "MS Sans Serif");
  const DWORD tab = WS_TABSTOP | WS_GROUP;
  const DWORD list = CBS_SIMPLE | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_VSCROLL | tab;
  w.Item(6, 3, 40, 9, 1088, SS_LEFT, kDlgStatic, "&Font:");
  w.Item(6, 13, 94, 54, kFace, list | CBS_SORT, kDlgComboBox, "");
  // This list and the colour list leave out CBS_SORT, unlike the faces, because Init selects their
  // entries by array index.
  w.Item(108, 3, 44, 9, 1089, SS_LEFT, kDlgStatic, "Font St&yle:");
  w.Item(108, 13, 64, 54, kStyle, list, kDlgComboBox, "");
  w.Item(179, 3, 30, 9, 1090, SS_LEFT, kDlgStatic, "&Size:");
  w.Item(179, 13, 32, 54, kSize, list, kDlgComboBox, "");
  w.Item(218, 6, 40, 14, IDOK, BS_DEFPUSHBUTTON | tab, kDlgButton, "OK");
  w.Item(218, 23, 40, 14, IDCANCEL, BS_PUSHBUTTON | tab, kDlgButton, "Cancel");
  w.Item(218, 57, 40, 14, kHelpButton, BS_PUSHBUTTON | tab, kDlgButton, "&Help");
  w.Item(10, 82, 49, 10, kStrikeOut, BS_AUTOCHECKBOX | tab, kDlgButton, "Stri&keout");
  // Has no tab stop or group bit of its own, so it belongs to the group Strikeout begins and is
  // reached from there with the arrow keys.
  w.Item(10, 94, 51, 10, kUnderline, BS_AUTOCHECKBOX, kDlgButton, "&Underline");
  w.Item(6, 110, 30, 9, kColorText, SS_LEFT, kDlgStatic, "&Color:");
  w.Item(6, 120, 84, 100, kColor, CBS_DROPDOWNLIST | WS_VSCROLL | tab, kDlgComboBox, "");
  w.Item(104, 81, 149, 37, kSample, SS_CENTER | SS_NOPREFIX, kDlgStatic, "AaBbYyZz");
  // The frames come last: a sibling made earlier lies above a later one.
  w.Item(6, 72, 84, 34, kEffects, BS_GROUPBOX, kDlgButton, "Effects");
  w.Item(98, 72, 160, 49, 1073, BS_GROUPBOX, kDlgButton, "Sample");
  t.assign(w.Data(), w.Data() + w.Size());
  return t;
}

}  // namespace
}  // namespace win16::commdlg

BOOL ChooseFont(LPCHOOSEFONT cf) {
  using namespace win16::commdlg;
  SetError(0);
  if (!cf) {
    SetError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (cf->lStructSize != CHOOSEFONT_SIZE) {
    SetError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  const DWORD flags = cf->Flags;
  // Ok writes its result through this pointer, so it is required even when the caller gives no
  // starting font.
  if (!cf->lpLogFont) {
    SetError(CDERR_INITIALIZATION);
    return FALSE;
  }
  CommonDialog c;
  RecordParts parts;
  parts.owner = cf->hwndOwner;
  parts.instance = cf->hInstance;
  parts.templateName = cf->lpTemplateName;
  parts.hook = cf->lpfnHook;
  parts.record = LPARAM(reinterpret_cast<intptr_t>(cf));
  parts.enableHook = flags & CF_ENABLEHOOK;
  parts.enableTemplate = flags & CF_ENABLETEMPLATE;
  parts.enableTemplateHandle = flags & CF_ENABLETEMPLATEHANDLE;
  parts.showHelp = flags & CF_SHOWHELP;
  if (!Prepare(parts, &c)) return FALSE;
  if ((flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
    SetError(CFERR_MAXLESSTHANMIN);
    return FALSE;
  }
  FontDialog d;
  d.cf = cf;
  // With neither screen nor printer fonts asked for nothing is read, and the call ends in
  // CFERR_NOFONTS just as with an empty table.
  if (flags & CF_BOTH) ReadFaces(d);
  if (d.faces.empty()) {
    SetError(CFERR_NOFONTS);
    return FALSE;
  }
  c.builtIn = &FontTemplate();
  c.caption = "Font";
  c.proc = FontProc;
  // The dialog works on this local through a plain pointer, so it has to live until Run returns.
  c.self = &d;
  int r = Run(c);
  // The sample's font outlives its control, which went with the dialog.
  if (d.sample) DeleteObject(d.sample);
  return r == IDOK ? TRUE : FALSE;
}
