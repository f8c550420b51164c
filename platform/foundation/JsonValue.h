#pragma once
// A JSON value: null, bool, integer (signed or unsigned 64 bits), double, text, array or object.
// Object members keep the order they were added in, so printed documents read in the order they
// were built; a large object also keeps an index of its names, so finding or adding a member costs
// the same however many it has. Copying, comparing, printing and destroying walk the value with an
// explicit stack, so even a value nested far deeper than any parsed text can be does not exhaust
// the call stack.
//
// Misuse (reading a value as a type it is not, at() of a missing member) throws std::logic_error;
// reading outside input goes through parse() and ObjectReader (Json.h), which do not throw.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::json {

class Json;

namespace detail {
class Builder;
}  // namespace detail

class Json {
 public:
  enum class Type : uint8_t {
    null,
    boolean,
    integer,
    unsignedInteger,
    floating,
    string,
    array,
    object
  };
  using Array = std::vector<Json>;
  using Member = std::pair<std::string, Json>;
  using Object = std::vector<Member>;

  // Iterates an array's elements or an object's values (key() names the member); a scalar has
  // none. Pointers into the value's storage: adding to the value invalidates them.
  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Json;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const Json*, Json*>;
    using reference = std::conditional_t<Const, const Json&, Json&>;

    Iterator() = default;
    operator Iterator<true>() const  // NOLINT(google-explicit-constructor)
        requires(!Const) {
      return Iterator<true>(element_, member_);
    }

    reference operator*() const { return member_ != nullptr ? member_->second : *element_; }
    pointer operator->() const { return &**this; }
    // The member's name; only for iterators of an object.
    const std::string& key() const;
    reference value() const { return **this; }

    Iterator& operator++() {
      if (member_ != nullptr)
        ++member_;
      else
        ++element_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    Iterator& operator--() {
      if (member_ != nullptr)
        --member_;
      else
        --element_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator before = *this;
      --*this;
      return before;
    }
    bool operator==(const Iterator& other) const {
      return element_ == other.element_ && member_ == other.member_;
    }

   private:
    friend class Json;
    friend class Iterator<!Const>;
    using ElementPtr = std::conditional_t<Const, const Json*, Json*>;
    using MemberPtr = std::conditional_t<Const, const Member*, Member*>;
    Iterator(ElementPtr element, MemberPtr member) : element_(element), member_(member) {}

    ElementPtr element_ = nullptr;
    MemberPtr member_ = nullptr;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  Json() noexcept : type_(Type::null) { integer_ = 0; }
  Json(std::nullptr_t) noexcept : Json() {}  // NOLINT(google-explicit-constructor)
  Json(bool value) noexcept : type_(Type::boolean) { boolean_ = value; }  // NOLINT
  template <std::signed_integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Json(T value)
  noexcept : type_(Type::integer) {  // NOLINT(google-explicit-constructor)
    integer_ = value;
  }
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Json(T value)
  noexcept : type_(Type::unsignedInteger) {  // NOLINT(google-explicit-constructor)
    unsigned_ = value;
  }
  Json(double value) noexcept : type_(Type::floating) { floating_ = value; }  // NOLINT
  Json(float value) noexcept : Json(static_cast<double>(value)) {}            // NOLINT
  Json(const char* text) : Json(std::string(text)) {}                         // NOLINT
  Json(std::string_view text) : Json(std::string(text)) {}                    // NOLINT
  Json(std::string text) : type_(Type::string) {                              // NOLINT
    string_ = new std::string(std::move(text));
  }
  Json(Array elements) : type_(Type::array) {  // NOLINT(google-explicit-constructor)
    array_ = new Array(std::move(elements));
  }
  Json(Object members);  // NOLINT(google-explicit-constructor)
  // A list of values is an array, unless every element is a [text, value] pair: then it is an
  // object of those members ({{"a", 1}, {"b", 2}}), as documents are written in code.
  Json(std::initializer_list<Json> list);  // NOLINT(google-explicit-constructor)
  template <typename T>
  requires std::constructible_from<Json, const T&> Json(const std::vector<T>& elements)
      : Json(Array()) {  // NOLINT(google-explicit-constructor)
    array_->reserve(elements.size());
    for (const T& element : elements) array_->emplace_back(element);
  }
  template <typename T>
  requires std::constructible_from<Json, const T&> Json(
      const std::map<std::string, T>& members)  // NOLINT(google-explicit-constructor)
      : Json(Object()) {
    for (const auto& [key, value] : members) appendMember(key, Json(value));
  }
  template <typename T>
  requires std::constructible_from<Json, const T&> Json(
      const std::optional<T>& value)  // NOLINT(google-explicit-constructor)
      : Json(value ? Json(*value) : Json()) {}

  Json(const Json& other);
  Json(Json&& other) noexcept : type_(other.type_), integer_(other.integer_) {
    other.type_ = Type::null;
    other.integer_ = 0;
  }
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json();

  static Json array(std::initializer_list<Json> elements = {});
  static Json object(std::initializer_list<Json> members = {});

  // Parses text known to be well-formed JSON (documents written in code and tests) with the
  // default options of parse(); throws std::invalid_argument with the parser's reason otherwise.
  static Json parse(std::string_view text);

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::null; }
  bool is_boolean() const { return type_ == Type::boolean; }
  bool is_number() const { return type_ >= Type::integer && type_ <= Type::floating; }
  // Signed or unsigned integers, as they were read or made.
  bool is_number_integer() const {
    return type_ == Type::integer || type_ == Type::unsignedInteger;
  }
  bool is_number_unsigned() const { return type_ == Type::unsignedInteger; }
  bool is_number_float() const { return type_ == Type::floating; }
  bool is_string() const { return type_ == Type::string; }
  bool is_array() const { return type_ == Type::array; }
  bool is_object() const { return type_ == Type::object; }
  bool is_primitive() const { return !is_structured(); }
  bool is_structured() const { return is_array() || is_object(); }

