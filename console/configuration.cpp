// The configuration store over the console's configuration file, the
// console, data and agent directories with their lookup orders, and the
// settings and colours read from it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "kovkrnl7.h"

namespace {

// Lets the functions without a console argument pass 0 and share the code of their EX forms.
HWND ConsoleOrFirst(HWND console) { return console ? console : QCON_GETCONSOLEWINDOW(); }

// The configuration file of the console (0: the first console) into
// path[QCON_PATH_SIZE]; false without a console block.
bool ConfigFilePath(HWND console, LPSTR path) {
  console = ConsoleOrFirst(console);
  ConsoleLock block(console);
  if (!block) return false;
  // Filled on first use. The lookup takes its own ConsoleLock on the same console while this one
  // is held, and its result is written into the block, so a directory derived from the library's
  // file counts as the stored one from then on.
  if (!block->consoleDir[0]) QCON_DIRGETCONSOLEEX(console, QCON_PATH_SIZE, block->consoleDir, 0, 0);
  // Built only while empty: once the file name is set, a later QCON_DIRSETCONSOLE does not move
  // it; QCON_CFGSETCONFIGFILE does.
  if (!block->configFile[0]) QCON_CFGSETCONFIGFILE(console, block->consoleDir);
  // Copied out so that callers can use the path after the lock has ended.
  lstrcpyn(path, block->configFile, QCON_PATH_SIZE);
  return path[0] != '\0';
}

// "QADMIN.CFG" in the console directory, for the [Directories] keys.
bool DirectoriesFilePath(HWND console, LPSTR path) {
  QCON_DIRGETCONSOLEEX(console, QCON_PATH_SIZE, path, 0, 0);
  return KovKrnlAppendPath(path, QCON_DIRECTORIES_FILENAME, QCON_PATH_SIZE) == 0;
}

// The directory of the library's own file, not stored.
void LibraryDirectory(LPSTR out, int size) {
  char path[QCON_PATH_SIZE] = "";
  HMODULE library = GetModuleHandle(QCON_LIBRARY_FILENAME);
  // Without a module of that file name, the instance the library was started with is asked
  // instead. If neither gives a path, the result is an empty text.
  if (!library) library = qconLibrary.instance;
  if (library && GetModuleFileName(library, path, sizeof path) > 0) {
    OemToAnsi(path, path);
    KovKrnlStripFileName(path);
  }
  QconCopyText(out, size, path);
}

// A store of one of the block's paths: -1 without block or text.
int16_t StoreDirectory(HWND console, LPCSTR directory,
                       char (CONSOLEBLOCK::*field)[QCON_PATH_SIZE]) {
  // An empty text is accepted and clears the field. The getters test the first character, so
  // clearing makes them look the directory up again.
  if (!directory) return -1;
  ConsoleLock block(console);
  if (!block) return -1;
  lstrcpyn(block.get()->*field, directory, QCON_PATH_SIZE);
  return 0;
}

// Custom colour texts as the colour dialog writes them: upper-case
// hexadecimal, read from the right. Lower case counts as upper case; any
// other character counts as the digit 0 in its place.
COLORREF ParseCustomColour(LPCSTR text) {
  static const char digits[] = "0123456789ABCDEF";
  // For "1A" the sum is 10 * 1 + 1 * 16 = 26; for "1G" it is 0 + 16 = 16. In a COLORREF the lowest
  // byte is red, so "FF0000" is blue. A ninth digit from the right adds nothing, as its weight has
  // wrapped to 0 in 32 bits.
  COLORREF value = 0, weight = 1;
  for (int i = int(strlen(text)) - 1; i >= 0; --i, weight *= 16) {
    const char* d = strchr(digits, toupper(static_cast<unsigned char>(text[i])));
    if (d && *d) value += COLORREF(d - digits) * weight;
  }
  return value;
}

}  // namespace

// ---- configuration file -----------------------------------------------------------

int16_t QCON_CFGSETCONFIGFILE(HWND console, LPCSTR directory) {
  if (!directory) return -1;
  ConsoleLock block(console);
  if (!block) return -1;
  char path[QCON_PATH_SIZE];
  // Put together in a local buffer and stored only when the file name fits, so a failure keeps the
  // earlier file.
  lstrcpyn(path, directory, QCON_PATH_SIZE - 1);
  if (KovKrnlAppendPath(path, QCON_CONFIG_FILENAME, sizeof path) != 0) return -1;
  lstrcpy(block->configFile, path);
  return 0;
}

// The fallback covers a missing block, a missing key and an empty value. Text that does not start
// with a number is not covered: strtoul makes it 0.
DWORD QCON_CFGREADDWORDEX(HWND console, LPCSTR section, LPCSTR key, DWORD fallback) {
  char file[QCON_PATH_SIZE];
  if (!ConfigFilePath(console, file)) return fallback;
  char text[15] = "";
  if (GetPrivateProfileString(section, key, "", text, sizeof text, file) == 0) return fallback;
  return DWORD(strtoul(text, nullptr, 10));
}

