#pragma once
// The stored values the live page edits, as the main app would write them: shown as text,
// checked by the widgets' own decoders before anything is written (nothing is stored when they
// refuse it), written through the store, and put back as they were seeded.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/PropertyListValue.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/JsonValue.h"

namespace nivora::tools {

struct EditableRecord {
  enum class Kind {
    calendarDays,  // a JSON array of calendar day records
    transits,      // a JSON array of transit records
    affirmations,  // a JSON array of affirmation records
    text,
    integer,
    date,  // ISO-8601
  };
  std::string key;  // in the widget app group
  std::string title;
  std::string description;
  Kind kind;
};

// The widget app group's values the widgets read, in the order the page lists them.
const std::vector<EditableRecord>& editableRecords();

class GalleryRecords {
 public:
  // The records of the stores under `root`, as they are now: what revert() puts back.
  static platform::Expected<GalleryRecords> open(const std::filesystem::path& root);

  // The record's value as the page shows it: JSON pretty-printed, a date in ISO-8601; empty for
  // none.
  platform::Expected<std::string> text(const std::string& key) const;
  // Whether the record held a value when the records were opened (so revert() restores one).
  bool seeded(const std::string& key) const;

  // Checks `text` as the widgets would read it and stores it; the reason it is refused, and
  // nothing stored, otherwise. Gives the text as stored.
  platform::Expected<std::string> save(const std::string& key, const std::string& text);
  // Puts back the value the record had when opened (removes it when it had none).
  platform::Expected<std::string> revert(const std::string& key);

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<platform::PropertyListValue>> seed_;
};

}  // namespace nivora::tools
