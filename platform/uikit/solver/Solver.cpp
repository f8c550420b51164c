#include "platform/uikit/solver/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>

#include "platform/uikit/solver/internal/Chunked.h"
#include "platform/uikit/solver/internal/Objective.h"
#include "platform/uikit/solver/internal/Row.h"

// The tableau keeps every row in basic feasible solved form: each row gives one basic symbol as a
// constant plus parametric symbols, which are 0 in the current solution; a basic slack or error
// has a constant >= 0, and a basic dummy (of a redundant equality) holds only dummies and is 0.
// Symbols:
//   external  a variable; unrestricted, and once basic it stays basic;
//   slack     the marker of an inequality, >= 0;
//   error     how far a weighted constraint is off, >= 0; the objective weighs each at its
//             constraint's priority level;
//   dummy     the marker of a required equality, fixed at 0 (never enters the basis).
//
// Every constraint adds one equation carrying its own marker:
//   expr >= 0:  expr - slack [+ error] = 0      expr <= 0:  expr + slack [- error] = 0
//   expr == 0 required:  expr + dummy = 0       weighted:   expr - errorPlus + errorMinus = 0
// so a marker appears in exactly one original equation, which is what lets removal and setConstant
// work on the rows holding the marker alone.
//
// Definitions: a row whose basic is an external may also hold other basic externals, read through
// their own rows. A constraint that brings in a fresh external (one in no row yet) is solved for
// it and stored as written, its other variables left as they are rather than replaced by their
// rows: `b.top == a.bottom` defines b.top through a.top and a.height. Expanding them would copy
// every marker a.top already depends on into b.top's row, and down a chain of N views the rows
// would hold N^2 / 2 cells. Rows of restricted basics (slacks, errors, dummies) and the objectives
// hold parametric symbols only, since the simplex reads their constants as values; a row meant
// for them is expanded through the definitions first (expanded()). A constraint that names a
// definition reaching further than one step (or one whose expansion is long), as each view's
// content size in a stack does, is solved the same way for an external that only definitions
// hold, keeping the definitions it names; the definitions holding that external keep naming it
// unless taking its row shortens them. Definitions never form a cycle: a fresh symbol's row points
// to older rows, and an external held by definitions gets a row naming definitions only once a
// search shows that none of them reads the rows holding it. They stay true when a symbol they
// name leaves or enters the basis.
//
// The objective: a coefficient per symbol with one number per priority level, compared level by
// level from the highest. Minimising it is minimising the errors of the highest priority first,
// then those of the next one among the solutions that keep the first as good, and so on: the
// exact order of priorities for any coefficients and any number of constraints at a level, which
// no finite weighting can give. Within a level each error counts by its constraint's strength.
// The simplex reads a coefficient's sign from its highest level and compares ratios level by
// level, which is the simplex on a single objective with infinitely steep weights: Bland's rule
// and the dual ratio test keep their guarantees.
//
// Cost: each symbol has a column, the set of rows holding it as a parametric, kept by every cell
// write. Substituting a symbol or searching a leaving row walks that column only, so a change costs
// in proportion to the rows it touches. Unrelated views never share a row, and a parent's symbol
// sits in its children's rows without those rows being visited until the parent itself moves.
//
// Determinism: every choice is a minimum over a total order (a ratio, then the symbol number), and
// every value is computed cell by cell, so neither the order of hash containers nor an address can
// change a result.

namespace platform::uikit::solver {
namespace {

using uikit_internal::addNearZero;
using uikit_internal::Cell;
using uikit_internal::Chunked;
using uikit_internal::Column;
using uikit_internal::kEpsilon;
using uikit_internal::Levels;
using uikit_internal::lexicographicallyLess;
using uikit_internal::Row;
using uikit_internal::Symbol;

enum class Kind : std::uint8_t { external, slack, error, dummy };

// Keys of the two rows that are not basic rows; the columns list them like any row.
constexpr Symbol kObjective = std::numeric_limits<Symbol>::max();
constexpr Symbol kArtificial = kObjective - 1;

// A pivot budget per optimization: Bland's rule cannot cycle in exact arithmetic, but rounding
// must not be able to hang the caller either.
constexpr std::uint64_t kPivotBudget = 1'000'000;

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value + 0.0);  // -0 reads as 0
  return buffer;
}

}  // namespace

struct Solver::Impl {
  struct VariableInfo {
    Symbol symbol;
    std::string name;
  };
  struct SymbolInfo {
    Kind kind;
    bool basic;
    std::uint32_t variable;    // for externals: Variable::id
    std::uint64_t owner;       // the constraint whose marker or error symbol this is; 0: none
    std::uint64_t listed = 0;  // for externals: the take whose changedRows list it (see takes)
  };
  struct Constraint {
    std::vector<Term> terms;  // one per variable, by variable id, none zero
    double constant = 0;
    Relation relation = Relation::equal;
    double priority = kRequiredPriority;
    double strength = 1;  // the weight of its errors within its priority level
    Symbol marker = 0;
    Symbol other = 0;       // the second error symbol of a weighted constraint; 0: none
    double markerSign = 1;  // the marker's coefficient in the constraint's own equation
    bool required() const { return priority >= kRequiredPriority; }
  };

  // The undo journal of one operation that may have to be taken back (a phase one that proves the
  // constraint unsatisfiable, a dual optimization that proves a new constant so). It records every
  // edit in order; undoing replays it backwards, restoring the exact doubles, so a refused change
  // leaves the solver as it was. Its size is the work done, so keeping it costs no more than the
  // change.
  enum class UndoKind : std::uint8_t {
    cell,
    constant,
    objectiveCell,
    objectiveConstant,
    rowInserted,
    rowErased,
    artificialStarted
  };
  struct Undo {
    UndoKind kind;
    Symbol key;
    Symbol symbol;
    double value;
    std::size_t saved;
    double level = 0;  // of an objective edit
  };

  Chunked<VariableInfo> variables;
  // By symbol number, [0] standing for no symbol: symbols are dense, so these tables are indexed
  // directly rather than hashed.
  Chunked<SymbolInfo> symbols;
  Chunked<Row> rows;  // the row of each basic symbol; empty for the others
  Chunked<Column> columns;
  std::size_t basicCount = 0;
  // The objective: the errors of the weighted constraints, level by level (see the top of the
  // file); its constant, also by level, is the error of the current solution.
  struct Objective {
    Levels constant;
    uikit_internal::ObjectiveCells cells;
  } objective;
  // The phase one objective of a required constraint: a plain sum.
  Row artificial;
  // The symbols with a negative coefficient in the objective, read from its highest level (in the
  // artificial objective during a phase one), dummies left out: the entering candidates, lowest
  // number first (Bland's rule).
  std::set<Symbol> objectiveNegatives;
  std::set<Symbol> artificialNegatives;
  // Basic rows the solution breaks (see isViolated), for the dual optimization; lowest first.
  std::set<Symbol> infeasible;
  // Constraints live in numbered slots, reused through a free list. An id is the slot number plus
  // one in its low 32 bits and the slot's generation (how often it was freed) above, so an id of
  // a removed constraint names nothing even once its slot holds another; ids are never 0.
  struct Slot {
    Constraint constraint;
    std::uint64_t id = 0;  // 0: free
    std::uint32_t generation = 0;
  };
  Chunked<Slot> slots;
  std::vector<std::size_t> freeSlots;  // the last one is used next
  std::size_t liveConstraints = 0;
  std::vector<ConstraintId> lastConflicts;
  Work work;
  // Moves on when a symbol joins or leaves a row, the objective's levels or the basis: what
  // mayChange reads. Changed constants leave it.
  std::uint64_t shape = 1;
  // The value of a basic external read through the definitions its row names (valueOf), kept
  // until the row, or a row it reads through definitions, changes (forgetValue): reading a view
  // after a change elsewhere costs nothing, and reading every variable of a chain costs the chain
  // once. A question's trial, taken back to the last bit, leaves them as they are and reads
  // through values of its own, kept for that trial alone (by its journal's number).
  struct CachedValue {
    bool kept = false;
    double value = 0;
  };
  mutable Chunked<CachedValue> cachedValues;
  struct TrialValue {
    std::uint64_t trial = 0;
    double value = 0;
  };
  mutable Chunked<TrialValue> trialValues;
  // Whether a basic external's value may depend on a symbol that can move, at one level (see
  // mayChange). An answer is kept until its row, or a row it reads through definitions, changes
  // which symbols it holds or what they may do (forgetFreedom), not until the next change
  // anywhere: asking about each view in turn while rules are added between the questions costs
  // the rows those rules changed, not every definition each view reads.
  struct CachedFreedom {
    bool kept = false;
    double above = 0;
    bool free = false;
  };
  mutable Chunked<CachedFreedom> cachedFreedom;
  mutable std::size_t keptAnswers = 0;         // rows with an answer kept: none, nothing to forget
  mutable std::uint64_t answersWorkedOut = 0;  // for work()
  std::vector<Symbol> forgetting;              // the walk of forgetFreedom, kept for its room
  // The externals whose rows changed since the variables were last taken (takeChangedVariables),
  // each once: an external is listed when its `listed` is the current take.
  std::vector<Symbol> changedRows;
  std::uint64_t takes = 1;
  // Definitions already reached by the expansion under way: marked with its own number.
  mutable Chunked<std::uint64_t> reached;
  mutable std::uint64_t expansions = 0;
  bool journaling = false;
  std::vector<Undo> journal;
  std::vector<Row> savedRows;
  // For a journal taken back to the last bit (exactUndo): each row as it was before the journal
  // first touched it. Undoing the edits restores every coefficient and constant but may leave a
  // row's cells in another order, which would change the order later sums are taken in.
  bool exactUndo = false;
  struct Snapshot {
    Symbol key;
    bool existed;
    uikit_internal::Cells cells;
  };
  std::vector<Snapshot> snapshots;
  std::uint64_t journalNumber = 0;
  Chunked<std::uint64_t> snapshotted;  // by symbol: the journal that took its row's snapshot

