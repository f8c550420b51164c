#include "NivoraUI/AbstractView.h"

namespace nivora {
namespace {
// The association key of a view's own observer.
const char kObserverKey = 0;
}  // namespace

std::shared_ptr<AbstractViewObserver> asAbstractViewObserver(platform::UIView& view) {
  if (auto existing = view.associatedObject(&kObserverKey)) {
    return std::static_pointer_cast<AbstractViewObserver>(existing);
  }
  auto observer = std::make_shared<AbstractViewObserver>();
  view.setAssociatedObject(&kObserverKey, observer);
  return observer;
}

void AbstractView::didCreate() {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  configure();
  setupConstraints();
}

void AbstractView::addObserver(const std::shared_ptr<AbstractViewObserver>& observer) {
  observers_.add(observer);
}

void AbstractView::makeObserverAndAdd(platform::UIView& view, AbstractViewObserver::Action action) {
  auto observer = asAbstractViewObserver(view);
  observer->boundsDidChangeAction = std::move(action);
  addObserver(observer);
}

void AbstractView::setBounds(const platform::CGRect& bounds) {
  UIView::setBounds(bounds);
  if (observers_.compact()) return;
  // Actions run on a snapshot, outside the lock: they may register or release observers.
  for (const auto& observer : observers_.snapshot()) {
    if (observer->boundsDidChangeAction) observer->boundsDidChangeAction(*this, this->bounds());
  }
}

}  // namespace nivora
