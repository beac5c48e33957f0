// The host's graphics system: everything a device needs, in one include.
#pragma once

#include "image_source.h"
#include "vt_actions.h"
#include "vt_contour_set.h"
#include "vt_counted.h"
#include "vt_document_info.h"
#include "vt_geometry.h"
#include "vt_image.h"
#include "vt_options.h"
#include "vt_palette.h"
#include "vt_plotter_device_data.h"
#include "vt_renderer_data.h"
#include "vt_rendition.h"
#include "vt_standard_draw.h"