  void snapshot(Symbol key) {
    if (!journaling || !exactUndo || key == kObjective || key == kArtificial) return;
    if (snapshotted[key] == journalNumber) return;
    snapshotted[key] = journalNumber;
    snapshots.push_back(
        {key, isBasic(key), isBasic(key) ? rows[key].cells : uikit_internal::Cells{}});
  }

  // ---- constraint slots

  static std::size_t slotOf(std::uint64_t id) { return (id & 0xFFFFFFFFu) - 1; }

  Constraint* find(std::uint64_t id) {
    const std::uint64_t low = id & 0xFFFFFFFFu;
    if (low == 0 || low > slots.size()) return nullptr;
    Slot& slot = slots[low - 1];
    return slot.id == id ? &slot.constraint : nullptr;
  }
  const Constraint* find(std::uint64_t id) const { return const_cast<Impl*>(this)->find(id); }

  // The id the next constraint added will get.
  std::uint64_t nextId() const {
    if (freeSlots.empty()) return slots.size() + 1;
    const std::size_t index = freeSlots.back();
    return (std::uint64_t{slots[index].generation} << 32) | (index + 1);
  }

  // Files an added constraint under `id`: from nextId(), or the id of one being added again.
  void store(std::uint64_t id, Constraint constraint) {
    const std::size_t index = slotOf(id);
    if (index == slots.size()) {
      slots.emplace_back();
    } else if (!freeSlots.empty() && freeSlots.back() == index) {
      freeSlots.pop_back();
    }
    slots[index].constraint = std::move(constraint);
    slots[index].id = id;
    ++liveConstraints;
  }

  // Frees the slot of `id` for a later constraint under the next generation.
  void release(std::uint64_t id) {
    const std::size_t index = slotOf(id);
    Slot& slot = slots[index];
    if (slot.id != 0) --liveConstraints;
    slot = Slot{Constraint{}, 0, slot.generation + 1};
    freeSlots.push_back(index);
  }

  // ---- symbols and rows

  Impl() { newSymbol(Kind::dummy, 0); }

  Symbol newSymbol(Kind kind, std::uint64_t owner, std::uint32_t variable = 0) {
    symbols.emplace_back() = {kind, false, variable, owner, 0};
    if (cachedValues.size() < symbols.size()) {
      cachedValues.emplace_back();
      cachedFreedom.emplace_back();
      snapshotted.emplace_back();
      reached.emplace_back();
    }
    rows.emplace_back();
    columns.emplace_back();
    return static_cast<Symbol>(symbols.size() - 1);
  }

  Kind kindOf(Symbol symbol) const { return symbols[symbol].kind; }

  bool isBasic(Symbol symbol) const { return symbols[symbol].basic; }

  // A basic row whose constant must stay >= 0.
  bool isRestrictedRow(Symbol key) const {
    return key != kObjective && key != kArtificial && kindOf(key) != Kind::external;
  }

  // A basic row the current solution breaks: a restricted basic below 0, or a basic dummy off 0.
  // A basic dummy belongs to a redundant required equality and its row holds only dummies, which
  // never enter, so no pivot can mend it: a dummy row off 0 means the equalities contradict.
  bool isViolated(Symbol key, const Row& row) const {
    if (!isRestrictedRow(key)) return false;
    return kindOf(key) == Kind::dummy ? row.constant != 0 : row.constant < 0;
  }

  // A row of the tableau or the artificial objective (the objective is not a row).
  Row& rowAt(Symbol key) { return key == kArtificial ? artificial : rows[key]; }

  // What a question's trial changes is taken back to the last bit (exactUndo), so neither the
  // answers kept nor the list of changed rows hear of it.
  bool isTableauRow(Symbol key) const {
    return !exactUndo && key != kObjective && key != kArtificial;
  }

  // The kept value of `key` no longer holds, nor those of the rows reading it through
  // definitions; as with answers, a row with none kept has none kept above it.
  void forgetValue(Symbol key) {
    if (!isTableauRow(key) || !cachedValues[key].kept) return;
    cachedValues[key].kept = false;
    forgetting.assign(1, key);
    while (!forgetting.empty()) {
      const Symbol symbol = forgetting.back();
      forgetting.pop_back();
      for (const Symbol reader : columns[symbol]) {
        if (!isTableauRow(reader) || !cachedValues[reader].kept) continue;
        cachedValues[reader].kept = false;
        forgetting.push_back(reader);
      }
    }
  }

  // The kept answer of mayChange for `key` no longer holds, nor those of the rows reading it
  // through definitions. A row with no kept answer has none kept above it either (an answer is
  // kept only after those of the definitions it reads), so the walk stops there.
  void forgetFreedom(Symbol key) {
    if (keptAnswers == 0 || !isTableauRow(key) || !cachedFreedom[key].kept) return;
    const auto forget = [&](Symbol symbol) {
      cachedFreedom[symbol].kept = false;
      --keptAnswers;
      forgetting.push_back(symbol);
    };
    forget(key);
    while (!forgetting.empty()) {
      const Symbol symbol = forgetting.back();
      forgetting.pop_back();
      for (const Symbol reader : columns[symbol]) {
        if (isTableauRow(reader) && cachedFreedom[reader].kept) forget(reader);
      }
    }
  }

  // The same for every row holding `symbol`, whose meaning in them changed: it became a
  // definition or stopped being one, or what the objective asks of it moved.
  void forgetFreedomOfReaders(Symbol symbol) {
    if (keptAnswers == 0 || exactUndo) return;
    for (const Symbol reader : columns[symbol]) forgetFreedom(reader);
  }

  // A variable's value reads its own row and the definitions it names: a change to the row of an
  // external is listed for takeChangedVariables.
  void noteChanged(Symbol key) {
    if (!isTableauRow(key)) return;
    SymbolInfo& info = symbols[key];
    if (info.kind != Kind::external || info.listed == takes) return;
    info.listed = takes;
    changedRows.push_back(key);
  }

