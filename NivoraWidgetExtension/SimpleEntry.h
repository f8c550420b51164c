#pragma once
// The timeline entry shared by the calendar and affirmations widgets, and the entry view model
// that carries one half or the other.

#include <memory>

#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViewModel.h"
#include "NivoraWidgetExtension/Calendar/CalendarWidgetViewModel.h"
#include "platform/foundation/Json.h"

namespace nivora {

enum class WidgetType { affirmation = 0, calendar = 1 };

class NivoraWidgetViewModel {
 public:
  virtual ~NivoraWidgetViewModel() = default;
  virtual std::shared_ptr<const AffirmationWidgetViewModel> affirmationViewModel() const = 0;
  virtual std::shared_ptr<const CalendarWidgetViewModel> calendarViewModel() const = 0;
  virtual WidgetType type() const = 0;
};

// Owns the view models it holds, shared with every entry that refers to it.
class NivoraWidgetViewModelImp final : public NivoraWidgetViewModel {
 public:
  NivoraWidgetViewModelImp(std::shared_ptr<const AffirmationWidgetViewModel> affirmationViewModel,
                           std::shared_ptr<const CalendarWidgetViewModel> calendarViewModel,
                           WidgetType type)
      : affirmationViewModel_(std::move(affirmationViewModel)),
        calendarViewModel_(std::move(calendarViewModel)),
        type_(type) {}

  std::shared_ptr<const AffirmationWidgetViewModel> affirmationViewModel() const override {
    return affirmationViewModel_;
  }
  std::shared_ptr<const CalendarWidgetViewModel> calendarViewModel() const override {
    return calendarViewModel_;
  }
  WidgetType type() const override { return type_; }

 private:
  const std::shared_ptr<const AffirmationWidgetViewModel> affirmationViewModel_;
  const std::shared_ptr<const CalendarWidgetViewModel> calendarViewModel_;
  const WidgetType type_;
};

struct SimpleEntry {
  platform::Date date;
  std::shared_ptr<const NivoraWidgetViewModel> viewModel;
};

// {"type":"calendar"|"affirmation","calendarViewModel":{...}|null,"affirmationViewModel":...}
platform::json::Json describe(const NivoraWidgetViewModel& model);

}  // namespace nivora
