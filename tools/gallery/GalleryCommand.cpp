#include "tools/gallery/GalleryCommand.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/defaults/Settings.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DeviceCatalogue.h"
#include "platform/foundation/DeviceOptions.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Subprocess.h"
#include "platform/net/Network.h"
#include "platform/net/testing/LoopbackServer.h"
#include "tools/gallery/GalleryJobs.h"
#include "tools/gallery/GalleryPage.h"
#include "tools/gallery/GalleryStores.h"
#include "tools/gallery/SnapshotCompare.h"

namespace nivora::tools {

namespace fs = std::filesystem;
using Json = platform::json::Json;
using platform::Error;
using platform::Expected;
using platform::kCannotServe;
using platform::kMalformed;
using platform::kServed;

namespace {

constexpr std::string_view kProgram = "gallery";
// Days of demo data: the timelines look a week ahead.
constexpr int kDemoDays = 30;
// Affirmation pictures served, "affirmation-01.png" onwards.
constexpr size_t kServedAffirmations = 31;

int fail(std::ostream& err, int status, std::string_view reason) {
  return platform::reportFailure(err, kProgram, status, reason);
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream stream(text);
  for (std::string item; std::getline(stream, item, ',');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

// The codes of the packaged languages, comma-separated.
std::string languageCodes() {
  std::string codes;
  for (const GalleryLanguage& language : galleryLanguages())
    codes += (codes.empty() ? "" : ",") + language.code;
  return codes;
}

fs::path executableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path(error) : self.parent_path();
}

struct Options {
  std::string out;
  bool demo = false;
  bool stress = false;
  bool strict = false;
  std::string languages = "all";
  std::string devices;
  std::optional<std::string> compare;
  std::optional<int> tolerance;
  std::optional<int> jobs;
  std::optional<int> scale;
  platform::DeviceOptions device;
};

}  // namespace

Expected<GalleryFolderLock> lockGalleryFolder(const fs::path& outDir) {
  const fs::path work = outDir / ".gallery";
  std::error_code error;
  fs::create_directories(work, error);
  if (error) return Error{"cannot make " + work.string() + ": " + error.message()};
  const fs::path file = work / "lock";
  GalleryFolderLock lock;
  lock.fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat info {};
  if (lock.fd < 0 || ::fstat(lock.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    return Error{"cannot lock " + outDir.string() + ": " + file.string() +
                 " is not a regular file of the gallery's"};
  }
  if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return Error{"another gallery is drawing into " + outDir.string() +
                   ": wait for it to end or choose another --out"};
    }
    return Error{"cannot lock " + file.string() + ": " + std::strerror(errno)};
  }
  return lock;
}

GalleryFolderLock::~GalleryFolderLock() {
  if (fd >= 0) ::close(fd);
}

int runGallery(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               bool terminal) {
  return platform::runGuarded(kProgram, err, [&]() -> int {
    Options options;
    platform::CommandLine line(
        "Draws every widget, Live Activity, notification view and the toolkit showcase into one "
        "folder with a page (index.html), through the real host programs",
        std::string(kProgram));
    line.program()
        .option("--out", options.out, "the gallery folder (made when missing)")
        .flag("--demo", options.demo,
              "draw from a throw-away store seeded with true demo data (appgroup seed-demo) "
              "instead of the current stores")
        .flag("--stress", options.stress,
              "like --demo, with the hardest real content of each language (appgroup seed-demo "
              "--stress)")
        .flag("--strict", options.strict,
              "exit 1 when any picture carries a drawing warning (a missing glyph, a cut text, "
              "something outside its frame, a picture left out)")
        .option("--languages", options.languages,
                "saved languages, comma-separated: " + languageCodes() + " (default all)")
        .option("--devices", options.devices,
                "devices, comma-separated, or all (default " +
                    std::string(platform::kDefaultDevice) + ")")
        .option("--compare", options.compare,
                "an earlier gallery drawn with the same options: lists and shows what changed; "
                "exit 1 when anything did")
        .option("--tolerance", options.tolerance,
                "how far (0-255) a pixel's component may move before it counts as changed "
                "(default 2)")
        .option("--jobs", options.jobs, "programs run at once (default: the number of cores)")
        .option("--scale", options.scale, "pixels a point: 1, 2 or 3 (default 2)")
        .deviceOptions(options.device);
    if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;
    if (options.out.empty()) return fail(err, kMalformed, "--out DIR is required");

    std::vector<GalleryLanguage> languages;
    if (options.languages == "all") {
      languages = galleryLanguages();
    } else {
      for (const std::string& code : splitList(options.languages)) {
        const auto& known = galleryLanguages();
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const GalleryLanguage& l) { return l.code == code; });
        if (found == known.end()) return fail(err, kMalformed, "unknown language " + code);
        languages.push_back(*found);
      }
      if (languages.empty()) return fail(err, kMalformed, "--languages names no language");
    }
    const std::vector<std::string> knownDevices =
        platform::deviceNames(platform::DeviceSet::widgets);
    std::vector<std::string> devices =
        options.devices.empty()    ? std::vector<std::string>{std::string(platform::kDefaultDevice)}
        : options.devices == "all" ? knownDevices
                                   : splitList(options.devices);
    for (const std::string& device : devices) {
      if (const auto known =
              platform::deviceOption(device, platform::DeviceSet::widgets, "--devices");
          !known) {
        return fail(err, kMalformed, known.error());
      }
    }
    if (devices.empty()) return fail(err, kMalformed, "--devices names no device");
    const int tolerance = options.tolerance.value_or(2);
    if (tolerance < 0 || tolerance > 255) {
      return fail(err, kMalformed, "--tolerance: must be 0 to 255");
    }
    const int scale = options.scale.value_or(2);
    if (const platform::Status checked = platform::checkScale(scale); !checked)
      return fail(err, kMalformed, checked.error());
    const int workers =
        options.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    if (workers < 1 || workers > 256) return fail(err, kMalformed, "--jobs: must be 1 to 256");
    const platform::Expected<platform::DeviceSettings> settings =
        line.deviceSettings(options.device);
    if (!settings) return fail(err, kMalformed, settings.error());
    if (options.compare && !fs::is_regular_file(fs::path(*options.compare) / "gallery.json")) {
      return fail(err, kMalformed, *options.compare + " is not a gallery (no gallery.json)");
    }

    GalleryContext context;
    context.binDir = executableDirectory();
    std::error_code error;
    fs::create_directories(options.out, error);
    context.outDir = fs::absolute(options.out, error).lexically_normal();
    if (error || !fs::is_directory(context.outDir)) {
      return fail(err, kCannotServe, "cannot make " + options.out);
    }
    context.now = platform::toISO8601(settings->clock->now());
    context.timeZone = settings->timeZoneIdentifier;
    context.scale = scale;
    const auto network = platform::network();
    if (!network) return fail(err, kCannotServe, network.error());
    context.sha256Hex = (*network)->sha256Hex;

    // One gallery at a time in a folder: a second one would draw over the first one's pictures
    // and pages while it works.
    const fs::path work = context.outDir / ".gallery";
    auto lock = lockGalleryFolder(context.outDir);
    if (!lock) return fail(err, kCannotServe, lock.error());

    // The pictures the programs download, served on the loopback for the gallery's life.
    fs::remove_all(work / "stores", error);
    fs::remove_all(work / "served", error);
    auto served = drawServedPictures(work / "served");
    if (!served) return fail(err, kCannotServe, served.error());
    platform::testing::LoopbackServer server;
    if (!server.ok()) return fail(err, kCannotServe, "cannot listen on the loopback");
    std::vector<const ServedPicture*> backgrounds;
    for (const ServedPicture& picture : *served) {
      server.serve("/pictures/" + picture.name, 200, picture.bytes, "image/png");
      if (picture.name.starts_with("affirmation-")) backgrounds.push_back(&picture);
    }
    // Demo affirmations name "affirmation-NN.png", one a record: the backgrounds take turns.
    for (size_t n = backgrounds.size() + 1; n <= kServedAffirmations; ++n) {
      const std::string name = (n < 10 ? "affirmation-0" : "affirmation-") + std::to_string(n);
      server.serve("/pictures/" + name + ".png", 200,
                   backgrounds[(n - 1) % backgrounds.size()]->bytes, "image/png");
    }
    context.picturesBase = server.url("/pictures");

    const bool demo = options.demo || options.stress;
    for (const GalleryLanguage& language : languages) {
      // Demo data: what the main app stores for a user of each language, seeded apart.
      fs::path source = platform::appGroupsRoot();
      if (demo) {
        source = work / "stores" / "demo" / language.code;
        std::vector<std::string> arguments = {"seed-demo",
                                              "--days",
                                              std::to_string(kDemoDays),
                                              "--pictures",
                                              context.picturesBase,
                                              "--now",
                                              context.now,
                                              "--time-zone",
                                              *context.timeZone,
                                              "--language",
                                              language.code};
        if (options.stress) arguments.push_back("--stress");
        auto seeded =
            platform::runProgram({.program = context.binDir / "appgroup",
                                  .arguments = arguments,
                                  .environment = {{"NIVORA_APP_GROUPS_DIR", source.string()}}});
        if (!seeded) return fail(err, kCannotServe, seeded.error());
        if (seeded->status != 0) {
          return fail(err, kCannotServe, "appgroup seed-demo: " + seeded->err);
        }
        if (auto printed = platform::json::parse(seeded->out); printed && printed->is_object()) {
          const Json& title = (*printed)["moonEvent"]["eventTitle"];
          if (title.is_string()) context.moonEventTitles[language.code] = title.get<std::string>();
        }
      }
      const fs::path root = work / "stores" / language.code;
      auto digest = copyStoresForLanguage(source, root, language.code, context.picturesBase);
      if (!digest) return fail(err, kCannotServe, digest.error());
      context.storeRoots[language.code] = root;
      context.storeDigests[language.code] = *digest;
    }
    auto inputs = inputsDigest(context.binDir);
    if (!inputs) return fail(err, kCannotServe, inputs.error());
    // The pictures served decide the affirmation and push pictures.
    std::string servedBytes;
    for (const ServedPicture& picture : *served) servedBytes += picture.name + '\0' + picture.bytes;
    context.inputsDigest = context.sha256Hex(*inputs + context.sha256Hex(servedBytes));

    auto widgets = readCatalogue(context);
    if (!widgets) return fail(err, kCannotServe, widgets.error());
    const std::vector<GalleryJob> jobs = galleryJobs(context, *widgets, languages, devices);
    GalleryRunReport report = runGalleryJobs(context, jobs, workers, err, terminal);
    for (const std::string& failure : report.failures) {
      err << kProgram << ": not drawn: " << platform::oneLine(failure) << "\n";
    }

    Json about;
    about["now"] = context.now;
    about["time zone"] = *context.timeZone;
    about["scale"] = scale;
    about["data"] = options.stress ? "stress (appgroup seed-demo --stress)"
                    : options.demo ? "demo (appgroup seed-demo)"
                                   : platform::appGroupsRoot().string();
    about["pictures"] = report.pictures.size();
    Json manifest;
    manifest["about"] = about;
    manifest["pictures"] = Json::array();
    for (const GalleryPicture& picture : report.pictures) {
      manifest["pictures"].push_back(toJson(picture));
    }
    if (auto written = writeGalleryFile(context.outDir / "gallery.json", manifest.dump());
        !written) {
      return fail(err, kCannotServe, written.error());
    }
    const fs::path page = context.outDir / "index.html";
    if (auto written = writeIndexPage(page, report.pictures, about, report.failures); !written) {
      return fail(err, kCannotServe, written.error());
    }

    Json summary;
    summary["page"] = page.string();
    summary["pictures"] = report.pictures.size();
    summary["drawn"] = report.drawn;
    summary["reused"] = report.reused;
    summary["failed"] = Json::array();
    for (const std::string& failure : report.failures) summary["failed"].push_back(failure);
    Json warned = Json::array();
    for (const GalleryPicture& picture : report.pictures) {
      if (!picture.warnings.empty()) warned.push_back(picture.id);
    }
    const bool anyWarning = !warned.empty();
    summary["withWarnings"] = std::move(warned);
    bool changed = false;
    if (options.compare) {
      auto compared =
          compareGalleries(context.outDir, report.pictures, *options.compare, tolerance);
      if (!compared) return fail(err, kCannotServe, compared.error());
      const fs::path comparePage = context.outDir / "compare.html";
      if (auto written = writeComparePage(comparePage, *compared, *options.compare, tolerance);
          !written) {
        return fail(err, kCannotServe, written.error());
      }
      Json comparison;
      comparison["page"] = comparePage.string();
      comparison["unchanged"] = compared->unchanged;
      comparison["changed"] = Json::array();
      for (const PictureChange& change : compared->changed) {
        comparison["changed"].push_back(change.id);
      }
      comparison["added"] = Json::array();
      for (const GalleryPicture& picture : compared->added) {
        comparison["added"].push_back(picture.id);
      }
      comparison["removed"] = Json::array();
      for (const GalleryPicture& picture : compared->removed) {
        comparison["removed"].push_back(picture.id);
      }
      summary["compare"] = std::move(comparison);
      changed = compared->anyChange();
    }
    out << summary.dump() << "\n";
    if (!report.failures.empty()) return kCannotServe;
    if (options.strict && anyWarning) {
      err << kProgram << ": --strict: pictures with drawing warnings (see \"withWarnings\")\n";
      return kCannotServe;
    }
    return changed ? kCannotServe : kServed;
  });
}

}  // namespace nivora::tools
