// Resource ids of the plug-in and its resource library. Read by the resource scripts and by the
// plug-in's code; #define lines only.
#pragma once

#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#define IDC_STATIC (-1)

// ---- Strings ----------------------------------------------------------------------------------
#define IDS_DRIVER_DESCRIPTION 1
#define IDS_BY_MAKER 2  // " - by %s", formatted with the maker's name
#define IDS_COLOR_WHITE 3
#define IDS_COLOR_RED 4
#define IDS_COLOR_YELLOW 5
#define IDS_COLOR_GREEN 6
#define IDS_COLOR_CYAN 7
#define IDS_COLOR_BLUE 8
#define IDS_COLOR_MAGENTA 9
#define IDS_COLOR_BLACK 10
#define IDS_OTHER_COLORS 11
// Error messages (Raster_Message_Id).
#define IDS_ERR_MEMORY_ALLOCATION 100
#define IDS_ERR_NULL_POINTER 101
#define IDS_ERR_DEVICE_INIT 102
#define IDS_ERR_DRIVER_INIT 103
#define IDS_ERR_WRITER_LOAD 104
#define IDS_ERR_CHECKPOINTING 105
#define IDS_ERR_MEMORY_AVAILABLE 106
#define IDS_ERR_MAIN_IMAGE 107
#define IDS_ERR_IMAGE_INVALID 108
#define IDS_ERR_WRITE_CONTEXT 109
#define IDS_ERR_STORE_FILE 110
#define IDS_ERR_IMAGE_NOT_COMPATIBLE 111
#define IDS_ERR_COMPRESSION 112
#define IDS_ERR_OUTPUT_STREAM 113
#define IDS_ERR_TEMPORARY_FILE 114
#define IDS_ERR_PALETTE_INSTALL 115
#define IDS_ERR_COLOR_SYSTEM 116
#define IDS_ERR_VIRTUAL_MEMORY 117

// ---- Dialog templates -------------------------------------------------------------------------
#define IDD_CUSTOM_PROPERTIES 101
#define IDD_SPOOL_STATUS 112          // output to the printer
#define IDD_SPOOL_STATUS_FILE 116     // output to a file
#define IDD_SPOOL_STATUS_NOTHING 117  // nothing was drawn on the page
#define IDD_PAPER_CONFIG 133

// ---- Bitmaps ----------------------------------------------------------------------------------
#define IDB_LOGO 138
#define IDB_PRINTER 139
#define IDB_FOLDERS 140
#define IDB_EXCLAMATION 141
#define IDB_BADGE 143

// ---- Controls of the Custom Properties dialog (101) -------------------------------------------
#define IDC_APPLY_COLOR_CONVERSION 1001
#define IDC_PAPER_TYPE 1002
#define IDC_HELP_BUTTON 1003
#define IDC_COMPARE_COLOR1 1004
#define IDC_CONVERT_ALL_TO_BLACK 1005
#define IDC_COMPARE_COLOR2 1006
#define IDC_COMPARE_COLOR3 1007
#define IDC_SWAP_COLOR1 1008
#define IDC_SWAP_COLOR2 1009
#define IDC_SWAP_COLOR3 1010
#define IDC_QUALITY 1011
#define IDC_GAMMA 1012
#define IDC_CONVERT_COLOR1 1021
#define IDC_CONVERT_COLOR2 1022
#define IDC_CONVERT_COLOR3 1023
#define IDC_PAPER_TYPE_LABEL 1026
#define IDC_GAMMA_LABEL 1027
#define IDC_BIDIRECTIONAL 1028
#define IDC_QUALITY_LABEL 1031
#define IDC_PAPER_CONFIG 1032
#define IDC_IMPORT 1033
#define IDC_EXPORT 1034
#define IDC_MODE_SETTINGS 1035

// ---- Controls of the Paper Config dialog (133) ------------------------------------------------
#define IDC_RESET_TO_DEFAULTS 1031
#define IDC_ROLL_TENSION 1032
#define IDC_PAPER_THICK 1033
#define IDC_INK_DENSITY_SLIDER 1034
#define IDC_FEED_OFFSET 1035
#define IDC_INK_DENSITY 1036
#define IDC_DELAY_TIME 1037
#define IDC_DELAY_TIME_SLIDER 1038
#define IDC_FEED_OFFSET_SLIDER 1039
#define IDC_VACUUM_SLIDER 1040
#define IDC_PLATEN_GAP 1041
#define IDC_PAGE_DRYING_SLIDER 1043
#define IDC_PAGE_DRYING 1044

// ---- Controls of the Print Spool Status window (112, 116, 117) --------------------------------
#define IDC_COPIES_LABEL 1041
#define IDC_PAGE_LABEL 1042
