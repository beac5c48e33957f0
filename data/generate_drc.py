#!/usr/bin/env python3
"""Writes the printer description files of both models: QZ46X86X-24.DRC and QZ46X86X-44.DRC.

Run from anywhere:  python3 data/generate_drc.py
The files are committed; edit this generator and run it again rather than editing them by hand.
The format is described in docs/description-file.md. The pm tests check the written files against
the device's media size tables, so a change here that disagrees with the device fails the build's
tests.
"""

from decimal import ROUND_HALF_UP, Decimal
from pathlib import Path

HERE = Path(__file__).resolve().parent

# ---- Media ------------------------------------------------------------------------------------

# Nominal sheets: (name, short side, long side, unit). Sides in 1/360 inch follow the device's
# conversion: inches x 360, millimetres x 360 / 25.4 rounded to the nearest whole number.
SHEETS = {
    "A4": (210, 297, "mm"),
    "A3": (297, 420, "mm"),
    "A2": (420, 594, "mm"),
    "A1": (594, 841, "mm"),
    "A0": (841, 1189, "mm"),
    "ANSI_B": (11, 17, "in"),
    "ANSI_C": (17, 22, "in"),
    "ANSI_D": (22, 34, "in"),
    "ANSI_E": (34, 44, "in"),
    "ARCH_A": (9, 12, "in"),
    "ARCH_B": (12, 18, "in"),
    "ARCH_C": (18, 24, "in"),
    "ARCH_D": (24, 36, "in"),
    "ARCH_E": (36, 48, "in"),
}


def to_360(value, unit):
    if unit == "in":
        return value * 360
    return (value * 3600 + 127) // 254


def to_mm(value, unit):
    return Decimal(value) * (Decimal("25.4") if unit == "in" else 1)


# Per source: node name, comment, identifier suffixes (portrait, landscape), and how the printable
# area lies on the sheet in 1/360 inch: (x_min, extra width, y_min, extra height) where the printable
# width is W + extra width and the printable height H + extra height (device's rules), plus the
# height the device gives the sheet itself (borderless sheets are 28 longer).
SOURCES = [
    ("P0", "roll paper", ("_Roll_Paper_Portrait", "_Roll_Paper_Landscape"), 42, -84, 42, -84),
    ("P1", "save roll paper", ("_Save_Roll_Paper", "_Save_Roll_Paper"), 42, -84, 0, 0),
    ("P2", "borderless roll paper", ("_Roll_Borderless_Portrait", "_Roll_Borderless_Landscape"), -42, 84, 0, 28),
    ("P3", "manual feed", ("_Manual_Feed", "_Manual_Feed"), 42, -84, 120, -240),
]

# Rows per model and source, in the device's row order: (sheet, "P" or "L").
NARROW_ROWS = [
    [("A4", "P"), ("A4", "L"), ("A3", "P"), ("A3", "L"), ("A2", "P"), ("A2", "L"), ("A1", "P"),
     ("ANSI_B", "P"), ("ANSI_B", "L"), ("ANSI_C", "P"), ("ANSI_C", "L"), ("ANSI_D", "P"),
     ("ARCH_A", "P"), ("ARCH_A", "L"), ("ARCH_B", "P"), ("ARCH_B", "L"), ("ARCH_C", "P"), ("ARCH_C", "L"),
     ("ARCH_D", "P")],
    [(s, "P") for s in ["A4", "A3", "A2", "A1", "ANSI_B", "ANSI_C", "ANSI_D", "ARCH_A", "ARCH_B", "ARCH_C", "ARCH_D"]],
    [("A2", "L"), ("A1", "P"), ("ANSI_B", "L"), ("ANSI_C", "P"), ("ARCH_C", "L"), ("ARCH_D", "P")],
    [(s, "P") for s in ["A4", "A3", "A2", "A1", "ANSI_B", "ANSI_C", "ANSI_D", "ARCH_A", "ARCH_B", "ARCH_C", "ARCH_D"]],
]
WIDE_ROWS = [
    [("A4", "P"), ("A4", "L"), ("A3", "P"), ("A3", "L"), ("A2", "P"), ("A2", "L"), ("A1", "P"), ("A1", "L"),
     ("A0", "P"), ("ANSI_B", "P"), ("ANSI_B", "L"), ("ANSI_C", "P"), ("ANSI_C", "L"), ("ANSI_D", "P"),
     ("ANSI_D", "L"), ("ANSI_E", "P"), ("ANSI_E", "L"), ("ARCH_A", "P"), ("ARCH_A", "L"), ("ARCH_B", "P"),
     ("ARCH_B", "L"), ("ARCH_C", "P"), ("ARCH_C", "L"), ("ARCH_D", "P"), ("ARCH_D", "L"), ("ARCH_E", "P")],
    [(s, "P") for s in ["A4", "A3", "A2", "A1", "A0", "ANSI_B", "ANSI_C", "ANSI_D", "ANSI_E",
                        "ARCH_A", "ARCH_B", "ARCH_C", "ARCH_D", "ARCH_E"]],
    [("A2", "L"), ("A1", "P"), ("ANSI_B", "L"), ("ANSI_C", "P"), ("ANSI_E", "L"), ("ARCH_C", "L"),
     ("ARCH_D", "P"), ("ARCH_D", "L"), ("ARCH_E", "P")],
    [(s, "P") for s in ["A4", "A3", "A2", "A1", "A0", "ANSI_B", "ANSI_C", "ANSI_D", "ANSI_E",
                        "ARCH_A", "ARCH_B", "ARCH_C", "ARCH_D", "ARCH_E"]],
]

