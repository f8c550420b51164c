#include "tools/gallery/GalleryServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/bundle/Languages.h"
#include "platform/foundation/AsideFile.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DeviceCatalogue.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileWatcher.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Subprocess.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UUID.h"
#include "platform/net/server/HTTPServer.h"
#include "platform/notifications/RemoteNotification.h"
#include "tools/gallery/GalleryPage.h"
#include "tools/gallery/GalleryRecords.h"
#include "tools/push/PushDelivery.h"

namespace nivora::tools {

namespace fs = std::filesystem;
using platform::Error;
using platform::Expected;
using platform::HTTPServerRequest;
using platform::HTTPServerResponse;
using Json = platform::json::Json;
using Clock = std::chrono::steady_clock;

namespace {

// Streams held open at once; each holds one of the server's threads.
constexpr int kMaxStreams = 8;
constexpr int kServerThreads = 16;
// How long a burst of changes may go on before the gallery redraws anyway; how long a store or a
// program must be quiet before it does.
constexpr auto kMaxSettle = std::chrono::milliseconds(1500);
constexpr auto kStoreQuiet = std::chrono::milliseconds(40);
constexpr auto kProgramQuiet = std::chrono::milliseconds(400);
// Push-lab runs kept for the page to show.
constexpr int kLabRunsKept = 10;
constexpr size_t kMaxServedFile = 64 * 1024 * 1024;
// Zones the page suggests; any IANA zone is taken.
const char* const kZones[] = {"UTC",
                              "Europe/London",
                              "Europe/Berlin",
                              "Europe/Moscow",
                              "America/New_York",
                              "America/Los_Angeles",
                              "America/Sao_Paulo",
                              "Asia/Kolkata",
                              "Asia/Kathmandu",
                              "Asia/Shanghai",
                              "Asia/Seoul",
                              "Asia/Tokyo",
                              "Australia/Sydney",
                              "Pacific/Auckland",
                              "Pacific/Chatham"};

std::atomic<bool> stopRequested = false;
std::atomic<platform::FileWatcher*> signalledWatcher = nullptr;

void onStopSignal(int) {
  stopRequested = true;
  if (platform::FileWatcher* watcher = signalledWatcher.load()) watcher->wake();
}

// 244 random bits from the system's entropy source, as hexadecimal.
std::string freshToken() {
  std::string token;
  for (int i = 0; i < 2; ++i) {
    for (char c : platform::makeUUIDString())
      if (c != '-') token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return token;
}

// Compares without stopping at the first difference, so that timing tells nothing of the token.
bool sameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

HTTPServerResponse refused(int status, const std::string& reason) {
  Json body;
  body["error"] = reason;
  return HTTPServerResponse::json(status, body.dump());
}

HTTPServerResponse answered(const Json& body) { return HTTPServerResponse::json(200, body.dump()); }

// What the page sent is well formed but cannot be done (a record the widgets would not read, a
// push the service refuses): an answer that says why, not a failed request.
HTTPServerResponse declined(const std::string& reason) {
  Json body;
  body["error"] = reason;
  return answered(body);
}

// A request body that is a JSON object; the reason otherwise.
Expected<Json> objectBody(const HTTPServerRequest& request) {
  auto parsed = platform::json::parse(request.body);
  if (!parsed) return Error{"the request is not JSON: " + parsed.error()};
  if (!parsed->is_object()) return Error{"the request is not a JSON object"};
  return parsed;
}

std::string textMember(const Json& json, std::string_view key) {
  const Json& value = json[key];
  return value.is_string() ? value.get<std::string>() : "";
}

bool isCode(const std::string& text) {
  return !text.empty() && text.size() <= 64 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

// Whether a file change means what the pictures are drawn from may have changed. A store's
// readers open, close and remove its "-wal" and "-shm" files without changing anything, and
// close its database after opening it for writing: only bytes written to the database or its
// log count there.
bool meaningful(const platform::FileChange& change, bool store) {
  using Kind = platform::FileChange::Kind;
  if (change.kind == Kind::written) return false;
  const std::string name = change.path.filename().string();
  if (store) {
    if (name.ends_with("-shm") || name.ends_with("-journal")) return false;
    if (name.ends_with("-wal")) return change.kind == Kind::modified;
  }
  return true;
}

bool within(const fs::path& path, const fs::path& folder) {
  const fs::path inside = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !inside.empty() && *inside.begin() != "..";
}

std::optional<std::string> contentTypeOf(const fs::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".png") return "image/png";
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".json") return "application/json";
  return std::nullopt;
}

// The file `relative` names inside `folder`, when it is a regular file there: no ".." or hidden
// part, and no link that leads out.
std::optional<fs::path> servedFile(const fs::path& folder, const std::string& relative) {
  if (relative.empty() || relative.find('\0') != std::string::npos) return std::nullopt;
  const fs::path name(relative);
  if (name.has_root_path()) return std::nullopt;
  for (const fs::path& part : name) {
    const std::string text = part.string();
    if (text.empty() || text.front() == '.') return std::nullopt;
  }
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  if (error) return std::nullopt;
  const fs::path resolved = fs::canonical(root / name, error);
  if (error || !fs::is_regular_file(resolved, error) || !within(resolved, root))
    return std::nullopt;
  return resolved;
}

// Where a program is found on PATH; none when it is not.
std::optional<fs::path> onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    std::error_code error;
    const fs::path candidate = fs::path(folder) / program;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

class LiveGallery {
 public:
  LiveGallery(GallerySession& session, const ServeOptions& options, std::ostream& err)
      : session_(session), options_(options), err_(err), token_(freshToken()) {}

