#include "platform/foundation/JsonValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <stdexcept>

#include "platform/foundation/Json.h"

namespace platform::json {

namespace {

bool isNonEmptyContainer(const Json& value) { return value.is_structured() && !value.empty(); }

}  // namespace

// ---- Objects
// --------------------------------------------------------------------------------------------

// An object's members in order and, once there are more than a few, an index of their names:
// open addressing over `slots`, each 0 (empty) or a member's position + 1. A name written twice
// is found at its first member, as a search from the front would find it.
struct Json::ObjectStore {
  Object members;
  std::vector<uint32_t> slots;

  // Members up to this many are searched from the front, which costs less than hashing.
  static constexpr size_t kSearched = 8;

  static size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

  static constexpr size_t kAbsent = static_cast<size_t>(-1);

  // The position of the first member named `key`, or kAbsent.
  size_t position(std::string_view key) const {
    if (slots.empty()) {
      for (size_t i = 0; i < members.size(); ++i)
        if (members[i].first == key) return i;
      return kAbsent;
    }
    const size_t mask = slots.size() - 1;
    for (size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
      if (slots[at] == 0) return kAbsent;
      if (members[slots[at] - 1].first == key) return slots[at] - 1;
    }
  }

  const Json* find(std::string_view key) const {
    const size_t at = position(key);
    return at == kAbsent ? nullptr : &members[at].second;
  }

  // Puts member `position` into the index, unless its name is there already.
  void place(size_t position) {
    const size_t mask = slots.size() - 1;
    const std::string& key = members[position].first;
    for (size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
      if (slots[at] == 0) {
        slots[at] = static_cast<uint32_t>(position + 1);
        return;
      }
      if (members[slots[at] - 1].first == key) return;
    }
  }

  // The index anew for every member; none while there are few.
  void reindex() {
    slots.clear();
    if (members.size() <= kSearched) return;
    size_t capacity = 16;
    while (capacity < members.size() * 2) capacity *= 2;
    slots.assign(capacity, 0);
    for (size_t i = 0; i < members.size(); ++i) place(i);
  }

