#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <thread>

#include "platform/defaults/TestSuites.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/testing/TestSupport.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing::kSuite;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

class UserDefaultsTest : public testing::SuiteTest {};

TEST_F(UserDefaultsTest, EveryKindRoundTripsAndPersists) {
  struct Case {
    const char* key;
    PropertyListValue value;
    const char* type;
  } cases[] = {
      {"json", bytes(R"([{"a":1}])"), "data"},
      {"emptyData", Data{}, "data"},
      {"binary", Data{0x00, 0xff, 0xc3, 0x28}, "data"},
      {"string", "fr", "string"},
      {"emptyString", "", "string"},
      {"stringWithNul", std::string("a\0b", 3), "string"},
      {"integerMax", kMax, "integer"},
      {"integerMin", kMin, "integer"},
      {"double", 1.25, "double"},
      {"infinity", -kInfinity, "double"},
      {"true", true, "bool"},
      {"false", false, "bool"},
      {"referenceDate", Date{0}, "date"},
      {"fractionalDate", Date{737067600.125}, "date"},
  };
  {
    auto suite = openSuite();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_STREQ(c.value.type(), c.type);
      ASSERT_TRUE(suite->set(c.key, c.value).ok());
      EXPECT_EQ(suite->object(c.key), c.value);
    }
  }
  auto reopened = openSuite();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto value = reopened->object(c.key);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
    EXPECT_STREQ(value->type(), c.type);
  }
}

TEST_F(UserDefaultsTest, TypedReadersAnswerOnlyForTheirKind) {
  auto suite = openSuite();
  ASSERT_TRUE(suite->set("data", bytes("[]")).ok());
  ASSERT_TRUE(suite->set("string", "fr").ok());
  ASSERT_TRUE(suite->set("date", Date{12.5}).ok());
  ASSERT_TRUE(suite->set("integer", 7).ok());
  ASSERT_TRUE(suite->set("double", 7.0).ok());
  struct Case {
    const char* key;
    bool isData;
    bool isString;
    bool isDate;
  } cases[] = {
      {"data", true, false, false},    {"string", false, true, false},
      {"date", false, false, true},    {"integer", false, false, false},
      {"double", false, false, false}, {"missing", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(suite->data(c.key).has_value(), c.isData);
    EXPECT_EQ(suite->string(c.key).has_value(), c.isString);
    EXPECT_EQ(suite->date(c.key).has_value(), c.isDate);
  }
  EXPECT_EQ(suite->data("data"), bytes("[]"));
  EXPECT_EQ(suite->string("string"), "fr");
  EXPECT_EQ(suite->date("date"), Date{12.5});
  EXPECT_FALSE(suite->object("missing").has_value());
}

TEST_F(UserDefaultsTest, IntegerConvertsNumbersAndIsZeroForEverythingElse) {
  struct Case {
    const char* name;
    std::optional<PropertyListValue> stored;
    int64_t expected;
  } cases[] = {
      {"missing", std::nullopt, 0},
      {"integer", int64_t{-42}, -42},
      {"integer max", kMax, kMax},
      {"double truncates toward zero", 2.9, 2},
      {"negative double truncates toward zero", -2.9, -2},
      {"smallest 64-bit double", -9223372036854775808.0, kMin},
      {"2^63 is out of range", 9223372036854775808.0, 0},
      {"huge double", 1e300, 0},
      {"infinity", kInfinity, 0},
      {"true", true, 1},
      {"false", false, 0},
      {"numeric string", "42", 0},
      {"data", bytes("42"), 0},
      {"date", Date{42}, 0},
  };
  auto suite = openSuite();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      ASSERT_TRUE(suite->set(c.name, *c.stored).ok());
    }
    EXPECT_EQ(suite->integer(c.name), c.expected);
  }
}