  // An external became basic or stopped being so: its value, the answers and values of the rows
  // reading it, and what it means in them all moved.
  void externalRowMoved(Symbol basic) {
    noteChanged(basic);
    forgetFreedom(basic);
    forgetFreedomOfReaders(basic);
    forgetValue(basic);
    for (const Symbol reader : columns[basic]) forgetValue(reader);
  }

  // Every cell edit of a row in the tableau goes through here, keeping the columns, the entering
  // candidates and the journal.
  void writeCell(Symbol key, Row& row, Symbol symbol, double coefficient) {
    // No external reaches an objective in exact arithmetic (they come from error rows, which hold
    // restricted symbols only), so one there is rounding left by a cancellation: it must not
    // linger, let alone enter.
    if (key == kArtificial && kindOf(symbol) == Kind::external) coefficient = 0;
    snapshot(key);
    const double previous = row.cells.set(symbol, coefficient);
    if (previous == coefficient) return;
    ++work.cellWrites;
    noteChanged(key);
    forgetValue(key);
    if (journaling) journal.push_back({UndoKind::cell, key, symbol, previous, 0});
    if (previous == 0) {
      columns[symbol].insert(key);
      ++shape;
      forgetFreedom(key);
    } else if (coefficient == 0) {
      columns[symbol].erase(key);
      ++shape;
      forgetFreedom(key);
    }
    if (key == kArtificial && (previous < 0) != (coefficient < 0) &&
        kindOf(symbol) != Kind::dummy) {
      if (coefficient < 0) {
        artificialNegatives.insert(symbol);
      } else {
        artificialNegatives.erase(symbol);
      }
    }
  }

  // Every edit of the objective goes through here: one level of one symbol's coefficient, with
  // the columns, the entering candidates and the journal kept as writeCell keeps them.
  void writeObjective(Symbol symbol, double level, double value) {
    updateObjective(symbol, level, [value](double) { return value; });
  }

  void addToObjective(Symbol symbol, double level, double delta) {
    updateObjective(symbol, level,
                    [delta](double previous) { return addNearZero(previous, delta); });
  }

  template <typename Compute>
  void updateObjective(Symbol symbol, double level, Compute compute) {
    const bool external = kindOf(symbol) == Kind::external;  // rounding, as in writeCell
    const auto change = objective.cells.update(
        symbol, level, [&](double previous) { return external ? 0.0 : compute(previous); });
    if (change.previous == change.value) return;
    ++work.cellWrites;
    if (journaling) {
      journal.push_back({UndoKind::objectiveCell, kObjective, symbol, change.previous, 0, level});
    }
    if (change.previous == 0 || change.value == 0) {
      ++shape;
      forgetFreedomOfReaders(symbol);
    }
    if (change.wasEmpty) {
      columns[symbol].insert(kObjective);
    } else if (change.empty) {
      columns[symbol].erase(kObjective);
    }
    if (change.negative != change.wasNegative && kindOf(symbol) != Kind::dummy) {
      if (change.negative) {
        objectiveNegatives.insert(symbol);
      } else {
        objectiveNegatives.erase(symbol);
      }
    }
  }

  // Takes every level of a symbol's coefficient out of the objective.
  void clearObjective(Symbol symbol) {
    const Levels levels = objective.cells.get(symbol);
    for (const auto& entry : levels) writeObjective(symbol, entry.level, 0);
  }

  void addToObjectiveConstant(double level, double delta) {
    const double previous = objective.constant.get(level);
    const double value = addNearZero(previous, delta);
    if (value == previous) return;
    ++work.cellWrites;
    if (journaling) {
      journal.push_back({UndoKind::objectiveConstant, kObjective, 0, previous, 0, level});
    }
    objective.constant.set(level, value);
  }

  void addToCell(Symbol key, Row& row, Symbol symbol, double delta) {
    writeCell(key, row, symbol, addNearZero(row.cells.get(symbol), delta));
  }

  void writeConstant(Symbol key, Row& row, double constant) {
    ++work.cellWrites;
    noteChanged(key);
    forgetValue(key);
    if (journaling) journal.push_back({UndoKind::constant, key, 0, row.constant, 0});
    row.constant = constant;
  }

  void insertRow(Symbol basic, Row row) {
    snapshot(basic);
    ++shape;
    for (const Cell& cell : row.cells) columns[cell.symbol].insert(basic);
    work.cellWrites += row.cells.size();
    rows[basic] = std::move(row);
    symbols[basic].basic = true;
    ++basicCount;
    if (kindOf(basic) == Kind::external) externalRowMoved(basic);
    if (journaling) journal.push_back({UndoKind::rowInserted, basic, 0, 0, 0});
  }

  Row eraseRow(Symbol basic) {
    snapshot(basic);
    ++shape;
    Row row = std::move(rows[basic]);
    rows[basic] = Row{};
    symbols[basic].basic = false;
    --basicCount;
    for (const Cell& cell : row.cells) columns[cell.symbol].erase(basic);
    work.cellWrites += row.cells.size();
    if (kindOf(basic) == Kind::external) externalRowMoved(basic);
    if (journaling) {
      savedRows.push_back(row);
      journal.push_back({UndoKind::rowErased, basic, 0, 0, savedRows.size() - 1});
    }
    return row;
  }

  void startArtificial(const Row& row) {
    artificial = row;
    for (const Cell& cell : artificial.cells) {
      columns[cell.symbol].insert(kArtificial);
      if (cell.coefficient < 0 && kindOf(cell.symbol) != Kind::dummy) {
        artificialNegatives.insert(cell.symbol);
      }
    }
    if (journaling) journal.push_back({UndoKind::artificialStarted, kArtificial, 0, 0, 0});
  }

  void endArtificial() {
    for (const Cell& cell : artificial.cells) columns[cell.symbol].erase(kArtificial);
    artificial = Row{};
    artificialNegatives.clear();
  }

  void beginJournal() {
    journaling = true;
    journal.clear();
    savedRows.clear();
    snapshots.clear();
    ++journalNumber;
  }

  void commit() {
    journaling = false;
    journal.clear();
    savedRows.clear();
    snapshots.clear();
  }

