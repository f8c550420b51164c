// The toolkit module's drawing costs: the orange radial view re-laid out at one size (it must draw
// its bitmap once), and the blur view over a full phone screen against a plain box blur of the
// same picture (three passes of a moving average per axis: the cheapest blur that looks Gaussian).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "NivoraUI/GradientViews.h"
#include "NivoraUI/VisualEffectView.h"
#include "platform/ui/Drawing.h"
#include "platform/uikit/CGContext.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRendering.h"

namespace {

using platform::CGRect;
using platform::UIView;

void BM_RadialOrangeRelayoutAtOneSize(benchmark::State& state) {
  platform::UIScreen::select("iphone-15");
  auto window = UIView::make<platform::UIWindow>();
  auto view = UIView::make<nivora::RadialOrangeGradientView>(CGRect{});
  window->addSubview(view);
  platform::NSLayoutConstraint::activate(
      {view->leadingAnchor().equalTo(window->leadingAnchor(), 20),
       view->topAnchor().equalTo(window->topAnchor(), 100),
       view->widthAnchor().equalToConstant(300), view->heightAnchor().equalToConstant(120)});
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      view->setNeedsLayout();
      window->layoutIfNeeded();
      view->setBounds(view->bounds());  // every relayout writes the bounds again
    }
  }
  state.counters["bitmaps drawn"] = view->renderCount();
}
BENCHMARK(BM_RadialOrangeRelayoutAtOneSize)->Unit(benchmark::kMillisecond);

// A full iphone-15 screen of stripes, drawn at scale 3 (1179 x 2556 pixels).
struct Screen {
  Screen() {
    platform::UIScreen::select("iphone-15");
    root = UIView::make<UIView>(CGRect{0, 0, 393, 852});
    auto picture = UIView::make<platform::UIImageView>(
        platform::UIImage::render({393, 852}, 1, [](platform::CGContext& c) {
          for (int i = 0; i < 40; ++i) {
            c.fill(CGRect{i * 10.0, 0, 5, 852}, platform::UIColor{1, 0.6, 0.2, 1});
          }
        }));
    picture->setFrame({0, 0, 393, 852});
    root->addSubview(picture);
  }
  std::shared_ptr<UIView> root;
};

void BM_BlurViewFullScreenRadius20Scale3(benchmark::State& state) {
  Screen screen;
  auto blur = UIView::make<nivora::VisualEffectView>(CGRect{0, 0, 393, 852});
  blur->setBlurRadius(20);
  screen.root->addSubview(blur);
  const auto list = platform::makeDisplayList(*screen.root);
  for (auto _ : state) {
    auto image = platform::ui::drawDisplayList(list, 3);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_BlurViewFullScreenRadius20Scale3)->Unit(benchmark::kMillisecond);

void BM_SameScreenWithoutBlur(benchmark::State& state) {
  Screen screen;
  const auto list = platform::makeDisplayList(*screen.root);
  for (auto _ : state) {
    auto image = platform::ui::drawDisplayList(list, 3);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_SameScreenWithoutBlur)->Unit(benchmark::kMillisecond);

// The baseline: the same drawn screen, then a three-pass box blur of every channel at full
// resolution, with a box as wide as a Gaussian of 20 points (60 pixels) needs.
void BM_PlainBoxBlurFullScreen(benchmark::State& state) {
  Screen screen;
  const auto list = platform::makeDisplayList(*screen.root);
  const int radius = 52;  // three boxes of 2r+1 have the variance of a 60-pixel Gaussian
  for (auto _ : state) {
    auto image = platform::ui::drawDisplayList(list, 3);
    auto& px = image->bitmap.pixels;
    const int w = image->bitmap.width, h = image->bitmap.height;
    std::vector<std::uint32_t> tmp(px.size());
    for (int pass = 0; pass < 3; ++pass) {
      for (int horizontal = 1; horizontal >= 0; --horizontal) {
        const int lines = horizontal ? h : w, length = horizontal ? w : h;
        for (int line = 0; line < lines; ++line) {
          auto at = [&](int i) -> std::uint32_t& {
            return horizontal ? px[line * w + i] : px[static_cast<size_t>(i) * w + line];
          };
          int sum[4] = {0, 0, 0, 0};
          for (int i = -radius; i <= radius; ++i) {
            const std::uint32_t p = at(std::clamp(i, 0, length - 1));
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (c * 8)) & 255;
          }
          for (int i = 0; i < length; ++i) {
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
              out |= static_cast<std::uint32_t>(sum[c] / (2 * radius + 1)) << (c * 8);
            tmp[horizontal ? line * w + i : static_cast<size_t>(i) * w + line] = out;
            const std::uint32_t leaving = at(std::clamp(i - radius, 0, length - 1));
            const std::uint32_t entering = at(std::clamp(i + radius + 1, 0, length - 1));
            for (int c = 0; c < 4; ++c)
              sum[c] += static_cast<int>((entering >> (c * 8)) & 255) -
                        static_cast<int>((leaving >> (c * 8)) & 255);
          }
        }
        px.swap(tmp);
      }
    }
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_PlainBoxBlurFullScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
