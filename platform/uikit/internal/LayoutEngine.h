#pragma once
// The layout engine of the main thread: one constraint solver for every view hierarchy, the
// toolkit's own constraints (frames, content sizes, guides) kept in step with the views, and the
// layout pass that writes solved frames back. Programs read its reports through LayoutLog.h.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/uikit/LayoutLog.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/solver/Solver.h"

namespace platform::uikit_internal {

// Priorities below every one a program can give (1 is the least), for the toolkit's own rules
// that settle what the program's constraints leave open: a stack view's order of its views, then
// sizes that do not fall below 0.
inline constexpr UILayoutPriority kArrangementOrderPriority = 0.5;
inline constexpr UILayoutPriority kNonNegativeSizePriority = 0.25;

class LayoutEngine {
 public:
  static LayoutEngine& main();

  // Gives a constraint of the toolkit's own a priority a program cannot (below 1), and its
  // strength among the constraints of that priority. Before it is activated.
  static void setInternalPriority(NSLayoutConstraint& constraint, UILayoutPriority priority,
                                  double strength = 1);

  // The parts of the view's frame ("x", "y", "width" and "height"; x and y from its superview)
  // that the constraints a program gives, with the stack views' order rules, leave free: another
  // solution as good for each of their priorities would move or resize it. Empty when they fix
  // the frame. Reads the last solution (lay out first); changes nothing.
  std::vector<std::string> ambiguousParts(UIView& view);
  // Cell writes of the solver's trials an ambiguity check of many views may spend (about a
  // second): a screen of views spends thousands, 400 views stacked with every height free about
  // the bound, and each view more of such a column costs more than the one before.
  static constexpr std::uint64_t kAmbiguityCheckBudget = 25'000'000;
  // The same for views in order, within `budget` cell writes of the solver's trials (see
  // findAmbiguousViews).
  AmbiguityReport ambiguousViews(const std::vector<UIView*>& views,
                                 std::uint64_t budget = kAmbiguityCheckBudget);

  uikit::solver::Solver& solver() { return *solver_; }
  // Moves on whenever the solver is replaced by an empty one (when the last constraint goes, so
  // that the symbols of released views do not pile up); variables of an older epoch are stale.
  std::uint64_t epoch() const { return epoch_; }

  // Adds an active constraint to the solver; false (and one log line naming the constraints
  // involved) when it contradicts required constraints already there. One of the toolkit's own
  // rules below priority 1 waits for the end of the next pass that syncs the views, after every
  // constraint that pass adds, so that it only settles what they leave open.
  bool add(NSLayoutConstraint& constraint);
  void remove(NSLayoutConstraint& constraint);
  // A top-level view is going. When its hierarchy holds every constraint in the solver, the solver
  // is replaced by an empty one at once (as removing the last constraint would replace it), so the
  // constraints leave with no work instead of one by one, each re-solving what is left.
  void releaseHierarchy(UIView& top);
  void constantChanged(NSLayoutConstraint& constraint);

  // Asks for the view's updateDeferredConstraints before the solver is next used: a view that
  // rebuilds its constraints on every change (a stack view adding views one by one) builds them
  // once. The deferred views run in the order of their latest request, first thing in the next
  // add, remove, constant change or layout, so the solver sees the same calls in the same order
  // as when each view rebuilt at once, without the rebuilds that the next one undid.
  void defer(UIView& view);
  void runDeferred();

  // Solves the hierarchy of `root` (a top-level view) and lays it out.
  void layout(UIView& root);

  // What a layout pass owes a view, by kind: the toolkit's constraints of the view to keep in step
  // with it (its frame when it has no Auto Layout, its content size, guides and baselines), its
  // frame to place from the solution, its layoutSubviews to call. Each kind is kept as marks
  // down the tree (a view's own, and its subviews owing some below it), set by the changes that
  // call for them and, for frames, by the solver's list of the variables that moved; a pass
  // visits the views owing its kind alone, in tree order, so a relayout after one constant
  // visits the views whose frames change. A pass that cannot tell what changed (the first of a
  // hierarchy, one after the solver was renewed, the screen's scale changed or a frame
  // overflowed) visits every view.
  enum Owed { kOwesSync, kOwesFrame, kOwesLayout };
  static void owe(UIView& view, Owed kind);
  // Takes `view` out of its superview's marks, as it leaves the superview.
  static void unlist(UIView& view);
  // The views the passes visited (see LayoutLog.h).
  const LayoutVisits& visits() const { return visits_; }
  // Every pass visits every view, each round, as if nothing were marked: for tests that check
  // the marks leave out no view a pass would change.
  void setVisitingEverything(bool everything) { visitingEverything_ = everything; }

