#include "tools/gallery/GalleryJobs.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "NivoraWidgetExtension/Records/StoreKeys.h"
#include "platform/bundle/Languages.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DeviceCatalogue.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Subprocess.h"
#include "tools/gallery/GalleryPage.h"
#include "tools/gallery/GalleryStores.h"
#include "tools/push/PushDelivery.h"

namespace nivora::tools {

namespace fs = std::filesystem;
using platform::Error;
using platform::Expected;
using Json = platform::json::Json;

const std::vector<GalleryLanguage>& galleryLanguages() {
  static const std::vector<GalleryLanguage> languages = [] {
    std::vector<GalleryLanguage> list;
    for (const platform::PackagedLanguage& language : platform::packagedLanguages())
      list.push_back({std::string(language.code), std::string(language.locale)});
    return list;
  }();
  return languages;
}

namespace {

constexpr size_t kMaxKeptOutput = 64 * 1024 * 1024;

// One host program run as the OS starts it: on the job's stores, at the gallery's instant.
struct HostRun {
  std::string program;
  std::vector<std::string> arguments;
  std::filesystem::path storeRoot;  // empty: the program reads no store
};

std::vector<std::string> deviceArguments(const GalleryContext& context,
                                         const GalleryLanguage& language) {
  std::vector<std::string> arguments{"--now", context.now, "--locale", language.locale};
  if (context.timeZone) {
    arguments.push_back("--time-zone");
    arguments.push_back(*context.timeZone);
  }
  return arguments;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& part : texts) text += part + '\n';
  return text;
}

// The first line of a failed run's error stream, or its status.
std::string failureOf(const std::string& program, const platform::ProgramOutcome& outcome) {
  std::string reason = outcome.err.substr(0, outcome.err.find('\n'));
  if (reason.empty()) reason = program + " ended with status " + std::to_string(outcome.status);
  return reason;
}

Expected<platform::ProgramOutcome> run(const GalleryContext& context, const HostRun& host) {
  platform::ProgramRun run;
  run.program = context.binDir / host.program;
  run.arguments = host.arguments;
  if (!host.storeRoot.empty()) run.environment["NIVORA_APP_GROUPS_DIR"] = host.storeRoot.string();
  auto ran = platform::runProgram(run);
  if (!ran) return Error{ran.error()};
  if (ran->status != 0) return Error{failureOf(host.program, *ran)};
  return ran;
}

Expected<Json> parsedOutput(std::string_view text, const std::string& program) {
  auto parsed = platform::json::parse(text);
  if (!parsed) return Error{program + " printed no JSON document: " + parsed.error()};
  return parsed;
}

// A path the host printed, relative to the gallery folder.
std::string relativeFile(const GalleryContext& context, const Json& file) {
  if (!file.is_string()) return "";
  return fs::path(file.get<std::string>()).lexically_relative(context.outDir).generic_string();
}

// A member of an object; null for a missing one or when `json` is no object.
const Json& member(const Json& json, std::string_view key) {
  static const Json null;
  return json.is_object() ? json[key] : null;
}

double number(const Json& json, std::string_view key) {
  const Json& value = member(json, key);
  return value.is_number() ? value.get<double>() : 0;
}

std::string text(const Json& json, std::string_view key) {
  const Json& value = member(json, key);
  return value.is_string() ? value.get<std::string>() : "";
}

std::string twoDigits(int position) {
  return (position < 10 ? "0" : "") + std::to_string(position);
}

// A strip of pictures: a widget's timeline, a presentation through its instants...
struct Strip {
  std::string section, kind, family, language, device;
  std::string id() const {
    return section + "/" + kind + "/" + family + "/" + language + "/" + device;
  }
};

// The picture at `position` of the strip, from what a host printed of it: "file", "width",
// "height" (points) and "tapTargets".
GalleryPicture pictureIn(const Strip& strip, int position, std::string moment, const Json& drawn,
                         Json model) {
  GalleryPicture picture;
  picture.strip = strip.id();
  picture.id = picture.strip + "/" + twoDigits(position);
  picture.section = strip.section;
  picture.kind = strip.kind;
  picture.family = strip.family;
  picture.language = strip.language;
  picture.device = strip.device;
  picture.moment = std::move(moment);
  picture.position = position;
  picture.file = text(drawn, "file");
  picture.width = number(drawn, "width");
  picture.height = number(drawn, "height");
  if (const Json& taps = member(drawn, "tapTargets"); taps.is_array()) picture.tapTargets = taps;
  if (const Json& warnings = member(drawn, "warnings"); warnings.is_array()) {
    picture.warnings = warnings;
  }
  picture.model = std::move(model);
  return picture;
}

// ---- widgets ------------------------------------------------------------------------------

// The stored values each widget's timeline reads (besides the saved language, which the copy of
// the stores sets): a change of anything else leaves its pictures as they are. A kind this list
// does not know reads everything.
std::vector<std::string> widgetReads(const std::string& kind) {
  const std::string widgets = widgetSuiteName() + "/";
  using namespace nivora::SharedStoreKey;
  if (kind == "NivoraCalendarWidget") return {widgets + std::string(calendarDatesWidgetData)};
  if (kind == "NivoraAffirmationsWidget") {
    return {widgets + std::string(affirmationsWidgetData),
            widgets + std::string(firstWidgetAffirmationLoadDate),
            widgets + std::string(affirmationImageFetchAttemptPrefix) + "*",
            widgets + "WidgetAffirmationImages/*"};
  }
  if (kind == "NivoraTransitsWidget") {
    return {widgets + std::string(transitsWidgetData),
            widgets + std::string(transitsWidgetPagerCounter)};
  }
  return {widgets + "*", standardSuiteName() + "/*"};
}

GalleryJob widgetJob(const GalleryContext& context, const std::string& kind,
                     const std::string& family, const GalleryLanguage& language,
                     const std::string& device) {
  GalleryJob job;
  job.id = "widget/" + language.code + "/" + device + "/" + kind + "-" + family;
  job.label = kind + " " + family + " · " + language.code + " · " + device;
  std::vector<std::string> arguments = {"timeline", "--kind",  kind,
                                        "--family", family,    "--device",
                                        device,     "--scale", std::to_string(context.scale)};
  for (std::string& argument : deviceArguments(context, language)) arguments.push_back(argument);
  job.language = language.code;
  job.decidedBy = joined(arguments);
  job.reads = widgetReads(kind);
  job.run = [&context, arguments](const JobPlace& place) -> Expected<Json> {
    std::vector<std::string> all = arguments;
    all.push_back("--render");
    all.push_back(place.dir.string());
    auto ran = run(context, {"NivoraWidgetExtension", all, place.storeRoot});
    if (!ran) return Error{ran.error()};
    auto output = parsedOutput(ran->out, "NivoraWidgetExtension");
    if (!output) return output;
    Json kept = Json::array();
    if (const Json& entries = member(*output, "entries"); entries.is_array()) {
      for (const Json& entry : entries) {
        const Json& render = member(entry, "render");
        Json item;
        item["date"] = member(entry, "date");
        item["viewModel"] = member(entry, "viewModel");
        item["file"] = relativeFile(context, member(render, "file"));
        item["width"] = member(render, "width");
        item["height"] = member(render, "height");
        item["tapTargets"] = member(render, "tapTargets");
        if (render.contains("warnings")) item["warnings"] = member(render, "warnings");
        kept.push_back(std::move(item));
      }
    }
    Json result;
    result["entries"] = std::move(kept);
    result["policy"] = member(*output, "policy");
    return result;
  };
  job.pictures = [kind, family, language, device](const Json& output) {
    std::vector<GalleryPicture> pictures;
    const Strip strip{"widget", kind, family, language.code, device};
    for (const Json& entry : member(output, "entries")) {
      pictures.push_back(pictureIn(strip, static_cast<int>(pictures.size()), text(entry, "date"),
                                   entry, member(entry, "viewModel")));
    }
    return pictures;
  };
  return job;
}

// ---- Live Activities ------------------------------------------------------------------------

struct ActivityMoment {
  std::string name;  // what the page says
  double offset;     // seconds from the event
  bool stale;
};

const std::vector<ActivityMoment>& activityMoments() {
  static const std::vector<ActivityMoment> moments = {
      {"6 hours before", -6 * 3600.0, false},
      {"10 minutes before", -600.0, false},
      {"at the event", 0, false},
      {"stale, 2 minutes after", 120, true},
  };
  return moments;
}

// The presentations in the order the host prints them, with the names of their files.
const std::vector<std::pair<std::string, std::string>>& presentations() {
  static const std::vector<std::pair<std::string, std::string>> names = {
      {"lockScreen", "lock-screen"},
      {"expanded", "expanded"},
      {"compactLeading", "compact-leading"},
      {"compactTrailing", "compact-trailing"},
      {"minimal", "minimal"},
  };
  return names;
}

std::optional<double> secondsSinceReference(const std::string& iso) {
  auto date = platform::parseISO8601(iso);
  if (!date) return std::nullopt;
  return date->secondsSinceReferenceDate;
}

// The moon event's end when the inputs name none: six hours after the gallery's instant.
double defaultEventDate(const GalleryContext& context) {
  return secondsSinceReference(context.now).value_or(0) + 6 * 3600;
}

}  // namespace