  int run(std::ostream& out);

 private:
  struct Pending {
    bool redraw = false;
    bool programs = false;
    std::optional<GallerySettings> settings;
    std::map<std::string, std::optional<Json>> activities;
  };

  bool writable() const { return session_.seeded() || options_.storeWritable; }
  // The language a request names, when the gallery draws it; the first it draws otherwise.
  std::string languageOf(const std::string& requested) const;
  // For a change: the language asked for when the gallery draws it (the first drawn one when none
  // is asked for); none for another, whose stores the gallery has not made.
  std::optional<std::string> drawnLanguage(const std::string& requested) const;
  // The records of the stores a language is drawn from, opened (and their seed kept) at first
  // use; the reason they cannot be read otherwise. Called with recordsMutex_ held.
  Expected<GalleryRecords*> recordsOf(const std::string& language);
  std::string readOnlyReason() const {
    return "The gallery draws from your own stores and only reads them: start it with "
           "--store-writable to change them, or with --demo for a store of its own.";
  }
  fs::path labFolder() const { return session_.outDir() / ".gallery" / "lab"; }

  void route(platform::HTTPServer& server);
  std::optional<HTTPServerResponse> gate(const HTTPServerRequest& request) const;

  // The loop: draws, then waits for what calls for the next draw.
  void draw();
  // Changes what the next draw covers and calls for it.
  void schedule(const std::function<void(Pending&)>& change);
  std::vector<std::string> deviceArguments(const std::string& languageCode) const;

  HTTPServerResponse page() const;
  HTTPServerResponse events();
  HTTPServerResponse file(const fs::path& folder, const std::string& prefix,
                          const HTTPServerRequest& request) const;
  HTTPServerResponse records(const HTTPServerRequest& request);
  HTTPServerResponse saveRecord(const HTTPServerRequest& request);
  // Changes a stored record of the language `body` names and calls for a redraw; the record's
  // text as stored, or why not.
  HTTPServerResponse changeRecord(
      const Json& body, const std::function<Expected<std::string>(GalleryRecords&)>& change);
  HTTPServerResponse revertRecord(const HTTPServerRequest& request);
  HTTPServerResponse saveActivity(const std::string& activity, const Json& body);
  HTTPServerResponse intent(const HTTPServerRequest& request);
  HTTPServerResponse configure(const HTTPServerRequest& request);
  HTTPServerResponse push(const HTTPServerRequest& request);
  HTTPServerResponse respond(const HTTPServerRequest& request);

  GallerySession& session_;
  const ServeOptions options_;
  std::ostream& err_;
  const std::string token_;
  int port_ = 0;
  std::unique_ptr<platform::FileWatcher> watcher_;
  // By the root of the stores they are of: with the user's stores every language has the same.
  std::map<fs::path, GalleryRecords> records_;

  // What the server's threads read and the loop writes.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int version_ = 0;
  std::string manifest_;  // gallery.json
  Json pageData_;         // the page's data, without "live"
  std::vector<std::string> failures_;
  GallerySettings settings_;  // as of the last draw
  Json activities_;           // the Live Activities' inputs, as of the last draw
  Json ownActivities_;        // the gallery's own inputs of them, as of the last draw
  bool drawing_ = false;
  size_t done_ = 0, total_ = 0;
  int progress_ = 0;  // counts progress reports, for the streams
  int streams_ = 0;
  bool stopping_ = false;
  Pending pending_;

