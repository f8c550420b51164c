#pragma once
// What the affirmation views show for one entry: a picture (or none) and four texts, from a
// stored record (AffirmationWidgetViewModelImp) or fixed stub values
// (StubsAffirmationViewModelImp). Both are immutable; safe to read from any thread.

#include <memory>
#include <string>

#include "NivoraWidgetExtension/Records/WidgetAffirmationModel.h"
#include "platform/ui/Bitmap.h"

namespace nivora {

using AffirmationImage = std::shared_ptr<const platform::ui::Bitmap>;

class AffirmationWidgetViewModel {
 public:
  virtual ~AffirmationWidgetViewModel() = default;
  virtual AffirmationImage image() const = 0;  // null: no picture
  virtual std::string text() const = 0;
  virtual std::string color() const = 0;
  virtual std::string colorTo() const = 0;
  virtual std::string widgetColor() const = 0;

  // The class name, for printing and tests.
  virtual const char* implementationName() const = 0;
};

class AffirmationWidgetViewModelImp final : public AffirmationWidgetViewModel {
 public:
  AffirmationWidgetViewModelImp(WidgetAffirmationModel affirmation, AffirmationImage image)
      : affirmation_(std::move(affirmation)), image_(std::move(image)) {}

  const WidgetAffirmationModel& affirmation() const { return affirmation_; }

  AffirmationImage image() const override { return image_; }
  // The record's text with every "|" removed, nothing else changed.
  std::string text() const override;
  std::string color() const override { return affirmation_.color; }
  std::string colorTo() const override { return affirmation_.colorTo.value_or(affirmation_.color); }
  std::string widgetColor() const override { return affirmation_.widgetColor; }
  const char* implementationName() const override { return "AffirmationWidgetViewModelImp"; }

 private:
  const WidgetAffirmationModel affirmation_;
  const AffirmationImage image_;
};

class StubsAffirmationViewModelImp final : public AffirmationWidgetViewModel {
 public:
  AffirmationImage image() const override { return nullptr; }
  // "widget_affirmation_stub_text" in the saved language of the moment of the read.
  std::string text() const override;
  std::string color() const override { return "42416D"; }
  std::string colorTo() const override { return "000000"; }
  std::string widgetColor() const override { return "181C27"; }
  const char* implementationName() const override { return "StubsAffirmationViewModelImp"; }
};

// "implementation", "hasImage" (for the picture) and the four texts by their names.
platform::json::Json describe(const AffirmationWidgetViewModel& model);

}  // namespace nivora
