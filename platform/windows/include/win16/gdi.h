// Drawing: device contexts, pens, brushes, fonts with fixed metrics,
// bitmaps, regions, text output, and the rectangle painters (FillRect,
// DrawText, ...) that draw through a DC. The screen is one in-memory
// framebuffer (640x480, 4 bits per pixel, VGA palette, 96 dpi by default).
#pragma once

#include "win16/types.h"

// ---- GetDeviceCaps indices
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

// TECHNOLOGY values.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// RASTERCAPS bits.
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// TEXTCAPS bits.
#define TC_OP_CHARACTER 0x0001
#define TC_OP_STROKE 0x0002
#define TC_CP_STROKE 0x0004
#define TC_CR_90 0x0008
#define TC_CR_ANY 0x0010
#define TC_SF_X_YINDEP 0x0020
#define TC_SA_DOUBLE 0x0040
#define TC_SA_INTEGER 0x0080
#define TC_SA_CONTIN 0x0100
#define TC_EA_DOUBLE 0x0200
#define TC_IA_ABLE 0x0400
#define TC_UA_ABLE 0x0800
#define TC_SO_ABLE 0x1000
#define TC_RA_ABLE 0x2000
#define TC_VA_ABLE 0x4000
#define TC_RESERVED 0x8000

// CLIPCAPS, CURVECAPS, LINECAPS, POLYGONALCAPS (what the display reports).
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CC_NONE 0
#define CC_CIRCLES 0x0001
#define CC_PIE 0x0002
#define CC_CHORD 0x0004
#define CC_ELLIPSES 0x0008
#define CC_ROUNDRECT 0x0080
#define LC_NONE 0
#define LC_POLYLINE 0x0002
#define PC_NONE 0
#define PC_POLYGON 0x0001
#define PC_RECTANGLE 0x0002

// ---- Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// GetObject / object kinds (as OBJ_ values).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// ---- Brushes
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// ---- Pens
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// ---- Background modes, text alignment, ExtTextOut options
#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0x0000
#define TA_UPDATECP 0x0001
#define TA_LEFT 0x0000
#define TA_RIGHT 0x0002
#define TA_CENTER 0x0006
#define TA_TOP 0x0000
#define TA_BOTTOM 0x0008
#define TA_BASELINE 0x0018

#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---- Binary raster operations (SetROP2)
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// ---- Ternary raster operations (BitBlt, PatBlt, StretchBlt). The high
// word's low byte is the operation index (bit 7 = P, 6..4 with S, D).
#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// ---- Mapping modes
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// ---- Stretch and polygon fill modes
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define STRETCH_ANDSCANS 1
#define STRETCH_ORSCANS 2
#define STRETCH_DELETESCANS 3
#define ALTERNATE 1
#define WINDING 2

// FloodFill kinds.
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1

// ---- Regions
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- Fonts
#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7

#define CLIP_DEFAULT_PRECIS 0x00
#define CLIP_CHARACTER_PRECIS 0x01
#define CLIP_STROKE_PRECIS 0x02
#define CLIP_MASK 0x0F
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20
#define CLIP_EMBEDDED 0x80

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

#define DEFAULT_PITCH 0x00
#define FIXED_PITCH 0x01
#define VARIABLE_PITCH 0x02

#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable pitch).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// EnumFonts / EnumFontFamilies font types.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// ---- DrawText
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000

// ---- Bitmaps and DIBs
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// ---- Palettes
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define PALETTERGB(r, g, b) (0x02000000UL | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000UL | (DWORD)(WORD)(i)))

#define CLR_INVALID 0xFFFFFFFFUL
#define GDI_ERROR 0xFFFFFFFFUL