  // Held while the languages' copies of the stores are made anew, and while the push lab copies
  // one.
  std::mutex storesMutex_;
  std::mutex recordsMutex_;
  std::mutex labMutex_;
  int labRuns_ = 0;
};

void LiveGallery::schedule(const std::function<void(Pending&)>& change) {
  {
    std::lock_guard lock(mutex_);
    change(pending_);
    pending_.redraw = true;
  }
  if (watcher_) watcher_->wake();
}

std::vector<std::string> LiveGallery::deviceArguments(const std::string& languageCode) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> arguments = {
      "--now", settings_.now, "--locale",
      std::string(platform::packagedLanguage(languageCode).locale)};
  if (settings_.timeZone) {
    arguments.push_back("--time-zone");
    arguments.push_back(*settings_.timeZone);
  }
  return arguments;
}

void LiveGallery::draw() {
  Pending pending;
  {
    std::lock_guard lock(mutex_);
    pending = std::move(pending_);
    pending_ = {};
    drawing_ = true;
    done_ = total_ = 0;
    ++progress_;
  }
  changed_.notify_all();
  if (pending.programs) session_.programsChanged();
  if (pending.settings) session_.setSettings(std::move(*pending.settings));
  for (auto& [activity, input] : pending.activities)
    session_.setActivityInput(activity, std::move(input));

  const auto started = Clock::now();
  std::ostringstream quiet;
  Expected<GalleryDrawing> drawing = Error{""};
  {
    std::lock_guard stores(storesMutex_);
    drawing = session_.draw(quiet, false);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::lock_guard lock(mutex_);
  drawing_ = false;
  settings_ = session_.settings();
  activities_["moon-event"] = session_.activityInput("moon-event");
  activities_["onboarding"] = session_.activityInput("onboarding");
  for (const char* activity : {"moon-event", "onboarding"})
    ownActivities_[activity] = session_.ownActivityInput(activity);
  if (!drawing) {
    failures_ = {drawing.error()};
    ++version_;
    err_ << "gallery: cannot draw: " << platform::oneLine(drawing.error()) << "\n" << std::flush;
  } else {
    std::string manifest = galleryManifest(*drawing).dump();
    // A draw that changed nothing (a second look at one change) is not news to the pages.
    if (manifest != manifest_ || failures_ != drawing->report.failures) ++version_;
    failures_ = drawing->report.failures;
    manifest_ = std::move(manifest);
    pageData_ = indexPageData(drawing->report.pictures, drawing->about, drawing->report.failures,
                              session_.names(), std::nullopt);
    err_ << "gallery: drawn " << drawing->report.drawn << ", kept " << drawing->report.reused
         << (failures_.empty() ? "" : ", failed " + std::to_string(failures_.size())) << " in "
         << static_cast<int>(seconds * 1000) << " ms\n"
         << std::flush;
    for (const std::string& failure : failures_)
      err_ << "gallery: not drawn: " << platform::oneLine(failure) << "\n";
  }
  changed_.notify_all();
}

std::optional<HTTPServerResponse> LiveGallery::gate(const HTTPServerRequest& request) const {
  const std::string port = std::to_string(port_);
  const std::set<std::string> hosts = {"127.0.0.1:" + port, "localhost:" + port};
  if (!hosts.contains(request.header("host"))) {
    return refused(403, "this server answers requests for http://127.0.0.1:" + port + " only");
  }
  const std::string& origin = request.header("origin");
  if (!origin.empty() && !hosts.contains(origin.starts_with("http://") ? origin.substr(7) : "")) {
    return refused(403, "requests from pages elsewhere are refused");
  }
  if (request.header("sec-fetch-site") == "cross-site") {
    return refused(403, "requests from pages elsewhere are refused");
  }
  if (request.method == "POST") {
    if (!sameSecret(request.header("x-nivora-token"), token_)) {
      return refused(403,
                     "a change needs the token of this run (X-Nivora-Token), which only "
                     "the served page has");
    }
    if (!request.header("content-type").starts_with("application/json")) {
      return refused(415, "changes are sent as JSON");
    }
  }
  return std::nullopt;
}

HTTPServerResponse LiveGallery::page() const {
  Json data;
  {
    std::lock_guard lock(mutex_);
    data = pageData_;
    data["live"]["version"] = version_;
  }
  Json& live = data["live"];
  live["token"] = token_;
  live["demo"] = session_.seeded();
  live["writable"] = writable();
  live["languages"] = Json::array();
  for (const platform::PackagedLanguage& language : platform::packagedLanguages())
    live["languages"].push_back(std::string(language.code));
  live["devices"] = Json::array();
  for (const std::string& device : platform::deviceNames(platform::DeviceSet::widgets))
    live["devices"].push_back(device);
  live["zones"] = Json::array();
  for (const char* zone : kZones) live["zones"].push_back(zone);
  live["pushSample"] = samplePushPayload(session_.picturesBase());
  live["pushShape"] =
      "A push payload as the app's server sends it: "
      "{\"aps\":{\"alert\":…,\"mutable-content\":1,…}, "
      "the app's keys beside it}, at most 4096 bytes. The service runs only for a shown alert "
      "marked mutable; then the content extension shows the expanded view.";
  HTTPServerResponse response;
  response.contentType = "text/html; charset=utf-8";
  response.body = indexPageHtml(data);
  response.headers = {
      {"Cache-Control", "no-store"},
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
       "img-src 'self' data:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
       "frame-ancestors 'none'"}};
  return response;
}

HTTPServerResponse LiveGallery::events() {
  {
    std::lock_guard lock(mutex_);
    if (streams_ >= kMaxStreams) return refused(503, "too many pages follow this gallery");
    ++streams_;
  }
  HTTPServerResponse response;
  response.contentType = "text/event-stream";
  response.headers = {{"Cache-Control", "no-store"}};
  // The slot is given back when the stream ends, or when the server drops it unrun.
  const std::shared_ptr<void> slot(nullptr, [this](void*) {
    std::lock_guard lock(mutex_);
    --streams_;
  });
  response.stream = [this, slot](const platform::HTTPStreamWriter& write) {
    int seenVersion = -1;
    int seenProgress = -1;
    for (;;) {
      std::string text;
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] {
          return stopping_ || version_ != seenVersion || progress_ != seenProgress;
        });
        if (stopping_) break;
        if (version_ != seenVersion) {
          seenVersion = version_;
          Json event;
          event["version"] = version_;
          event["failures"] = Json::array();
          for (const std::string& failure : failures_) event["failures"].push_back(failure);
          text += "event: gallery\ndata: " + event.dump() + "\n\n";
        }
        if (progress_ != seenProgress) {
          seenProgress = progress_;
          if (drawing_) {
            Json event;
            event["done"] = done_;
            event["total"] = total_;
            text += "event: drawing\ndata: " + event.dump() + "\n\n";
          }
        }
      }
      if (text.empty()) text = ": still here\n\n";
      if (!write(text)) break;
    }
  };
  return response;
}

