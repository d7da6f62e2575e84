// The display window: owns the record, chooses and loads the modules and
// hands almost every message to the display module.
#include "engine.h"
#include "kovgui7.h"

namespace vwr {

namespace {

// Reads the window word, not the record, so it still answers when the record cannot be found.
bool DisplayLoaded(HWND w) { return GetWindowWord(w, VWRW_DISPLAYLOADED) != 0; }

void ResetScrollBars(HWND w, bool ranges) {
  SetScrollPos(w, SB_HORZ, 0, FALSE);
  SetScrollPos(w, SB_VERT, 0, FALSE);
  if (ranges) {
    SetScrollRange(w, SB_HORZ, 0, 0, TRUE);
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  }
}

// The window takes over the caller's reference to the atom and deletes the one it replaces. Zero
// clears the message, after which WM_PAINT reaches the display module again.
void SetMessageText(HWND w, ATOM text) {
  ATOM old = GetWindowWord(w, VWRW_MESSAGE);
  if (old && old != text) GlobalDeleteAtom(old);
  SetWindowWord(w, VWRW_MESSAGE, text);
  InvalidateRect(w, nullptr, TRUE);
}

// A missing record is reported and posted to the window.
VwrFILEINFO* RecordOrError(HWND w) {
  VwrFILEINFO* r = Record(w);
  if (!r) PostMessage(w, VWRM_ERROR, Report(w, kErrNoRecord, 1, 2), 0);
  return r;
}

// Posts 4 for focus gained and 5 for focus lost, with the window in the low word of lParam and the
// code in the high word. The parent gets it when the record names no live window.
void NotifyFocus(HWND w, WORD code) {
  VwrFILEINFO* r = Record(w);
  HWND target = r && IsWindow(r->notifyWindow) ? r->notifyWindow : GetParent(w);
  PostMessage(target, WM_COMMAND, GetWindowWord(w, GWW_ID), MAKELONG(w, code));
}

LRESULT Create(HWND w) {
  Hourglass busy;
  ++E().displayWindows;
  WORD error = VWRFILEINFOCREATE(w);
  HWND parser =
      CreateWindow(VWR_PARSER_CLASS, "", WS_CHILD, 0, 0, 0, 0, w, 0, E().instance, nullptr);
  // A failure to create the record came first and is the one kept.
  if (!parser && !error) error = Report(w, kErrCreateWindow, 2, 2);
  SetWindowWord(w, VWRW_SELF, w);
  SetWindowWord(w, VWRW_PARSER, parser);
  SetWindowWord(w, VWRW_DISPLAYLOADED, 0);
  SetWindowWord(w, VWRW_PARSERLOADED, 0);
  SetWindowWord(w, VWRW_MESSAGE, 0);
  SetWindowWord(w, VWRW_VERSION, 7);
  ResetScrollBars(w, true);
  InvalidateRect(w, nullptr, TRUE);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  // Posted rather than returned: the window is created even after an error, and VWRM_ERROR is
  // handled once messages are read again.
  if (error) PostMessage(w, VWRM_ERROR, error, 0);
  return 0;
}

void Destroyed(HWND w) {
  Hourglass busy;
  --E().displayWindows;
  DropTicks(w);
  SetMessageText(w, 0);
  // The record must still exist here, so the temporary file goes before VWRFILEINFODESTROY.
  if (VwrFILEINFO* r = Record(w)) DeleteTemporaryFile(r);
  VWRFILEINFODESTROY(w);
  // VWRW_VERSION is 12, so this clears the seven words at 0, 2 and so on to 12. The long at 14 is
  // left to VWRFILEINFODESTROY.
  for (int i = 0; i <= VWRW_VERSION; i += 2) SetWindowWord(w, i, 0);
  if (E().displayWindows == 0) {
    if (E().versionLibrary) FreeLibrary(E().versionLibrary);
    E().versionLibrary = 0;
    if (IsWindow(E().commWindow)) PostMessage(E().commWindow, VWRM_CLOSECOMM, 0, 0);
  }
}

// Frees the engine's copy of the host's data block.
void FreeDataBlock(VwrFILEINFO* r) {
  VIOX& v = r->vioxRecord;
  if (v.dataBlock)
    if (void* copy = PointerFromFar(v.dataBlock, 2)) VWR_MEMFREE(copy);
  // Cleared even when the far value no longer resolves, because VWRFILEINFODESTROY frees the same
  // field.
  v.dataBlock = 0;
}

// The host's data block: its first word is its length, at least 2.
WORD CopyDataBlock(HWND w, VwrFILEINFO* r, const void* block) {
  WORD length;
  // The length counts its own word: a block that starts with 10 is copied as 10 bytes, 8 of them
  // after the length.
  std::memcpy(&length, block, 2);
  if (length < 2) return Report(w, kErrSetInfo, 3, 2);
  void* copy = VWR_MEMALLOC(length);
  if (!copy) return Report(w, kErrMemory, 4, 2);
  std::memcpy(copy, block, length);
  r = Record(w);  // the allocation cannot move it, but a module's call could
  if (!r) {
    // Without a record nothing else would own the copy.
    VWR_MEMFREE(copy);
    return kErrNoRecord;
  }
  r->vioxRecord.dataBlock = FarPtrFromPointer(copy);
  return 0;
}

// Takes two forms of request. A non-zero wp is the path atom, with the extension atom in the low
// word of lp; a zero wp makes lp a VWROPENINFO. With both zero the old file's modules and data are
// dropped and nothing is loaded.
LRESULT Open(HWND w, WPARAM wp, LPARAM lp) {
  Hourglass busy;
  SetMessageText(w, 0);
  ResetScrollBars(w, wp == 0 && lp == 0);
  const auto* info = wp == 0 ? reinterpret_cast<const VWROPENINFO*>(lp) : nullptr;
  ATOM path = info ? info->path : ATOM(wp);
  ATOM extension = info ? info->extension : ATOM(LOWORD(lp));
  VwrFILEINFO* r = Record(w);
  WORD error = 0;
  LRESULT answer = 0;
  if (!r) {
    error = Report(w, kErrNoRecord, 5, 2);
  } else {
    // The old modules go before the old temporary file does.
    UnloadModules(w, r, true);
    r = Record(w);
    DeleteTemporaryFile(r);
    // Must come before CopyDataBlock, which overwrites the field without freeing what it held.
    FreeDataBlock(r);
    Links& l = LinksOf(r);
    l.statusCallback = nullptr;
    r->statusCallback = 0;
    if (info) {
      // Style bits are only added, so bits already in the record stay set.
      r->style |= LOWORD(info->style);
      r->styleLong |= DWORD(LOWORD(info->style)) | (DWORD(HIWORD(info->style)) << 16);
      r->vioxRecord.hostValue1 = info->hostValue1;
      r->vioxRecord.hostValue2 = info->hostValue2;
      r->notifyWindow = info->notifyWindow;
      r->statusWindow = info->statusWindow;
      if (info->statusCallback) {
        l.statusCallback = info->statusCallback;
        // The record gets just a non-zero token, 1 with the record's selector above it; the
        // callable address stays in Links.
        r->statusCallback = MAKELONG(1, SELECTOROF(FarPtrFromPointer(r)));
      }
      if (info->dataBlock) error = CopyDataBlock(w, r, info->dataBlock);
    } else {
      r->vioxRecord.hostValue1 = r->vioxRecord.hostValue2 = 0;
      r->notifyWindow = r->statusWindow = 0;
    }
    r = Record(w);
    if (!r && !error) error = Report(w, kErrNoRecord, 6, 2);
    if (r) r->path[0] = 0;
    if (!error && path) {
      // FillNames may swap the atom for one with the upper-case path, so the later message and the
      // final delete must use the updated variable.
      FillNames(w, r, &path);
      if (!extension && r->extension[0]) extension = GlobalAddAtom(r->extension);
      error = SelectModules(w, r, info ? info->parser : ATOM(0), extension);
      // A module can move the record by growing it through the exported calls, so the pointer is
      // fetched again after loading.
      r = Record(w);
      if (!error && r) {
        if (IsWindow(r->statusWindow)) {
          // The path field holds at most 158 characters, which leaves 141 for the rest of the
          // loading text.
          char text[300];
          std::string format = Text(kStrLoading);
          wsprintf(text, format.c_str(), r->path);
          VWRSTATUSPROC callback = LinksOf(r).statusCallback;
          if (info && callback)
            callback(r->statusWindow, w, text);
          else
            SendMessage(r->statusWindow, WM_SETTEXT, 0, LPARAM(text));
        }
        // The call is synchronous and the atom is deleted below, so the module must read the path
        // before it returns.
        answer = ToDisplayModule(w, VWRM_OPENFILE, path, 0);
      }
    }
  }
  // Both atoms are used up on success and failure alike, including an extension atom added above.
  if (path) GlobalDeleteAtom(path);
  if (extension) GlobalDeleteAtom(extension);
  if (error) PostMessage(w, VWRM_ERROR, error, 0);
  InvalidateRect(w, nullptr, TRUE);
  return answer;
}

LRESULT PaintMessage(HWND w, ATOM message) {
  char text[80] = {};
  GlobalGetAtomName(message, text, sizeof text);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT rc;
  GetClientRect(w, &rc);
  FillRect(dc, &rc, HBRUSH(COLOR_WINDOW + 1));
  HFONT font = KovGuiGetDialogFont(w, nullptr, 400, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  DrawText(dc, text, -1, &rc, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  // A font cannot be deleted while selected, so the old one goes back first. Without a dialog font
  // the device context's own is used.
  if (font) {
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EndPaint(w, &ps);
  return 0;
}

}  // namespace

// Calls the procedure directly, so the message does not pass through VWRDSPWNDPROC again. A result
// of 0 can mean no module, no record or the module's own answer.
LRESULT ToDisplayModule(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (!DisplayLoaded(window)) return 0;
  VwrFILEINFO* r = Record(window);
  WNDPROC proc = r ? LinksOf(r).displayProc : nullptr;
  return proc ? proc(window, msg, wp, lp) : 0;
}

}  // namespace vwr

using namespace vwr;

KOVVWR7_API LRESULT VWRDSPWNDPROC(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      return Create(w);
    // The record is freed at this last message, since the modules still need it during WM_DESTROY.
    case WM_NCDESTROY:
      Destroyed(w);
      return DefWindowProc(w, msg, wp, lp);
    case WM_DESTROY:
      if (Record(w)) {
        ToDisplayModule(w, msg, wp, lp);
        // A parser left without its display module goes as well.
        UnloadModules(w, Record(w), true);
      }
      return DefWindowProc(w, msg, wp, lp);
    case WM_MOUSEACTIVATE:
      if (GetFocus() != w) SetFocus(w);
      // A click on an unfocused window posts the code twice, as SetFocus has already run the
      // WM_SETFOCUS case.
      NotifyFocus(w, 4);
      return ToDisplayModule(w, msg, wp, lp);
    case WM_SETFOCUS:
      NotifyFocus(w, 4);
      return ToDisplayModule(w, msg, wp, lp);
    case WM_KILLFOCUS:
      NotifyFocus(w, 5);
      return ToDisplayModule(w, msg, wp, lp);
    case WM_PAINT:
      // A stored message hides the module's view until it is cleared.
      if (ATOM message = GetWindowWord(w, VWRW_MESSAGE)) return PaintMessage(w, message);
      if (DisplayLoaded(w)) return ToDisplayModule(w, msg, wp, lp);
      return DefWindowProc(w, msg, wp, lp);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_CHAR:
      if (wp == '\t') SendMessage(GetParent(w), WM_CHAR, wp, lp);
      return 0;
    case WM_RBUTTONDOWN:
      if (DisplayLoaded(w)) return ToDisplayModule(w, msg, wp, lp);
      PostMessage(w, VWRM_CURRENTVIEWERDLG, 0, 0);
      return 0;
    case VWRM_OPENFILE:
      return Open(w, wp, lp);
    case VWRM_GETPARSER:
      return ParserAtom(w);
    case VWRM_CHANGEVIEWER: {
      SetMessageText(w, 0);
      LRESULT answer = 0;
      if (WORD error = ChangeViewer(w, ATOM(wp), &answer)) {
        PostMessage(w, VWRM_ERROR, error, 0);
        return error;
      }
      return answer;
    }
    case VWRM_CURRENTVIEWERDLG:
      return RunCurrentViewDialog(GetParent(w), w, 1);
    case VWRM_SHOWMESSAGE:
      SetMessageText(w, ATOM(wp));
      return 0;
    case VWRM_GETSTYLE: {
      VwrFILEINFO* r = RecordOrError(w);
      // A styleLong of 0x00028008 and a style of 0x0010 give 0x00020010: the low word comes from
      // style alone.
      return r ? LPARAM((r->styleLong & 0xFFFF0000u) | r->style) : 0;
    }
    case VWRM_SETSTYLE: {
      if (!DisplayLoaded(w)) return 0;
      VwrFILEINFO* r = RecordOrError(w);
      if (!r) return 0;
      // Both halves are stored before the module is told, so it finds the new style in the record.
      r->style = LOWORD(DWORD(lp));
      r->styleLong = DWORD(lp) & 0xFFFF0000u;
      return ToDisplayModule(w, VWRM_SETSTYLE, 0, lp);
    }
    case VWRM_SETFONT: {
      VwrFILEINFO* r = RecordOrError(w);
      return r ? SetFont(w, r, reinterpret_cast<const LOGFONT*>(lp)) : 0;
    }
    case VWRM_GETFONT: {
      VwrFILEINFO* r = RecordOrError(w);
      return r ? GetFont(w, r, reinterpret_cast<LOGFONT*>(lp)) : 0;
    }
    case VWRM_TICKQUERY:
    case VWRM_TICKREGISTER:
    case VWRM_TICKUNREGISTER:
      return TickMessage(w, msg, wp, lp);
    case VWRM_ERROR:
      // Only codes with the top bit set show the text: 0xC209 does, while the warning 0x4029 and
      // kErrNoRecord (0x218) do not.
      if (wp & 0x8000) SetMessageText(w, GlobalAddAtom(LoadText(kStrCannotDisplay)));
      return 0;
    case VWRM_UNLOAD:
      return ToDisplayModule(w, msg, wp, lp);
  }
  if (!DisplayLoaded(w)) return DefWindowProc(w, msg, wp, lp);
  if (!RecordOrError(w)) return 0;
  LRESULT answer = ToDisplayModule(w, msg, wp, lp);
  // Zero from the module counts as not handled. DefWindowProc is not called on this path, so a
  // loaded module must do so itself where it is needed.
  if (answer == 0) DefaultCommand(w, msg, wp, lp);
  return answer;
}
