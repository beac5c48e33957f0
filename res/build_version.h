// The plug-in's version for the host interface version it is built for (ZERNA_HOST_VERSION, given
// by the build). FILEVERSION and PRODUCTVERSION hold the first four parts of the version text.
#pragma once

#if ZERNA_HOST_VERSION == 14
#define ZERNA_VERSION_PARTS 14, 0, 0, 0
#define ZERNA_VERSION_TEXT "14.0.0.0.0"
#elif ZERNA_HOST_VERSION == 13
#define ZERNA_VERSION_PARTS 13, 0, 0, 0
#define ZERNA_VERSION_TEXT "13.0.0.0.0"
#elif ZERNA_HOST_VERSION == 12
#define ZERNA_VERSION_PARTS 12, 0, 0, 0
#define ZERNA_VERSION_TEXT "12.0.0.0.0"
#elif ZERNA_HOST_VERSION == 11
#define ZERNA_VERSION_PARTS 11, 1, 15, 0
#define ZERNA_VERSION_TEXT "11.1.15.0.100"
#elif ZERNA_HOST_VERSION == 10
#define ZERNA_VERSION_PARTS 10, 1, 44, 0
#define ZERNA_VERSION_TEXT "10.1.44.0.100"
#else
#error ZERNA_HOST_VERSION must be 10 to 14
#endif