// ---- Records. LOGFONT, TEXTMETRIC, LOGBRUSH, LOGPEN and the DIB headers
// are byte-exact Win16 layouts; BITMAP holds a native pointer.
#pragma pack(push, 1)
struct LOGFONT {
  int16_t lfHeight;  // < 0: character height; > 0: cell height; 0: default
  int16_t lfWidth;
  int16_t lfEscapement;
  int16_t lfOrientation;
  int16_t lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRIC {
  int16_t tmHeight;
  int16_t tmAscent;
  int16_t tmDescent;
  int16_t tmInternalLeading;
  int16_t tmExternalLeading;
  int16_t tmAveCharWidth;
  int16_t tmMaxCharWidth;
  int16_t tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int16_t tmOverhang;
  int16_t tmDigitizedAspectX;
  int16_t tmDigitizedAspectY;
};

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  int16_t lbHatch;
};

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x is the width; y unused
  COLORREF lopnColor;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};

struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // > 0: bottom-up rows
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
#pragma pack(pop)
static_assert(sizeof(LOGFONT) == 50);
static_assert(sizeof(TEXTMETRIC) == 31);
static_assert(sizeof(LOGBRUSH) == 8);
static_assert(sizeof(LOGPEN) == 10);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(PALETTEENTRY) == 4);

// ---- Printers. DEVMODE is the byte-exact Win16 record (68 bytes,
// dmSpecVersion 0x30A) that a printer driver's ExtDeviceMode (ordinal 90) and
// CreateDC exchange; dmFields names the fields a record carries.
#define CCHDEVICENAME 32
#define DM_SPECVERSION 0x030A

#define DM_ORIENTATION 0x00000001UL
#define DM_PAPERSIZE 0x00000002UL
#define DM_PAPERLENGTH 0x00000004UL
#define DM_PAPERWIDTH 0x00000008UL
#define DM_SCALE 0x00000010UL
#define DM_COPIES 0x00000100UL
#define DM_DEFAULTSOURCE 0x00000200UL
#define DM_PRINTQUALITY 0x00000400UL
#define DM_COLOR 0x00000800UL
#define DM_DUPLEX 0x00001000UL
#define DM_YRESOLUTION 0x00002000UL
#define DM_TTOPTION 0x00004000UL

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMBIN_AUTO 7
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3

// ExtDeviceMode modes (bits): 0 asks for the record's size.
#define DM_UPDATE 1  // store the settings in the profile
#define DM_COPY 2    // write the settings to the output record
#define DM_PROMPT 4  // the driver's own dialog (not offered by the session's driver)
#define DM_MODIFY 8  // merge the input record's named fields first
#define DM_IN_BUFFER DM_MODIFY
#define DM_OUT_BUFFER DM_COPY

#pragma pack(push, 1)
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME];
  uint16_t dmSpecVersion;
  uint16_t dmDriverVersion;
  uint16_t dmSize;         // 68: the public part
  uint16_t dmDriverExtra;  // bytes of driver data after it
  uint32_t dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;  // tenths of a millimetre
  int16_t dmPaperWidth;
  int16_t dmScale;  // percent
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;  // dots per inch, or a DMRES_ value
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
};
#pragma pack(pop)
static_assert(sizeof(DEVMODE) == 68);
typedef DEVMODE* LPDEVMODE;

// A printer driver's ExtDeviceMode (ordinal 90). Returns the record's size
// for mode 0, IDOK (1) when done, a negative value on error.
typedef int (*LPFNDEVMODE)(HWND hwnd, HMODULE driver, LPDEVMODE output, LPSTR device, LPSTR port,
                           LPDEVMODE input, LPSTR profile, WORD mode);

// BITMAP: bmBits is a native pointer (null for bitmaps the session holds).
struct BITMAP {
  int16_t bmType;
  int16_t bmWidth;
  int16_t bmHeight;
  int16_t bmWidthBytes;  // bytes per row, even
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  void* bmBits;
};

typedef LOGFONT* LPLOGFONT;
typedef TEXTMETRIC* LPTEXTMETRIC;
typedef LOGBRUSH* LPLOGBRUSH;
typedef LOGPEN* LPLOGPEN;
typedef BITMAP* LPBITMAP;
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef LOGPALETTE* LPLOGPALETTE;
typedef PALETTEENTRY* LPPALETTEENTRY;

typedef BOOL (*GRAYSTRINGPROC)(HDC, LPARAM, int);
// EnumFonts and EnumFontFamilies: return 0 to stop.
typedef int (*FONTENUMPROC)(const LOGFONT*, const TEXTMETRIC*, int fontType, LPARAM);

