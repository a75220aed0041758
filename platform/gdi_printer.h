// Printer device contexts and print jobs. Every printer writes PDF: pages go
// to a file (DOCINFO's output name, else the file chosen in the print
// set-up, else the document title with ".pdf" in the current directory) or,
// for a printer that is a configured print command, to that command's
// standard input. The file is written under a temporary name beside it and
// takes its name only when the job ends well, so a failed or aborted job
// leaves no half file.
//
// Drawing on a printer context goes to the page instead of pixels: text
// stays text, lines and shapes stay vectors, DIBs become images.
#pragma once
#include "platform/win_types.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// dmFields
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_COPIES 0x00000100
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_YRESOLUTION 0x00002000
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

struct DEVMODEA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;  // bytes of the public part (sizeof(DEVMODEA))
  WORD dmDriverExtra;  // bytes of the driver's part that follows it
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;  // dots per inch
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
typedef DEVMODEA DEVMODE;

// The driver's part after the public one: the PDF file the print set-up
// chose (empty: the default name).
struct PdfDriverExtra {
  char output[1024];
};

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // a file name, or NULL
  LPCSTR lpszDatatype;
  DWORD fwType;
};
typedef DOCINFOA DOCINFO;

// Print results.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// Device capabilities of printers (with those of gdi_types.h).
#define DT_RASPRINTER 2
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define RC_BANDING 2

// Called between bands and pages; FALSE cancels the job.
typedef BOOL (*ABORTPROC)(HDC dc, int error);

// CreateDCA(driver, device, output, devmode) makes a printer context for a
// printer the layer offers (by device name; driver "DISPLAY" is the screen).
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);
#define StartDoc StartDocA

// --- For tests: every finished page, as the printer recorded it ----------
struct PrintPage;
typedef void (*PrintPageObserver)(const PrintPage& page, void* data);
void printer_set_page_observer(PrintPageObserver observer, void* data);