TEST_F(UserDefaultsTest, IncrementReadsLikeIntegerAndStoresAnInteger) {
  struct Case {
    const char* name;
    std::optional<PropertyListValue> stored;
    int64_t by;
    int64_t expected;
  } cases[] = {
      {"missing", std::nullopt, 1, 1},
      {"integer", int64_t{41}, 1, 42},
      {"negative step", int64_t{5}, -7, -2},
      {"double", 2.7, 1, 3},
      {"bool", true, 1, 2},
      {"string", "9", 1, 1},
      {"reaches max", kMax - 1, 1, kMax},
  };
  auto suite = openSuite();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      ASSERT_TRUE(suite->set(c.name, *c.stored).ok());
    }
    auto sum = suite->increment(c.name, c.by);
    ASSERT_TRUE(sum.ok()) << sum.error();
    EXPECT_EQ(*sum, c.expected);
    EXPECT_EQ(suite->object(c.name), PropertyListValue(c.expected));
  }
}

TEST_F(UserDefaultsTest, IncrementThatOverflowsWritesNothing) {
  struct Case {
    const char* name;
    PropertyListValue stored;
    int64_t by;
  } cases[] = {{"above max", kMax, 1}, {"below min", kMin, -1}, {"double near max", 9.2e18, kMax}};
  auto suite = openSuite();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(suite->set(c.name, c.stored).ok());
    auto sum = suite->increment(c.name, c.by);
    ASSERT_FALSE(sum.ok());
    EXPECT_NE(sum.error().find("overflow"), std::string::npos) << sum.error();
    EXPECT_EQ(suite->object(c.name), c.stored);
  }
  // The failed transaction is closed: the suite goes on working.
  EXPECT_EQ(suite->increment("after", 2).ok(), true);
  EXPECT_EQ(suite->integer("after"), 2);
}

TEST_F(UserDefaultsTest, RemoveDeletesOneKeyAndKeysAreSorted) {
  auto suite = openSuite();
  for (const char* key : {"b", "a", "c", "B"}) ASSERT_TRUE(suite->set(key, key).ok());
  ASSERT_TRUE(suite->set("a", 1).ok()) << "replacing a value of another kind";
  EXPECT_EQ(suite->keys(), (std::vector<std::string>{"B", "a", "b", "c"}));
  ASSERT_TRUE(suite->remove("b").ok());
  ASSERT_TRUE(suite->remove("never-there").ok());
  EXPECT_EQ(suite->keys(), (std::vector<std::string>{"B", "a", "c"}));
  EXPECT_FALSE(suite->object("b").has_value());
  EXPECT_EQ(suite->integer("a"), 1);
}

TEST_F(UserDefaultsTest, NaNIsRefusedAndTheOldValueKept) {
  auto suite = openSuite();
  ASSERT_TRUE(suite->set("n", 1.5).ok());
  for (const PropertyListValue& nan :
       {PropertyListValue(std::nan("")), PropertyListValue(Date{std::nan("")})}) {
    SCOPED_TRACE(nan.type());
    EXPECT_FALSE(suite->set("n", nan).ok());
    EXPECT_EQ(suite->object("n"), PropertyListValue(1.5));
  }
}

TEST_F(UserDefaultsTest, MissingSuiteReadsEmptyAndCreatesNothingUntilTheFirstWrite) {
  const fs::path root = root_ / "not-yet";
  auto opened = UserDefaults::open(root, kSuite);
  ASSERT_TRUE(opened.ok()) << opened.error();
  UserDefaults& suite = **opened;
  EXPECT_FALSE(suite.object("k").has_value());
  EXPECT_FALSE(suite.string("k").has_value());
  EXPECT_EQ(suite.integer("k"), 0);
  EXPECT_TRUE(suite.keys().empty());
  EXPECT_TRUE(suite.remove("k").ok());
  EXPECT_EQ(suite.containerDirectory(), root / kSuite);
  EXPECT_FALSE(fs::exists(root));

  ASSERT_TRUE(suite.set("k", "v").ok());
  EXPECT_TRUE(fs::is_regular_file(root / kSuite / "defaults.sqlite"));
  EXPECT_EQ(suite.string("k"), "v");
}

TEST_F(UserDefaultsTest, SuiteCreatedByAnotherInstanceIsSeenByAnEarlierOpenedOne) {
  auto early = openSuite();
  ASSERT_FALSE(early->object("k").has_value());
  ASSERT_TRUE(openSuite()->set("k", "v").ok());
  EXPECT_EQ(early->string("k"), "v");
}

