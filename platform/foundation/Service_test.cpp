#include "platform/foundation/Service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/LoadableModule.h"

namespace platform {
namespace {

struct Table {
  int value = 0;
};

const Table kLinked{1};
const Table kLoaded{2};
std::atomic<int> starts{0};

Expected<const Table*> linked() {
  ++starts;
  return &kLinked;
}
Expected<const Table*> loaded() { return &kLoaded; }
Expected<const Table*> missing() { return Error{"cannot load libx.so: no such file"}; }

TEST(ServiceTest, GivesWhatTheProgramProvidesOrWhyNot) {
  using Start = Service<Table>::Start;
  struct Case {
    const char* name;
    std::vector<Start> provided;
    int value;  // 0: an error
    std::string error;
  };
  const Case cases[] = {
      {"linked", {&linked}, 1, ""},
      {"loaded", {&loaded}, 2, ""},
      {"the same provider twice", {&loaded, &loaded}, 2, ""},
      {"a module that cannot be loaded", {&missing}, 0, "cannot load libx.so: no such file"},
      {"nothing", {}, 0, "the program provides no drawing"},
      {"two ways", {&linked, &loaded}, 0, "the program provides drawing in two ways"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Service<Table> service("drawing");
    for (Start start : c.provided) EXPECT_TRUE(service.provide(start));
    const Expected<const Table*> table = service.table();
    if (c.value == 0) {
      ASSERT_FALSE(table.ok());
      EXPECT_EQ(table.error(), c.error);
    } else {
      ASSERT_TRUE(table.ok()) << table.error();
      EXPECT_EQ((*table)->value, c.value);
    }
  }
}

TEST(ServiceTest, StartsOnceForEveryThread) {
  starts = 0;
  Service<Table> service("drawing");
  service.provide(&linked);
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      const Expected<const Table*> table = service.table();
      if (table.ok() && *table == &kLinked) ++answered;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered, 8);
  EXPECT_EQ(starts, 1);
}

// A module that is not beside the binary is a reported error that names it, never an abort.
TEST(LoadableModuleTest, AMissingModuleIsAReportedError) {
  const Expected<const void*> table = startModule("nivora_no_such_module", nullptr);
  ASSERT_FALSE(table.ok());
  EXPECT_NE(table.error().find("cannot load "), std::string::npos) << table.error();
  EXPECT_NE(table.error().find("libnivora_no_such_module.so"), std::string::npos) << table.error();
}

}  // namespace
}  // namespace platform