  void rollback() {
    journaling = false;
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
      switch (it->kind) {
        case UndoKind::cell:
          writeCell(it->key, rowAt(it->key), it->symbol, it->value);
          break;
        case UndoKind::constant:
          rowAt(it->key).constant = it->value;
          forgetValue(it->key);
          break;
        case UndoKind::objectiveCell:
          writeObjective(it->symbol, it->level, it->value);
          break;
        case UndoKind::objectiveConstant:
          objective.constant.set(it->level, it->value);
          break;
        case UndoKind::rowInserted:
          eraseRow(it->key);
          break;
        case UndoKind::rowErased:
          insertRow(it->key, std::move(savedRows[it->saved]));
          break;
        case UndoKind::artificialStarted:
          endArtificial();
          break;
      }
    }
    for (Snapshot& saved : snapshots) {
      if (saved.existed) rows[saved.key].cells = std::move(saved.cells);
    }
    snapshots.clear();
    journal.clear();
    savedRows.clear();
    infeasible.clear();
  }

  // Forgets the symbols made by a refused operation; by then nothing refers to them.
  void dropSymbolsFrom(std::size_t count) {
    symbols.truncate(count);
    rows.truncate(count);
    columns.truncate(count);
  }

  // Takes a parametric symbol out of every row holding it, the objectives included.
  void eraseFromRows(Symbol symbol) {
    const std::vector<Symbol> keys(columns[symbol].begin(), columns[symbol].end());
    for (const Symbol key : keys) {
      if (key == kObjective) {
        clearObjective(symbol);
      } else {
        writeCell(key, rowAt(key), symbol, 0);
      }
    }
  }

  // ---- row algebra

  // Solves `0 = constant + cells` for `subject`, giving `subject = ...`.
  static void solveFor(Row& row, Symbol subject) {
    const double factor = -1.0 / row.cells.get(subject);
    row.cells.set(subject, 0);
    row.constant *= factor;
    row.cells.scale(factor);
  }

  // Replaces `symbol` by `row` (symbol's new definition) in every row holding it, walking its
  // column only.
  void substitute(Symbol symbol, const Row& row) {
    const std::vector<Symbol> keys(columns[symbol].begin(), columns[symbol].end());
    for (const Symbol key : keys) substituteIn(key, symbol, row);
  }

  void substituteIn(Symbol key, Symbol symbol, const Row& row) {
    if (key == kObjective) {
      substituteInObjective(symbol, row);
      return;
    }
    Row& target = rowAt(key);
    const double coefficient = target.cells.get(symbol);
    writeCell(key, target, symbol, 0);
    writeConstant(key, target, addNearZero(target.constant, coefficient * row.constant));
    for (const Cell& cell : row.cells) {
      addToCell(key, target, cell.symbol, coefficient * cell.coefficient);
    }
    if (isViolated(key, target)) infeasible.insert(key);
  }

  // The same in the objective, level by level.
  void substituteInObjective(Symbol symbol, const Row& row) {
    const Levels levels = objective.cells.get(symbol);
    clearObjective(symbol);
    for (const auto& [level, coefficient] : levels) {
      addToObjectiveConstant(level, coefficient * row.constant);
      for (const Cell& cell : row.cells) {
        addToObjective(cell.symbol, level, coefficient * cell.coefficient);
      }
    }
  }

  // Makes `subject` (a parametric external that only definitions hold, see compactSubject) the
  // basic of `row`, which may name definitions. A definition holding the subject takes its row
  // where that leaves it no longer (as the row the new constraint was expanded from does, the
  // two cancelling), and otherwise keeps naming the subject, now a definition itself: down a
  // stack, each view's top stays defined by the one above instead of copying every error above.
  void defineSubject(Symbol subject, Row row) {
    const std::vector<Symbol> keys(columns[subject].begin(), columns[subject].end());
    for (const Symbol key : keys) {
      const Row& target = rows[key];
      const double coefficient = target.cells.get(subject);
      std::size_t size = target.cells.size() - 1;
      for (const Cell& cell : row.cells) {
        const double present = target.cells.get(cell.symbol);
        if (present == 0) {
          ++size;
        } else if (addNearZero(present, coefficient * cell.coefficient) == 0) {
          --size;
        }
      }
      if (size <= target.cells.size()) substituteIn(key, subject, row);
    }
    insertRow(subject, std::move(row));
  }

  // `leaving` leaves the basis and `entering` takes its row.
  void pivot(Symbol entering, Symbol leaving) {
    Row row = eraseRow(leaving);
    row.cells.set(leaving, -1.0);
    solveFor(row, entering);
    substitute(entering, row);
    insertRow(entering, std::move(row));
    ++work.pivots;
  }

  // ---- simplex

  // Primal simplex on the objective (or the artificial objective) with Bland's rule: the lowest
  // numbered symbol with a negative coefficient enters; the restricted row that bounds it first
  // leaves, ties to the lowest basic. When nothing bounds the entering symbol its coefficient is
  // rounding (a sum of non-negative terms cannot fall forever) and is dropped. False only when the
  // pivot budget runs out.
  bool optimize(Symbol objectiveKey) {
    std::set<Symbol>& negatives =
        objectiveKey == kObjective ? objectiveNegatives : artificialNegatives;
    for (std::uint64_t budget = kPivotBudget; !negatives.empty(); --budget) {
      if (budget == 0) return false;
      const Symbol entering = *negatives.begin();
      Symbol leaving = 0;
      double best = 0;
      for (const Symbol key : columns[entering]) {
        if (!isRestrictedRow(key)) continue;
        const Row& row = rows[key];
        const double coefficient = row.cells.get(entering);
        if (coefficient >= 0) continue;
        const double ratio = -row.constant / coefficient;
        if (leaving == 0 || ratio < best || (ratio == best && key < leaving)) {
          best = ratio;
          leaving = key;
        }
      }
      if (leaving == 0) {
        if (objectiveKey == kObjective) {
          clearObjective(entering);
        } else {
          writeCell(kArtificial, artificial, entering, 0);
        }
        continue;
      }
      pivot(entering, leaving);
    }
    return true;
  }

  // Dual simplex after constants changed under an optimal objective: the lowest infeasible row
  // leaves; of its symbols with a positive coefficient (dummies never enter) the one keeping the
  // objective optimal enters, by the least ratio of objective coefficient to row coefficient
  // (compared level by level), ties to the lowest number. False when a row cannot become feasible:
  // its constant is negative and nothing in it may rise, so the required constraints behind it
  // cannot all hold.
  bool dualOptimize() {
    for (std::uint64_t budget = kPivotBudget; !infeasible.empty(); --budget) {
      if (budget == 0) return false;
      const Symbol leaving = *infeasible.begin();
      infeasible.erase(infeasible.begin());
      if (!isBasic(leaving) || !isViolated(leaving, rows[leaving])) continue;
      Symbol entering = 0;
      const Levels* best = nullptr;
      double bestCoefficient = 1;
      for (const Cell& cell : rows[leaving].cells) {
        if (cell.coefficient <= 0 || kindOf(cell.symbol) == Kind::dummy) continue;
        const Levels& ratio = objective.cells.get(cell.symbol);
        const bool better =
            entering == 0 ||
            lexicographicallyLess(ratio, cell.coefficient, *best, bestCoefficient) ||
            (!lexicographicallyLess(*best, bestCoefficient, ratio, cell.coefficient) &&
             cell.symbol < entering);
        if (better) {
          best = &ratio;
          bestCoefficient = cell.coefficient;
          entering = cell.symbol;
        }
      }
      if (entering == 0) {
        infeasible.insert(leaving);
        return false;
      }
      pivot(entering, leaving);
    }
    return true;
  }

  // ---- adding

  // A basic external read through its row where a definition names it.
  bool isDefinition(Symbol symbol) const {
    return kindOf(symbol) == Kind::external && isBasic(symbol);
  }

  // The constraint's expression as written, over its variables.
  Row expressionRow(const Constraint& constraint) const {
    Row row;
    row.constant = constraint.constant;
    for (const Term& term : constraint.terms) {
      const Symbol symbol = variables[term.variable.id - 1].symbol;
      row.cells.set(symbol, addNearZero(row.cells.get(symbol), term.coefficient));
    }
    return row;
  }

  // The row with each basic external it names replaced by that one's row, in the order of the
  // cells (the order the terms were written): the very sums a tableau without definitions makes.
  Row expandedOnce(const Row& row) const {
    Row result;
    result.constant = row.constant;
    for (const Cell& cell : row.cells) {
      if (!isDefinition(cell.symbol)) {
        result.cells.set(cell.symbol, addNearZero(result.cells.get(cell.symbol), cell.coefficient));
        continue;
      }
      const Row& basic = rows[cell.symbol];
      result.constant = addNearZero(result.constant, cell.coefficient * basic.constant);
      for (const Cell& named : basic.cells) {
        result.cells.set(named.symbol, addNearZero(result.cells.get(named.symbol),
                                                   cell.coefficient * named.coefficient));
      }
    }
    return result;
  }

  // Walks the definitions the row of `start` reaches, depth first and without recursion (a chain
  // is as deep as it is long): `enter(named)` says whether to go into a definition a row names
  // (and may mark it as reached), `leave(symbol)` sees `start` and each definition entered after
  // every definition its row names.
  template <typename Enter, typename Leave>
  void walkDefinitions(Symbol start, Enter&& enter, Leave&& leave) const {
    std::vector<std::pair<Symbol, std::size_t>> stack{{start, 0}};
    while (!stack.empty()) {
      auto& [symbol, next] = stack.back();
      const Row& row = rows[symbol];
      if (next < row.cells.size()) {
        const Symbol named = (row.cells.begin() + next)->symbol;
        ++next;
        if (isDefinition(named) && enter(named)) stack.push_back({named, 0});
        continue;
      }
      leave(symbol);
      stack.pop_back();
    }
  }

  bool namesDefinitions(const Row& row) const {
    for (const Cell& cell : row.cells) {
      if (isDefinition(cell.symbol)) return true;
    }
    return false;
  }

  // The row over parametric symbols alone: each basic external it names replaced by its row, and
  // what those rows name in turn. Where they name no more, one pass does it; otherwise each
  // definition reached is expanded once, after every row that names it (a depth-first order,
  // reversed), its coefficients gathered first. The cost is the part of the definitions the row
  // reaches.
  Row expanded(const Row& row) const {
    if (!namesDefinitions(row)) return row;
    if (Row once = expandedOnce(row); !namesDefinitions(once)) return once;
    std::vector<Symbol> order;  // post-order: a definition after everything it names
    const std::uint64_t mark = ++expansions;
    const auto firstReach = [&](Symbol symbol) {
      if (reached[symbol] == mark) return false;
      reached[symbol] = mark;
      return true;
    };
    for (const Cell& cell : row.cells) {
      if (isDefinition(cell.symbol) && firstReach(cell.symbol)) {
        walkDefinitions(cell.symbol, firstReach, [&](Symbol symbol) { order.push_back(symbol); });
      }
    }
    Row result;
    result.constant = row.constant;
    uikit_internal::Cells
        gathered;  // the coefficient of each definition, summed over the rows naming it
    const auto add = [&](Symbol symbol, double coefficient) {
      if (isDefinition(symbol)) {
        gathered.set(symbol, addNearZero(gathered.get(symbol), coefficient));
      } else {
        result.cells.set(symbol, addNearZero(result.cells.get(symbol), coefficient));
      }
    };
    for (const Cell& cell : row.cells) add(cell.symbol, cell.coefficient);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const double coefficient = gathered.get(*it);
      if (coefficient == 0) continue;
      const Row& definition = rows[*it];
      result.constant = addNearZero(result.constant, coefficient * definition.constant);
      for (const Cell& cell : definition.cells) add(cell.symbol, coefficient * cell.coefficient);
    }
    return result;
  }

  // The value of a basic symbol: its row's constant, plus what the definitions it names read
  // (kept, see cachedValues).
  double valueOf(Symbol symbol) const {
    if (!isBasic(symbol)) return 0;
    if (exactUndo) return trialValueOf(symbol);
    if (cachedValues[symbol].kept) return cachedValues[symbol].value;
    walkDefinitions(
        symbol, [&](Symbol named) { return !cachedValues[named].kept; },
        [&](Symbol current) {
          cachedValues[current] = {
              true, rowValue(current, [&](Symbol named) { return cachedValues[named].value; })};
        });
    return cachedValues[symbol].value;
  }

  double trialValueOf(Symbol symbol) const {
    while (trialValues.size() < symbols.size()) trialValues.emplace_back();
    const auto kept = [&](Symbol s) { return trialValues[s].trial == journalNumber; };
    if (kept(symbol)) return trialValues[symbol].value;
    walkDefinitions(
        symbol, [&](Symbol named) { return !kept(named); },
        [&](Symbol current) {
          trialValues[current] = {journalNumber, rowValue(current, [&](Symbol named) {
                                    return trialValues[named].value;
                                  })};
        });
    return trialValues[symbol].value;
  }

  // A row's constant plus each definition it names at `valueOf(named)`, in the order of its
  // cells.
  template <typename ValueOf>
  double rowValue(Symbol key, ValueOf&& valueOf) const {
    const Row& row = rows[key];
    double value = row.constant;
    for (const Cell& cell : row.cells) {
      if (isDefinition(cell.symbol))
        value = addNearZero(value, cell.coefficient * valueOf(cell.symbol));
    }
    return value;
  }

  // A fresh external of the row as written: in no row and not basic, so a row solved for it can
  // keep the definitions it names, and nothing else changes. Of several, the lowest: the one the
  // expanded row would be solved for too (chooseSubject: the fewest rows, then the lowest).
  // Definitions are kept only where expanding them would copy more than kDefinitionFrom cells: a
  // screen's rows are short and keep the sums (and so the values) of a tableau without them, down
  // to the last bit; a long chain's rows stop growing at about that length.
  static constexpr std::size_t kDefinitionFrom = 64;
  Symbol freshSubject(const Row& row) const {
    Symbol best = 0;
    for (const Cell& cell : row.cells) {
      if (kindOf(cell.symbol) == Kind::external && !isBasic(cell.symbol) &&
          columns[cell.symbol].size() == 0 && (best == 0 || cell.symbol < best)) {
        best = cell.symbol;
      }
    }
    return best;
  }

  // The symbol a new row is solved for, when one keeps the tableau feasible without a phase one:
  // an external (unrestricted, so any value will do), else the new slack or error symbol when its
  // coefficient is negative (the row's constant is >= 0 by then, so the symbol starts >= 0). Of
  // several externals the one in the fewest rows, so solving for it substitutes into the fewest:
  // a child's fresh variable rather than the parent's that every sibling's row holds.
  Symbol chooseSubject(const Row& row, const Constraint& constraint) const {
    Symbol best = 0;
    std::size_t bestRows = 0;
    for (const Cell& cell : row.cells) {
      if (kindOf(cell.symbol) != Kind::external) continue;
      const std::size_t count = columns[cell.symbol].size();
      if (best == 0 || count < bestRows || (count == bestRows && cell.symbol < best)) {
        best = cell.symbol;
        bestRows = count;
      }
    }
    if (best != 0) return best;
    for (const Symbol symbol : {constraint.marker, constraint.other}) {
      if (symbol != 0 && kindOf(symbol) != Kind::dummy && row.cells.get(symbol) < 0) return symbol;
    }
    return 0;
  }

  // The subject of a row that still names definitions after expanding those of the constraint
  // as written once (or that came out long), so that it can keep naming them instead of being
  // expanded to the end: the parametric external of the row in the fewest rows (then the lowest)
  // when only definitions hold it, and neither the row nor the subject can then read itself
  // through them. 0 when there is none, or when proving that would cost more than a bounded
  // search: the row is then expanded in full.
  Symbol compactSubject(const Row& row) const {
    Symbol best = 0;
    std::size_t bestRows = 0;
    for (const Cell& cell : row.cells) {
      if (kindOf(cell.symbol) != Kind::external || isBasic(cell.symbol)) continue;
      const std::size_t count = columns[cell.symbol].size();
      if (best == 0 || count < bestRows || (count == bestRows && cell.symbol < best)) {
        best = cell.symbol;
        bestRows = count;
      }
    }
    if (best == 0) return 0;
    for (const Symbol key : columns[best]) {
      if (key == kObjective || key == kArtificial || kindOf(key) != Kind::external) return 0;
    }
    // The rows holding the subject will name the definitions the row names (through the subject
    // or in its place): none of those may read, through definitions, any row holding the subject.
    // Searched upward from each such row, through the rows naming it, all within one budget.
    const std::uint64_t named = ++expansions;
    for (const Cell& cell : row.cells) {
      if (isDefinition(cell.symbol)) reached[cell.symbol] = named;
    }
    const std::uint64_t seen = ++expansions;
    std::size_t budget = kSearchBudget;
    std::vector<Symbol> pending;
    for (const Symbol key : columns[best]) {
      if (reached[key] == named) return 0;
      if (reached[key] == seen) continue;
      reached[key] = seen;
      pending.push_back(key);
    }
    while (!pending.empty()) {
      const Symbol symbol = pending.back();
      pending.pop_back();
      for (const Symbol key : columns[symbol]) {
        if (reached[key] == named) return 0;
        if (reached[key] == seen) continue;
        if (--budget == 0) return 0;
        reached[key] = seen;
        pending.push_back(key);
      }
    }
    return best;
  }
  static constexpr std::size_t kSearchBudget = 4 * kDefinitionFrom;

  bool allDummies(const Row& row) const {
    for (const Cell& cell : row.cells) {
      if (kindOf(cell.symbol) != Kind::dummy) return false;
    }
    return true;
  }

  // The required constraints whose markers a row holds: the row is a combination of their
  // equations (each marker sits in its own equation alone), so when it proves a new constraint
  // impossible these are what the new one clashes with.
  std::vector<ConstraintId> requiredOwners(const Row& row, std::uint64_t except) const {
    std::set<std::uint64_t> owners;
    for (const Cell& cell : row.cells) {
      const std::uint64_t owner = symbols[cell.symbol].owner;
      if (owner == 0 || owner == except) continue;
      const Constraint* constraint = find(owner);
      if (constraint != nullptr && constraint->required()) owners.insert(owner);
    }
    std::vector<ConstraintId> result;
    for (const std::uint64_t owner : owners) result.push_back({owner});
    return result;
  }

  // Phase one for a required row with no subject: an artificial symbol takes the row as its own
  // (feasible, since the constant is >= 0) and is minimized. At 0 the constraint can hold; the
  // artificial symbol then leaves the basis if it is still in it and is dropped. Above 0 it
  // cannot; `conflicts` gets what the final artificial row names and the caller undoes the lot.
  bool addWithArtificial(Row row, std::uint64_t id, std::vector<ConstraintId>& conflicts) {
    const Symbol art = newSymbol(Kind::slack, 0);
    startArtificial(row);
    insertRow(art, std::move(row));
    const bool settled = optimize(kArtificial);
    if (!settled || artificial.constant > kEpsilon) {
      conflicts = requiredOwners(artificial, id);
      return false;
    }
    endArtificial();
    if (isBasic(art)) {
      Row artRow = eraseRow(art);
      if (!artRow.cells.empty()) {
        // Any symbol will do: the row's value is 0. Slacks and errors first, lowest number; a
        // dummy only when the row holds nothing else (then the constraint was implied).
        Symbol entering = 0;
        for (const Cell& cell : artRow.cells) {
          const bool better =
              entering == 0 ||
              (kindOf(cell.symbol) != Kind::dummy && kindOf(entering) == Kind::dummy) ||
              ((kindOf(cell.symbol) == Kind::dummy) == (kindOf(entering) == Kind::dummy) &&
               cell.symbol < entering);
          if (better) entering = cell.symbol;
        }
        artRow.cells.set(art, -1.0);
        solveFor(artRow, entering);
        substitute(entering, artRow);
        insertRow(entering, std::move(artRow));
        ++work.pivots;
      }
    }
    eraseFromRows(art);
    return true;
  }

  // Adds a checked constraint under `id`. Refused: the solver is as it was and no symbol made for
  // the constraint remains.
  AddResult add(Constraint constraint, std::uint64_t id, bool keep = true) {
    ++work.additions;
    AddResult result;
    const std::size_t symbolCount = symbols.size();
    infeasible.clear();
    Row row = expressionRow(constraint);
    const bool required = constraint.required();
    switch (constraint.relation) {
      case Relation::lessThanOrEqual:
      case Relation::greaterThanOrEqual: {
        const double sign = constraint.relation == Relation::lessThanOrEqual ? 1.0 : -1.0;
        constraint.marker = newSymbol(Kind::slack, id);
        constraint.markerSign = sign;
        row.cells.set(constraint.marker, sign);
        if (!required) {
          constraint.other = newSymbol(Kind::error, id);
          row.cells.set(constraint.other, -sign);
          addToObjective(constraint.other, constraint.priority, constraint.strength);
        }
        break;
      }
      case Relation::equal:
        if (required) {
          constraint.marker = newSymbol(Kind::dummy, id);
          constraint.markerSign = 1;
          row.cells.set(constraint.marker, 1);
        } else {
          constraint.marker = newSymbol(Kind::error, id);
          constraint.other = newSymbol(Kind::error, id);
          constraint.markerSign = -1;
          row.cells.set(constraint.marker, -1);
          row.cells.set(constraint.other, 1);
          addToObjective(constraint.marker, constraint.priority, constraint.strength);
          addToObjective(constraint.other, constraint.priority, constraint.strength);
        }
        break;
    }
    Symbol subject = freshSubject(row);
    bool definition = false;
    if (subject != 0) {
      std::size_t copied = 0;
      for (const Cell& cell : row.cells) {
        if (isDefinition(cell.symbol)) copied += rows[cell.symbol].cells.size();
      }
      if (copied <= kDefinitionFrom) row = expandedOnce(row);
    } else if (namesDefinitions(row)) {
      // Expanded to the end, a row naming a definition far down a stack would copy every error
      // above it: where the row reaches further than one step, or comes out long, it is solved
      // for an external it names and keeps the definitions, as a fresh subject's row does.
      Row once = expandedOnce(row);
      const bool deep = namesDefinitions(once);
      if (deep || once.cells.size() > kDefinitionFrom) {
        subject = compactSubject(once);
        definition = subject != 0;
      }
      if (definition || !deep) {
        row = std::move(once);
      } else {
        row = expanded(row);
      }
    }
    if (row.constant < 0) {
      row.constant = -row.constant;
      row.cells.scale(-1);
    }
    if (subject == 0) subject = chooseSubject(row, constraint);
    if (subject == 0 && allDummies(row)) {
      // The row says constant == 0 between required equalities alone: implied when it holds (the
      // dummy becomes a basic of a redundant row), impossible when it does not.
      if (std::abs(row.constant) > kEpsilon) {
        result.error = "unsatisfiable";
        result.conflicts = requiredOwners(row, id);
        dropSymbolsFrom(symbolCount);
        return result;
      }
      subject = constraint.marker;
    }
    if (definition) {
      solveFor(row, subject);
      defineSubject(subject, std::move(row));
    } else if (subject != 0) {
      solveFor(row, subject);
      substitute(subject, row);
      insertRow(subject, std::move(row));
    } else {
      beginJournal();
      std::vector<ConstraintId> conflicts;
      if (!addWithArtificial(std::move(row), id, conflicts)) {
        rollback();
        dropSymbolsFrom(symbolCount);
        result.error = "unsatisfiable";
        result.conflicts = std::move(conflicts);
        return result;
      }
      commit();
    }
    optimize(kObjective);
    if (!infeasible.empty()) dualOptimize();
    if (keep) store(id, std::move(constraint));
    result.constraint = {id};
    return result;
  }

  // ---- ambiguity

  // Whether a parametric symbol can move without worsening a level at `above` or higher: an
  // external can (either way), a dummy never; a slack or error can when its objective coefficient
  // has nothing at those levels (at an optimum its highest level is positive: moving it costs).
  bool mayMove(Symbol symbol, double above) const {
    switch (kindOf(symbol)) {
      case Kind::external:
        return true;
      case Kind::dummy:
        return false;
      case Kind::slack:
      case Kind::error:
        break;
    }
    const Levels& levels = objective.cells.get(symbol);
    return levels.empty() || levels.begin()->level < above;
  }

  // Whether a variable's value may change with a symbol that can move: a parametric external, or
  // a basic one whose row, through the definitions it names, holds such a symbol. Cancellations
  // across definitions are not seen, so true means "perhaps"; false is certain. Kept per row (see
  // cachedFreedom).
  bool mayChange(Symbol symbol, double above) const {
    if (!isBasic(symbol)) return mayMove(symbol, above);
    const auto cached = [&](Symbol s) {
      return cachedFreedom[s].kept && cachedFreedom[s].above == above;
    };
    if (cached(symbol)) return cachedFreedom[symbol].free;
    walkDefinitions(
        symbol, [&](Symbol named) { return !cached(named); },
        [&](Symbol current) {
          bool free = false;
          for (const Cell& cell : rows[current].cells) {
            free = isDefinition(cell.symbol) ? cachedFreedom[cell.symbol].free
                                             : mayMove(cell.symbol, above);
            if (free) break;
          }
          if (!cachedFreedom[current].kept) ++keptAnswers;
          cachedFreedom[current] = {true, above, free};
          ++answersWorkedOut;
        });
    return cachedFreedom[symbol].free;
  }

  // The value of terms over variables in the current solution.
  double valueOf(const std::vector<Term>& terms) const {
    double value = 0;
    for (const Term& term : terms) {
      value += term.coefficient * valueOf(variables[term.variable.id - 1].symbol);
    }
    return value;
  }

  // Pulls the terms towards `target` by a constraint at `level` and tells whether they moved,
  // then takes everything back: the tableau is left bit for bit as it was.
  bool movesTowards(const std::vector<Term>& terms, double target, double level) {
    const double before = valueOf(terms);
    const std::size_t symbolCount = symbols.size();
    const Work counted = work;
    const std::uint64_t shapeBefore = shape;  // the tableau comes back as it was, and so its shape
    Constraint pull;
    pull.terms = terms;
    pull.constant = -target;
    pull.priority = level;
    // A weighted constraint always has a subject of its own, so adding it never starts a journal
    // of its own (only a phase one does), and this one takes it all back.
    beginJournal();
    exactUndo = true;
    add(std::move(pull), 0, false);
    const double after = valueOf(terms);
    rollback();
    exactUndo = false;
    shape = shapeBefore;
    dropSymbolsFrom(symbolCount);
    const std::uint64_t cost = work.cellWrites - counted.cellWrites;
    work = counted;
    work.questionCellWrites += cost;
    return std::abs(after - before) > kEpsilon * std::max(1.0, std::abs(before));
  }

  // `terms`: one a variable, none zero.
  bool isDetermined(const std::vector<Term>& terms, double above) {
    bool mayMove = false;
    for (const Term& term : terms) {
      mayMove = mayMove || mayChange(variables[term.variable.id - 1].symbol, above);
    }
    if (!mayMove) return true;
    // Just below `above`: every level at or above it stays as good as it is, none below counts.
    const double level = std::nextafter(above, 0.0);
    const double value = valueOf(terms);
    return !movesTowards(terms, value + 1, level) && !movesTowards(terms, value - 1, level);
  }

  // ---- removing

  // The row to solve for a parametric marker before dropping it, keeping the tableau feasible:
  // a basic dummy's row first (a required equality made redundant by this one: it takes over, and
  // its dummy stays 0); else a restricted row where the marker has a negative coefficient, least
  // ratio first; else one with a positive coefficient, least ratio; else an external's row. Ties
  // to the lowest basic. Any other choice would give the marker a value, and substituting it
  // into a dummy's row would move that dummy off 0 unnoticed.
  Symbol markerLeavingRow(Symbol marker) const {
    Symbol dummy = 0, first = 0, second = 0, third = 0;
    double firstRatio = 0, secondRatio = 0;
    for (const Symbol key : columns[marker]) {
      if (key == kObjective || key == kArtificial) continue;
      const Row& row = rows[key];
      const double coefficient = row.cells.get(marker);
      if (kindOf(key) == Kind::dummy) {
        if (dummy == 0 || key < dummy) dummy = key;
      } else if (kindOf(key) == Kind::external) {
        if (third == 0 || key < third) third = key;
      } else if (coefficient < 0) {
        const double ratio = -row.constant / coefficient;
        if (first == 0 || ratio < firstRatio || (ratio == firstRatio && key < first)) {
          first = key;
          firstRatio = ratio;
        }
      } else {
        const double ratio = row.constant / coefficient;
        if (second == 0 || ratio < secondRatio || (ratio == secondRatio && key < second)) {
          second = key;
          secondRatio = ratio;
        }
      }
    }
    if (dummy != 0) return dummy;
    return first != 0 ? first : second != 0 ? second : third;
  }

  // Clears what rounding may have left of a dead symbol; exact arithmetic leaves nothing.
  void scrub(Symbol symbol) {
    if (symbol == 0) return;
    if (isBasic(symbol)) eraseRow(symbol);
    eraseFromRows(symbol);
  }

  bool remove(std::uint64_t id) {
    Constraint* found = find(id);
    if (found == nullptr) return false;
    const Constraint constraint = std::move(*found);
    release(id);
    detach(constraint);
    return true;
  }

  // Takes a constraint's equation out of the tableau.
  void detach(const Constraint& constraint) {
    ++work.removals;
    infeasible.clear();
    if (!constraint.required()) {
      // Take the constraint's errors out of the objective.
      const double level = constraint.priority, strength = constraint.strength;
      for (const Symbol error : {constraint.marker, constraint.other}) {
        if (error == 0 || kindOf(error) != Kind::error) continue;
        if (!isBasic(error)) {
          addToObjective(error, level, -strength);
          continue;
        }
        const Row& basic = rows[error];
        addToObjectiveConstant(level, -strength * basic.constant);
        for (const Cell& cell : basic.cells) {
          addToObjective(cell.symbol, level, -strength * cell.coefficient);
        }
      }
    }
    // With the marker basic, its row is the constraint's equation and goes. Otherwise the marker
    // becomes basic first, in the row chosen to keep every constant >= 0, and that row goes.
    if (isBasic(constraint.marker)) {
      eraseRow(constraint.marker);
    } else if (const Symbol leaving = markerLeavingRow(constraint.marker); leaving != 0) {
      Row row = eraseRow(leaving);
      row.cells.set(leaving, -1.0);
      // A definition is expanded before it replaces the marker in other rows (restricted ones
      // among them); when no other row holds the marker, it is simply dropped.
      if (columns[constraint.marker].size() != 0) row = expanded(row);
      solveFor(row, constraint.marker);
      substitute(constraint.marker, row);
      ++work.pivots;
    }
    scrub(constraint.marker);
    scrub(constraint.other);
    optimize(kObjective);
    if (!infeasible.empty()) dualOptimize();
  }

  // ---- changing a constant

  // Changing the constant by delta changes the equation `expr + c + k*m = 0` (k: markerSign) into
  // the old one with the marker m replaced by m + delta/k. So: when m is basic its row's constant
  // drops by delta/k; otherwise every row holding m (its column, the objective included) gains
  // coefficient * delta/k. The objective's coefficients are untouched, so the solution stays
  // optimal and only feasibility can break: the dual simplex restores it. A redundant required
  // equality (a basic dummy) has no slack to absorb a change and is removed and added again.
  bool setConstant(std::uint64_t id, double value) {
    Constraint* found = find(id);
    if (found == nullptr) return false;
    Constraint& constraint = *found;
    const double delta = value - constraint.constant;
    if (delta == 0) return true;
    const Symbol marker = constraint.marker;
    if (kindOf(marker) == Kind::dummy && isBasic(marker)) return readd(id, value);

    const double shift = delta / constraint.markerSign;
    infeasible.clear();
    beginJournal();
    if (isBasic(marker)) {
      Row& row = rows[marker];
      writeConstant(marker, row, addNearZero(row.constant, -shift));
      if (isViolated(marker, row)) infeasible.insert(marker);
    } else {
      for (const Symbol key : columns[marker]) {
        if (key == kObjective) {
          const Levels levels = objective.cells.get(marker);
          for (const auto& [level, coefficient] : levels) {
            addToObjectiveConstant(level, coefficient * shift);
          }
          continue;
        }
        Row& row = rowAt(key);
        writeConstant(key, row, addNearZero(row.constant, row.cells.get(marker) * shift));
        if (isViolated(key, row)) infeasible.insert(key);
      }
    }
    // The objective's constant is the error of the solution; the marker's own error term,
    // strength * m, moved with the substitution and is taken back here. Nothing is decided on the
    // constant: this keeps describe() truthful.
    if (kindOf(marker) == Kind::error) {
      addToObjectiveConstant(constraint.priority, -constraint.strength * shift);
    }
    if (!dualOptimize()) {
      rollback();
      return readd(id, value);
    }
    commit();
    constraint.constant = value;
    return true;
  }

  // Removes a constraint and adds it again, under the same id, with a new constant. When it
  // cannot hold any more it stays removed and the conflicts are kept for lastConflicts().
  bool readd(std::uint64_t id, double value) {
    Constraint constraint = std::move(*find(id));
    // The slot stays reserved for the id, neither live nor free, while the constraint is out.
    slots[slotOf(id)].id = 0;
    --liveConstraints;
    detach(constraint);
    constraint.constant = value;
    constraint.marker = constraint.other = 0;
    AddResult result = add(std::move(constraint), id);
    if (result.added()) return true;
    release(id);
    lastConflicts = std::move(result.conflicts);
    return false;
  }

  // ---- what changed

  // The externals listed by noteChanged and every external row reading one of them (through a
  // definition, or as a parametric external that was one), as variables; the list starts again.
  std::vector<Variable> takeChangedVariables() {
    for (std::size_t i = 0; i < changedRows.size(); ++i) {
      for (const Symbol reader : columns[changedRows[i]]) {
        if (reader == kObjective || reader == kArtificial) continue;
        SymbolInfo& info = symbols[reader];
        if (info.kind != Kind::external || info.listed == takes) continue;
        info.listed = takes;
        changedRows.push_back(reader);
      }
    }
    std::vector<Variable> changed;
    changed.reserve(changedRows.size());
    for (const Symbol symbol : changedRows) changed.push_back({symbols[symbol].variable});
    changedRows.clear();
    ++takes;
    return changed;
  }

  // ---- describing

  std::string nameOf(Symbol symbol) const {
    const SymbolInfo& info = symbols[symbol];
    switch (info.kind) {
      case Kind::external: {
        const std::string& name = variables[info.variable - 1].name;
        return name.empty() ? "v" + std::to_string(info.variable) : name;
      }
      case Kind::slack:
        return "s" + std::to_string(symbol);
      case Kind::error:
        return "e" + std::to_string(symbol);
      case Kind::dummy:
        return "d" + std::to_string(symbol);
    }
    return "?";
  }

  std::string rowText(const Row& row) const {
    std::vector<Cell> cells(row.cells.begin(), row.cells.end());
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b) { return a.symbol < b.symbol; });
    std::string text = number(row.constant);
    for (const Cell& cell : cells) {
      text += cell.coefficient < 0 ? " - " : " + ";
      text += number(std::abs(cell.coefficient)) + " " + nameOf(cell.symbol);
    }
    return text;
  }

  // "objective: 0" when empty, else one line a level, highest first: "objective @750: 2 + 1 e5".
  std::string objectiveText() const {
    std::set<double, std::greater<>> levels;
    for (const auto& entry : objective.constant) levels.insert(entry.level);
    for (const auto& cell : objective.cells) {
      for (const auto& entry : cell.levels) levels.insert(entry.level);
    }
    if (levels.empty()) return "objective: 0\n";
    std::string text;
    for (const double level : levels) {
      Row row;
      row.constant = objective.constant.get(level);
      for (const auto& cell : objective.cells) row.cells.set(cell.symbol, cell.levels.get(level));
      text += "objective @" + number(level) + ": " + rowText(row) + "\n";
    }
    return text;
  }
};

