// The session's own tables in its root (aliases, attributes): one record a
// line, tab-separated fields, with backslash escapes for tab, line breaks
// and the backslash itself.
#include "files/internal.h"

namespace win16::files {

// Stores rows of string fields as text and reads them back. Writing escapes each field before
// joining, so a raw tab or newline in the file is always a separator; reading must therefore split
// first and unescape each piece afterwards.
std::string EscapeField(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out.push_back(c);
  }
  return out;
}

std::string UnescapeField(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An unknown escape yields the character itself, which also turns a doubled backslash into
    // one. A backslash at the very end is kept.
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out.push_back(n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::vector<std::vector<std::string>> ReadTable(const std::string& host) {
  std::vector<std::vector<std::string>> rows;
  std::string data;
  // An unreadable file gives no rows, just like an empty one.
  if (!ReadHostFile(host, &data)) return rows;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    if (nl == std::string::npos) nl = data.size();
    std::string line = data.substr(pos, nl - pos);
    pos = nl + 1;
    std::vector<std::string> fields;
    size_t s = 0;
    for (;;) {
      size_t t = line.find('\t', s);
      // Empty fields are kept, and an empty line becomes a row with one empty field.
      fields.push_back(
          UnescapeField(line.substr(s, t == std::string::npos ? std::string::npos : t - s)));
      if (t == std::string::npos) break;
      s = t + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

bool WriteTable(const std::string& host, const std::vector<std::vector<std::string>>& rows) {
  std::string data;
  for (const std::vector<std::string>& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) data += (i ? "\t" : "") + EscapeField(row[i]);
    data += "\n";
  }
  return WriteHostFileAtomic(host, data);
}

}  // namespace win16::files