  Json& append(std::string key, Json value) {
    members.emplace_back(std::move(key), std::move(value));
    // Kept at most half full, so a search ends soon.
    if (members.size() > kSearched && members.size() * 2 > slots.size()) {
      reindex();
    } else if (!slots.empty()) {
      place(members.size() - 1);
    }
    return members.back().second;
  }
};

Json::Json(Object members) : type_(Type::object) {
  object_ = new ObjectStore{std::move(members), {}};
  object_->reindex();
}

Json& Json::appendMember(std::string key, Json value) {
  return objectStorage().append(std::move(key), std::move(value));
}

void Json::reserveMembers(size_t count) { objectStorage().members.reserve(count); }

// ---- Construction, copy and destruction
// ----------------------------------------------------------

Json::Json(std::initializer_list<Json> list) : Json() {
  const bool isObject = std::all_of(list.begin(), list.end(), [](const Json& element) {
    return element.is_array() && element.array_->size() == 2 && (*element.array_)[0].is_string();
  });
  if (isObject && list.size() > 0) {
    Object members;
    members.reserve(list.size());
    for (const Json& pair : list) {
      members.emplace_back(*(*pair.array_)[0].string_, (*pair.array_)[1]);
    }
    *this = Json(std::move(members));
  } else {
    *this = Json(Array(list));
  }
}

Json Json::array(std::initializer_list<Json> elements) { return Json(Array(elements)); }

Json Json::object(std::initializer_list<Json> members) {
  Json out = Json(Object());
  for (const Json& pair : members) {
    if (!pair.is_array() || pair.array_->size() != 2 || !(*pair.array_)[0].is_string())
      throw std::logic_error("Json::object: each member must be a [key, value] pair");
    out[*(*pair.array_)[0].string_] = (*pair.array_)[1];
  }
  return out;
}

Json Json::parse(std::string_view text) {
  Expected<Json> parsed = json::parse(text);
  if (!parsed) throw std::invalid_argument(parsed.error());
  return std::move(parsed).value();
}

Json::Json(const Json& other) : Json() {
  if (!other.is_structured()) {
    type_ = other.type_;
    if (other.is_string()) {
      string_ = new std::string(*other.string_);
    } else {
      integer_ = other.integer_;
    }
    return;
  }
  // Containers are copied level by level: each copied container is sized first, so the pointers
  // to its elements on the stack stay valid while they are filled.
  try {
    std::vector<std::pair<Json*, const Json*>> pending{{this, &other}};
    while (!pending.empty()) {
      auto [to, from] = pending.back();
      pending.pop_back();
      if (from->is_array()) {
        to->array_ = new Array(from->array_->size());
        to->type_ = Type::array;
        for (size_t i = 0; i < from->array_->size(); ++i) {
          const Json& element = (*from->array_)[i];
          Json& copy = (*to->array_)[i];
          if (element.is_structured()) {
            pending.emplace_back(&copy, &element);
          } else {
            copy = element;
          }
        }
      } else {
        to->object_ = new ObjectStore{{}, from->object_->slots};
        to->type_ = Type::object;
        Object& copied = to->object_->members;
        const Object& original = from->object_->members;
        copied.reserve(original.size());
        for (const auto& [key, value] : original) {
          copied.emplace_back(key, value.is_structured() ? Json() : value);
        }
        for (size_t i = 0; i < original.size(); ++i) {
          const Json& value = original[i].second;
          if (value.is_structured()) pending.emplace_back(&copied[i].second, &value);
        }
      }
    }
  } catch (...) {
    release();
    throw;
  }
}

Json& Json::operator=(const Json& other) {
  Json copy(other);
  swap(copy);
  return *this;
}

Json& Json::operator=(Json&& other) noexcept {
  if (this == &other) return *this;
  if (!is_structured()) {
    release();
    std::swap(type_, other.type_);
    std::swap(integer_, other.integer_);
    return *this;
  }
  // A container goes through a temporary, so that assigning a value's own member to it
  // (v = std::move(v[0])) takes the member before the old value is destroyed.
  Json taken(std::move(other));
  swap(taken);
  return *this;
}

Json::~Json() { release(); }

void Json::release() noexcept {
  switch (type_) {
    case Type::string:
      delete string_;
      break;
    case Type::array:
    case Type::object: {
      // Deleting a container whose children hold no containers recurses one level at most. Other
      // nested containers are moved out onto a list before their parent is deleted and taken
      // apart from there: no recursion however deep the value.
      const auto hasNested = [](const Json& node) {
        return node.is_array()
                   ? std::any_of(node.array_->begin(), node.array_->end(), isNonEmptyContainer)
                   : std::any_of(node.object_->members.begin(), node.object_->members.end(),
                                 [](const Member& m) { return isNonEmptyContainer(m.second); });
      };
      const auto detachNested = [&](Json& node, std::vector<Json>& pending) {
        const auto detach = [&](Json& child) {
          if (!isNonEmptyContainer(child)) return;
          if (hasNested(child)) {
            pending.push_back(std::move(child));
          } else {
            child.release();
          }
        };
        if (node.is_array()) {
          for (Json& element : *node.array_) detach(element);
        } else if (node.is_object()) {
          for (auto& member : node.object_->members) detach(member.second);
        }
      };
      if (hasNested(*this)) {
        std::vector<Json> pending;
        detachNested(*this, pending);
        while (!pending.empty()) {
          Json node = std::move(pending.back());
          pending.pop_back();
          detachNested(node, pending);
        }
      }
      if (type_ == Type::array) {
        delete array_;
      } else {
        delete object_;
      }
      break;
    }
    default:
      break;
  }
  type_ = Type::null;
  integer_ = 0;
}

// ---- Access
// --------------------------------------------------------------------------------------

void Json::typeError(std::string_view wanted) const {
  throw std::logic_error("JSON value is " + typeName(*this) + ", not " + std::string(wanted));
}

const std::string& Json::get_ref() const {
  if (type_ != Type::string) typeError("string");
  return *string_;
}

size_t Json::size() const {
  switch (type_) {
    case Type::null:
      return 0;
    case Type::array:
      return array_->size();
    case Type::object:
      return object_->members.size();
    default:
      return 1;
  }
}

bool Json::empty() const {
  switch (type_) {
    case Type::null:
      return true;
    case Type::array:
      return array_->empty();
    case Type::object:
      return object_->members.empty();
    default:
      return false;
  }
}

Json::Array& Json::arrayStorage() {
  if (type_ == Type::null) {
    array_ = new Array();
    type_ = Type::array;
  }
  if (type_ != Type::array) typeError("array");
  return *array_;
}

Json::ObjectStore& Json::objectStorage() {
  if (type_ == Type::null) {
    object_ = new ObjectStore();
    type_ = Type::object;
  }
  if (type_ != Type::object) typeError("object");
  return *object_;
}

void Json::push_back(Json value) { arrayStorage().push_back(std::move(value)); }

Json& Json::operator[](size_t index) {
  Array& elements = arrayStorage();
  if (index >= elements.size()) elements.resize(index + 1);
  return elements[index];
}

const Json& Json::operator[](size_t index) const { return at(index); }

Json& Json::at(size_t index) {
  return const_cast<Json&>(static_cast<const Json&>(*this).at(index));
}

const Json& Json::at(size_t index) const {
  if (type_ != Type::array) typeError("array");
  if (index >= array_->size())
    throw std::out_of_range("JSON array index " + std::to_string(index) + " out of range");
  return (*array_)[index];
}

const Json* Json::findMember(std::string_view key) const {
  if (type_ != Type::object) return nullptr;
  return object_->find(key);
}

Json& Json::operator[](std::string_view key) {
  ObjectStore& store = objectStorage();
  if (const Json* found = store.find(key)) return const_cast<Json&>(*found);
  return store.append(std::string(key), Json());
}

const Json& Json::operator[](std::string_view key) const {
  static const Json null;
  const Json* found = findMember(key);
  return found != nullptr ? *found : null;
}

Json& Json::at(std::string_view key) {
  return const_cast<Json&>(static_cast<const Json&>(*this).at(key));
}

const Json& Json::at(std::string_view key) const {
  if (type_ != Type::object) typeError("object");
  const Json* found = findMember(key);
  if (found == nullptr)
    throw std::out_of_range("JSON object has no member \"" + std::string(key) + "\"");
  return *found;
}

Json::iterator Json::find(std::string_view key) {
  if (type_ != Type::object) return end();
  const size_t at = object_->position(key);
  if (at == ObjectStore::kAbsent) return end();
  return iterator(nullptr, object_->members.data() + at);
}

Json::const_iterator Json::find(std::string_view key) const {
  return const_cast<Json&>(*this).find(key);
}

size_t Json::erase(std::string_view key) {
  if (type_ != Type::object) return 0;
  Object& members = object_->members;
  const auto it = std::find_if(members.begin(), members.end(),
                               [&](const Member& member) { return member.first == key; });
  if (it == members.end()) return 0;
  members.erase(it);
  object_->reindex();
  return 1;
}

const Json::Object& Json::items() const {
  static const Object none;
  return type_ == Type::object ? object_->members : none;
}

Json::iterator Json::begin() {
  if (type_ == Type::array) return iterator(array_->data(), nullptr);
  if (type_ == Type::object) return iterator(nullptr, object_->members.data());
  return iterator();
}

Json::iterator Json::end() {
  if (type_ == Type::array) return iterator(array_->data() + array_->size(), nullptr);
  if (type_ == Type::object) {
    return iterator(nullptr, object_->members.data() + object_->members.size());
  }
  return iterator();
}

Json::const_iterator Json::begin() const { return const_cast<Json&>(*this).begin(); }
Json::const_iterator Json::end() const { return const_cast<Json&>(*this).end(); }

// ---- Comparison
// ----------------------------------------------------------------------------------

namespace {

bool equalNumbers(const Json& a, const Json& b) {
  using T = Json::Type;
  if (a.type() == T::floating || b.type() == T::floating) return a.get<double>() == b.get<double>();
  if (a.type() == b.type()) {
    return a.type() == T::integer ? a.get<int64_t>() == b.get<int64_t>()
                                  : a.get<uint64_t>() == b.get<uint64_t>();
  }
  const Json& signedOne = a.type() == T::integer ? a : b;
  const Json& unsignedOne = a.type() == T::integer ? b : a;
  return signedOne.get<int64_t>() >= 0 &&
         static_cast<uint64_t>(signedOne.get<int64_t>()) == unsignedOne.get<uint64_t>();
}

}  // namespace

bool operator==(const Json& a, const Json& b) {
  std::vector<std::pair<const Json*, const Json*>> pending;
  const Json* x = &a;
  const Json* y = &b;
  for (;;) {
    if (x->is_number() && y->is_number()) {
      if (!equalNumbers(*x, *y)) return false;
    } else if (x->type() != y->type()) {
      return false;
    } else {
      switch (x->type()) {
        case Json::Type::boolean:
          if (x->get<bool>() != y->get<bool>()) return false;
          break;
        case Json::Type::string:
          if (x->get_ref() != y->get_ref()) return false;
          break;
        case Json::Type::array:
        case Json::Type::object: {
          if (x->size() != y->size()) return false;
          auto i = x->begin();
          auto j = y->begin();
          for (; i != x->end(); ++i, ++j) {
            if (x->is_object() && i.key() != j.key()) return false;
            pending.emplace_back(&*i, &*j);
          }
          break;
        }
        default:
          break;
      }
    }
    if (pending.empty()) return true;
    std::tie(x, y) = pending.back();
    pending.pop_back();
  }
}

// ---- Writing
// -------------------------------------------------------------------------------------

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (not ASCII); when there is
// none, 0 with `prefix` set to how many of its bytes begin one (the lead and the continuation
// bytes that fit it).
size_t utf8Sequence(std::string_view s, size_t& prefix) {
  auto byte = [&](size_t i) -> unsigned {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
  };
  const unsigned lead = byte(0);
  size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    prefix = 0;
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    const unsigned b = byte(i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) {
      prefix = i;
      return 0;
    }
  }
  return length;
}