HTTPServerResponse LiveGallery::file(const fs::path& folder, const std::string& prefix,
                                     const HTTPServerRequest& request) const {
  const std::optional<fs::path> found = servedFile(folder, request.path.substr(prefix.size()));
  const std::optional<std::string> type = found ? contentTypeOf(*found) : std::nullopt;
  if (!type) return HTTPServerResponse::text(404, "not found\n");
  const Expected<std::string> bytes = platform::readFile(*found, kMaxServedFile);
  if (!bytes) return HTTPServerResponse::text(404, "not found\n");
  HTTPServerResponse response;
  response.contentType = *type;
  response.body = *bytes;
  // Pictures are asked for by their digest: one address, one picture.
  response.headers = {
      {"Cache-Control", request.query.contains("v") ? "max-age=86400" : "no-cache"}};
  return response;
}

std::string LiveGallery::languageOf(const std::string& requested) const {
  std::lock_guard lock(mutex_);
  for (const GalleryLanguage& language : settings_.languages)
    if (language.code == requested) return requested;
  return settings_.languages.empty() ? "en" : settings_.languages.front().code;
}

std::optional<std::string> LiveGallery::drawnLanguage(const std::string& requested) const {
  if (requested.empty()) return languageOf(requested);
  std::lock_guard lock(mutex_);
  for (const GalleryLanguage& language : settings_.languages)
    if (language.code == requested) return requested;
  return std::nullopt;
}

Expected<GalleryRecords*> LiveGallery::recordsOf(const std::string& language) {
  const fs::path root = session_.sourceRoot(language);
  if (const auto found = records_.find(root); found != records_.end()) return &found->second;
  auto opened = GalleryRecords::open(root);
  if (!opened) return Error{opened.error()};
  return &records_.emplace(root, std::move(*opened)).first->second;
}

HTTPServerResponse LiveGallery::records(const HTTPServerRequest& request) {
  const auto asked = request.query.find("language");
  const std::string language = languageOf(asked == request.query.end() ? "" : asked->second);
  Json list = Json::array();
  {
    std::lock_guard lock(recordsMutex_);
    auto records = recordsOf(language);
    if (!records) return declined(records.error());
    for (const EditableRecord& record : editableRecords()) {
      Json item;
      item["key"] = record.key;
      item["title"] = record.title;
      item["description"] = record.description;
      auto text = (*records)->text(record.key);
      item["text"] = text ? *text : "";
      if (!text) item["error"] = text.error();
      item["writable"] = writable();
      item["revertible"] = true;
      list.push_back(std::move(item));
    }
  }
  Json activities;
  {
    std::lock_guard lock(mutex_);
    activities = activities_;
  }
  const struct {
    std::string activity, title, description;
  } inputs[] = {
      {"moon-event", "Moon event Live Activity",
       "Its attributes and the content state at every instant (null: sent a minute before each "
       "instant). The instants are six hours, ten minutes and nothing before eventEndDate, and "
       "stale two minutes after it."},
      {"onboarding", "Onboarding Live Activity",
       "Its attributes and its content states, one an instant."},
  };
  for (const auto& input : inputs) {
    Json item;
    item["key"] = "activity:" + input.activity;
    item["title"] = input.title;
    item["description"] = input.description;
    item["text"] = activities[input.activity].dump(2);
    item["writable"] = true;
    item["revertible"] = true;
    list.push_back(std::move(item));
  }
  Json body;
  body["language"] = language;
  // Seeded stores are each language's own; the user's are one for every language.
  body["perLanguage"] = session_.seeded();
  body["records"] = std::move(list);
  body["readOnlyReason"] = readOnlyReason();
  return answered(body);
}

