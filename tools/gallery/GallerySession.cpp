#include "tools/gallery/GallerySession.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "platform/bundle/Languages.h"
#include "platform/defaults/Settings.h"
#include "platform/foundation/DeviceCatalogue.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Subprocess.h"
#include "platform/foundation/TimeZone.h"
#include "platform/net/Network.h"
#include "platform/net/testing/LoopbackServer.h"
#include "tools/gallery/GalleryPage.h"
#include "tools/gallery/GalleryStores.h"

namespace nivora::tools {

namespace fs = std::filesystem;
using Json = platform::json::Json;
using platform::Error;
using platform::Expected;

namespace {

// Days of demo data: the timelines look a week ahead.
constexpr int kDemoDays = 30;
// Affirmation pictures served, "affirmation-01.png" onwards.
constexpr size_t kServedAffirmations = 31;

}  // namespace

struct GallerySession::State {
  GalleryFolderLock lock;
  GalleryContext context;
  GallerySettings settings;
  GalleryData data = GalleryData::user;
  // The languages whose stores are seeded.
  std::set<std::string> seededLanguages;
  std::vector<ServedPicture> served;
  std::unique_ptr<platform::testing::LoopbackServer> server;
  // Digest of the programs, modules and resources, and the widgets the catalogue lists: taken
  // again after programsChanged().
  std::optional<std::string> programsDigest;
  std::optional<std::vector<CatalogueWidget>> widgets;
};

GallerySession::GallerySession(std::unique_ptr<State> state) : state_(std::move(state)) {}
GallerySession::~GallerySession() = default;

Expected<std::unique_ptr<GallerySession>> GallerySession::open(const fs::path& outDir,
                                                               const fs::path& binDir,
                                                               GalleryData data,
                                                               GallerySettings settings) {
  auto state = std::make_unique<State>();
  GalleryContext& context = state->context;
  context.binDir = binDir;
  std::error_code error;
  fs::create_directories(outDir, error);
  context.outDir = fs::absolute(outDir, error).lexically_normal();
  if (error || !fs::is_directory(context.outDir)) return Error{"cannot make " + outDir.string()};
  const auto network = platform::network();
  if (!network) return Error{network.error()};
  context.sha256Hex = (*network)->sha256Hex;

  // One gallery at a time in a folder: a second one would draw over the first one's pictures
  // and pages while it works.
  auto lock = lockGalleryFolder(context.outDir);
  if (!lock) return Error{lock.error()};
  state->lock = std::move(*lock);
  const fs::path work = context.outDir / ".gallery";

  // The pictures the programs download, served on the loopback for the session's life.
  fs::remove_all(work / "stores", error);
  fs::remove_all(work / "served", error);
  auto served = drawServedPictures(work / "served");
  if (!served) return Error{served.error()};
  state->served = std::move(*served);
  state->server = std::make_unique<platform::testing::LoopbackServer>();
  if (!state->server->ok()) return Error{"cannot listen on the loopback"};
  std::vector<const ServedPicture*> backgrounds;
  for (const ServedPicture& picture : state->served) {
    state->server->serve("/pictures/" + picture.name, 200, picture.bytes, "image/png");
    if (picture.name.starts_with("affirmation-")) backgrounds.push_back(&picture);
  }
  // Demo affirmations name "affirmation-NN.png", one a record: the backgrounds take turns.
  for (size_t n = backgrounds.size() + 1; n <= kServedAffirmations; ++n) {
    const std::string name = (n < 10 ? "affirmation-0" : "affirmation-") + std::to_string(n);
    state->server->serve("/pictures/" + name + ".png", 200,
                         backgrounds[(n - 1) % backgrounds.size()]->bytes, "image/png");
  }
  context.picturesBase = state->server->url("/pictures");

  state->data = data;
  state->settings = std::move(settings);
  auto session = std::unique_ptr<GallerySession>(new GallerySession(std::move(state)));
  if (platform::Status seeded = session->seedLanguages(); !seeded) return Error{seeded.error()};
  return session;
}

platform::Status GallerySession::seedLanguages() {
  State& state = *state_;
  if (state.data == GalleryData::user) return platform::Status::success();
  std::vector<std::string> pending;
  for (const GalleryLanguage& language : state.settings.languages)
    if (!state.seededLanguages.contains(language.code)) pending.push_back(language.code);
  std::vector<std::string> failures(pending.size());
  std::vector<std::string> titles(pending.size());
  auto seedOne = [&](size_t i) {
    {
      std::vector<std::string> arguments = {"seed-demo",
                                            "--days",
                                            std::to_string(kDemoDays),
                                            "--pictures",
                                            state.context.picturesBase,
                                            "--now",
                                            state.settings.now,
                                            "--language",
                                            pending[i]};
      if (state.settings.timeZone) {
        arguments.push_back("--time-zone");
        arguments.push_back(*state.settings.timeZone);
      }
      if (state.data == GalleryData::stress) arguments.push_back("--stress");
      const fs::path root = sourceRoot(pending[i]);
      std::error_code error;
      fs::remove_all(root, error);
      auto seeded =
          platform::runProgram({.program = state.context.binDir / "appgroup",
                                .arguments = arguments,
                                .environment = {{"NIVORA_APP_GROUPS_DIR", root.string()}}});
      if (!seeded) {
        failures[i] = seeded.error();
      } else if (seeded->status != 0) {
        failures[i] = "appgroup seed-demo: " + seeded->err;
      } else if (auto printed = platform::json::parse(seeded->out);
                 printed && printed->is_object()) {
        // The moon event the main app would start for this user, titled in their language.
        if (const Json& title = (*printed)["moonEvent"]["eventTitle"]; title.is_string())
          titles[i] = title.get<std::string>();
      }
    }
  };
  // The first seeding computes the sky, which the others, of the same days and zone, then find
  // kept (tools/appgroup/SkyCache.h): it goes first, the others side by side after it.
  if (pending.empty()) return platform::Status::success();
  seedOne(0);
  std::atomic<size_t> next = 1;
  auto seedRest = [&] {
    for (size_t i = next++; i < pending.size(); i = next++) seedOne(i);
  };
  std::vector<std::thread> threads;
  const size_t workers =
      std::min(static_cast<size_t>(std::max(state.settings.workers, 1)), pending.size() - 1);
  for (size_t i = 0; i < workers; ++i) threads.emplace_back(seedRest);
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < pending.size(); ++i) {
    if (!failures[i].empty()) return Error{failures[i]};
    state.seededLanguages.insert(pending[i]);
    if (!titles[i].empty()) state.context.moonEventTitles[pending[i]] = titles[i];
  }
  return platform::Status::success();
}

