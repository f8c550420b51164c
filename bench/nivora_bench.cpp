// Micro-benchmarks of the widget spine's hot paths: what every timeline request pays.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "NivoraUI/Style/UIColorHex.h"
#include "NivoraWidgetExtension/Affirmations/AffirmationImageCache.h"
#include "NivoraWidgetExtension/Affirmations/AffirmationsTimelineProvider.h"
#include "NivoraWidgetExtension/Calendar/CalendarTimeline.h"
#include "NivoraWidgetExtension/LiveActivities/NivoraLiveActivityWidget.h"
#include "NivoraWidgetExtension/Localization.h"
#include "NivoraWidgetExtension/NivoraWidgetBundle.h"
#include "NivoraWidgetExtension/SharedStore.h"
#include "NivoraWidgetExtension/Transits/TransitsTimelineProvider.h"
#include "NivoraWidgetExtension/Transits/TransitsWidgetViews.h"
#include "platform/bundle/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/TimeZone.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/testing/FaultyHTTPClient.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Layout.h"
#include "platform/ui/View.h"
#include "platform/ui/render/FontTextMeasurer.h"
#include "platform/ui/render/Renderer.h"
#include "platform/widgetkit/ActivityPresentation.h"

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
  const auto records =
      platform::json::decodeArray<nivora::WidgetCalendarData>(
          platform::Data(json.begin(), json.end()), nivora::WidgetCalendarData::decode)
          .value();
  const auto zone = platform::TimeZone::named("Europe/Berlin").value();
  const platform::Date now{736992000.0 + 15 * 3600};
  for (auto _ : state) benchmark::DoNotOptimize(nivora::calendarSlots(records, now, zone));
}
BENCHMARK(BM_CalendarSlots)->Arg(30)->Arg(366)->Arg(10000)->Unit(benchmark::kMicrosecond);

// An object of N members written one by one and read back by name, as the hosts print frames and
// tap targets: each member costs the same however many there are (N/s stays flat).
void BM_JsonObjectOfN(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<std::string> keys;
  for (size_t i = 0; i < count; ++i) keys.push_back("view" + std::to_string(i));
  for (auto _ : state) {
    platform::json::Json object;
    for (const std::string& key : keys) object[key] = 1;
    int64_t sum = 0;
    for (const std::string& key : keys) sum += object[key].get<int64_t>();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_JsonObjectOfN)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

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
    benchmark::DoNotOptimize(
        platform::formatString("%2$@ retrograde in %1$@, %d days",
                               {std::string("Pisces"), std::string("Saturn"), int64_t{3}}));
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
  for (auto _ : state)
    benchmark::DoNotOptimize(
        nivora::NivoraWidgetBundle{platform::HTTPClient::sharedOnFirstUse()}.body());
}
BENCHMARK(BM_CatalogueBody);

// The declarative view layer: a medium widget of the calendar's shape (three rows of stacks,
// texts, pictures, a clipped badge), laid out and drawn in process.
platform::ui::View uiWidgetTree() {
  using namespace platform::ui;
  const ColorValue night(0.094, 0.11, 0.153), gold(0.773, 0.6, 0.29);
  auto value = [](std::string s) {
    return Text(std::move(s))
        .font(Font::custom("Roobert-SemiBold", 16))
        .foregroundColor(Color::white());
  };
  auto label = [&](std::string s) {
    return Text(std::move(s)).font(Font::custom("Roobert-Medium", 10)).foregroundColor(gold);
  };
  auto badge = Text("12")
                   .font(Font::custom("Roobert-SemiBold", 14))
                   .foregroundColor(night)
                   .frame(24, 24)
                   .background(Color::white())
                   .clipShape(RoundedRectangle(12, RoundedCornerStyle::continuous));
  auto row1 = HStack(VerticalAlignment::center, 0,
                     {HStack(VerticalAlignment::center, 10,
                             {badge, VStack(HorizontalAlignment::leading, 0,
                                            {value("Waxing"), label("Gibbous")})}),
                      Spacer(),
                      Image("wi2_app_icon")
                          .resizable()
                          .aspectRatio(ContentMode::fit)
                          .frame(48, 48)
                          .frame(std::nullopt, 24)
                          .offset(10, 0)})
                  .padding(EdgeSet::of(Edge::top), 20);
  auto row2 = HStack(VerticalAlignment::center, 0,
                     {Image("new_moon_phase_11")
                          .resizable()
                          .aspectRatio(ContentMode::fill)
                          .frame(84, 84)
                          .frame(std::nullopt, 70)})
                  .background(Image("widget_calendar_ellipse"));
  auto row3 =
      HStack(VerticalAlignment::center, 0,
             {HStack(VerticalAlignment::center, 10,
                     {Image("widget_mars").resizable().aspectRatio(ContentMode::fill).frame(24, 24),
                      VStack(HorizontalAlignment::leading, 0, {label("Tuesday"), value("Mars")})}),
              Spacer(), VStack(HorizontalAlignment::trailing, 0, {label("Moon in"), value("Leo")})})
          .padding(EdgeSet::of(Edge::bottom), 20);
  return VStack(HorizontalAlignment::center, 5, {row1, row2, row3})
      .padding(15)
      .background(night)
      .frame({.maxWidth = kInfinity, .maxHeight = kInfinity})
      .containerBackground(Color::black())
      .widgetURL("widget://calendar");
}