HTTPServerResponse LiveGallery::saveActivity(const std::string& activity, const Json& body) {
  auto parsed = platform::json::parse(textMember(body, "text"));
  if (!parsed || !parsed->is_object() || !(*parsed)["attributes"].is_object())
    return declined("expected {\"attributes\":{…}, …} as JSON");
  std::vector<std::string> states;
  if (activity == "moon-event") {
    const Json& state = (*parsed)["state"];
    states.push_back(state.is_null() ? R"({"sentAt":1})" : state.dump());
  } else {
    const Json& list = (*parsed)["states"];
    if (!list.is_array() || list.size() == 0 || list.size() > 12)
      return declined("expected \"states\": an array of 1 to 12 content states");
    for (const Json& state : list) states.push_back(state.dump());
  }
  // The extension's own decoders say whether the platform could present it.
  for (const std::string& state : states) {
    std::vector<std::string> arguments = {
        "activity", activity, "--attributes", (*parsed)["attributes"].dump(), "--state", state};
    for (std::string& argument : deviceArguments("en")) arguments.push_back(argument);
    auto ran = platform::runProgram({.program = session_.binDir() / "NivoraWidgetExtension",
                                     .arguments = arguments,
                                     .environment = {}});
    if (!ran) return refused(500, ran.error());
    if (ran->status != 0) {
      return declined(platform::oneLine(
          ran->err.empty() ? "the extension refused it" : ran->err.substr(0, ran->err.find('\n'))));
    }
  }
  schedule([&](Pending& pending) { pending.activities[activity] = *parsed; });
  Json answer;
  answer["text"] = parsed->dump(2);
  return answered(answer);
}

HTTPServerResponse LiveGallery::saveRecord(const HTTPServerRequest& request) {
  auto body = objectBody(request);
  if (!body) return refused(400, body.error());
  const std::string key = textMember(*body, "key");
  if (key.starts_with("activity:")) {
    const std::string activity = key.substr(9);
    if (activity != "moon-event" && activity != "onboarding")
      return refused(404, "no record " + key);
    return saveActivity(activity, *body);
  }
  return changeRecord(
      *body, [&](GalleryRecords& records) { return records.save(key, textMember(*body, "text")); });
}

HTTPServerResponse LiveGallery::changeRecord(
    const Json& body, const std::function<Expected<std::string>(GalleryRecords&)>& change) {
  if (!writable()) return refused(403, readOnlyReason());
  const std::optional<std::string> language = drawnLanguage(textMember(body, "language"));
  if (!language) return declined("the gallery does not draw " + textMember(body, "language"));
  Expected<std::string> changed = Error{""};
  {
    std::lock_guard lock(recordsMutex_);
    auto records = recordsOf(*language);
    changed = records ? change(**records) : Expected<std::string>(Error{records.error()});
  }
  if (!changed) return declined(changed.error());
  schedule([](Pending&) {});
  Json answer;
  answer["text"] = *changed;
  return answered(answer);
}

HTTPServerResponse LiveGallery::revertRecord(const HTTPServerRequest& request) {
  auto body = objectBody(request);
  if (!body) return refused(400, body.error());
  const std::string key = textMember(*body, "key");
  if (key == "activity:moon-event" || key == "activity:onboarding") {
    const std::string activity = key.substr(9);
    schedule([&](Pending& pending) { pending.activities[activity] = std::nullopt; });
    // The gallery's own inputs, as the last draw made them.
    Json answer;
    {
      std::lock_guard lock(mutex_);
      answer["text"] = ownActivities_[activity].dump(2);
    }
    return answered(answer);
  }
  return changeRecord(*body, [&](GalleryRecords& records) { return records.revert(key); });
}

HTTPServerResponse LiveGallery::intent(const HTTPServerRequest& request) {
  auto body = objectBody(request);
  if (!body) return refused(400, body.error());
  const std::string name = textMember(*body, "name");
  if (!isCode(name)) return refused(400, "expected the intent's name");
  if (!writable()) return refused(403, readOnlyReason());
  // As the OS runs it when the button is pressed: the extension, on the store of the widget
  // pressed.
  const std::optional<std::string> drawn = drawnLanguage(textMember(*body, "language"));
  if (!drawn) return declined("the gallery does not draw " + textMember(*body, "language"));
  const std::string& language = *drawn;
  std::vector<std::string> arguments = {"intent", name};
  for (std::string& argument : deviceArguments(language)) arguments.push_back(argument);
  auto ran = platform::runProgram(
      {.program = session_.binDir() / "NivoraWidgetExtension",
       .arguments = arguments,
       .environment = {{"NIVORA_APP_GROUPS_DIR", session_.sourceRoot(language).string()}}});
  if (!ran) return refused(500, ran.error());
  if (ran->status != 0) return declined(platform::oneLine(ran->err));
  auto output = platform::json::parse(ran->out);
  schedule([](Pending&) {});
  Json answer;
  answer["output"] = output ? *output : Json(ran->out);
  return answered(answer);
}

