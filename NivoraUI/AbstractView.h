#pragma once
// The toolkit's base view for views built in code: a fixed construction order (configure, then
// setupConstraints, both reaching subclasses) and bounds observers. Any view can follow an
// AbstractView's size: it registers its own observer (asAbstractViewObserver), which the
// AbstractView holds weakly, and every write of the bounds calls each live observer's action with
// the view and its bounds as they are then.
//
//   auto gradient = platform::UIView::make<MyGradientView>(CGRect{0, 0, 100, 40});
//   gradient->makeObserverAndAdd(*badge, [](platform::UIView& view, platform::CGRect bounds)
//   {...});
//
// Views are made only through UIView::make (in code); an interface file cannot make one.
// Main thread only; the observer collection itself is safe from any thread.

#include <functional>
#include <memory>

#include "NivoraUI/WeakCollection.h"
#include "platform/uikit/UIView.h"

namespace nivora {

class AbstractViewObserver {
 public:
  using Action = std::function<void(platform::UIView& view, platform::CGRect bounds)>;
  // None: the observer is skipped when bounds change.
  Action boundsDidChangeAction;
};

// The view's own observer, kept by the view and made on first use with no action.
std::shared_ptr<AbstractViewObserver> asAbstractViewObserver(platform::UIView& view);

class AbstractView : public platform::UIView {
 public:
  explicit AbstractView(platform::CGRect frame) : UIView(frame) {}

  // Subclasses build and style their subviews here; empty in the base.
  virtual void setupConstraints() {}
  virtual void configure() {}
  // Registers `observer` weakly.
  virtual void addObserver(const std::shared_ptr<AbstractViewObserver>& observer);
  // Sets `view`'s own observer's action (none clears it) and registers that observer.
  virtual void makeObserverAndAdd(platform::UIView& view, AbstractViewObserver::Action action);

  // Sets the bounds, then calls every live observer's action, also for the same rectangle.
  void setBounds(const platform::CGRect& bounds) override;

  // Live and dead registrations not yet compacted (for tests).
  size_t observerEntries() const { return observers_.count(); }

 protected:
  // Runs the construction order: no autoresizing constraints, configure(), setupConstraints().
  void didCreate() final;

 private:
  WeakCollection<AbstractViewObserver> observers_;
};

}  // namespace nivora
