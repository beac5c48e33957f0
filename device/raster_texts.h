// Texts of the raster device that each language build carries in its own language
// (res/<lang>/raster_texts.cpp). The output module's file name inside them stays unchanged.
#pragma once

struct Raster_Device_Texts {
  const wchar_t* moduleMissing;         // message box text when the output module cannot be loaded
  const wchar_t* moduleMissingCaption;  // its caption
  const wchar_t* spoolStatusCopies;     // title of the status window with copies; %d: the copies
  const wchar_t* spoolStatusPage;       // label of the page bar when there is one copy
};
extern const Raster_Device_Texts rasterDeviceTexts;
