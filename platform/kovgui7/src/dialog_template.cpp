// In-memory dialog templates for the sheet and the about box.
#include "internal.h"

namespace kovgui {

TemplateWriter::TemplateWriter(DWORD style, int16_t cx, int16_t cy, const std::string& caption,
                               const char* face, WORD points) {
  if (face) style |= DS_SETFONT;
  Dword(style);
  bytes_.push_back(0);  // item count, counted by Item
  Word(0);
  Word(0);
  Word(WORD(cx));
  Word(WORD(cy));
  bytes_.push_back(0);  // no menu
  bytes_.push_back(0);  // the dialog class
  Text(caption);
  if (face) {
    Word(points);
    Text(face);
  }
}

void TemplateWriter::Item(BYTE klass, WORD id, DWORD style, int16_t x, int16_t y, int16_t cx,
                          int16_t cy, const std::string& text) {
  if (bytes_[4] == 0xFF) return;  // the count is a byte
  ++bytes_[4];
  Word(WORD(x));
  Word(WORD(y));
  Word(WORD(cx));
  Word(WORD(cy));
  Word(id);
  Dword(style | WS_CHILD);
  bytes_.push_back(klass);
  Text(text);
  bytes_.push_back(0);  // no creation data
}

void TemplateWriter::Word(WORD w) {
  bytes_.push_back(BYTE(w & 0xFF));
  bytes_.push_back(BYTE(w >> 8));
}

void TemplateWriter::Dword(DWORD d) {
  Word(WORD(d & 0xFFFF));
  Word(WORD(d >> 16));
}

void TemplateWriter::Text(const std::string& s) {
  for (char c : s)
    if (c) bytes_.push_back(BYTE(c));
  bytes_.push_back(0);
}

}  // namespace kovgui