HTTPServerResponse LiveGallery::configure(const HTTPServerRequest& request) {
  auto body = objectBody(request);
  if (!body) return refused(400, body.error());
  GallerySettings settings;
  {
    std::lock_guard lock(mutex_);
    settings = pending_.settings.value_or(settings_);
  }
  const Json& zoneText = (*body)["timeZone"];
  if (zoneText.is_string()) {
    if (!platform::TimeZone::named(zoneText.get<std::string>()))
      return declined("unknown time zone " + zoneText.get<std::string>());
    settings.timeZone = zoneText.get<std::string>();
  }
  if (const Json& local = (*body)["localTime"];
      local.is_string() && !local.get<std::string>().empty()) {
    // A wall time of the zone, as the page's picker gives it.
    std::string text = local.get<std::string>();
    if (text.size() == 16) text += ":00";
    const std::optional<platform::Date> wall = platform::parseISO8601(text + "Z");
    const auto zone = platform::TimeZone::named(settings.timeZone.value_or("UTC"));
    if (!wall || !zone) return declined("expected a time such as 2025-01-10T09:00");
    const int64_t unix = zone->unixSecondsOfWallTime(static_cast<int64_t>(wall->unixSeconds()));
    settings.now = platform::toISO8601(platform::Date::fromUnix(static_cast<double>(unix)));
  }
  if (const Json& languages = (*body)["languages"]; languages.is_array()) {
    std::vector<GalleryLanguage> chosen;
    for (const Json& code : languages) {
      const auto& known = galleryLanguages();
      const auto found = std::find_if(known.begin(), known.end(), [&](const GalleryLanguage& l) {
        return code.is_string() && l.code == code.get<std::string>();
      });
      if (found == known.end()) return declined("unknown language " + code.dump());
      if (std::none_of(chosen.begin(), chosen.end(),
                       [&](const GalleryLanguage& l) { return l.code == found->code; }))
        chosen.push_back(*found);
    }
    if (chosen.empty()) return declined("no language to draw");
    settings.languages = std::move(chosen);
  }
  if (const Json& devices = (*body)["devices"]; devices.is_array()) {
    std::vector<std::string> chosen;
    for (const Json& device : devices) {
      if (!device.is_string() ||
          !platform::deviceNamed(device.get<std::string>(), platform::DeviceSet::widgets))
        return declined("unknown device " + device.dump());
      if (std::find(chosen.begin(), chosen.end(), device.get<std::string>()) == chosen.end())
        chosen.push_back(device.get<std::string>());
    }
    if (chosen.empty()) return declined("no device to draw");
    settings.devices = std::move(chosen);
  }
  const std::string now = settings.now;
  schedule([&](Pending& pending) { pending.settings = settings; });
  Json answer;
  answer["now"] = now;
  return answered(answer);
}

HTTPServerResponse LiveGallery::push(const HTTPServerRequest& request) {
  auto body = objectBody(request);
  if (!body) return refused(400, body.error());
  // The stores a push reads are those of a language the gallery draws.
  const std::optional<std::string> drawn = drawnLanguage(textMember(*body, "language"));
  if (!drawn) return declined("the gallery does not draw " + textMember(*body, "language"));
  const std::string& language = *drawn;
  const std::string device = textMember(*body, "device");
  if (!platform::deviceNamed(device)) return declined("unknown device " + device);
  // The text as the page holds it, so that the push service's limit counts what was typed.
  const Json& payload = (*body)["payload"];
  const std::string text = payload.is_string() ? payload.get<std::string>() : payload.dump();
  const auto notification = platform::remoteNotificationFromPayload(text);
  if (!notification) return declined(notification.error());

  std::lock_guard lab(labMutex_);
  const int run = ++labRuns_;
  const fs::path folder = labFolder() / std::to_string(run);
  std::error_code error;
  fs::remove_all(labFolder() / std::to_string(run - kLabRunsKept), error);
  fs::remove_all(folder, error);
  fs::create_directories(folder / "attachments", error);
  if (error) return refused(500, "cannot make " + folder.string());
  {
    // The language's copy of the stores, as the last draw made it.
    std::lock_guard stores(storesMutex_);
    fs::copy(session_.languageStoreRoot(language), folder / "stores",
             fs::copy_options::recursive | fs::copy_options::skip_symlinks, error);
  }
  if (error) return refused(500, "cannot copy the stores of " + language + ": " + error.message());
  if (const platform::Status written = platform::writeFileAtomically(folder / "payload.json", text);
      !written) {
    return refused(500, written.error());
  }
  PushDelivery delivery;
  delivery.binDir = session_.binDir();
  delivery.payloadFile = folder / "payload.json";
  delivery.deliveredFile = folder / "delivered.json";
  // The expanded view is that of a shown notification; one without an alert shows nothing.
  if (notification->hasAlert) delivery.picture = folder / "expanded.png";
  delivery.serviceArguments = {"--budget", "20"};
  for (std::string& argument : deviceArguments(language))
    delivery.serviceArguments.push_back(argument);
  delivery.serviceEnvironment = {{"NIVORA_APP_GROUPS_DIR", (folder / "stores").string()},
                                 {"TMPDIR", (folder / "attachments").string()}};
  delivery.previewArguments = {"--device", device, "--wait", "20"};
  auto delivered = deliverPush(delivery);
  if (!delivered) return declined(delivered.error());
  Json answer;
  answer["service"] = delivered->service;
  answer["log"] = Json::array();
  for (const std::string& line : delivered->log) answer["log"].push_back(line);
  answer["delivered"] = delivered->request["content"];
  answer["preview"] = delivered->preview;
  const std::string base = "lab/" + std::to_string(run) + "/";
  if (!delivered->preview.is_null() && fs::is_regular_file(delivery.picture, error)) {
    answer["picture"] = base + "expanded.png?v=" + std::to_string(run);
    const platform::DeviceProfile* profile = platform::deviceNamed(device);
    answer["width"] = profile->screen.width;
  }
  for (const Json& attachment : delivered->request["content"]["attachments"]) {
    std::string url = textMember(attachment, "url");
    if (url.starts_with("file://")) url.erase(0, 7);
    if (within(url, folder)) {
      answer["attachment"] = base + fs::path(url).lexically_relative(folder).generic_string();
      break;
    }
  }
  answer["actions"] = Json::array({"open", "dismiss"});
  const bool ran = delivered->service["ran"].is_boolean() && delivered->service["ran"].get<bool>();
  answer["note"] = ran ? std::string("delivered by the service")
                       : "delivered as it came: " + textMember(delivered->service, "reason");
  return answered(answer);
}