// ---- Device contexts
HDC GetDC(HWND hwnd);        // client area; 0 = the screen
HDC GetWindowDC(HWND hwnd);  // whole window; 0 = the screen
int ReleaseDC(HWND hwnd, HDC hdc);
// "DISPLAY" gives the screen. Any other driver is a printer driver, loaded
// as "<driver>.DRV" (the system directory holds the session's PDFPRN.DRV):
// the DC is a Letter page at 300 dpi in the orientation of the driver's
// settings for device and port, with `initData` (a DEVMODE, or null)
// merged into them. Drawing on it is accepted and clipped to the page;
// nothing is kept yet. 0 when the driver cannot be loaded or refuses the
// record. An IC of a printer is the same page.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// Device escapes. On a display DC only MOUSETRAILS (39) is known: its input
// word (-1 on, 0 off, or a trail length) is recorded as an event
// "mousetrails" and the answer is 1; every other escape, and any escape on
// another DC, answers 0 (not supported).
#define MOUSETRAILS 39
int Escape(HDC hdc, int escape, int inputSize, LPCSTR input, void* output);
HDC CreateCompatibleDC(HDC hdc);  // 0 = compatible with the screen
BOOL DeleteDC(HDC hdc);
HWND WindowFromDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);  // saved < 0: relative to the newest
int GetDeviceCaps(HDC hdc, int index);
DWORD GetDCOrg(HDC hdc);  // screen position of the DC origin

// ---- Objects
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);  // regions: returns a region kind
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int cbBuffer, void* buffer);
BOOL UnrealizeObject(HGDIOBJ obj);
BOOL IsGDIObject(HGDIOBJ obj);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int style, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
DWORD SetBrushOrg(HDC hdc, int x, int y);
DWORD GetBrushOrg(HDC hdc);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* lf);
// Every face the session knows, with its table sizes (raster faces) or one
// entry (scalable faces). face null = one entry per face.
int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data);
int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM data);

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height);
// Device-dependent bits: rows of bmWidthBytes, 1 bpp (MSB first) or the
// bitmap's own depth (4, 8 or 24 bpp; 24 bpp as B,G,R).
LONG GetBitmapBits(HBITMAP bitmap, LONG cb, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD cb, const void* bits);
DWORD SetBitmapDimension(HBITMAP bitmap, int x, int y);
DWORD GetBitmapDimension(HBITMAP bitmap);
// DIBs: 1, 4, 8 and 24 bpp, DIB_RGB_COLORS (DIB_PAL_COLORS as indices into
// the palette selected into the DC). A table holds biClrUsed entries when that is not 0
// (at most 1 << biBitCount). BI_RLE8 (8 bpp) and BI_RLE4 (4 bpp) data is
// bottom-up and biSizeImage bytes long: one decoder reads it within that
// size and writes only within the bitmap; pixels that its delta and
// end-of-line codes skip keep what the bitmap held (CreateDIBitmap: black).
// SetDIBits takes run-length data for the whole bitmap, whatever the scans.
// GetDIBits of a 16-colour bitmap into an 8-bit DIB gives the colour
// numbers 0-15, the 16 VGA colours first in the table and black after them.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT numScans, const void* bits,
              const BITMAPINFO* info, UINT usage);
// bits null: fills in info's header (size, biSizeImage) only.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT numScans, void* bits, BITMAPINFO* info,
              UINT usage);
int SetDIBitsToDevice(HDC hdc, int x, int y, int cx, int cy, int xSrc, int ySrc, UINT startScan,
                      UINT numScans, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC hdc, int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// ---- Regions (rectangle lists)
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);  // approximated
HRGN CreateEllipticRgnIndirect(const RECT* rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL EqualRgn(HRGN a, HRGN b);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* rc);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rc);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC hdc, HRGN rgn);
BOOL PaintRgn(HDC hdc, HRGN rgn);

// ---- Clipping (logical coordinates; regions in device coordinates)
int SelectClipRgn(HDC hdc, HRGN rgn);  // 0 = no clip region; the region is copied
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, RECT* rc);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rc);

