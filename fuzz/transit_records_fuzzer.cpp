// The stored transits (transitsWidgetData) arrive as JSON written by the main app, so the widget
// extension's strict decoder sees whatever that app or a damaged file holds. Checks:
// fuzz/FuzzRecords.h.

#include "NivoraWidgetExtension/Records/WidgetTransitData.h"
#include "fuzz/FuzzRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return nivora::fuzz::checkRecordArray<nivora::WidgetTransitData>(data, size);
}