// Runs `write` in a child process, as another program of the app group would, and waits for it.
template <class Write>
void inAnotherProcess(Write write) {
  EXPECT_EQ(testing::inChild([&write] { return write() ? 0 : 1; }), 0);
}

TEST_F(UserDefaultsTest, ReadsSeeWhatAnotherProcessWroteAfterThem) {
  auto suite = openSuite();
  ASSERT_TRUE(suite->set("k", "first").ok());
  ASSERT_EQ(suite->string("k"), "first");
  ASSERT_EQ(suite->keys(), std::vector<std::string>{"k"});

  const fs::path root = root_;
  inAnotherProcess([&root] {
    auto other = UserDefaults::open(root, kSuite);
    return other.ok() && (*other)->set("k", "second").ok() && (*other)->set("more", 1).ok();
  });
  EXPECT_EQ(suite->string("k"), "second");
  EXPECT_EQ(suite->keys(), (std::vector<std::string>{"k", "more"}));
  EXPECT_EQ(openSuite()->string("k"), "second");
}

TEST_F(UserDefaultsTest, SuiteFileDeletedOrReplacedIsReadAnew) {
  auto suite = openSuite();
  ASSERT_TRUE(suite->set("k", "old").ok());
  ASSERT_EQ(suite->string("k"), "old");

  // Deleted with its journal files: the suite is empty again, for this instance and new ones.
  fs::remove_all(suiteFile().parent_path());
  EXPECT_FALSE(suite->object("k").has_value());
  EXPECT_TRUE(suite->keys().empty());
  EXPECT_FALSE(openSuite()->object("k").has_value());

  // Created again by another program.
  const fs::path root = root_;
  inAnotherProcess([&root] {
    auto other = UserDefaults::open(root, kSuite);
    return other.ok() && (*other)->set("k", "new").ok();
  });
  EXPECT_EQ(suite->string("k"), "new");
  ASSERT_TRUE(suite->set("mine", 1).ok());
  EXPECT_EQ(openSuite()->keys(), (std::vector<std::string>{"k", "mine"}));

  // Replaced by a file that is not a suite: reads give none and nothing writes over it.
  const std::string garbage = "replaced by something else";
  fs::remove_all(suiteFile().parent_path());
  fs::create_directories(suiteFile().parent_path());
  std::ofstream(suiteFile(), std::ios::binary) << garbage;
  EXPECT_FALSE(suite->object("k").has_value());
  EXPECT_FALSE(suite->set("k", "v").ok());
  EXPECT_FALSE(UserDefaults::open(root_, kSuite).ok());
  EXPECT_EQ(testing::fileBytes(suiteFile()), garbage);
}

TEST_F(UserDefaultsTest, ZeroLengthFileIsAnEmptySuite) {
  fs::create_directories(suiteFile().parent_path());
  std::ofstream(suiteFile()).close();
  auto suite = openSuite();
  ASSERT_NE(suite, nullptr);
  EXPECT_TRUE(suite->keys().empty());
  ASSERT_TRUE(suite->set("k", 3).ok());
  EXPECT_EQ(suite->integer("k"), 3);
}

TEST_F(UserDefaultsTest, DamagedFileCannotBeOpenedAndIsNeverChanged) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text", "this is not a database\n"},
      {"binary", std::string("\x00\x01\x02\xff\xfe", 5) + std::string(8192, '\x5a')},
      {"database header then garbage",
       std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = root_ / c.name;
    const fs::path file = root / kSuite / "defaults.sqlite";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << c.bytes;
    const auto before = listing(root);

    auto opened = UserDefaults::open(root, kSuite);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().rfind("cannot be opened: ", 0), 0u) << opened.error();

    EXPECT_EQ(testing::fileBytes(file), c.bytes);
    EXPECT_EQ(listing(root), before) << "no journal, WAL or other file appeared";
  }
}

