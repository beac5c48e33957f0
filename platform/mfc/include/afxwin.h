// The class library: application and module state, the wide string, windows and dialogs.
#pragma once

#include <windows.h>

#include "afx/app.h"
#include "afx/ui.h"