  // The value as T: bool, any arithmetic type (numbers convert to one another), std::string or
  // std::string_view (a view of the stored text). Throws when the value is not of that kind.
  template <typename T>
  T get() const;
  // The stored text itself; throws for other types.
  const std::string& get_ref() const;

  // Elements of an array, members of an object; 0 for null, 1 for other scalars.
  size_t size() const;
  // Whether size() is 0 for null and containers; false for other scalars.
  bool empty() const;

  // Arrays: a null value becomes an array first; other types throw.
  void push_back(Json value);
  template <typename... Args>
  Json& emplace_back(Args&&... args) {
    push_back(Json(std::forward<Args>(args)...));
    return back();
  }
  Json& operator[](size_t index);              // grows the array with nulls
  const Json& operator[](size_t index) const;  // out of range throws
  Json& at(size_t index);
  const Json& at(size_t index) const;
  Json& front() { return *begin(); }
  const Json& front() const { return *begin(); }
  Json& back() { return *std::prev(end()); }
  const Json& back() const { return *std::prev(end()); }

  // Objects: a null value becomes an object first on a write; a missing key reads as null.
  Json& operator[](std::string_view key);
  const Json& operator[](std::string_view key) const;
  // Keys as C strings; a template so that j[0] means the element, not a null key.
  template <typename T>
  requires std::same_as < std::remove_cv_t<T>,
  char > Json& operator[](T* key) { return (*this)[std::string_view(key)]; }
  template <typename T>
  requires std::same_as < std::remove_cv_t<T>,
  char > const Json& operator[](T* key) const { return (*this)[std::string_view(key)]; }
  Json& at(std::string_view key);  // a missing member throws
  const Json& at(std::string_view key) const;
  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const { return findMember(key) != nullptr; }
  size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
  // Removes the member; returns how many were removed (0 or 1).
  size_t erase(std::string_view key);
  // The members in order (none for other types), for `for (const auto& [key, value] : ...)`.
  const Object& items() const;

  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // The value as JSON text: compact without an indent, else one member or element a line,
  // indented by that many spaces a level. Texts are printed as UTF-8 with '"', '\' and control
  // characters escaped (\b \f \n \r \t, others as \u00xx); ill-formed UTF-8 in a text prints as
  // U+FFFD. Doubles print in the fewest digits that read back to the same double, integral ones
  // with ".0", as exponent only beyond 10^15 or below 10^-4 ("1e+16", "1e-05"); infinities and
  // NaN print as null.
  std::string dump(int indent = -1) const;

  // Equal type and content; numbers compare by value across kinds (1 == 1.0), object members
  // in order.
  friend bool operator==(const Json& a, const Json& b);

  void swap(Json& other) noexcept {
    std::swap(type_, other.type_);
    std::swap(integer_, other.integer_);
  }

 private:
  friend class detail::Builder;

  struct ObjectStore;  // the members, and the index of their names once there are many

  const Json* findMember(std::string_view key) const;
  // Adds a member at the end (the caller knows the name is new, or wants it twice).
  Json& appendMember(std::string key, Json value);
  void reserveMembers(size_t count);
  Array& arrayStorage();
  ObjectStore& objectStorage();
  [[noreturn]] void typeError(std::string_view wanted) const;
  void release() noexcept;

  Type type_;
  union {
    bool boolean_;
    int64_t integer_;
    uint64_t unsigned_;
    double floating_;
    std::string* string_;
    Array* array_;
    ObjectStore* object_;
  };
};

static_assert(sizeof(Json) == 16);

template <bool Const>
const std::string& Json::Iterator<Const>::key() const {
  if (member_ == nullptr) Json().typeError("an object iterator");
  return member_->first;
}

template <typename T>
T Json::get() const {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::same_as<U, bool>) {
    if (type_ != Type::boolean) typeError("bool");
    return boolean_;
  } else if constexpr (std::is_arithmetic_v<U>) {
    switch (type_) {
      case Type::integer:
        return static_cast<U>(integer_);
      case Type::unsignedInteger:
        return static_cast<U>(unsigned_);
      case Type::floating:
        return static_cast<U>(floating_);
      default:
        typeError("number");
    }
  } else if constexpr (std::same_as<U, std::string>) {
    return get_ref();
  } else if constexpr (std::same_as<U, std::string_view>) {
    return get_ref();
  } else {
    static_assert(std::same_as<U, Json>, "Json::get: unsupported type");
    return *this;
  }
}

bool operator==(const Json& a, const Json& b);
// The compact text, for logs and test messages (PrintTo is how GoogleTest prints a value).
std::ostream& operator<<(std::ostream& out, const Json& value);
void PrintTo(const Json& value, std::ostream* out);

}  // namespace platform::json
