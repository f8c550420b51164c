#include "tools/push/PushDelivery.h"

#include <string_view>

#include "platform/foundation/AsideFile.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Subprocess.h"

namespace nivora::tools {
namespace {

using platform::Error;
using platform::Expected;
using platform::json::Json;

Expected<platform::ProgramOutcome> run(const platform::ProgramRun& run) {
  auto ran = platform::runProgram(run);
  if (!ran) return Error{ran.error()};
  if (ran->status != 0) {
    std::string reason = ran->err.substr(0, ran->err.find('\n'));
    if (reason.empty()) {
      reason =
          run.program.filename().string() + " ended with status " + std::to_string(ran->status);
    }
    return Error{reason};
  }
  return ran;
}

// The lines of a program's output, without the empty end.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> list;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    list.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return list;
}

Expected<Json> document(std::string_view text, std::string_view program) {
  auto parsed = platform::json::parse(text);
  if (!parsed) return Error{std::string(program) + " printed no JSON document: " + parsed.error()};
  return parsed;
}

}  // namespace

Expected<PushDelivered> deliverPush(const PushDelivery& delivery) {
  platform::ProgramRun service{delivery.binDir / "PushAugmenter",
                               {"--payload", delivery.payloadFile.string()},
                               delivery.serviceEnvironment};
  service.arguments.insert(service.arguments.end(), delivery.serviceArguments.begin(),
                           delivery.serviceArguments.end());
  auto served = run(service);
  if (!served) return Error{served.error()};
  // The service's lines, then the delivered request.
  std::vector<std::string> output = lines(served->out);
  if (output.empty()) return Error{"PushAugmenter printed no JSON document"};
  auto delivered = document(output.back(), "PushAugmenter");
  if (!delivered) return Error{delivered.error()};
  output.pop_back();

  PushDelivered result;
  result.service = (*delivered)["service"];
  result.log = std::move(output);
  result.request = {{"identifier", (*delivered)["identifier"]},
                    {"content", (*delivered)["content"]}};
  if (delivery.picture.empty()) return result;

  // The content extension is handed the notification the service delivered.
  if (auto written = platform::writeFileAtomically(delivery.deliveredFile, result.request.dump());
      !written) {
    return Error{"cannot write " + delivery.deliveredFile.string() + ": " + written.error()};
  }
  std::vector<std::string> arguments = {"show", "--notification", delivery.deliveredFile.string(),
                                        "--render", delivery.picture.string()};
  arguments.insert(arguments.end(), delivery.previewArguments.begin(),
                   delivery.previewArguments.end());
  auto previewed = run({delivery.binDir / "PushPreview", arguments, {}});
  if (!previewed) return Error{previewed.error()};
  auto preview = document(previewed->out, "PushPreview");
  if (!preview) return Error{preview.error()};
  result.preview = std::move(*preview);
  return result;
}

}  // namespace nivora::tools
