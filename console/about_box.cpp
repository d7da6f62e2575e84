// The descriptor the start-up banner and Help About show, and the about
// box itself.
#include "console.h"
#include "kovgui7.h"

// Fills the whole descriptor with the library's instance, icon and fixed texts, clearing it first
// so that any field not set here reads as zero; the caller owns the icon, which QCON_DLGABOUT
// destroys once the box has returned.
void QconFillAboutInfo(HWND console, ABOUTINFO* about) {
  *about = ABOUTINFO{};
  about->size = QCON_ABOUTINFO_SIZE;
  about->owner = console;
  about->instance = qconLibrary.instance;
  about->icon = LoadIcon(qconLibrary.instance, QCON_ICON_NAME);
  about->productName = "Qorvin Administrator for Networks";
  about->version = "2.00";
  about->notice = "Network administration console";
  about->user = "";
  about->company = "";
  about->shortText = "Bolt42";
}

int16_t QCON_DLGABOUT(HWND console) {
  ABOUTINFO about;
  QconFillAboutInfo(console, &about);
  KovGuiAboutBox(reinterpret_cast<const KOVABOUTINFO*>(&about));
  if (about.icon) DestroyIcon(about.icon);
  return 0;
}