  // The solver's variables of an item made in the current epoch, and the view they belong to
  // (null for a layout guide): the frames to place again when they move. An item that goes
  // forgets its own.
  void noteVariables(const LayoutItem::Variables& variables, UIView* view);
  void forgetVariables(const LayoutItem::Variables& variables, std::uint64_t epoch);

  // Moves on with every change that needs a new layout pass (constraints, frames set by the
  // program, content sizes, setNeedsLayout); layoutIfNeeded does nothing while it stands still.
  std::uint64_t generation() const { return generation_; }
  void bump() {
    if (!applying_) ++generation_;
  }
  bool applying() const { return applying_; }

  // Where the log lines go (standard error by default).
  void setLogSink(std::function<void(const std::string&)> sink);
  void log(const std::string& line);
  // The constraints dropped since the last call, as descriptions; emptied by the call.
  std::vector<std::string> takeConflicts();
  // Whether the last layout came to rest: frames that no longer change the safe areas and text
  // heights they were solved with, and layoutSubviews that changed nothing more. One that did not
  // (a feedback loop) logged why, and may move again on the next layout.
  bool lastLayoutSettled() const { return settled_; }
  // The view whose solved frame was not finite in the last layout (constraints whose multipliers
  // or constants compound past what a double holds), or empty. Such a frame is not applied: the
  // view keeps the frame it had, and one log line names it.
  const std::string& lastLayoutOverflow() const { return overflow_; }

 private:
  LayoutEngine() = default;
  // The engine expression of an item's attribute, times `factor`, added to `e`.
  static void addAttribute(uikit::solver::Expression& e, LayoutItem& item,
                           NSLayoutAttribute attribute, double factor);
  // Solves and writes the frames back until they stop changing what they were solved with;
  // `everything` visits every view in the first round.
  void solve(UIView& root, bool everything);
  // Calls visit(view) for each view below and including `view` that owes `kind` (each when
  // `all`), parents first, and enter(view) / leave(view) around the views below each one reached.
  template <typename Visitor>
  void walk(UIView& view, Owed kind, bool all, Visitor& visitor);
  // Lists the view in its superview's marks of `kind`, and so on up.
  static void listUp(UIView& view, Owed kind);
  void syncView(UIView& view);
  // Adds the rules below priority 1 that wait (see add), then keeps the sizes of the views the
  // pass found without one from falling below 0 where nothing else fixes them (all of the
  // hierarchy's such views, when the solver's shape moved since they were last found fixed).
  void addWaitingRules(UIView& root);
  void syncGuides(UIView& view);
  // Marks the frames of the views whose variables moved, then writes the solved frames into the
  // views below `root` that owe theirs (all with `all`); adds to `moving` each view whose new
  // frame changed a safe area or text height the solution was made with.
  void applyFrames(UIView& root, bool all, std::vector<UIView*>& moving);
  struct Placing;
  void place(UIView& view, const UIView& parent, std::vector<UIView*>& moving);
  void reportConflict(NSLayoutConstraint& refused,
                      const std::vector<uikit::solver::ConstraintId>& conflicts);
  // After an allocation failure inside the solver, whose tableau may be half changed: drops it
  // for an empty one and takes every constraint out of it, so that releasing views later touches
  // nothing broken. The next layout fails with std::bad_alloc, since its frames would be wrong.
  void abandonSolver();
  void logOverflow();

  std::unique_ptr<uikit::solver::Solver> solver_ = std::make_unique<uikit::solver::Solver>();
  std::uint64_t epoch_ = 1;
  std::uint64_t generation_ = 1;
  bool applying_ = false;
  bool settled_ = true;
  bool solverLost_ = false;
  bool runningDeferred_ = false;
  std::vector<std::weak_ptr<UIView>> deferred_;
  std::vector<std::weak_ptr<NSLayoutConstraint>> waitingRules_;
  // Views under Auto Layout the pass that syncs them saw without a rule against a negative size on
  // some axis.
  std::vector<UIView*> sizesToKeep_;
  bool addingRules_ = false;
  std::string overflow_;
  std::function<void(const std::string&)> sink_;
  LayoutVisits visits_;
  bool visitingEverything_ = false;
  // By item, in the order their variables were made (four each) in the current epoch.
  std::vector<UIView*> viewOfItem_;
  std::uint64_t itemsEpoch_ = 0;
  std::vector<std::string> conflicts_;
  // The constraint behind each solver constraint id, for conflict reports.
  std::unordered_map<std::uint64_t, std::weak_ptr<NSLayoutConstraint>> owners_;
};

}  // namespace platform::uikit_internal
