// Builds a dialog template in memory, in the Windows 3.x binary form that
// DialogBoxIndirectParam and CreateDialogIndirectParam take (pass Data()).
// For code that lays out its own dialogs instead of loading a resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win16/resources.h"
#include "win16/types.h"

namespace win16 {

// The predefined control classes of a template item.
enum DialogItemClass : uint8_t {
  kDlgButton = 0x80,
  kDlgEdit = 0x81,
  kDlgStatic = 0x82,
  kDlgListBox = 0x83,
  kDlgScrollBar = 0x84,
  kDlgComboBox = 0x85,
};

class DialogTemplateBuilder {
 public:
  // Coordinates in dialog units. A point size other than 0 adds DS_SETFONT
  // with that face.
  DialogTemplateBuilder(DWORD style, int x, int y, int cx, int cy, const std::string& caption,
                        int pointSize = 0, const std::string& face = "") {
    if (pointSize != 0) style |= DS_SETFONT;
    Dword(style);
    bytes_.push_back(0);  // item count, kept up to date by Item
    Word(x);
    Word(y);
    Word(cx);
    Word(cy);
    bytes_.push_back(0);  // no menu
    bytes_.push_back(0);  // the dialog class
    Text(caption);
    if (pointSize != 0) {
      Word(pointSize);
      Text(face);
    }
  }
  // A control; WS_CHILD and WS_VISIBLE are added. A template holds at
  // most 255 items: further ones are refused (false).
  bool Item(int x, int y, int cx, int cy, int id, DWORD style, DialogItemClass cls,
            const std::string& text) {
    if (bytes_[4] == 255) return false;
    ItemHeader(x, y, cx, cy, id, style);
    bytes_.push_back(uint8_t(cls));
    Finish(text);
    return true;
  }
  bool Item(int x, int y, int cx, int cy, int id, DWORD style, const std::string& className,
            const std::string& text) {
    if (bytes_[4] == 255) return false;
    ItemHeader(x, y, cx, cy, id, style);
    Text(className);
    Finish(text);
    return true;
  }
  const uint8_t* Data() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }

 private:
  void Word(int v) {
    bytes_.push_back(uint8_t(v & 0xFF));
    bytes_.push_back(uint8_t((v >> 8) & 0xFF));
  }
  void Dword(DWORD v) {
    Word(int(v & 0xFFFF));
    Word(int(v >> 16));
  }
  void Text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
  }
  void ItemHeader(int x, int y, int cx, int cy, int id, DWORD style) {
    Word(x);
    Word(y);
    Word(cx);
    Word(cy);
    Word(id);
    Dword(style | WS_CHILD | WS_VISIBLE);
  }
  void Finish(const std::string& text) {
    Text(text);
    bytes_.push_back(0);  // no creation data
    ++bytes_[4];
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace win16
