#pragma once
// The text measurer of the real faces: lays texts out with the application font set exactly as
// the player draws them. Safe from any thread (calls are serialised).

#include <memory>

#include "platform/ui/TextMeasurer.h"
#include "platform/ui/render/FontSet.h"

namespace platform::ui {

class FontTextMeasurer : public TextMeasurer {
 public:
  // Without a font set every text measures 0 x 0.
  explicit FontTextMeasurer(std::shared_ptr<const FontSet> fonts = FontSet::shared())
      : fonts_(std::move(fonts)) {}

  TextMetrics measure(std::string_view text, const TextStyle& style, std::optional<double> width,
                      std::optional<int> maxLines) const override;
  double lineHeight(const TextStyle& style) const override;

 private:
  std::shared_ptr<const FontSet> fonts_;
};

}  // namespace platform::ui