void BM_UiLayoutFixedWidthText(benchmark::State& state) {
  const auto view = uiWidgetTree();
  const platform::ui::FixedWidthTextMeasurer measurer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::ui::layout(view, {338, 158}, {}, measurer));
  }
}
BENCHMARK(BM_UiLayoutFixedWidthText)->Unit(benchmark::kMicrosecond);

void BM_UiLayoutRealFonts(benchmark::State& state) {
  const auto view = uiWidgetTree();
  const platform::ui::FontTextMeasurer measurer;
  const platform::ui::CatalogAssetSizes assets;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::ui::layout(view, {338, 158}, {}, measurer, assets));
  }
}
BENCHMARK(BM_UiLayoutRealFonts)->Unit(benchmark::kMicrosecond);

// Layout, display list and drawing at the phone's scale (PNG encoding excluded; vector pictures
// come from the renderer's cache after the first iteration); reports the process's peak resident
// size and its private dirty memory.
void BM_UiDrawWidget(benchmark::State& state) {
  const auto view = uiWidgetTree();
  const platform::ui::FontTextMeasurer measurer;
  const platform::ui::CatalogAssetSizes assets;
  const double scale = static_cast<double>(state.range(0));
  for (auto _ : state) {
    auto result = platform::ui::layout(view, {338, 158}, {}, measurer, assets);
    benchmark::DoNotOptimize(platform::ui::play(platform::ui::makeDisplayList(result), scale));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peakRSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // The phone counts a process's dirty memory, not the clean pages of its libraries.
  std::ifstream rollup("/proc/self/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Private_Dirty:", 0) == 0) {
      state.counters["privateDirty_MB"] = std::stod(line.substr(14)) / 1024.0;
    }
  }
}
BENCHMARK(BM_UiDrawWidget)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Font start-up as every process pays it: reading the face map and the font cache.
void BM_UiFontSetLoad(benchmark::State& state) {
  const auto dir = platform::Bundle::resourcesDirectory() / "Fonts";
  for (auto _ : state) benchmark::DoNotOptimize(platform::ui::FontSet::load(dir));
}
BENCHMARK(BM_UiFontSetLoad)->Unit(benchmark::kMillisecond);

// The transits widget: choosing and describing one day's transit among N stored ones (filter,
// stable sort, texts), and the medium view with its arc laid out and drawn at scale 3.
std::vector<nivora::WidgetTransitData> transitRecords(int count) {
  std::vector<nivora::WidgetTransitData> records;
  for (int i = 0; i < count; ++i) {
    const double start = 768528000.0 - (i % 40) * 86400.0;
    records.push_back({"transit " + std::to_string(i),
                       "Mars Retrograde",
                       "Mars retrograde in Leo",
                       {"PlanetObject_mars", "PlanetObject_sun"},
                       platform::Date{start},
                       platform::Date{start + 60 * 86400.0},
                       platform::Date{start},
                       platform::Date{start + (i % 90 + 1) * 86400.0}});
  }
  return records;
}

void BM_TransitsEntry(benchmark::State& state) {
  const nivora::TransitsTimelineProvider::Snapshot snapshot{
      transitRecords(static_cast<int>(state.range(0))), 5, "en", platform::TimeZone::utc()};
  for (auto _ : state)
    benchmark::DoNotOptimize(nivora::makeTransitsEntry(platform::Date{768600000.0}, snapshot));
}
BENCHMARK(BM_TransitsEntry)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TransitsDrawMedium(benchmark::State& state) {
  const auto view = nivora::TransitsMediumWidgetView({"Until August 30",
                                                      "Saturn Retrograde",
                                                      "Saturn retrograde in Pisces",
                                                      {"PlanetObject_saturn", "PlanetObject_mars"},
                                                      0.4,
                                                      "2 days left",
                                                      "2/5",
                                                      nivora::makeTransitDeepLink("saturn")});
  const platform::ui::FontTextMeasurer measurer;
  const platform::ui::CatalogAssetSizes assets;
  platform::ui::Environment environment;
  environment.widgetFamily = platform::ui::WidgetFamily::systemMedium;
  for (auto _ : state) {
    auto result = platform::ui::layout(view, {338, 158}, environment, measurer, assets);
    benchmark::DoNotOptimize(platform::ui::play(platform::ui::makeDisplayList(result), 3));
  }
}
BENCHMARK(BM_TransitsDrawMedium)->Unit(benchmark::kMillisecond);

