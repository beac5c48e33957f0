// The Windows API of the platform stand-in (kernel, user, GDI, version information, resources).
// Each concern has its own header under win/; this one gathers them as <windows.h> does.
#pragma once

#include "win/types.h"
#include "win/kernel.h"
#include "win/security.h"
#include "win/resources.h"
#include "win/msgbox.h"
#include "win/user.h"
#include "win/gdi.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