void writeString(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    const size_t runStart = i;
    while (i < text.size()) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
      ++i;
    }
    out.append(text, runStart, i - runStart);
    if (i >= text.size()) break;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      size_t prefix = 0;
      const size_t length = utf8Sequence(text.substr(i), prefix);
      if (length > 0) {
        out.append(text, i, length);
        i += length;
      } else {
        out += "\xEF\xBF\xBD";  // U+FFFD in place of the ill-formed bytes
        i += std::max<size_t>(prefix, 1);
      }
      continue;
    }
    ++i;
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
  }
  out += '"';
}

void writeDouble(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  if (value < 0) {
    out += '-';
    value = -value;
  }
  // The shortest digits that read back to the value, and the power of ten of the first.
  char scientific[32];
  const auto result = std::to_chars(scientific, scientific + sizeof scientific, value,
                                    std::chars_format::scientific);
  const std::string_view text(scientific, static_cast<size_t>(result.ptr - scientific));
  const size_t e = text.find('e');
  char digitBuffer[24];
  size_t digitCount = 0;
  for (const char c : text.substr(0, e)) {
    if (c != '.') digitBuffer[digitCount++] = c;
  }
  const std::string_view digits(digitBuffer, digitCount);
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the decimal point goes, counted in digits
  constexpr int kMaxFixed = 15;
  constexpr int kMinFixed = -4;
  if (k <= n && n <= kMaxFixed) {
    out += digits;
    out.append(static_cast<size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= kMaxFixed) {
    out.append(digits.substr(0, static_cast<size_t>(n)));
    out += '.';
    out.append(digits.substr(static_cast<size_t>(n)));
  } else if (kMinFixed < n && n <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits.substr(1));
    }
    const int shown = n - 1;
    out += shown < 0 ? "e-" : "e+";
    const int magnitude = shown < 0 ? -shown : shown;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  }
}