HTTPServerResponse LiveGallery::respond(const HTTPServerRequest& request) {
  auto body = objectBody(request);
  if (!body) return refused(400, body.error());
  const std::string action = textMember(*body, "action");
  const std::string device = textMember(*body, "device");
  if (action.empty() || action.size() > 64) return refused(400, "expected an action identifier");
  if (!platform::deviceNamed(device)) return declined("unknown device " + device);
  auto ran = platform::runProgram({.program = session_.binDir() / "PushPreview",
                                   .arguments = {"respond", "--action", action, "--device", device},
                                   .environment = {}});
  if (!ran) return refused(500, ran.error());
  if (ran->status != 0) return declined(platform::oneLine(ran->err));
  auto output = platform::json::parse(ran->out);
  if (!output) return refused(500, "PushPreview printed no JSON");
  Json answer;
  answer["answer"] = (*output)["answer"];
  return answered(answer);
}

void LiveGallery::route(platform::HTTPServer& server) {
  server.gate([this](const HTTPServerRequest& request) { return gate(request); });
  const auto get = [&](const std::string& path, platform::HTTPServer::Handler handler) {
    server.route("GET", path, std::move(handler));
  };
  const auto post = [&](const std::string& path, platform::HTTPServer::Handler handler) {
    server.route("POST", path, std::move(handler));
  };
  get("/", [this](const HTTPServerRequest&) { return page(); });
  get("/index.html", [this](const HTTPServerRequest&) { return page(); });
  get("/gallery.json", [this](const HTTPServerRequest&) {
    std::lock_guard lock(mutex_);
    HTTPServerResponse response = HTTPServerResponse::json(200, manifest_);
    response.headers = {{"Cache-Control", "no-store"}};
    return response;
  });
  get("/events", [this](const HTTPServerRequest&) { return events(); });
  get("/pictures/", [this](const HTTPServerRequest& request) {
    return file(session_.outDir() / "pictures", "/pictures/", request);
  });
  get("/compare/", [this](const HTTPServerRequest& request) {
    return file(session_.outDir() / "compare", "/compare/", request);
  });
  get("/compare.html",
      [this](const HTTPServerRequest& request) { return file(session_.outDir(), "/", request); });
  get("/lab/",
      [this](const HTTPServerRequest& request) { return file(labFolder(), "/lab/", request); });
  get("/api/records", [this](const HTTPServerRequest& request) { return records(request); });
  post("/api/records", [this](const HTTPServerRequest& request) { return saveRecord(request); });
  post("/api/records/revert",
       [this](const HTTPServerRequest& request) { return revertRecord(request); });
  post("/api/intent", [this](const HTTPServerRequest& request) { return intent(request); });
  post("/api/config", [this](const HTTPServerRequest& request) { return configure(request); });
  post("/api/push", [this](const HTTPServerRequest& request) { return push(request); });
  post("/api/push/respond", [this](const HTTPServerRequest& request) { return respond(request); });
}