const fs::path& GallerySession::outDir() const { return state_->context.outDir; }
const fs::path& GallerySession::binDir() const { return state_->context.binDir; }
fs::path GallerySession::sourcesRoot() const {
  if (state_->data == GalleryData::user) return platform::appGroupsRoot();
  return state_->context.outDir / ".gallery" / "stores" / "seeded";
}

fs::path GallerySession::sourceRoot(const std::string& languageCode) const {
  if (state_->data == GalleryData::user) return platform::appGroupsRoot();
  return sourcesRoot() / languageCode;
}

bool GallerySession::seeded() const { return state_->data != GalleryData::user; }
const std::string& GallerySession::picturesBase() const { return state_->context.picturesBase; }
const GallerySettings& GallerySession::settings() const { return state_->settings; }
void GallerySession::setSettings(GallerySettings settings) {
  state_->settings = std::move(settings);
}

void GallerySession::programsChanged() {
  state_->programsDigest.reset();
  state_->widgets.reset();
}

void GallerySession::setActivityInput(const std::string& activity, std::optional<Json> input) {
  (activity == "moon-event" ? state_->context.moonEventInput : state_->context.onboardingInput) =
      std::move(input);
}

Json GallerySession::activityInput(const std::string& activity) const {
  GalleryContext context = state_->context;
  context.now = state_->settings.now;
  const std::string first =
      state_->settings.languages.empty() ? "en" : state_->settings.languages.front().code;
  return tools::activityInput(context, activity, first);
}

Json GallerySession::ownActivityInput(const std::string& activity) const {
  GalleryContext context = state_->context;
  context.now = state_->settings.now;
  context.moonEventInput.reset();
  context.onboardingInput.reset();
  const std::string first =
      state_->settings.languages.empty() ? "en" : state_->settings.languages.front().code;
  return tools::activityInput(context, activity, first);
}

void GallerySession::onProgress(std::function<void(size_t done, size_t total)> told) {
  state_->context.onProgress = std::move(told);
}

fs::path GallerySession::languageStoreRoot(const std::string& languageCode) const {
  return state_->context.outDir / ".gallery" / "stores" / languageCode;
}