void writeScalar(const Json& value, std::string& out) {
  char buffer[24];
  switch (value.type()) {
    case Json::Type::null:
      out += "null";
      break;
    case Json::Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case Json::Type::integer:
      out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.get<int64_t>()).ptr);
      break;
    case Json::Type::unsignedInteger:
      out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.get<uint64_t>()).ptr);
      break;
    case Json::Type::floating:
      writeDouble(value.get<double>(), out);
      break;
    case Json::Type::string:
      writeString(value.get_ref(), out);
      break;
    case Json::Type::array:
      out += "[]";
      break;
    case Json::Type::object:
      out += "{}";
      break;
  }
}

}  // namespace

std::string Json::dump(int indent) const {
  std::string out;
  const bool pretty = indent >= 0;
  const auto newline = [&](size_t level) {
    if (!pretty) return;
    out += '\n';
    out.append(level * static_cast<size_t>(indent), ' ');
  };
  struct Open {
    const_iterator next;
    const_iterator end;
    bool object;
    bool first = true;
  };
  std::vector<Open> open;
  const Json* value = this;
  for (;;) {
    if (isNonEmptyContainer(*value)) {
      out += value->is_object() ? '{' : '[';
      open.push_back({value->begin(), value->end(), value->is_object()});
    } else {
      writeScalar(*value, out);
    }
    // The next value to write, closing the containers that are done.
    value = nullptr;
    while (!open.empty()) {
      Open& innermost = open.back();
      if (innermost.next != innermost.end) {
        if (!innermost.first) out += ',';
        innermost.first = false;
        newline(open.size());
        if (innermost.object) {
          writeString(innermost.next.key(), out);
          out += pretty ? ": " : ":";
        }
        value = &*innermost.next;
        ++innermost.next;
        break;
      }
      const bool object = innermost.object;
      open.pop_back();
      newline(open.size());
      out += object ? '}' : ']';
    }
    if (value == nullptr) return out;
  }
}

std::ostream& operator<<(std::ostream& out, const Json& value) { return out << value.dump(); }

void PrintTo(const Json& value, std::ostream* out) { *out << value.dump(); }

}  // namespace platform::json