Json activityInput(const GalleryContext& context, const std::string& activity,
                   const std::string& language) {
  if (activity == "moon-event") {
    if (context.moonEventInput) return *context.moonEventInput;
    Json attributes;
    attributes["eventId"] = "gallery-full-moon";
    attributes["eventType"] = "full_moon";
    const auto title = context.moonEventTitles.find(language);
    attributes["eventTitle"] =
        title == context.moonEventTitles.end() ? "Full Moon in Cancer" : title->second;
    attributes["eventEndDate"] = defaultEventDate(context);
    Json input;
    input["attributes"] = std::move(attributes);
    input["state"] = nullptr;
    return input;
  }
  if (context.onboardingInput) return *context.onboardingInput;
  Json input;
  input["attributes"]["sessionId"] = "gallery";
  input["attributes"]["startDate"] = 0;
  input["states"] = Json::array();
  for (int step : {1, 3}) {
    Json state;
    state["progress"] = step / 4.0;
    state["currentStep"] = step;
    state["totalSteps"] = 4;
    input["states"].push_back(std::move(state));
  }
  return input;
}

namespace {

// One activity drawn at several instants: each a host run into a folder of its own.
GalleryJob activityJob(const GalleryContext& context, const std::string& activity,
                       const GalleryLanguage& language, const std::string& device) {
  GalleryJob job;
  job.id = "activity/" + language.code + "/" + device + "/" + activity;
  job.label = activity + " activity · " + language.code + " · " + device;
  struct Moment {
    std::string name;
    std::vector<std::string> arguments;
  };
  std::vector<Moment> moments;
  const Json input = activityInput(context, activity, language.code);
  const Json& attributes = member(input, "attributes");
  if (activity == "moon-event") {
    const Json& end = member(attributes, "eventEndDate");
    const double event = end.is_number() ? end.get<double>() : defaultEventDate(context);
    const Json& state = member(input, "state");
    for (const ActivityMoment& moment : activityMoments()) {
      const double at = event + moment.offset;
      std::vector<std::string> arguments = {
          "activity",
          "moon-event",
          "--attributes",
          attributes.dump(),
          "--state",
          state.is_null() ? R"({"sentAt":)" + Json(at - 60).dump() + "}" : state.dump()};
      if (moment.stale) arguments.push_back("--stale");
      std::vector<std::string> device_ = deviceArguments(context, language);
      device_[1] = platform::toISO8601(platform::Date{at});
      arguments.insert(arguments.end(), device_.begin(), device_.end());
      moments.push_back({moment.name, std::move(arguments)});
    }
  } else {
    const Json& states = member(input, "states");
    for (size_t i = 0; states.is_array() && i < states.size(); ++i) {
      const Json& state = states[i];
      std::vector<std::string> arguments = {"activity",        "onboarding", "--attributes",
                                            attributes.dump(), "--state",    state.dump()};
      for (std::string& argument : deviceArguments(context, language)) {
        arguments.push_back(argument);
      }
      const Json& step = member(state, "currentStep");
      const Json& steps = member(state, "totalSteps");
      std::string name = "state " + std::to_string(i + 1);
      if (step.is_number() && steps.is_number())
        name = "step " + step.dump() + " of " + steps.dump();
      moments.push_back({std::move(name), std::move(arguments)});
    }
  }
  for (const Moment& moment : moments) job.decidedBy += joined(moment.arguments);
  job.decidedBy += device + "\n" + std::to_string(context.scale);
  job.language = language.code;
  job.run = [&context, moments, device](const JobPlace& place) -> Expected<Json> {
    Json kept = Json::array();
    for (size_t i = 0; i < moments.size(); ++i) {
      std::vector<std::string> arguments = moments[i].arguments;
      const fs::path folder = place.dir / twoDigits(static_cast<int>(i));
      for (const std::string& argument :
           {std::string("--render"), folder.string(), std::string("--device"), device,
            std::string("--scale"), std::to_string(context.scale)}) {
        arguments.push_back(argument);
      }
      auto ran = run(context, {"NivoraWidgetExtension", arguments, place.storeRoot});
      if (!ran) return Error{ran.error()};
      auto output = parsedOutput(ran->out, "NivoraWidgetExtension");
      if (!output) return output;
      Json item;
      item["moment"] = moments[i].name;
      item["values"] = member(*output, "values");
      Json shown = Json::object();
      for (const auto& [name, file] : presentations()) {
        Json presentation = member(member(*output, "presentations"), name);
        if (!presentation.is_object()) continue;
        presentation["file"] = relativeFile(context, presentation["file"]);
        shown[name] = std::move(presentation);
      }
      item["presentations"] = std::move(shown);
      kept.push_back(std::move(item));
    }
    Json result;
    result["moments"] = std::move(kept);
    return result;
  };
  job.pictures = [activity, language, device](const Json& output) {
    std::vector<GalleryPicture> pictures;
    for (const auto& [name, file] : presentations()) {
      const Strip strip{"activity", activity, file, language.code, device};
      int position = 0;
      for (const Json& moment : member(output, "moments")) {
        const Json& presentation = member(member(moment, "presentations"), name);
        if (!presentation.is_object()) continue;
        pictures.push_back(pictureIn(strip, position++, text(moment, "moment"), presentation,
                                     member(moment, "values")));
      }
    }
    return pictures;
  };
  return job;
}

// ---- notifications --------------------------------------------------------------------------

// Texts of a sample push in every language, as the server sends them ("t_<code>", "b_<code>").
struct SampleTexts {
  std::string code, title, body;
};

const std::vector<SampleTexts>& fullMoonTexts() {
  static const std::vector<SampleTexts> texts = {
      {"en", "Full Moon in Cancer", "Tonight the Moon is full: a good evening to let go."},
      {"fr", "Pleine lune en Cancer",
       "Ce soir, la Lune est pleine : un bon moment pour lâcher prise."},
      {"de", "Vollmond im Krebs", "Heute Nacht ist Vollmond: ein guter Abend zum Loslassen."},
      {"es", "Luna llena en Cáncer", "Esta noche hay luna llena: buen momento para soltar."},
      {"it", "Luna piena in Cancro",
       "Stanotte c'è la luna piena: una buona sera per lasciar andare."},
      {"ru", "Полнолуние в Раке", "Сегодня полнолуние: хороший вечер, чтобы отпустить лишнее."},
      {"ko", "게자리 보름달", "오늘 밤은 보름달이에요. 내려놓기 좋은 저녁입니다."},
      {"zh", "巨蟹座满月", "今晚是满月：适合放下的夜晚。"},
      {"zht", "巨蟹座滿月", "今晚是滿月：適合放下的夜晚。"},
      {"pt", "Lua cheia em Caranguejo",
       "Esta noite a Lua está cheia: uma boa noite para deixar ir."},
  };
  return texts;
}

// A sample push: its name and the payload the server sends.
struct SamplePush {
  std::string name;
  Json payload;
};

// The sample pushes: a localised forecast with a picture, and a push the OS delivers as it came
// (not mutable) whose picture only the content extension shows.
std::vector<SamplePush> samplePushes(const std::string& picturesBase) {
  Json forecast;
  forecast["aps"] = {{"alert", {{"title", "Full Moon"}, {"body", "Tonight"}}},
                     {"mutable-content", 1}};
  forecast["category"] = "forecast";
  for (const SampleTexts& texts : fullMoonTexts()) {
    forecast["t_" + texts.code] = texts.title;
    forecast["b_" + texts.code] = texts.body;
  }
  forecast["image_url"] = picturesBase + "/notification-1.png";
  forecast["image"] = picturesBase + "/notification-1.png";
  Json plain;
  plain["aps"] = {
      {"alert", {{"title", "The Moon enters Leo"}, {"body", "A warm, expressive day begins."}}}};
  plain["image"] = picturesBase + "/notification-2.png";
  return {{"gallery-forecast", std::move(forecast)}, {"gallery-plain", std::move(plain)}};
}

// The PNG's size in pixels from its header; none for anything else.
std::optional<std::pair<int, int>> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  if (header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return std::nullopt;
  auto big = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return std::pair{big(16), big(20)};
}

GalleryJob notificationJob(const GalleryContext& context, const GalleryLanguage& language,
                           const std::string& device) {
  GalleryJob job;
  job.id = "notification/" + language.code + "/" + device + "/preview";
  job.label = "notifications · " + language.code + " · " + device;
  const std::vector<SamplePush> pushes = samplePushes(context.picturesBase);
  // The server's port changes from run to run; the pictures it serves do not.
  for (const SamplePush& push : samplePushes("PICTURES"))
    job.decidedBy += push.payload.dump() + "\n";
  job.decidedBy += joined(deviceArguments(context, language)) + device + "\n";
  job.language = language.code;
  job.reads = {pushSuiteName() + "/*"};
  job.run = [&context, pushes, language, device](const JobPlace& place) -> Expected<Json> {
    const fs::path& dir = place.dir;
    Json kept = Json::array();
    for (size_t i = 0; i < pushes.size(); ++i) {
      const std::string n = twoDigits(static_cast<int>(i));
      PushDelivery delivery;
      delivery.binDir = context.binDir;
      delivery.payloadFile = dir / (n + "-payload.json");
      delivery.deliveredFile = dir / (n + "-delivered.json");
      delivery.picture = dir / (n + "-preview.png");
      if (auto written = writeGalleryFile(delivery.payloadFile, pushes[i].payload.dump());
          !written) {
        return Error{written.error()};
      }
      // The service extension: its attachments go to a folder of the job's.
      const fs::path attachments = dir / (n + "-attachments");
      fs::create_directories(attachments);
      delivery.serviceArguments = {"--budget", "20"};
      for (std::string& argument : deviceArguments(context, language)) {
        delivery.serviceArguments.push_back(argument);
      }
      delivery.serviceEnvironment = {{"NIVORA_APP_GROUPS_DIR", place.storeRoot.string()},
                                     {"TMPDIR", attachments.string()}};
      delivery.previewArguments = {"--device", device, "--wait", "20"};
      auto delivered = deliverPush(delivery);
      if (!delivered) return Error{delivered.error()};
      const Json& content = member(delivered->request, "content");
      Json attachmentFiles = Json::array();
      if (const Json& list = member(content, "attachments"); list.is_array()) {
        for (const Json& attachment : list) {
          std::string url = text(attachment, "url");
          if (url.starts_with("file://")) url.erase(0, 7);
          attachmentFiles.push_back(relativeFile(context, url));
        }
      }
      Json item;
      item["sample"] = pushes[i].name;
      item["payload"] = pushes[i].payload;
      item["service"] = delivered->service;
      item["delivered"] = content;
      item["attachments"] = std::move(attachmentFiles);
      item["preview"] = delivered->preview;
      if (delivered->preview.contains("warnings"))
        item["warnings"] = member(delivered->preview, "warnings");
      item["file"] = relativeFile(context, delivery.picture.string());
      const auto pixels = pngSize(delivery.picture);
      const platform::DeviceProfile* profile = platform::deviceNamed(device);
      const double width = profile ? profile->screen.width : 0;
      item["width"] = width;
      item["height"] = pixels && pixels->first > 0 ? width * pixels->second / pixels->first : 0.0;
      kept.push_back(std::move(item));
    }
    Json result;
    result["samples"] = std::move(kept);
    return result;
  };
  job.pictures = [language, device](const Json& output) {
    std::vector<GalleryPicture> pictures;
    const Strip strip{"notification", "PushPreview", "expanded", language.code, device};
    for (const Json& sample : member(output, "samples")) {
      Json model = sample;
      model.erase("file");
      pictures.push_back(pictureIn(strip, static_cast<int>(pictures.size()), text(sample, "sample"),
                                   sample, std::move(model)));
    }
    return pictures;
  };
  return job;
}

// ---- the toolkit --------------------------------------------------------------------------

GalleryJob showcaseJob(const GalleryContext& context, const std::string& device) {
  GalleryJob job;
  job.id = "toolkit/" + device + "/NivoraUIShowcase";
  job.label = "toolkit showcase · " + device;
  job.decidedBy = device + "\n" + context.now;
  job.run = [&context, device](const JobPlace& place) -> Expected<Json> {
    const fs::path picture = place.dir / "showcase.png";
    auto ran =
        run(context, {"NivoraUIShowcase",
                      {"--device", device, "--now", context.now, "--render", picture.string()},
                      {}});
    if (!ran) return Error{ran.error()};
    auto output = parsedOutput(ran->out, "NivoraUIShowcase");
    if (!output) return output;
    Json result = *output;
    result["file"] = relativeFile(context, picture.string());
    return result;
  };
  job.pictures = [device](const Json& output) {
    Json drawn = member(output, "screen");
    drawn["file"] = member(output, "file");
    if (output.contains("warnings")) drawn["warnings"] = member(output, "warnings");
    Json model = output;
    model.erase("file");
    return std::vector<GalleryPicture>{
        pictureIn({"toolkit", "NivoraUIShowcase", "screen", "-", device}, 0, text(output, "model"),
                  drawn, std::move(model))};
  };
  return job;
}

// ---- running ------------------------------------------------------------------------------

std::string keyOf(const GalleryContext& context, const GalleryJob& job) {
  std::string stored;
  if (!job.language.empty()) {
    const auto found = context.storeDigests.find(job.language);
    stored = digestOfReads(found == context.storeDigests.end() ? StoreDigests{} : found->second,
                           job.reads);
  }
  return context.sha256Hex(context.inputsDigest + "\n" + job.id + "\n" + job.decidedBy + "\n" +
                           stored);
}

fs::path keptFile(const GalleryContext& context, const GalleryJob& job) {
  return context.outDir / ".gallery" / "jobs" / (context.sha256Hex(job.id) + ".json");
}

// What a job drew: its output and the digest of each of its pictures' files.
struct JobResult {
  Json output;
  Json digests = Json::object();  // file (relative to the gallery folder) -> SHA-256
};

// The digests of the pictures' files; an error when one cannot be read.
Expected<Json> pictureDigests(const GalleryContext& context,
                              const std::vector<GalleryPicture>& pictures) {
  Json digests = Json::object();
  for (const GalleryPicture& picture : pictures) {
    if (picture.file.empty() || digests.contains(picture.file)) continue;
    const Expected<std::string> bytes =
        platform::readFile(context.outDir / picture.file, kMaxKeptOutput);
    if (!bytes) return Error{"cannot read " + picture.file + ": " + bytes.error()};
    digests[picture.file] = context.sha256Hex(*bytes);
  }
  return digests;
}

// What an earlier run of the job kept, when its key matches and its pictures are all still
// there.
std::optional<JobResult> reusable(const GalleryContext& context, const GalleryJob& job,
                                  const std::string& key) {
  const Expected<std::string> contents = platform::readFile(keptFile(context, job), kMaxKeptOutput);
  if (!contents) return std::nullopt;
  auto kept = platform::json::parse(*contents);
  if (!kept || !kept->is_object() || text(*kept, "key") != key || !kept->contains("output")) {
    return std::nullopt;
  }
  const Json& digests = (*kept)["digests"];
  for (const GalleryPicture& picture : job.pictures((*kept)["output"])) {
    std::error_code error;
    if (picture.file.empty() || !fs::is_regular_file(context.outDir / picture.file, error) ||
        !digests[picture.file].is_string()) {
      return std::nullopt;
    }
  }
  return JobResult{(*kept)["output"], digests};
}

// A fresh copy of the folder `from` (regular files and folders only) at `to`; Json() on success,
// for the caller's chain of steps.
Expected<Json> copyFolder(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::remove_all(to, error);
  fs::create_directories(to, error);
  if (!error)
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_symlinks, error);
  if (error) return Error{"cannot copy the stores to " + to.string() + ": " + error.message()};
  return Json();
}

