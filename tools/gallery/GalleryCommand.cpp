#include "tools/gallery/GalleryCommand.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/defaults/Settings.h"
#include "platform/foundation/CacheDirectory.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DeviceCatalogue.h"
#include "platform/foundation/DeviceOptions.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Subprocess.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/Network.h"
#include "platform/net/testing/LoopbackServer.h"
#include "tools/gallery/GalleryJobs.h"
#include "tools/gallery/GalleryPage.h"
#include "tools/gallery/GalleryServer.h"
#include "tools/gallery/GallerySession.h"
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

// Where a live gallery draws when not told: a folder of the user's cache, so that the next run
// reuses what this one drew.
fs::path defaultServeFolder() {
  const fs::path cache = platform::cacheDirectory("gallery");
  return cache.empty() ? platform::temporaryDirectory() / "nivora-gallery" : cache;
}

struct Options {
  std::string out;
  bool demo = false;
  bool stress = false;
  bool strict = false;
  std::string languages = "all";
  std::string devices;
  std::optional<std::string> compare;
  bool accept = false;
  bool serve = false;
  std::optional<int> port;
  bool open = false;
  bool storeWritable = false;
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
        .flag("--accept", options.accept,
              "with --compare: make this gallery the reference (its pictures replace the "
              "reference's), as when the changes are wanted; exit 0")
        .option("--tolerance", options.tolerance,
                "how far (0-255) a pixel's component may move before it counts as changed "
                "(default 2)")
        .option("--jobs", options.jobs, "programs run at once (default: the number of cores)")
        .flag("--serve", options.serve,
              "serve the gallery live on 127.0.0.1: changes redraw what they decide and open pages "
              "follow; the page edits records, runs intents and sends pushes (--out defaults to "
              "a folder in the user's cache)")
        .option("--port", options.port, "with --serve: the port (default, or taken: a free one)")
        .flag("--open", options.open, "with --serve: open the page in the desktop's browser")
        .flag("--store-writable", options.storeWritable,
              "with --serve and without --demo: let the page change the user's own stores")
        .option("--scale", options.scale, "pixels a point: 1, 2 or 3 (default 2)")
        .deviceOptions(options.device);
    if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;
    if (options.out.empty() && options.serve) options.out = defaultServeFolder().string();
    if (options.out.empty()) return fail(err, kMalformed, "--out DIR is required");
    if (!options.serve && (options.port || options.open || options.storeWritable)) {
      return fail(err, kMalformed, "--port, --open and --store-writable go with --serve");
    }
    if (options.serve && (options.compare || options.accept)) {
      return fail(err, kMalformed, "--compare and --accept do not go with --serve");
    }
    if (options.port && (*options.port < 0 || *options.port > 65535)) {
      return fail(err, kMalformed, "--port: must be 0 to 65535");
    }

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
    const platform::Expected<platform::DeviceSettings> deviceSettings =
        line.deviceSettings(options.device);
    if (!deviceSettings) return fail(err, kMalformed, deviceSettings.error());
    if (options.accept && !options.compare) {
      return fail(err, kMalformed, "--accept needs --compare REFDIR: the gallery it replaces");
    }
    if (options.compare && !fs::is_regular_file(fs::path(*options.compare) / "gallery.json")) {
      return fail(err, kMalformed, *options.compare + " is not a gallery (no gallery.json)");
    }

    GallerySettings settings;
    settings.languages = std::move(languages);
    settings.devices = std::move(devices);
    settings.scale = scale;
    settings.workers = workers;
    settings.now = platform::toISO8601(deviceSettings->clock->now());
    settings.timeZone = deviceSettings->timeZoneIdentifier;
    const GalleryData data = options.stress ? GalleryData::stress
                             : options.demo ? GalleryData::demo
                                            : GalleryData::user;
    auto session = GallerySession::open(options.out, platform::runningProgramDirectory(), data,
                                        std::move(settings));
    if (!session) return fail(err, kCannotServe, session.error());
    if (options.serve) {
      return serveGallery(
          **session, {options.port.value_or(0), options.open, options.storeWritable}, out, err);
    }
    auto drawing = (*session)->draw(err, terminal);
    if (!drawing) return fail(err, kCannotServe, drawing.error());
    const GalleryRunReport& report = drawing->report;
    for (const std::string& failure : report.failures) {
      err << kProgram << ": not drawn: " << platform::oneLine(failure) << "\n";
    }
    const fs::path outDir = (*session)->outDir();
    const fs::path page = outDir / "index.html";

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
    std::optional<CompareSummary> compareSummary;
    if (options.compare) {
      auto compared = compareGalleries(outDir, report.pictures, *options.compare, tolerance);
      if (!compared) return fail(err, kCannotServe, compared.error());
      const fs::path comparePage = outDir / "compare.html";
      if (auto written = writeComparePage(comparePage, *compared, *options.compare, tolerance);
          !written) {
        return fail(err, kCannotServe, written.error());
      }
      Json comparison;
      comparison["page"] = comparePage.string();
      comparison["unchanged"] = compared->unchanged;
      comparison["changed"] = Json::array();
      compareSummary = CompareSummary{"compare.html", {}};
      for (const PictureChange& change : compared->changed) {
        comparison["changed"].push_back(change.id);
        compareSummary->changed.push_back(change.id);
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
    if (auto written =
            writeIndexPage(page, indexPageData(report.pictures, drawing->about, report.failures,
                                               (*session)->names(), compareSummary));
        !written) {
      return fail(err, kCannotServe, written.error());
    }
    if (options.accept && report.failures.empty()) {
      // The changes are wanted: this gallery becomes the reference.
      if (auto accepted = acceptGallery(outDir, report.pictures, *options.compare); !accepted)
        return fail(err, kCannotServe, accepted.error());
      summary["accepted"] = *options.compare;
      changed = false;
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
