#pragma once
// App intents a widget bundle offers: named actions that a view's Button runs when tapped (the
// button refers to the intent by name). The host looks an intent up by name, performs it once per
// tap and then reloads the timelines of the bundle's widgets.

#include <functional>
#include <string>

#include "platform/foundation/Expected.h"

namespace platform {

struct AppIntentRegistration {
  std::string name;   // the intent's type name, as buttons refer to it
  std::string title;  // what the system shows for it
  std::function<Status()> perform;
};

// The registration of an intent type with a static `name` and `title` and a `Status perform()
// const`; each run performs a new instance.
template <typename Intent>
AppIntentRegistration appIntent() {
  return {std::string(Intent::name), std::string(Intent::title), [] { return Intent{}.perform(); }};
}

}  // namespace platform