int LiveGallery::run(std::ostream& out) {
  {
    // What "revert to seed" puts back: the stores as they are before the page changes them.
    std::lock_guard lock(recordsMutex_);
    for (const GalleryLanguage& language : session_.settings().languages) {
      if (auto records = recordsOf(language.code); !records) {
        err_ << "gallery: " << platform::oneLine(records.error()) << "\n";
        return platform::kCannotServe;
      }
    }
  }
  auto watcher = platform::FileWatcher::make();
  if (!watcher) {
    err_ << "gallery: " << watcher.error() << "\n";
    return platform::kCannotServe;
  }
  watcher_ = std::move(*watcher);
  // From here on Ctrl-C ends the gallery in order (after the draw under way, if any).
  stopRequested = false;
  signalledWatcher = watcher_.get();
  const auto previousInt = std::signal(SIGINT, onStopSignal);
  const auto previousTerm = std::signal(SIGTERM, onStopSignal);
  const fs::path store = session_.sourcesRoot();
  const fs::path bin = session_.binDir();
  const fs::path out_dir = session_.outDir();
  // The user's own stores are watched; seeded ones are the gallery's, changed only through the
  // page, which redraws itself.
  bool storeWatched = session_.seeded();
  const auto watchStore = [&] {
    std::error_code error;
    if (!storeWatched && fs::is_directory(store, error))
      storeWatched = watcher_->watch(store, platform::FileWatcher::Depth::recursive).ok();
    return storeWatched;
  };
  watchStore();
  // Until the store's folder exists, its parent tells when it is made.
  if (!storeWatched && fs::is_directory(store.parent_path()))
    (void)watcher_->watch(store.parent_path(), platform::FileWatcher::Depth::folder);
  (void)watcher_->watch(bin, platform::FileWatcher::Depth::folder);
  if (fs::is_directory(bin / "resources"))
    (void)watcher_->watch(bin / "resources", platform::FileWatcher::Depth::recursive);

  session_.onProgress([this](size_t done, size_t total) {
    {
      std::lock_guard lock(mutex_);
      done_ = done;
      total_ = total;
      ++progress_;
    }
    changed_.notify_all();
  });
  draw();

  auto listening = platform::HTTPServer::listen(
      options_.port,
      {.maxBodyBytes = 1024 * 1024, .readTimeoutSeconds = 5, .threads = kServerThreads});
  if (!listening) {
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    signalledWatcher = nullptr;
    err_ << "gallery: " << listening.error() << "\n";
    return platform::kCannotServe;
  }
  std::unique_ptr<platform::HTTPServer> server = std::move(*listening);
  port_ = server->port();
  route(*server);
  server->start();
  const std::string url = server->origin() + "/";
  Json announced;
  announced["url"] = url;
  announced["out"] = out_dir.string();
  announced["store"] = store.string();
  announced["writable"] = writable();
  out << announced.dump() << "\n" << std::flush;
  err_ << "gallery: serving " << url << " (Ctrl-C ends it)\n" << std::flush;
  if (options_.open) {
    if (const std::optional<fs::path> opener = onPath("xdg-open")) {
      std::thread([opener = *opener, url] {
        (void)platform::runProgram({.program = opener, .arguments = {url}, .environment = {}});
      }).detach();
    } else {
      err_ << "gallery: --open: no xdg-open on PATH; open " << url << " yourself\n";
    }
  }

  while (!stopRequested) {
    bool storeChanged = false;
    bool programsChanged = false;
    const auto take = [&](const std::vector<platform::FileChange>& changes) {
      for (const platform::FileChange& change : changes) {
        if (within(change.path, out_dir)) continue;
        if (within(change.path, store) || change.path == store) {
          storeChanged |= meaningful(change, true);
        } else if (within(change.path, bin)) {
          programsChanged |= meaningful(change, false);
        } else if (!storeWatched && watchStore()) {
          storeChanged = true;
        }
      }
    };
    take(watcher_->wait(std::chrono::milliseconds(500)));
    bool requested = false;
    {
      std::lock_guard lock(mutex_);
      requested = pending_.redraw;
    }
    if (!storeChanged && !programsChanged && !requested) continue;
    // Let a burst of writes end first: a rebuild writes a program in pieces.
    const auto started = Clock::now();
    for (;;) {
      std::vector<platform::FileChange> more =
          watcher_->wait(programsChanged ? kProgramQuiet : kStoreQuiet);
      if (more.empty() || Clock::now() - started > kMaxSettle || stopRequested) break;
      take(more);
    }
    if (stopRequested) break;
    if (programsChanged) {
      std::lock_guard lock(mutex_);
      pending_.programs = true;
    }
    draw();
  }
  std::signal(SIGINT, previousInt);
  std::signal(SIGTERM, previousTerm);
  signalledWatcher = nullptr;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server->stop();
  err_ << "gallery: stopped\n";
  return platform::kServed;
}

}  // namespace

int serveGallery(GallerySession& session, const ServeOptions& options, std::ostream& out,
                 std::ostream& err) {
  LiveGallery gallery(session, options, err);
  return gallery.run(out);
}

}  // namespace nivora::tools
