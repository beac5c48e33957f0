// Resource ids of the colour picker module; read by its resource script and its code.
#pragma once

#define IDS_SELECTED 1  // "Color", followed by the selected cell's index
#define IDS_NOTHING_SELECTED 2

#define IDD_COLOR_PICKER 100
#define IDC_COLOR_GRID 1000
#define IDC_COLOR_SELECTED 1001

// Size of the grid control in dialog units: 16 cells of 16 pixels and an edge each way.
#define COLOR_GRID_CX 174
#define COLOR_GRID_CY 160