namespace {

// One term a variable, by variable id, so that a row is built in a fixed order (terms of one
// variable summed in the order given), none zero. False for an unknown variable or a coefficient
// (or sum) that is not finite.
bool normalized(const std::vector<Term>& given, std::size_t variableCount, std::vector<Term>& out) {
  out = given;
  for (const Term& term : out) {
    if (term.variable.id == 0 || term.variable.id > variableCount) return false;
    if (!std::isfinite(term.coefficient)) return false;
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Term& a, const Term& b) { return a.variable.id < b.variable.id; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size();) {
    Term sum = out[i];
    for (++i; i < out.size() && out[i].variable == sum.variable; ++i) {
      sum.coefficient += out[i].coefficient;
    }
    if (!std::isfinite(sum.coefficient)) return false;
    if (sum.coefficient != 0) out[kept++] = sum;
  }
  out.resize(kept);
  return true;
}

}  // namespace

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

Variable Solver::addVariable(std::string name) {
  const auto id = static_cast<std::uint32_t>(impl_->variables.size() + 1);
  const Symbol symbol = impl_->newSymbol(Kind::external, 0, id);
  impl_->variables.emplace_back() = {symbol, std::move(name)};
  return Variable{id};
}

Solver::AddResult Solver::addConstraint(const Expression& expression, Relation relation,
                                        double priority, double strength) {
  AddResult refused;
  const auto refuse = [&](const char* error) {
    refused.error = error;
    impl_->lastConflicts.clear();
    return refused;
  };
  if (!(priority > 0 && priority <= kRequiredPriority)) return refuse("priority out of range");
  if (!(strength > 0 && std::isfinite(strength))) return refuse("strength out of range");
  if (!std::isfinite(expression.constant)) return refuse("not finite");
  for (const Term& term : expression.terms) {
    if (term.variable.id == 0 || term.variable.id > impl_->variables.size()) {
      return refuse("unknown variable");
    }
  }
  Impl::Constraint constraint;
  if (!normalized(expression.terms, impl_->variables.size(), constraint.terms)) {
    return refuse("not finite");
  }
  constraint.constant = expression.constant;
  constraint.relation = relation;
  constraint.priority = priority;
  constraint.strength = strength;
  AddResult result = impl_->add(std::move(constraint), impl_->nextId());
  if (!result.added()) impl_->lastConflicts = result.conflicts;
  return result;
}

