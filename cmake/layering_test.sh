#!/usr/bin/env bash
# The layering check itself: a tree that keeps every rule passes; a tree that breaks each rule
# once fails and names exactly those lines.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check() { cmake -DROOT="$1" -P "$here/CheckLayering.cmake" 2>&1; }

if ! out=$(check "$here/testdata/layering/good"); then
  echo "a tree that keeps the rules was refused:"; echo "$out"; exit 1
fi
if out=$(check "$here/testdata/layering/bad"); then
  echo "a tree that breaks the rules passed"; exit 1
fi
expected=(
  'NivoraUI/Fetch.cpp: product code includes the third-party header <curl/curl.h>'
  'NivoraWidgetExtension/Calendar/Entry.h: the calendar widget includes the affirmation widget'"'"'s "NivoraWidgetExtension/Affirmations/AffirmationWidgetViewModel.h"'
  'NivoraWidgetExtension/Calendar/Entry.h: product code includes the drawing layer'"'"'s internals "platform/ui/render/Renderer.h"'
  'NivoraWidgetExtension/Calendar/Entry_test.cpp: product code includes the third-party header <nlohmann/json.hpp>'
  'platform/foundation/Store.h: the platform interface includes the third-party header <sqlite3.h>'
  'platform/ui/Paint.h: a layer below the view toolkit includes its header "platform/uikit/UIColor.h"'
  'NivoraUI/Style/Palette.h: code without the view toolkit includes "platform/uikit/UIColor.h"'
  'NivoraWidgetExtension/Transits/Views.cpp: code without the view toolkit includes "NivoraUI/GradientViews.h"'
  'platform/uikit/Label.cpp: platform code outside the drawing stack includes its internals "platform/ui/render/FontTextMeasurer.h"'
  'NivoraUI/Fetch.cpp: code outside a library includes its internal header "platform/uikit/internal/LayoutEngine.h"'
  'fuzz/interface_fuzzer.cpp: code outside a library includes its internal header "platform/uikit/internal/LayoutEngine.h"'
  'platform/foundation/Store.h: code outside a library includes its internal header "platform/ui/internal/Describe.h"'
  'platform/uikit/Label.cpp: code outside a library includes its internal header "platform/uikit/solver/internal/Row.h"'
  'layering broken: 13 offending includes'
)
status=0
for line in "${expected[@]}"; do
  if ! grep -qF -- "$line" <<<"$out"; then echo "missing from the report: $line"; status=1; fi
done
for allowed in 'sys/stat.h' '<vector>' 'gtest/gtest.h' 'cairo.h' 'platform/uikit/UIColor.h:' 'NivoraUI/Style/UIColorHex.h' \
    'Label.cpp: code outside a library includes its internal header "platform/uikit/internal/'; do
  if grep -qF -- "$allowed" <<<"$out"; then echo "reported though allowed: $allowed"; status=1; fi
done
[ "$status" -eq 0 ] || { echo "the report was:"; echo "$out"; }
exit "$status"