// ---- Attributes
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
int SetTextJustification(HDC hdc, int breakExtra, int breakCount);
DWORD SetMapperFlags(HDC hdc, DWORD flags);

// ---- Coordinates. The Set* and Offset* forms return the old value as
// MAKELONG(x, y); the *Ex forms store it in `old` when not null.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetWindowOrg(HDC hdc);
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
DWORD SetWindowExt(HDC hdc, int x, int y);
DWORD GetWindowExt(HDC hdc);
DWORD SetViewportExt(HDC hdc, int x, int y);
DWORD GetViewportExt(HDC hdc);
DWORD OffsetWindowOrg(HDC hdc, int dx, int dy);
DWORD OffsetViewportOrg(HDC hdc, int dx, int dy);
DWORD ScaleWindowExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom);
DWORD ScaleViewportExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL GetWindowOrgEx(HDC hdc, POINT* pt);
BOOL GetViewportOrgEx(HDC hdc, POINT* pt);
BOOL GetWindowExtEx(HDC hdc, SIZE* size);
BOOL GetViewportExtEx(HDC hdc, SIZE* size);
BOOL DPtoLP(HDC hdc, POINT* pts, int count);
BOOL LPtoDP(HDC hdc, POINT* pts, int count);

// ---- Lines and shapes
DWORD MoveTo(HDC hdc, int x, int y);  // the old position as MAKELONG(x, y)
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
DWORD GetCurrentPosition(HDC hdc);
BOOL GetCurrentPositionEx(HDC hdc, POINT* pt);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
BOOL Polygon(HDC hdc, const POINT* pts, int count);
BOOL PolyPolygon(HDC hdc, const POINT* pts, const int16_t* counts, int polygons);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);  // the colour set, or -1
COLORREF GetPixel(HDC hdc, int x, int y);                  // CLR_INVALID outside the clip
BOOL FloodFill(HDC hdc, int x, int y, COLORREF border);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);

// Rectangle painters. A brush value 1..21 (COLOR_x + 1) paints system colour x.
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush);
void InvertRect(HDC hdc, const RECT* rc);
void DrawFocusRect(HDC hdc, const RECT* rc);  // dotted XOR frame

// ---- Block transfers
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int widthSrc, int heightSrc, DWORD rop);
// Scrolls bits inside the DC; the uncovered part goes to update (rect and/or
// region) when given.
BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* updateRect);

// ---- Text (ANSI; OEM_CHARSET fonts take cp437). count -1 = up to the NUL
// where noted (DrawText, GrayString), otherwise the byte count.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count,
                const int16_t* dx);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabs, const int16_t* tabStops,
                   int tabOrigin);  // MAKELONG(cx, cy)
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabs, const int16_t* tabStops);
// Returns the height of the text drawn; DT_CALCRECT sets rc's right and
// bottom to the text's extent and draws nothing.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rc, UINT format);
// proc null: draws `text` (count 0 = up to the NUL) grayed at x, y.
BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                int cx, int cy);
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);  // MAKELONG(cx, cy)
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
int GetTextFace(HDC hdc, int cb, LPSTR face);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int16_t* widths);

// On a 16-colour surface (the 4-bpp screen and bitmaps compatible with it) a
// solid brush of a colour the VGA palette lacks (PALETTERGB values too)
// paints a fixed 8 x 8 ordered dither of two VGA colours, aligned to the
// brush origin; pens, text and pixels take the nearest VGA colour.
//
// ---- Session settings of the display (not Windows API). The screen mode
// is 640x480 at 4 bpp unless changed; changing it clears the screen.
// bitsPerPixel is 4 (VGA palette), 8 (the 256-colour palette: 20 system
// colours and a 6x6x6 cube) or 24.
namespace win16 {
bool SetScreenMode(int width, int height, int bitsPerPixel);
int ScreenWidth();
int ScreenHeight();
int ScreenBitsPerPixel();
// The colour a pixel of the given colour takes on the screen (palette
// quantisation of the mode).
COLORREF QuantizeScreenColor(COLORREF color);
}  // namespace win16