bool Solver::removeConstraint(ConstraintId constraint) { return impl_->remove(constraint.id); }

bool Solver::setConstant(ConstraintId constraint, double constant) {
  if (!std::isfinite(constant)) return false;
  return impl_->setConstant(constraint.id, constant);
}

const std::vector<ConstraintId>& Solver::lastConflicts() const { return impl_->lastConflicts; }

bool Solver::hasConstraint(ConstraintId constraint) const {
  return impl_->find(constraint.id) != nullptr;
}

double Solver::value(Variable variable) const {
  if (variable.id == 0 || variable.id > impl_->variables.size()) return 0;
  const Symbol symbol = impl_->variables[variable.id - 1].symbol;
  return impl_->valueOf(symbol);
}

bool Solver::isDetermined(const Expression& expression, double above) {
  if (!(above > 0 && above <= kRequiredPriority)) return false;
  std::vector<Term> terms;
  if (!normalized(expression.terms, impl_->variables.size(), terms)) return false;
  return terms.empty() || impl_->isDetermined(terms, above);
}

std::uint64_t Solver::shape() const { return impl_->shape; }

bool Solver::isSurelyDetermined(Variable variable, double above) const {
  if (variable.id == 0 || variable.id > impl_->variables.size()) return false;
  if (!(above > 0 && above <= kRequiredPriority)) return false;
  return !impl_->mayChange(impl_->variables[variable.id - 1].symbol, above);
}