TEST_F(UserDefaultsTest, FileDamagedAfterOpenIsReadAsEmptyAndNotWritten) {
  auto suite = openSuite();  // the suite does not exist yet
  const std::string garbage = "garbage that appeared later";
  fs::create_directories(suiteFile().parent_path());
  std::ofstream(suiteFile(), std::ios::binary) << garbage;

  EXPECT_FALSE(suite->object("k").has_value());
  EXPECT_TRUE(suite->keys().empty());
  Status written = suite->set("k", "v");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().rfind("cannot be opened: ", 0), 0u) << written.error();
  EXPECT_FALSE(suite->increment("k").ok());
  EXPECT_FALSE(suite->remove("k").ok());
  EXPECT_EQ(testing::fileBytes(suiteFile()), garbage);
  EXPECT_EQ(listing(suiteFile().parent_path()), std::set<std::string>{"defaults.sqlite"});
}

TEST_F(UserDefaultsTest, SuiteFileThatIsNotAFileCannotBeOpened) {
  fs::create_directories(suiteFile() / "inside");
  auto opened = UserDefaults::open(root_, kSuite);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().rfind("cannot be opened: ", 0), 0u) << opened.error();
  EXPECT_TRUE(fs::is_directory(suiteFile() / "inside"));
}

TEST_F(UserDefaultsTest, UnreadableFileCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  ASSERT_TRUE(openSuite()->set("k", "v").ok());
  fs::permissions(suiteFile(), fs::perms::none);
  auto opened = UserDefaults::open(root_, kSuite);
  fs::permissions(suiteFile(), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().rfind("cannot be opened: ", 0), 0u) << opened.error();
  EXPECT_EQ(openSuite()->string("k"), "v");
}

TEST_F(UserDefaultsTest, DefaultRootAndStandardStoreNaming) {
  ScopedEnvironment groups("NIVORA_APP_GROUPS_DIR", root_.c_str());
  auto standard = UserDefaults::openStandard("NivoraWidgetExtension");
  auto group = UserDefaults::open("group.env");
  auto unnamed = UserDefaults::openStandard("");
  ASSERT_TRUE(standard.ok()) << standard.error();
  ASSERT_TRUE(group.ok()) << group.error();
  EXPECT_FALSE(unnamed.ok());
  ASSERT_TRUE((*standard)->set("SavedLocaleKey", "de").ok());
  ASSERT_TRUE((*group)->set("k", 1).ok());
  EXPECT_TRUE(fs::is_regular_file(root_ / "NivoraWidgetExtension.standard" / "defaults.sqlite"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "group.env" / "defaults.sqlite"));
  EXPECT_EQ(openSuite("NivoraWidgetExtension.standard")->string("SavedLocaleKey"), "de");
}

TEST_F(UserDefaultsTest, ThreadsSharingOneInstanceLoseNoIncrement) {
  auto suite = openSuite();
  constexpr int kThreads = 4;
  constexpr int kIncrements = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&suite, t] {
      for (int i = 0; i < kIncrements; ++i) {
        EXPECT_TRUE(suite->increment("counter").ok());
        EXPECT_TRUE(suite->set("thread" + std::to_string(t), i).ok());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(suite->integer("counter"), kThreads * kIncrements);
  EXPECT_EQ(suite->keys().size(), 1u + kThreads);
}

// Several processes open the same suite, which none of them has created yet, and increment one
// counter: every increment must survive, and so must every process's own key.
TEST_F(UserDefaultsTest, ConcurrentProcessesLoseNoIncrement) {
  constexpr int kProcesses = 4;
  constexpr int kIncrements = 50;
  const std::vector<int> statuses = testing::inChildren(kProcesses, [&](int p) {
    int failures = 0;
    auto suite = UserDefaults::open(root_, kSuite);
    if (!suite.ok()) return 100;
    for (int i = 0; i < kIncrements; ++i) {
      if (!(*suite)->increment("counter").ok()) ++failures;
    }
    if (!(*suite)->set("process" + std::to_string(p), int64_t{1000 + p}).ok()) ++failures;
    suite->reset();
    return failures == 0 ? 0 : 1;
  });
  for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(statuses[p], 0) << "child " << p;
  auto suite = openSuite();
  EXPECT_EQ(suite->integer("counter"), kProcesses * kIncrements);
  for (int p = 0; p < kProcesses; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(suite->integer("process" + std::to_string(p)), 1000 + p);
  }
}

}  // namespace
}  // namespace platform
