#pragma once
// The gallery's work: one job a host program run (or a short chain of runs), each drawing into a
// folder of its own under the gallery, run side by side and reused when nothing that decides its
// pictures changed.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/JsonValue.h"
#include "tools/gallery/GalleryPicture.h"
#include "tools/gallery/GalleryStores.h"

namespace nivora::tools {

// A language the gallery draws in: the code the main app saves and the device locale that goes
// with it (the Live Activities and date formats follow the device).
struct GalleryLanguage {
  std::string code;    // "zht"
  std::string locale;  // "zh_TW"
};

// The languages the extension packages (platform/bundle/Languages.h), in the order the page
// lists them.
const std::vector<GalleryLanguage>& galleryLanguages();

// What every job shares.
struct GalleryContext {
  std::filesystem::path binDir;  // the host programs
  std::filesystem::path outDir;  // the gallery
  std::string now;               // the instant every program runs at (ISO-8601)
  std::optional<std::string> timeZone;
  int scale = 2;
  // Digest of the programs, their modules and the packaged resources: a new build redraws.
  std::string inputsDigest;
  // The network stack's SHA-256 (hexadecimal), which names kept jobs; the command has it before
  // any job runs.
  std::string (*sha256Hex)(std::string_view bytes) = nullptr;
  // Root of the language's copy of the stores, by language code: each job's programs run on a
  // copy of their own of it, so that no two programs share a store (one widget's picture
  // download cannot make another's timeline give up on the picture).
  std::map<std::string, std::filesystem::path> storeRoots;
  // The digests of what each language's copy holds, by language code.
  std::map<std::string, StoreDigests> storeDigests;
  // Base address of the pictures the gallery serves ("http://127.0.0.1:PORT/pictures").
  std::string picturesBase;
  // The moon-event activity's title by language code, as the demo data writes it for that
  // language (appgroup seed-demo); "Full Moon in Cancer" for a language without one.
  std::map<std::string, std::string> moonEventTitles;
  // The Live Activities' inputs when the live page set them (see activityInputs()); none: the
  // gallery's own, derived from the instant.
  std::optional<platform::json::Json> moonEventInput;
  std::optional<platform::json::Json> onboardingInput;
  // Told of every job that ends, from the job's thread; with it set, runGalleryJobs writes no
  // progress of its own.
  std::function<void(size_t done, size_t total)> onProgress;
};

// Where a job runs: the folder it draws into (made empty before) and the root of the stores its
// programs see (a copy of its own; none for a job without a language).
struct JobPlace {
  std::filesystem::path dir;
  std::filesystem::path storeRoot;
};

struct GalleryJob {
  std::string id;        // "widget/en/iphone-15/NivoraCalendarWidget-systemSmall": its folder too
  std::string label;     // what the progress line says
  std::string language;  // whose copy of the stores it draws from; empty for none
  // Everything that decides its pictures besides the inputs digest and the stored values, as text.
  std::string decidedBy;
  // The stored values its programs read, as patterns of digestOfReads (GalleryStores.h): only a
  // change of these redraws it.
  std::vector<std::string> reads;
  // Draws and gives the output to keep, files relative to the gallery folder.
  std::function<platform::Expected<platform::json::Json>(const JobPlace& place)> run;
  // The pictures in a kept output.
  std::function<std::vector<GalleryPicture>(const platform::json::Json& output)> pictures;
};

// The Live Activity inputs a gallery draws with in `language`: for "moon-event"
// {"attributes":{…},"state":…}, titled as that language's demo data titles it,
// its moments around the event's end, the state null for one sent a minute before each moment;
// for "onboarding" {"attributes":{…},"states":[…]}, a moment a state. The context's own when the
// live page set them, else the gallery's, derived from its instant.
platform::json::Json activityInput(const GalleryContext& context, const std::string& activity,
                                   const std::string& language = "en");

// The gallery's first sample push, as the app's server sends it: a localised forecast whose
// picture is at `picturesBase`/notification-1.png.
platform::json::Json samplePushPayload(const std::string& picturesBase);

// The widget kinds and families, as the extension's catalogue lists them.
struct CatalogueWidget {
  std::string kind;
  std::string displayName;  // in English: "Moon Calendar"
  std::vector<std::string> families;
};
platform::Expected<std::vector<CatalogueWidget>> readCatalogue(const GalleryContext& context);

// Every job for these languages and devices.
std::vector<GalleryJob> galleryJobs(const GalleryContext& context,
                                    const std::vector<CatalogueWidget>& widgets,
                                    const std::vector<GalleryLanguage>& languages,
                                    const std::vector<std::string>& devices);

struct GalleryRunReport {
  std::vector<GalleryPicture> pictures;  // in job order
  int drawn = 0;                         // jobs run
  int reused = 0;                        // jobs whose earlier pictures were kept
  std::vector<std::string> failures;     // "<job id>: <reason>"
};

// Runs the jobs on `workers` threads, reusing a job's pictures when its key matches the one kept
// beside them. Reports progress on `progress`: a bar when `terminal`, else a line a job.
GalleryRunReport runGalleryJobs(const GalleryContext& context, const std::vector<GalleryJob>& jobs,
                                int workers, std::ostream& progress, bool terminal);

}  // namespace nivora::tools