# One size of the user's own per source, "User-" and then the sheet in millimetres.
USER_SHEET = {"24": (600, 900), "44": (1100, 1600)}

MM_PER_360 = Decimal("25.4") / 360


def number(value):
    """A number as the file writes it: at most four decimals, no trailing zeros."""
    text = format(Decimal(value).quantize(Decimal("0.0001"), rounding=ROUND_HALF_UP), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def bounds_mm(x0_360, width_360, y0_360, height_360):
    """Printable bounds in millimetres of an area given in 1/360 inch."""
    return [number(Decimal(v) * MM_PER_360)
            for v in (x0_360, x0_360 + width_360, y0_360, y0_360 + height_360)]


def size_line(name, width_mm, height_mm, bounds):
    return (f"    {name:<40} {{ width = {number(width_mm)}; height = {number(height_mm)}; "
            f"x_min = {bounds[0]}; x_max = {bounds[1]}; y_min = {bounds[2]}; y_max = {bounds[3]} }}")


def media_lines(model):
    rows = NARROW_ROWS if model == "24" else WIDE_ROWS
    lines = []
    for (source, comment, suffixes, x0, extra_w, y0, extra_h), source_rows in zip(SOURCES, rows):
        lines.append(f"  {source} {{  # {comment}")
        for sheet, orientation in source_rows:
            short, long, unit = SHEETS[sheet]
            w_mm, h_mm = (to_mm(long, unit), to_mm(short, unit)) if orientation == "L" else (to_mm(short, unit), to_mm(long, unit))
            w, h = (to_360(long, unit), to_360(short, unit)) if orientation == "L" else (to_360(short, unit), to_360(long, unit))
            name = sheet + suffixes[0 if orientation == "P" else 1]
            lines.append(size_line(name, w_mm, h_mm, bounds_mm(x0, w + extra_w, y0, h + extra_h)))
        # The user's size: the same margins, on a sheet given in millimetres.
        uw, uh = USER_SHEET[model]
        bounds = bounds_user(x0, extra_w, y0, extra_h, uw, uh)
        lines.append(size_line(f"User-{uw}x{uh}mm" + suffixes[0], uw, uh, bounds))
        lines.append("  }")
    return lines


def bounds_user(x0, extra_w, y0, extra_h, width_mm, height_mm):
    """Bounds of a sheet given in millimetres, with a source's margins (1/360 inch)."""
    left = Decimal(x0) * MM_PER_360
    top = Decimal(y0) * MM_PER_360
    return [number(left), number(left + Decimal(width_mm) + Decimal(extra_w) * MM_PER_360),
            number(top), number(top + Decimal(height_mm) + Decimal(extra_h) * MM_PER_360)]


# ---- Resolution, colour and memory --------------------------------------------------------------

ENTRIES = [
    ("Colour (256)", 1, 256),
    ("Colour (4)", 1, 4),
    ("Monochrome (256)", 1, -256),
    ("Monochrome (4)", 1, -4),
    ("Indexed Colour", 0, 256),
    ("Indexed Monochrome", 0, -256),
    ("Bitonal", 2, -2),
]


def entry_name(dpi, label):
    return f"{dpi} x {dpi} dpi, {label}"


def res_color_mem_lines():
    lines = []
    for dpi in (360, 720):
        for label, system, colors in ENTRIES:
            quoted = '"' + entry_name(dpi, label) + '"'
            lines.append(f"  {quoted:<36} {{ color_system = {system}; colors = {colors:>4}; "
                         f"dpi_x = {dpi}; dpi_y = {dpi} }}")
    return lines


# ---- Custom data keys ---------------------------------------------------------------------------

# The factory defaults of paper type 0 (matte black), equal at 360 and 720 dpi.
PAPER_DEFAULTS = {
    "GammaMode": 1, "BothSideProcess": 1, "FeedOffset": 0, "InkDensity": 0, "PathDelayTime": 0,
    "PaperThick": 1, "VacuumIndex": 0, "PlatenGapMode": 0, "MonoGammaMode": 3, "RollTensionMode": 0,
    "PageDryingTime": 0,
}


def custom_keys(device_id):
    keys = [
        ("RASTER_ChangeColor", "Boolean", "0", 0),
        ("RASTER_Draw2Black", "Boolean", "0", 0),
        ("RASTER_ConvertColor1", "Boolean", "0", 0),
        ("RASTER_ConvertColor2", "Boolean", "0", 0),
        ("RASTER_ConvertColor3", "Boolean", "0", 0),
        # Colours in the dialog's convention (0x00BBGGRR, white 0x000000, black 0xFFFFFF): the rows
        # start as red, green and blue printed black.
        ("RASTER_RGB_Compare1_IndexColor", "Long", "0x0000FF", 0),
        ("RASTER_RGB_Compare2_IndexColor", "Long", "0x00FF00", 0),
        ("RASTER_RGB_Compare3_IndexColor", "Long", "0xFF0000", 0),
        ("RASTER_RGB_Swap1_IndexColor", "Long", "0xFFFFFF", 0),
        ("RASTER_RGB_Swap2_IndexColor", "Long", "0xFFFFFF", 0),
        ("RASTER_RGB_Swap3_IndexColor", "Long", "0xFFFFFF", 0),
        ("Device_ID", "Long", str(device_id), 1),
        ("PaperKindMode_mk_color", "Long", "0", 1),
        ("PaperKindMode_mk_mono", "Long", "0", 1),
        ("PaperKindMode_pk_color", "Long", "0", 1),
        ("PaperKindMode_pk_mono", "Long", "0", 1),
        ("ColorCorrectMode", "Long", "0", 1),
        ("CartrigeOpt", "Long", "0", 1),
        ("Color4Mode", "Long", "0", 1),
    ]
    for dpi in (360, 720):
        for family in ("GammaMode", "BothSideProcess", "FeedOffset", "InkDensity", "PathDelayTime",
                       "PaperThick", "VacuumIndex", "PlatenGapMode", "MonoGammaMode", "RollTensionMode",
                       "PageDryingTime"):
            keys.append((f"{family}_{dpi}", "Long", str(PAPER_DEFAULTS[family]), 1))
    return keys


def custom_lines(device_id):
    lines = []
    for name, kind, default, capability in custom_keys(device_id):
        kind_text = f'"{kind}";'
        default_text = f"{default};"
        lines.append(f"  {name:<31} {{ kind = {kind_text:<10} default = {default_text:<9} capability = {capability} }}")
    return lines


# ---- The file ---------------------------------------------------------------------------------

MODELS = {
    "24": {"device_id": 0, "inches": 24, "mm": 610},
    "44": {"device_id": 2, "inches": 44, "mm": 1118},
}


def description_file(model):
    info = MODELS[model]
    name = f"QZ46X86X-{model}"
    out = [
        f"# {name}: printer description file of the ZERNA QZ46X86X {info['inches']}-inch model.",
        "# Format: docs/description-file.md. Written by data/generate_drc.py: change the generator and",
        "# run it again instead of editing this file.",
        "",
        "# What the plotter definition shows: family and model, each text a compound \"first|second\".",
        "DPIA_directory {",
        f"  {name} {{",
        f"    descriptor = \"ZERNA QZ46X86X|ZERNA {name}\"",
        f"    info = \"ZERNA QZ46X86X wide-format ink-jet printers|{info['inches']}-inch model, media up to "
        f"{info['inches']} inches ({info['mm']} mm) wide\"",
        "  }",
        "}",
        "",
        "# Media sizes per source, in millimetres. The printable bounds lie on the sheet (0, 0 is its",
        "# top left corner); at 360 and 720 dpi they give the printer's printable area exactly.",
        "media {",
        *media_lines(model),
        "}",
        "",
        "# Resolution, colour and memory entries. color_system: 0 indexed 8-bit, 1 RGB 32-bit,",
        "# 2 bitonal; colors: 256 or 4 for colour, negative for monochrome.",
        "res_color_mem {",
        *res_color_mem_lines(),
        "}",
        "",
        "io {",
        "  ports {",
        '    "FILE:" = 0',
        '    "USB001:" = 1',
        "  }",
        "}",
        "",
        "# The printer's own settings: kind, factory default, and whether the plotter capabilities",
        "# offer the key (capability = 1). Every key becomes an item of the default configuration.",
        "custom {",
        *custom_lines(info["device_id"]),
        "}",
        "",
        "# The default configuration.",
        "defaults {",
        '  media_source = "P0"',
        '  media_size = "A4_Roll_Paper_Portrait"',
        f'  res_color_mem = "{entry_name(360, "Colour (256)")}"',
        "  copies = 1",
        '  port = "FILE:"',
        "}",
        "",
    ]
    return "\n".join(out)


def main():
    for model in MODELS:
        path = HERE / f"QZ46X86X-{model}.DRC"
        path.write_text(description_file(model), encoding="utf-8", newline="\n")
        print(f"wrote {path}")


if __name__ == "__main__":
    main()