// What a render of the moon-event activity computes of its own: the compact width (ten texts
// measured in the real face).
void BM_LiveActivityCompactTimerWidth(benchmark::State& state) {
  const platform::Date end = platform::Device::now().addingSeconds(7200);
  for (auto _ : state)
    benchmark::DoNotOptimize(nivora::NivoraLiveActivityWidget::compactTimerWidth(end));
}
BENCHMARK(BM_LiveActivityCompactTimerWidth)->Unit(benchmark::kMicrosecond);

// Decoding the records, building every presentation, and laying out and drawing the lock screen
// at 3x.
void BM_LiveActivityLockScreen(benchmark::State& state) {
  const platform::Date now = platform::Device::now();
  const platform::json::Json attributes = {
      {"eventId", "e1"},
      {"eventType", "full_moon"},
      {"eventTitle", "Full Moon in Cancer"},
      {"eventEndDate", now.addingSeconds(3600).secondsSinceReferenceDate}};
  const platform::json::Json contentState = {{"sentAt", 1}};
  const platform::ActivityConfiguration configuration = nivora::NivoraLiveActivityWidget{}.body();
  const platform::ui::FontTextMeasurer measurer;
  const platform::ui::CatalogAssetSizes assets;
  platform::ui::Environment environment;
  environment.now = now;
  for (auto _ : state) {
    auto content = configuration.present(attributes, contentState, false);
    const platform::ui::View view =
        platform::activityPresentationView(*content, platform::ActivityPresentation::lockScreen);
    const platform::ui::Size size = platform::activityPresentationSize(
        view, platform::ActivityPresentation::lockScreen, 393, environment, measurer, assets);
    auto result = platform::ui::layout(view, size, environment, measurer, assets);
    benchmark::DoNotOptimize(platform::ui::play(platform::ui::makeDisplayList(result), 3));
  }
}
BENCHMARK(BM_LiveActivityLockScreen)->Unit(benchmark::kMillisecond);
}  // namespace

// The affirmations widget: the cache key of a picture address, the day's record out of N stored
// ones, and a cached 1000x1000 picture read and decoded (no network).
void BM_AffirmationImageKey(benchmark::State& state) {
  const std::string url = "https://cdn.example.com/affirmations/2024/05/picture-0123456789.jpg";
  for (auto _ : state) benchmark::DoNotOptimize(nivora::affirmationImageKey(url));
}
BENCHMARK(BM_AffirmationImageKey);

void BM_CurrentAffirmation(benchmark::State& state) {
  platform::ScopedTemporaryDirectory root;
  setenv("NIVORA_APP_GROUPS_DIR", root.path().c_str(), 1);
  std::string json = "[";
  for (int i = 0; i < state.range(0); ++i) {
    json += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) +
            R"(,"text":"I trust|the rhythm of my life","imageName":"https://x.test/a.jpg",)"
            R"("color":"42416D","colorTo":"000000","widgetColor":"181C27"})";
  }
  json += "]";
  auto store = platform::UserDefaults::open(nivora::WidgetAppGroup());
  (void)(*store)->set("affirmationsWidgetData", platform::Data(json.begin(), json.end()));
  for (auto _ : state) benchmark::DoNotOptimize(nivora::currentAffirmation());
  unsetenv("NIVORA_APP_GROUPS_DIR");
}
BENCHMARK(BM_CurrentAffirmation)->Arg(30)->Arg(366)->Unit(benchmark::kMicrosecond);

void BM_AffirmationCachedImageLoad(benchmark::State& state) {
  platform::ScopedTemporaryDirectory root;
  setenv("NIVORA_APP_GROUPS_DIR", root.path().c_str(), 1);
  const std::string url = "https://x.test/cached.png";
  platform::ui::RenderedImage picture;
  picture.bitmap.width = picture.bitmap.height = 1000;
  picture.bitmap.pixels.assign(1000 * 1000, 0xFF336699);
  (void)nivora::ensureAffirmationImagesDirectory();
  (void)platform::ui::writePNG(picture, *nivora::affirmationImageFileURL(url));
  // Cached: the client is never asked.
  platform::testing::FaultyHTTPClient client(platform::testing::HTTPFault::connectionRefused);
  for (auto _ : state) benchmark::DoNotOptimize(nivora::loadAffirmationImage(client, url));
  unsetenv("NIVORA_APP_GROUPS_DIR");
}
BENCHMARK(BM_AffirmationCachedImageLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