class Progress {
 public:
  Progress(std::ostream& out, bool terminal, size_t total,
           std::function<void(size_t done, size_t total)> told)
      : out_(out), terminal_(terminal), total_(total), told_(std::move(told)) {}

  void finished(const std::string& label, std::string_view how) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (told_) {
      told_(done_, total_);
    } else if (terminal_) {
      constexpr int kWidth = 30;
      const int filled = static_cast<int>(kWidth * done_ / std::max<size_t>(total_, 1));
      std::string shown = label.substr(0, 48);
      out_ << "\r\033[K[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
           << done_ << "/" << total_ << " " << how << " " << shown << std::flush;
      if (done_ == total_) out_ << "\n";
    } else {
      out_ << "gallery: [" << done_ << "/" << total_ << "] " << how << " " << label << "\n"
           << std::flush;
    }
  }

 private:
  std::mutex mutex_;
  std::ostream& out_;
  bool terminal_;
  size_t total_;
  std::function<void(size_t done, size_t total)> told_;
  size_t done_ = 0;
};

}  // namespace

Json samplePushPayload(const std::string& picturesBase) {
  return samplePushes(picturesBase).front().payload;
}

Expected<std::vector<CatalogueWidget>> readCatalogue(const GalleryContext& context) {
  auto ran = run(context, {"NivoraWidgetExtension", {"catalogue", "--locale", "en_US"}, {}});
  if (!ran) return Error{ran.error()};
  auto output = parsedOutput(ran->out, "NivoraWidgetExtension");
  if (!output) return Error{output.error()};
  std::vector<CatalogueWidget> widgets;
  for (const Json& widget : member(*output, "widgets")) {
    if (!member(widget, "kind").is_string()) continue;  // the Live Activities
    CatalogueWidget entry{text(widget, "kind"), text(widget, "displayName"), {}};
    for (const Json& family : member(widget, "families")) {
      if (family.is_string()) entry.families.push_back(family.get<std::string>());
    }
    widgets.push_back(std::move(entry));
  }
  return widgets;
}