std::size_t Solver::constraintCount() const { return impl_->liveConstraints; }

std::size_t Solver::rowCount() const { return impl_->basicCount; }

Solver::Work Solver::work() const {
  Work work = impl_->work;
  work.answersWorkedOut = impl_->answersWorkedOut;
  return work;
}

std::vector<Variable> Solver::takeChangedVariables() { return impl_->takeChangedVariables(); }

std::string Solver::describe() const {
  const Impl& impl = *impl_;
  std::string text = impl.objectiveText();
  for (Symbol basic = 1; basic < impl.symbols.size(); ++basic) {
    if (impl.isBasic(basic)) {
      text += impl.nameOf(basic) + " = " + impl.rowText(impl.expanded(impl.rows[basic])) + "\n";
    }
  }
  static const char* const kRelations[] = {"<=", "==", ">="};
  for (std::size_t index = 0; index < impl.slots.size(); ++index) {
    const Impl::Slot& slot = impl.slots[index];
    if (slot.id == 0) continue;
    const Impl::Constraint& constraint = slot.constraint;
    text += "constraint " + std::to_string(slot.id) + ": " + number(constraint.constant);
    for (const Term& term : constraint.terms) {
      text += term.coefficient < 0 ? " - " : " + ";
      text += number(std::abs(term.coefficient)) + " " +
              impl.nameOf(impl.variables[term.variable.id - 1].symbol);
    }
    text += std::string(" ") + kRelations[static_cast<int>(constraint.relation)] + " 0 @" +
            number(constraint.priority) +
            (constraint.strength != 1 ? " strength " + number(constraint.strength) : "") +
            " marker " + impl.nameOf(constraint.marker) + "\n";
  }
  return text;
}

}  // namespace platform::uikit::solver