Expected<GalleryDrawing> GallerySession::draw(std::ostream& progress, bool terminal) {
  State& state = *state_;
  GalleryContext& context = state.context;
  const GallerySettings& settings = state.settings;
  context.now = settings.now;
  context.timeZone = settings.timeZone;
  context.scale = settings.scale;
  context.storeRoots.clear();
  context.storeDigests.clear();
  // Languages the live page added are seeded first.
  if (platform::Status seededNow = seedLanguages(); !seededNow) return Error{seededNow.error()};
  for (const GalleryLanguage& language : settings.languages) {
    const fs::path root = languageStoreRoot(language.code);
    std::error_code error;
    fs::remove_all(root, error);
    auto digests =
        copyStoresForLanguage(sourceRoot(language.code), root, language.code, context.picturesBase);
    if (!digests) return Error{digests.error()};
    context.storeRoots[language.code] = root;
    context.storeDigests[language.code] = std::move(*digests);
  }
  if (!state.programsDigest) {
    auto inputs = inputsDigest(context.binDir);
    if (!inputs) return Error{inputs.error()};
    // The pictures served decide the affirmation and push pictures.
    std::string servedBytes;
    for (const ServedPicture& picture : state.served)
      servedBytes += picture.name + '\0' + picture.bytes;
    state.programsDigest = context.sha256Hex(*inputs + context.sha256Hex(servedBytes));
  }
  context.inputsDigest = *state.programsDigest;
  if (!state.widgets) {
    auto widgets = readCatalogue(context);
    if (!widgets) return Error{widgets.error()};
    state.widgets = std::move(*widgets);
  }
  const std::vector<GalleryJob> jobs =
      galleryJobs(context, *state.widgets, settings.languages, settings.devices);
  GalleryDrawing drawing;
  drawing.report = runGalleryJobs(context, jobs, settings.workers, progress, terminal);
  drawing.about["now"] = context.now;
  drawing.about["time zone"] = context.timeZone ? Json(*context.timeZone) : Json(nullptr);
  drawing.about["scale"] = settings.scale;
  drawing.about["data"] = state.data == GalleryData::stress ? "stress (appgroup seed-demo --stress)"
                          : state.data == GalleryData::demo ? "demo (appgroup seed-demo)"
                                                            : platform::appGroupsRoot().string();
  drawing.about["pictures"] = drawing.report.pictures.size();
  // The instant as the zone's clock shows it, "2025-01-10T10:00", for the page's picker.
  if (const auto date = platform::parseISO8601(context.now); date && context.timeZone) {
    if (const auto zone = platform::TimeZone::named(*context.timeZone)) {
      const double wall = date->unixSeconds() + zone->secondsFromGMT(*date);
      drawing.about["local time"] =
          platform::toISO8601(platform::Date::fromUnix(wall)).substr(0, 16);
    }
  }
  drawing.about["languages"] = Json::array();
  for (const GalleryLanguage& language : settings.languages)
    drawing.about["languages"].push_back(language.code);
  drawing.about["devices"] = Json::array();
  for (const std::string& device : settings.devices) drawing.about["devices"].push_back(device);
  if (auto written =
          writeGalleryFile(context.outDir / "gallery.json", galleryManifest(drawing).dump());
      !written) {
    return Error{written.error()};
  }
  return drawing;
}

Json GallerySession::names() const {
  Json names;
  Json& kinds = names["kinds"];
  for (const CatalogueWidget& widget : state_->widgets.value_or(std::vector<CatalogueWidget>{}))
    kinds[widget.kind] = widget.displayName.empty() ? widget.kind : widget.displayName;
  kinds["moon-event"] = "Moon Event";
  kinds["onboarding"] = "Onboarding";
  kinds["PushPreview"] = "Notification";
  kinds["NivoraUIShowcase"] = "Toolkit Showcase";
  names["families"] = Json{{"systemSmall", "small"},
                           {"systemMedium", "medium"},
                           {"lock-screen", "lock screen"},
                           {"expanded", "expanded"},
                           {"compact-leading", "compact leading"},
                           {"compact-trailing", "compact trailing"},
                           {"minimal", "minimal"},
                           {"screen", "screen"}};
  Json& languages = names["languages"];
  for (const platform::PackagedLanguage& language : platform::packagedLanguages())
    languages[std::string(language.code)] = std::string(language.name);
  Json& devices = names["devices"];
  for (const platform::DeviceProfile& device : platform::deviceCatalogue())
    devices[std::string(device.name)] = std::string(device.displayName);
  return names;
}

Json galleryManifest(const GalleryDrawing& drawing) {
  Json manifest;
  manifest["about"] = drawing.about;
  manifest["pictures"] = Json::array();
  for (const GalleryPicture& picture : drawing.report.pictures) {
    manifest["pictures"].push_back(toJson(picture));
  }
  return manifest;
}

}  // namespace nivora::tools
