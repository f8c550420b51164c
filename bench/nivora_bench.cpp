// Micro-benchmarks of the widget spine's hot paths: what every timeline request pays.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "NivoraUI/UIColorHex.h"
#include "NivoraWidgetExtension/Calendar/CalendarTimeline.h"
#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/NivoraWidgetBundle.h"
#include "NivoraWidgetExtension/SharedStore.h"
#include "platform/bundle/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/TimeZone.h"

namespace {

// Daily records from one day before now, as the main app stores them.
std::string calendarDaysJson(int records) {
  std::string json = "[";
  for (int i = 0; i < records; ++i) {
    if (i) json += ",";
    json += R"({"date":"day )" + std::to_string(i) + R"(","from":)" +
            std::to_string(736905600.0 + i * 86400.0) + R"(,"to":)" +
            std::to_string(736905600.0 + i * 86400.0 + 86399) +
            R"(,"moonDay":12,"moonPhaseTitle":"Waxing Gibbous","moonPhaseImageNum":11,)"
            R"("zodiac":"Leo","zodiacNumber":5})";
  }
  return json + "]";
}

void BM_DecodeCalendarDays(benchmark::State& state) {
  const std::string json = calendarDaysJson(static_cast<int>(state.range(0)));
  const platform::Data bytes(json.begin(), json.end());
  for (auto _ : state) {
    auto records = platform::json::decodeArray<nivora::WidgetCalendarData>(
        bytes, nivora::WidgetCalendarData::decode);
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeCalendarDays)->Arg(30)->Arg(366)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CalendarSlots(benchmark::State& state) {
  const std::string json = calendarDaysJson(static_cast<int>(state.range(0)));
  const auto records = platform::json::decodeArray<nivora::WidgetCalendarData>(
                           platform::Data(json.begin(), json.end()),
                           nivora::WidgetCalendarData::decode)
                           .value();
  const auto zone = platform::TimeZone::named("Europe/Berlin").value();
  const platform::Date now{736992000.0 + 15 * 3600};
  for (auto _ : state) benchmark::DoNotOptimize(nivora::calendarSlots(records, now, zone));
}
BENCHMARK(BM_CalendarSlots)->Arg(30)->Arg(366)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Localized(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nivora::localized("moon_in", "fr"));
}
BENCHMARK(BM_Localized);

void BM_ParseStringTable(benchmark::State& state) {
  auto table = platform::Bundle::main().localizationBundle("ru");
  const std::string path = (table->path() / "Localizable.strings").string();
  std::string text;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
  }
  for (auto _ : state) benchmark::DoNotOptimize(platform::StringsTable::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseStringTable);

void BM_FormatString(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::formatString(
        "%2$@ retrograde in %1$@, %d days", {std::string("Pisces"), std::string("Saturn"), int64_t{3}}));
}
BENCHMARK(BM_FormatString);

void BM_ColorFromHex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nivora::UIColorFromHex(" #F7B64D\n", 1.0));
}
BENCHMARK(BM_ColorFromHex);

// Opening the shared suite anew and reading one key: what every request does first.
void BM_SharedStoreRead(benchmark::State& state) {
  platform::ScopedTemporaryDirectory root;
  setenv("NIVORA_APP_GROUPS_DIR", root.path().c_str(), 1);
  nivora::SharedStore();
  auto store = platform::UserDefaults::open(nivora::WidgetAppGroup());
  (void)(*store)->set("WidgetSavedLocaleKey", "fr");
  for (auto _ : state) benchmark::DoNotOptimize(nivora::savedLanguageCode());
  unsetenv("NIVORA_APP_GROUPS_DIR");
}
BENCHMARK(BM_SharedStoreRead);

void BM_CatalogueBody(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nivora::NivoraWidgetBundle{}.body());
}
BENCHMARK(BM_CatalogueBody);

}  // namespace

BENCHMARK_MAIN();
