#!/usr/bin/env bash
# The main job: builds plothost and every language's plug-in in the default preset, then plots the
# sample drawing on the 44-inch model (A1 roll paper, 720 dpi) through the plug-in into printer data,
# and decodes that data into a preview and a full-resolution picture of the page and the record
# values.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
echo "=== configure and build (preset default: plothost and every language's plug-in)"
cmake --preset default >/dev/null
cmake --build --preset default --target plothost zerna_plugins -j "$(nproc)"

plothost=build/default/bin/plothost
out=build/default/main-job
mkdir -p "$out"

echo "=== what the plug-in reports (plothost info)"
"$plothost" info --model QZ46X86X-44 > "$out/plugin-info.txt"
sed -n '1,17p' "$out/plugin-info.txt"

echo "=== plotter configuration: QZ46X86X-44, A1 roll paper, 720 dpi colour"
"$plothost" config create "$out/a1-720.cfg" --force --model QZ46X86X-44 --source P0 \
  --size A1_Roll_Paper_Portrait --resolution "720 x 720 dpi, Colour (256)" \
  --output "$out/sample-a1-720.prn" > /dev/null
"$plothost" sample --config "$out/a1-720.cfg" "$out/sample-a1.drawing"

echo "=== plot"
"$plothost" plot --config "$out/a1-720.cfg" "$out/sample-a1.drawing"

echo "=== decode the printer data"
"$plothost" decode "$out/sample-a1-720.prn" --out "$out"

echo
echo "Done. Everything is in $out:"
echo "  preview of the page  $out/sample-a1-720-job1-page1-preview.png (open this one)"
echo "  plug-in report       $out/plugin-info.txt"
echo "  configuration        $out/a1-720.cfg"
echo "  drawing              $out/sample-a1.drawing"
echo "  printer data         $out/sample-a1-720.prn"
echo "  record values        $out/sample-a1-720-records.txt"
echo "  picture of the page  $out/sample-a1-720-job1-page1.png (16670 x 23672 pixels)"