DWORD QCON_CFGREADDWORD(LPCSTR section, LPCSTR key, DWORD fallback) {
  return QCON_CFGREADDWORDEX(0, section, key, fallback);
}

int16_t QCON_CFGWRITEDWORDEX(HWND console, LPCSTR section, LPCSTR key, DWORD value) {
  char file[QCON_PATH_SIZE];
  if (!ConfigFilePath(console, file)) return -1;
  // Ten digits are the most a 32-bit value needs, 4294967295, so the text fits here and in the
  // reader's 15 bytes.
  char text[16];
  snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
  return WritePrivateProfileString(section, key, text, file) ? 0 : -1;
}

int16_t QCON_CFGWRITEDWORD(LPCSTR section, LPCSTR key, DWORD value) {
  return QCON_CFGWRITEDWORDEX(0, section, key, value);
}

WORD QCON_CFGREADWORDEX(HWND console, LPCSTR section, LPCSTR key, WORD fallback) {
  char file[QCON_PATH_SIZE];
  if (!ConfigFilePath(console, file)) return fallback;
  // The fallback passes through a signed 16-bit value and back: 65535 goes in as -1 and the cast
  // to WORD makes it 65535 again.
  return WORD(GetPrivateProfileInt(section, key, int16_t(fallback), file));
}

WORD QCON_CFGREADWORD(LPCSTR section, LPCSTR key, WORD fallback) {
  return QCON_CFGREADWORDEX(0, section, key, fallback);
}

int16_t QCON_CFGWRITEWORDEX(HWND console, LPCSTR section, LPCSTR key, WORD value) {
  char file[QCON_PATH_SIZE];
  if (!ConfigFilePath(console, file)) return -1;
  char text[8];
  snprintf(text, sizeof text, "%d", int(value));
  return WritePrivateProfileString(section, key, text, file) ? 0 : -1;
}

int16_t QCON_CFGWRITEWORD(LPCSTR section, LPCSTR key, WORD value) {
  return QCON_CFGWRITEWORDEX(0, section, key, value);
}

// Returns the length of the text in the buffer. Without a configuration file the fallback is
// copied instead; a null buffer or a size of 0 or less returns 0 with nothing written.
int16_t QCON_CFGREADSTRINGEX(HWND console, LPCSTR section, LPCSTR key, LPCSTR fallback,
                             LPSTR buffer, int16_t size) {
  if (!buffer || size <= 0) return 0;
  char file[QCON_PATH_SIZE];
  if (!ConfigFilePath(console, file)) {
    QconCopyText(buffer, size, fallback);
    return int16_t(strlen(buffer));
  }
  return int16_t(
      GetPrivateProfileString(section, key, fallback ? fallback : "", buffer, size, file));
}

int16_t QCON_CFGREADSTRING(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer,
                           int16_t size) {
  return QCON_CFGREADSTRINGEX(0, section, key, fallback, buffer, size);
}

// As usual for profile files, a null text removes the key, and a null key removes the whole
// section.
int16_t QCON_CFGWRITESTRINGEX(HWND console, LPCSTR section, LPCSTR key, LPCSTR text) {
  char file[QCON_PATH_SIZE];
  if (!ConfigFilePath(console, file)) return -1;
  return WritePrivateProfileString(section, key, text, file) ? 0 : -1;
}

int16_t QCON_CFGWRITESTRING(LPCSTR section, LPCSTR key, LPCSTR text) {
  return QCON_CFGWRITESTRINGEX(0, section, key, text);
}

// ---- directories --------------------------------------------------------------------

int16_t QCON_DIRGETCONSOLEEX(HWND console, int16_t size, LPSTR buffer, WORD, WORD) {
  // A directory set in the block wins; otherwise that of the library's file is used. This lookup
  // does not store what it finds, and it returns 0 in both cases, even when the text is empty.
  console = ConsoleOrFirst(console);
  {
    ConsoleLock block(console);
    if (block && block->consoleDir[0]) {
      QconCopyText(buffer, size, block->consoleDir);
      return 0;
    }
  }
  LibraryDirectory(buffer, size);
  return 0;
}

int16_t QCON_DIRGETCONSOLE(int16_t size, LPSTR buffer, WORD a, WORD b) {
  return QCON_DIRGETCONSOLEEX(0, size, buffer, a, b);
}

// The handle is passed on as given; the step from 0 to the first console belongs to the getters.
int16_t QCON_DIRSETCONSOLE(HWND console, LPCSTR directory) {
  return StoreDirectory(console, directory, &CONSOLEBLOCK::consoleDir);
}