std::vector<GalleryJob> galleryJobs(const GalleryContext& context,
                                    const std::vector<CatalogueWidget>& widgets,
                                    const std::vector<GalleryLanguage>& languages,
                                    const std::vector<std::string>& devices) {
  std::vector<GalleryJob> jobs;
  for (const GalleryLanguage& language : languages) {
    for (const std::string& device : devices) {
      for (const CatalogueWidget& widget : widgets) {
        for (const std::string& family : widget.families) {
          jobs.push_back(widgetJob(context, widget.kind, family, language, device));
        }
      }
      for (const char* activity : {"moon-event", "onboarding"}) {
        jobs.push_back(activityJob(context, activity, language, device));
      }
      jobs.push_back(notificationJob(context, language, device));
    }
  }
  for (const std::string& device : devices) jobs.push_back(showcaseJob(context, device));
  return jobs;
}

GalleryRunReport runGalleryJobs(const GalleryContext& context, const std::vector<GalleryJob>& jobs,
                                int workers, std::ostream& progressStream, bool terminal) {
  struct Result {
    std::optional<JobResult> drawn;
    bool reused = false;
    std::string failure;
  };
  std::vector<Result> results(jobs.size());
  std::atomic<size_t> next = 0;
  Progress progress(progressStream, terminal, jobs.size(), context.onProgress);

  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      const GalleryJob& job = jobs[i];
      const std::string key = keyOf(context, job);
      Result& result = results[i];
      if (std::optional<JobResult> kept = reusable(context, job, key)) {
        result.drawn = std::move(kept);
        result.reused = true;
        progress.finished(job.label, "kept ");
        continue;
      }
      JobPlace place{context.outDir / "pictures" / job.id, {}};
      std::error_code error;
      fs::remove_all(place.dir, error);
      fs::remove(keptFile(context, job), error);
      fs::create_directories(place.dir, error);
      Expected<Json> output = error ? Expected<Json>(Error{"cannot make " + place.dir.string()})
                                    : Expected<Json>(Json());
      if (output && !job.language.empty()) {
        place.storeRoot = context.outDir / ".gallery" / "run" / context.sha256Hex(job.id);
        output = copyFolder(context.storeRoots.at(job.language), place.storeRoot);
      }
      if (output) output = job.run(place);
      if (!place.storeRoot.empty()) fs::remove_all(place.storeRoot, error);
      Expected<Json> digests = Json();
      if (output) digests = pictureDigests(context, job.pictures(*output));
      if (!output || !digests) {
        result.failure = job.id + ": " + (output ? digests.error() : output.error());
        progress.finished(job.label, "FAILED");
        continue;
      }
      Json kept;
      kept["key"] = key;
      kept["output"] = *output;
      kept["digests"] = *digests;
      fs::create_directories(keptFile(context, job).parent_path(), error);
      if (auto written = writeGalleryFile(keptFile(context, job), kept.dump()); !written) {
        result.failure = job.id + ": " + written.error();
      }
      result.drawn = JobResult{std::move(*output), std::move(*digests)};
      progress.finished(job.label, "drawn");
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < std::max(1, workers); ++i) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
  std::error_code error;
  fs::remove(context.outDir / ".gallery" / "run", error);

  GalleryRunReport report;
  for (size_t i = 0; i < jobs.size(); ++i) {
    Result& result = results[i];
    if (!result.failure.empty()) report.failures.push_back(result.failure);
    if (!result.drawn) continue;
    (result.reused ? report.reused : report.drawn) += 1;
    for (GalleryPicture& picture : jobs[i].pictures(result.drawn->output)) {
      picture.digest = text(result.drawn->digests, picture.file);
      report.pictures.push_back(std::move(picture));
    }
  }
  return report;
}

}  // namespace nivora::tools
