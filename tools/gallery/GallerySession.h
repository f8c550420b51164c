#pragma once
// One gallery folder being drawn: its lock, the pictures served to the programs, the stores it
// draws from, and a draw that can run again and again (the live preview redraws on every change),
// each time reusing what nothing changed.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/JsonValue.h"
#include "tools/gallery/GalleryCommand.h"
#include "tools/gallery/GalleryJobs.h"

namespace nivora::tools {

// What a draw covers; the live page may change any of it between draws.
struct GallerySettings {
  std::vector<GalleryLanguage> languages;
  std::vector<std::string> devices;
  int scale = 2;
  int workers = 1;
  std::string now;  // the instant every program runs at, ISO-8601
  std::optional<std::string> timeZone;
};

// What the gallery draws from: the user's stores (only read), or throw-away stores seeded for each
// language with what the main app would store for a user of it (appgroup seed-demo), the true
// coming month or, for `stress`, the hardest real content.
enum class GalleryData { user, demo, stress };

struct GalleryDrawing {
  GalleryRunReport report;
  platform::json::Json about;  // what the page's header says: instant, zone, scale, data
};

class GallerySession {
 public:
  // Takes `outDir` (made when missing) for this session alone, serves the pictures the programs
  // download on the loopback, and seeds the stores of `data` for each language of `settings`.
  // `binDir` holds the host programs.
  static platform::Expected<std::unique_ptr<GallerySession>> open(
      const std::filesystem::path& outDir, const std::filesystem::path& binDir, GalleryData data,
      GallerySettings settings);
  ~GallerySession();
  GallerySession(const GallerySession&) = delete;
  GallerySession& operator=(const GallerySession&) = delete;

  const std::filesystem::path& outDir() const;
  const std::filesystem::path& binDir() const;
  // The root of the stores a language is drawn from: its own seeded stores, or the user's (the
  // same for every language).
  std::filesystem::path sourceRoot(const std::string& languageCode) const;
  // Whether the stores drawn from are the gallery's own (seeded), not the user's.
  bool seeded() const;
  // Where the seeded stores of every language are (the user's root when not seeded).
  std::filesystem::path sourcesRoot() const;
  // The address the served pictures are under ("http://127.0.0.1:PORT/pictures").
  const std::string& picturesBase() const;

  const GallerySettings& settings() const;
  void setSettings(GallerySettings settings);
  // The programs, their modules or the resources changed: the next draw digests them anew.
  void programsChanged();

  // The Live Activity's inputs (see activityInput() in GalleryJobs.h) from the next draw on;
  // none: the gallery's own.
  void setActivityInput(const std::string& activity, std::optional<platform::json::Json> input);
  platform::json::Json activityInput(const std::string& activity) const;
  // The gallery's own inputs of the Live Activity, whatever the page set.
  platform::json::Json ownActivityInput(const std::string& activity) const;

  // Told of every job of a draw that ends (from the job's thread); with it set, a draw writes no
  // progress of its own.
  void onProgress(std::function<void(size_t done, size_t total)> told);

  // Copies the stores for each language, then runs every job, reusing those whose key is
  // unchanged, and writes gallery.json. Fails only when nothing could be drawn (the stores or
  // programs cannot be read); a job that fails is listed in the report.
  platform::Expected<GalleryDrawing> draw(std::ostream& progress, bool terminal);

  // The names people read for the kinds, families, languages and devices the page lists
  // (`{"kinds":{"NivoraCalendarWidget":"Moon Calendar"…},"families":…}`), as of the last draw.
  platform::json::Json names() const;

  // The root of one language's copy of the stores as the last draw made it (for a program run
  // outside the jobs, such as a push sent from the page).
  std::filesystem::path languageStoreRoot(const std::string& languageCode) const;

 private:
  struct State;
  explicit GallerySession(std::unique_ptr<State> state);
  // Seeds the stores of the settings' languages that have none yet.
  platform::Status seedLanguages();
  std::unique_ptr<State> state_;
};

// gallery.json: what the draw covered and every picture.
platform::json::Json galleryManifest(const GalleryDrawing& drawing);

}  // namespace nivora::tools
