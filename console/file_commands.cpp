// File New and File Open: the common dialog lists the file types that
// allow the command, and the chosen path goes to the module that owns its
// extension.
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "kovkrnl7.h"
#include "kovnet7.h"
#include "qautil.h"

namespace {

// The filter position last chosen in New or Open, shared by both.
DWORD filterIndex = 1;

// The table ends at a row whose id and context are both zero; a row with only one of them zero
// does not stop the walk. The New row and the Open row both take the context, so the table shared
// with the frame follows the command run last.
void SetDialogHelp(WORD context) {
  for (HELPCONTEXTTABLE* row = qconHelpContexts; row->id || row->context; ++row)
    if (row->id == QCON_HELPID_NEW || row->id == QCON_HELPID_OPEN) row->context = context;
}

// The extension the shown type gives a name typed without one: that of
// its first pattern, upper case; "" when it has none.
std::string ShownExtension(const std::vector<FILETYPERECORD>& types, WORD mask, DWORD index) {
  const FILETYPERECORD* shown = QconNthFileType(types, mask, index);
  if (!shown) return std::string();
  std::vector<std::string> own = QconPatternExtensions(*shown);
  std::string extension = own.empty() ? std::string() : own.front();
  AnsiUpperBuff(extension.data(), UINT(extension.size()));
  return extension;
}

}  // namespace

// Hands out a copy made under the lock, so callers can keep using the list after the console block
// is released. With `found` a caller can tell a missing console (false) from a console without
// file types (true and an empty vector).
std::vector<FILETYPERECORD> QconFileTypes(HWND console, bool* found) {
  ConsoleLock block(console);
  if (found) *found = bool(block);
  if (!block || !block->fileTypes) return {};
  return std::vector<FILETYPERECORD>(block->fileTypes, block->fileTypes + block->fileTypeCount);
}

WORD QconFileTypeCount(const std::vector<FILETYPERECORD>& types, WORD mask) {
  WORD n = 0;
  for (const FILETYPERECORD& type : types)
    if (type.flags & mask) ++n;
  return n;
}

// The index counts from 1 as nFilterIndex does, and only over types that share a bit with the
// mask: if records 0 and 2 allow New, index 2 gives record 2. Index 0 or one past the end gives
// null. The result points into `types` and is good only while that vector stays unchanged.
const FILETYPERECORD* QconNthFileType(const std::vector<FILETYPERECORD>& types, WORD mask,
                                      DWORD index) {
  DWORD n = 0;
  for (const FILETYPERECORD& type : types)
    if ((type.flags & mask) && ++n == index) return &type;
  return nullptr;
}

// Sizes the list first, then fills it. "Text" with "*.txt" takes 5 + 6 = 11 bytes, so the block
// has 13: EXTENSIONGETLIST writes the closing zero at 11, and byte 12 is zero from the allocation.
// The caller owns the unlocked handle; 0 means no type allows the command, the list is too long or
// memory ran out.
HGLOBAL QconFilterBlock(const std::vector<FILETYPERECORD>& types, WORD mask) {
  WORD count = WORD(types.size() < 0xFFFF ? types.size() : 0xFFFF);
  DWORD size = EXTENSIONGETSIZEOFLIST(types.data(), count, mask);
  // The dialog reads the list through one far pointer: it stays in a segment.
  if (size == 0 || size + 2 > 0xFFFF) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 2);
  if (!block) return 0;
  auto* list = static_cast<LPSTR>(GlobalLock(block));
  if (!list || EXTENSIONGETLIST(types.data(), count, list, size + 2, mask) != 0) {
    if (list) GlobalUnlock(block);
    GlobalFree(block);
    return 0;
  }
  GlobalUnlock(block);
  return block;
}

void QconDialogDirectory(HWND console, LPSTR out, int16_t size) {
  char data[QCON_PATH_SIZE] = "";
  {
    ConsoleLock block(console);
    if (block) QconCopyText(data, sizeof data, block->dataDir);
  }
  KovNetUncToDrivePath(0, data, out, size);
}

// Returns -1 if the console is gone or no filter list could be made, and 0 once the dialog has
// been tried, even after a cancel or an extension nobody owns.
int16_t QCON_EXTSELECT(HWND console, WORD newFile) {
  const WORD mask = newFile ? QCON_FILETYPE_NEW : QCON_FILETYPE_OPEN;
  bool found = false;
  std::vector<FILETYPERECORD> types = QconFileTypes(console, &found);
  if (!found) return -1;
  SetDialogHelp(newFile ? 20109 : 20110);
  qconLibrary.commonDialogHelpContext = newFile ? QCON_HELPID_NEW : QCON_HELPID_OPEN;
  HGLOBAL filterBlock = QconFilterBlock(types, mask);
  if (!filterBlock) return -1;
  // At least 1 here, because a filter block exists only when some type matched. If Open left
  // position 4 and New lists two types, clamp gives 2.
  const WORD shown = QconFileTypeCount(types, mask);
  // The other command's choice may lie past this list.
  auto clamp = [shown](DWORD index) { return index < 1 ? 1 : index > shown ? shown : index; };

  const WORD titleId = newFile ? IDS_QCON_NEWFILE : IDS_QCON_OPENFILE;
  char title[64] = "", directory[QCON_DIRBUFFER_SIZE] = "", file[128] = "", fileTitle[255] = "";
  LoadString(qconLibrary.instance, titleId, title, sizeof title);
  QconDialogDirectory(console, directory, sizeof directory);
  OPENFILENAME ofn = {};
  ofn.lStructSize = OPENFILENAME_SIZE;
  ofn.hwndOwner = console;
  ofn.hInstance = qconLibrary.instance;
  // The dialog reads the filters straight from the block, which therefore stays locked until the
  // call has returned.
  ofn.lpstrFilter = static_cast<LPCSTR>(GlobalLock(filterBlock));
  ofn.nFilterIndex = clamp(filterIndex);
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = sizeof fileTitle;
  ofn.lpstrInitialDir = directory;
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_NOTESTFILECREATE | OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK |
              OFN_SHOWHELP | OFN_HIDEREADONLY;
  ofn.lpfnHook = QCON_DLGOPENHOOK;
  ofn.lpTemplateName = MAKEINTRESOURCE(newFile ? QCON_DLG_NEWFILE : QCON_DLG_OPENFILE);
  BOOL chosen = newFile ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  filterIndex = ofn.nFilterIndex;
  if (chosen) {
    char extension[sizeof file] = "";
    KovKrnlGetExtension(file, extension, sizeof extension);
    if (!extension[0]) {
      std::string given = ShownExtension(types, mask, clamp(ofn.nFilterIndex));
      if (!given.empty() && KovKrnlSetExtension(file, given.c_str(), sizeof file) == 0)
        KovKrnlGetExtension(file, extension, sizeof extension);
    }
    // The lookup uses the command's mask, so a type that allows only Open is not found for New.
    // When two types claim an extension, the first in the list wins.
    HINSTANCE owner = extension[0]
                          ? EXTENSIONFINDQNLID(types.data(), WORD(types.size()), extension, mask)
                          : HINSTANCE(0);
    if (owner)
      QCON_SENDCOMMAND(console, owner, newFile ? QNL_CMD_NEWFILE : QNL_CMD_OPENFILE, 0,
                       LPARAM(file));
    else
      QAutilErrorBox(qconLibrary.instance, 1, titleId, IDS_QCON_BADEXTENSION, file);
  }
  GlobalUnlock(filterBlock);
  GlobalFree(filterBlock);
  return 0;
}