// The order is the block, then DefDataDir in the console's configuration file, then DataDir in the
// console directory's file. What is found is kept in the block, so the files are not read again
// until the field is cleared.
int16_t QCON_GETCOMMONDIREX(HWND console, int16_t size, LPSTR buffer, WORD, WORD) {
  console = ConsoleOrFirst(console);
  ConsoleLock block(console);
  if (!block) return -1;
  if (!block->dataDir[0]) {
    // Empties the caller's buffer before the search, so that a -1 for "none found" comes with an
    // empty text and not with old contents.
    QconCopyText(buffer, size, "");
    char directories[QCON_PATH_SIZE];
    char fallback[261] = "";
    if (DirectoriesFilePath(console, directories))
      GetPrivateProfileString("Directories", "DataDir", "", fallback, sizeof fallback, directories);
    // The value from the other file is handed in as the fallback, which is how it comes last
    // without a second test.
    QCON_CFGREADSTRINGEX(console, "Data", "DefDataDir", fallback, block->dataDir, QCON_PATH_SIZE);
    if (!block->dataDir[0]) return -1;
  }
  QconCopyText(buffer, size, block->dataDir);
  return 0;
}

int16_t QCON_GETCOMMONDIR(int16_t size, LPSTR buffer, WORD a, WORD b) {
  return QCON_GETCOMMONDIREX(0, size, buffer, a, b);
}

int16_t QCON_DIRSETDATA(HWND console, LPCSTR directory) {
  return StoreDirectory(console, directory, &CONSOLEBLOCK::dataDir);
}

// Has one source besides the block. Unlike the data directory, a missing entry is no error: the
// result is 0 with an empty text, and the next call looks again.
int16_t QCON_DIRGETAGENTEX(HWND console, int16_t size, LPSTR buffer, WORD, WORD) {
  console = ConsoleOrFirst(console);
  ConsoleLock block(console);
  if (!block) return -1;
  if (!block->agentDir[0]) {
    char directories[QCON_PATH_SIZE];
    if (DirectoriesFilePath(console, directories))
      GetPrivateProfileString("Directories", "AgentsDir", "", block->agentDir, QCON_PATH_SIZE,
                              directories);
  }
  QconCopyText(buffer, size, block->agentDir);
  return 0;
}

int16_t QCON_DIRGETAGENT(int16_t size, LPSTR buffer, WORD a, WORD b) {
  return QCON_DIRGETAGENTEX(0, size, buffer, a, b);
}

int16_t QCON_DIRSETAGENT(HWND console, LPCSTR directory) {
  return StoreDirectory(console, directory, &CONSOLEBLOCK::agentDir);
}

// ---- settings -------------------------------------------------------------------------

BOOL QCON_USEUNC() { return QCON_CFGREADWORD("Data", "UseUNC", 1) != 0; }

// Only 1 reverses addresses; any other value keeps their order.
BOOL QCON_NETADDRESSFORMAT() { return QCON_CFGREADWORD("Display", "NetAddressFormat", 0) == 1; }

DWORD QCON_GETVWRTBLSTYLE() { return QCON_CFGREADDWORD("Display", "TableViewStyles", 0); }

// ---- colours --------------------------------------------------------------------------

int16_t QCON_GETCUSTOMCOLORS() {
  for (int i = 0; i < QCON_CUSTOM_COLOURS; ++i) {
    char key[8], text[10] = "";
    // The keys run by letter from ColorA for index 0. A key that is missing or empty leaves its
    // colour unchanged.
    snprintf(key, sizeof key, "Color%c", 'A' + i);
    if (GetPrivateProfileString("Custom Colors", key, "", text, sizeof text, "CONTROL.INI") > 0)
      qconLibrary.colours[i] = ParseCustomColour(text);
  }
  return QCON_COLORLOADCONFIG(&qconLibrary.colours[QCON_CUSTOM_COLOURS], QCON_MESSAGE_COLOURS);
}

// The array is input as well as output: each present value is the fallback for its key, so callers
// must fill it beforehand. Values are decimal here, unlike the hexadecimal custom colours; pure
// blue is read from 16711680.
int16_t QCON_COLORLOADCONFIG(COLORREF* colours, int16_t count) {
  if (!colours || count <= 0) return 0;
  for (int16_t i = 0; i < count; ++i) {
    char key[16];
    snprintf(key, sizeof key, "Color%u", unsigned(i));
    // Profile section names ignore case, so this is the same section that holds the button bar's
    // settings.
    colours[i] = QCON_CFGREADDWORD("console", key, colours[i]);
  }
  return count;
}

int16_t QCON_COLORSAVECONFIG(const COLORREF* colours, int16_t count) {
  if (!colours || count <= 0) return 0;
  for (int16_t i = 0; i < count; ++i) {
    char key[16];
    snprintf(key, sizeof key, "Color%u", unsigned(i));
    QCON_CFGWRITEDWORD("console", key, colours[i]);
  }
  return count;
}

// The index counts message classes from 0, past the custom colours in the shared array; one out of
// range gives 0, which is black.
COLORREF QCON_GETCOLORREF(WORD index) {
  return index < QCON_MESSAGE_COLOURS ? qconLibrary.colours[QCON_CUSTOM_COLOURS + index] : 0;
}
