/*
 * Runs find, count and replace on the host's table from a dialog whose boxes write straight into
 * texts_, which the searches read. A button or ENTER goes through the host's RunAction to a method
 * that checks the pattern, searches in slices or as watched work, and reports through the host,
 * the label or a message box. Replacing everything first builds a plan, then stores it in turns on
 * the window's thread. Each action takes the table from the host anew, as it may have been
 * replaced since the last.
 */
#include "grid/widgets/find_dialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <exception>

#include "core/table.h"
#include "grid/rules/held_characters.h"
#include "grid/rules/replace_all.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/held_text_input.h"
#include "grid/widgets/sliced_work.h"

namespace table {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Dialog units of the dialog's font in pixels: a quarter of the average letter width across,
// an eighth of the line height down.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string has 52 letters, so dividing by 26 gives twice the average width; adding 1 and
    // halving gives the average plus a half. Letters 364 pixels wide in all yield 7.5.
    baseX_ = (metrics.horizontalAdvance(letters) / 26.0 + 1) / 2.0;
    baseY_ = metrics.height();
  }
  QRect Rect(int x, int y, int w, int h) const {
    // The size is the distance between the two converted edges, so that controls sharing an edge
    // in units share it in pixels. With baseX_ at 7.5, x 10 and w 100 run from 19 to 206 and are
    // 187 wide, while X(100) alone is 188.
    return {X(x), Y(y), X(x + w) - X(x), Y(y + h) - Y(y)};
  }
  int X(int units) const { return static_cast<int>(units * baseX_ / 4.0 + 0.5); }
  int Y(int units) const { return static_cast<int>(units * baseY_ / 8.0 + 0.5); }

 private:
  double baseX_ = 7;
  double baseY_ = 16;
};

}  // namespace

FindDialog::FindDialog(Variant variant, UiServices& ui, FindHost& host, FindTexts texts,
                       QWidget* mainWindow)
    : QDialog(mainWindow),
      variant_(variant),
      ui_(ui),
      host_(host),
      texts_(texts),
      mainWindow_(mainWindow) {
  Build();
}

void FindDialog::Build() {
  const bool zellom = variant_ == Variant::Zellom;
  setObjectName(QStringLiteral("findDialog"));
  setWindowTitle(Text(zellom ? window_texts::kFindReplaceCaption : window_texts::kFindCaption));
  setWindowIcon(QIcon(QStringLiteral(":/icons/xsearch.svg")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("Tahoma"), 10));
  // The units come from the font just set, so the font has to be chosen before this line; every
  // rectangle below scales with it.
  const DialogUnits du(font());
  // The documented controls keep their places; the switches, Replace All, Count and the count's
  // line go below them (Plankwright's replacement box too), in a dialog made taller for them.
  const QRect frame = du.Rect(100, 100, 340, zellom ? 160 : 145);
  const QPoint origin = mainWindow_ != nullptr ? mainWindow_->frameGeometry().topLeft() : QPoint();
  setGeometry(QRect(origin + frame.topLeft(), frame.size()));

  const auto place = [&](QWidget* w, const char* name, QRect r) {
    w->setObjectName(QString::fromUtf8(name));
    w->setGeometry(r);
  };
  const auto check = [&](QCheckBox*& box, const char* text, const char* name, QRect r) {
    box = new QCheckBox(Text(text), this);
    place(box, name, r);
  };
  const auto button = [&](QPushButton*& b, const char* text, const char* name, QRect r) {
    b = new QPushButton(Text(text), this);
    place(b, name, r);
  };
  place(new QLabel(Text(window_texts::kFindThisLabel), this), "find5000", du.Rect(5, 10, 80, 20));
  findBox_ = new QLineEdit(this);
  place(findBox_, zellom ? "find5002" : "find5001", du.Rect(90, 10, 150, zellom ? 20 : 25));
  button(next_, window_texts::kFindNextButton, zellom ? "find5006" : "find5004",
         du.Rect(250, 10, 80, 25));
  button(prev_, window_texts::kFindPrevButton, zellom ? "find5007" : "find5005",
         du.Rect(250, 40, 80, 25));
  const int switches = zellom ? 70 : 40;  // the row of "Case Sensitive"
  check(caseBox_, window_texts::kCaseSensitiveBox, zellom ? "find5008" : "find5006",
        du.Rect(10, switches, 100, 20));
  check(wordsBox_, window_texts::kWholeWordsBox, "find5009", du.Rect(120, switches, 110, 20));
  const int second = zellom ? 95 : 60;
  check(regexBox_, window_texts::kRegexBox, "find5010", du.Rect(10, second, 105, 20));
  check(selectionBox_, window_texts::kInSelectionBox, "find5011", du.Rect(120, second, 110, 20));
  const int replaceRow = zellom ? 40 : 85;
  place(new QLabel(Text(window_texts::kReplaceWithLabel), this), "find5000r",
        du.Rect(5, replaceRow, 80, 20));
  replaceBox_ = new QLineEdit(this);
  place(replaceBox_, "find5003", du.Rect(90, replaceRow, 150, 20));
  // Only Zellom has this button; the null tests on replace_ below stand for the other case.
  if (zellom) button(replace_, window_texts::kReplaceButton, "find5004", du.Rect(250, 70, 80, 25));
  button(replaceAll_, window_texts::kReplaceAllButton, "find5012",
         du.Rect(250, zellom ? 100 : 80, 80, 25));
  button(count_, window_texts::kCountButton, "find5013", du.Rect(250, zellom ? 130 : 110, 80, 25));
  countLabel_ = new QLabel(this);
  place(countLabel_, "find5014", du.Rect(10, zellom ? 125 : 115, 235, 30));
  countLabel_->setWordWrap(true);

  // ENTER searches in the current direction whichever control has the focus, so no button
  // takes it as its own click.
  for (QPushButton* b : {next_, prev_, replace_, replaceAll_, count_}) {
    if (b != nullptr) b->setAutoDefault(false);
  }
  // The slot keeps a reference to the field of texts_, so the field follows every edit. It is
  // connected after the first setText, which therefore writes nothing back.
  const auto box = [](QLineEdit* edit, std::string& text) {
    edit->setMaxLength(259);
    edit->setText(QString::fromStdString(text));
    connect(edit, &QLineEdit::textChanged, edit,
            [&text](const QString& now) { text = now.toStdString(); });
  };
  box(findBox_, texts_.findThis);
  box(replaceBox_, texts_.replaceWithThis);
  // The code page is fetched by a call instead of being stored, so that typing is judged by the
  // table the host has at that moment. Text kept from before is set ahead of the validator;
  // ReplaceAll and ReplaceAndFind check it themselves.
  replaceBox_->setValidator(new HeldTextValidator(
      [this] { return host_.FindTable().CodePage; },
      [this](char32_t c) { RefuseReplacement(c, window_texts::kNotTyped); }, replaceBox_));
  const auto flag = [this](QCheckBox* b, int32_t& value) {
    b->setChecked(value != 0);
    connect(b, &QCheckBox::toggled, this, [&value](bool on) { value = on ? 1 : 0; });
  };
  flag(caseBox_, texts_.caseSensitive);
  flag(wordsBox_, texts_.wholeWords);
  flag(regexBox_, texts_.regex);
  flag(selectionBox_, texts_.inSelection);
  // Wraps a method without a result as a command that reports an empty CommandResult. Replace All
  // is connected separately because it has a result of its own to hand over.
  const auto action = [this](QPushButton* b, const std::function<void()>& run) {
    connect(b, &QPushButton::clicked, this, [this, run] {
      host_.RunAction([&run] {
        run();
        return CommandResult();
      });
    });
  };
  action(next_, [this] { FindText(FindDirection::Forward); });
  action(prev_, [this] { FindText(FindDirection::Backward); });
  action(count_, [this] { CountMatches(); });
  if (replace_ != nullptr) action(replace_, [this] { ReplaceAndFind(); });
  connect(replaceAll_, &QPushButton::clicked, this,
          [this] { host_.RunAction([this] { return ReplaceAll(); }); });
  findBox_->setFocus();
}

void FindDialog::ShowFindDialog(Variant variant, UiServices& ui, FindHost& host, FindTexts texts,
                                QWidget* mainWindow) {
  // The dialog can be destroyed while the loop runs, for example along with its parent window. The
  // `destroyed` connection then ends the loop, and the QPointer has become null, so the delete at
  // the end does nothing.
  QPointer<FindDialog> dialog = new FindDialog(variant, ui, host, texts, mainWindow);
  QEventLoop loop;
  connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  dialog->show();
  dialog->activateWindow();
  dialog->findBox_->setFocus();
  loop.exec();
  delete dialog.data();
}

void FindDialog::keyPressEvent(QKeyEvent* event) {
  // ENTER repeats the last direction: after Find Prev it searches backward again. It returns
  // before QDialog sees the key, which would otherwise look for a default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    host_.RunAction([this] {
      FindText(direction_);
      return CommandResult();
    });
    return;
  }
  QDialog::keyPressEvent(event);
}

void FindDialog::changeEvent(QEvent* event) {
  // Each time the dialog becomes active the box takes the value in texts_ again, so that the two
  // agree if it was changed elsewhere. Setting the same state emits no `toggled`.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    caseBox_->setChecked(texts_.caseSensitive != 0);
  QDialog::changeEvent(event);
}

FindOptions FindDialog::Options() const {
  return {.caseSensitive = texts_.caseSensitive != 0,
          .regex = texts_.regex != 0,
          .wholeWords = texts_.wholeWords != 0};
}

FindScope FindDialog::Scope() {
  return texts_.inSelection != 0 ? host_.SelectionScope() : FindScope();
}

// Reports a faulty pattern itself, so callers only return on nullopt. The pattern is built anew
// for each action, from the present texts, switches and code page.
std::optional<FindPattern> FindDialog::CompiledPattern() {
  FindPattern pattern(texts_.findThis, host_.FindTable().CodePage, Options());
  if (const auto& error = pattern.Error()) {
    ShowPatternProblem(PatternErrorText(*error));
    return std::nullopt;
  }
  return pattern;
}

void FindDialog::ShowPatternProblem(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  // The label keeps the message readable after the box has been closed.
  countLabel_->setText(shown);
  CenteredMessageBox(ui_, mainWindow_, shown, kIconExclamation | kTaskModal,
                     Text(window_texts::kFindTextCaption));
}

// The returned runner gives each run a WorkWatch of its own, shared by the work, the stop request
// and the progress reading. It returns false when the watch was stopped. It holds a pointer to the
// host, which must live as long as the runner is used.
WorkRunner FindHost::LongWork(std::chrono::milliseconds showAfter) {
  return [this, showAfter](const WatchedWork& work) {
    WorkWatch watch;
    // The table changes between two events of the window's, while the work waits.
    watch.SetOwnerThread(ChangeOnWindowThread);
    RunInBackground([&] { work(watch); }, [&] { watch.Stop(); }, [&] { return watch.Fraction(); },
                    [this](int percent) {
                      // A negative percent clears the status text instead of showing a number.
                      ShowSearchStatus(percent < 0 ? QString() : SearchProgressText(percent));
                    },
                    showAfter);
    return !watch.Stopped();
  };
}

// Runs `work` through the host's long-work runner, with `rows` as the total its progress is
// measured against; a negative count is taken as 0. The host is told before and after. False means
// the work was stopped, so whatever it left in the caller's variables is not a full result.
bool FindDialog::RunWatched(const std::function<void(const ScanWatch&)>& work, int64_t rows) {
  host_.SearchRunning(true);
  const bool done = RunWork(host_.LongWork(slicing_.showProgressAfter), [&](WorkWatch& watch) {
    watch.SetTotal(static_cast<uint64_t>(std::max<int64_t>(rows, 0)));
    const ScanWatch scan{.work = &watch};
    if (beforeWork_) beforeWork_(scan);
    work(scan);
  });
  host_.SearchRunning(false);
  return done;
}

// Called from the long work, it stores the plan in turns on the window's thread, each about one
// slice long, so the window gets time between them. The total is widened, not restarted: 1,000
// rows searched and 50 cells to store make 1,050. The loop ends when all is stored or a turn has
// thrown, and Finish runs in the same turn as the last store.
ReplaceApplied FindDialog::StorePlan(ReplacePlan& plan, WorkWatch& watch) {
  Table& t = host_.FindTable();
  // The progress goes on from the rows searched to the cells stored.
  watch.SetTotal(static_cast<uint64_t>(std::max<int64_t>(t.RowCount, 0) + plan.Cells()));
  ReplaceStore store(t, plan);
  ReplaceApplied applied;
  std::exception_ptr failed;
  bool stored = false;
  while (!stored && !failed) {
    // The gain in this share, times the planned cells, is what the turn reports: going from 0.25
    // to 0.5 of 200 cells advances the progress by 50.
    const double before = store.Fraction();
    // A change on the window's thread must not throw: what it threw is thrown again here.
    watch.OnOwnerThread([&] {
      try {
        QElapsedTimer clock;
        clock.start();
        // Storing comes before the clock is read, so each turn gets something done even with a
        // slice of 0.
        do {
          stored = store.Store(slicing_.cellsPerStore);
        } while (!stored && clock.elapsed() < slicing_.slice.count());
        if (stored) applied = store.Finish();
      } catch (...) {
        failed = std::current_exception();
      }
    });
    (void)watch.Advance(
        static_cast<uint64_t>((store.Fraction() - before) * static_cast<double>(plan.Cells())));
  }
  // Thrown again only after the turn on the window's thread has ended, so that it reaches the
  // caller of this method.
  if (failed) std::rethrow_exception(failed);
  return applied;
}

// Searches for a plain text one slice at a time. `range` carries the state: ContinueFind goes on
// from what is left of it, so it must not be reset between slices. True means the search ran to
// its end, with `found` empty when nothing matched; false means it was stopped.
bool FindDialog::FindSliced(FindRange& range, std::optional<int64_t>& found) {
  Table& t = host_.FindTable();
  const FindNeedle needle(texts_.findThis, t.CodePage, texts_.caseSensitive != 0);
  const int64_t total = range.Size();
  host_.SearchRunning(true);
  const WorkOutcome outcome = RunSliced(
      [&] {
        QElapsedTimer clock;
        clock.start();
        do {
          found = ContinueFind(t, needle, range, slicing_.cellsPerCall);
        } while (!found && !range.Empty() && clock.elapsed() < slicing_.slice.count());
        // With 1,000 cells in all and 250 left the progress is 0.75. An empty range counts as
        // nothing left, which also avoids dividing by zero.
        const double left = total > 0 ? static_cast<double>(range.Size()) / total : 0;
        return WorkSlice{found.has_value() || range.Empty(), 1 - left};
      },
      [&](int percent) {
        host_.ShowSearchStatus(percent < 0 ? QString() : SearchProgressText(percent));
      },
      slicing_.showProgressAfter);
  host_.SearchRunning(false);
  return outcome == WorkOutcome::Done;
}

// The direction is remembered first, so ENTER and ReplaceAndFind repeat it even if this search
// fails. Plankwright starts from the host's selected row and searches by rows, the other variant
// by cells.
void FindDialog::FindText(FindDirection direction) {
  direction_ = direction;
  Table& t = host_.FindTable();
  const bool rows = variant_ == Variant::Plankwright;
  FindRange range =
      rows ? RowFindRange(t, host_.SelectedRow(), direction) : CellFindRange(t, direction);
  const std::optional<FindPattern> pattern = CompiledPattern();
  if (!pattern) return;
  const FindOptions options = Options();
  const bool inSelection = texts_.inSelection != 0;
  std::optional<int64_t> found;
  bool done = true;
  // The sliced search walks the cells in storage order and knows only a text and its case, so the
  // switches, a selection or a sorted view need the other branch.
  if (!options.regex && !options.wholeWords && !inSelection && ShownInStorageOrder(t)) {
    done = FindSliced(range, found);
  } else {
    // Sorted, or more than a text: every thread searches the cells as they are stored.
    const FindScope scope = Scope();
    done = RunWatched(
        [&](const ScanWatch& watch) {
          found = FindInStorageOrder(t, *pattern, range, scope, watch);
        },
        t.RowCount);
  }
  if (!done) {
    host_.ShowSearchStatus(Text(window_texts::kSearchStopped));
    return;
  }
  // Asked before `found` is looked at: after a pattern gave up, an empty result does not prove
  // that there is no match.
  if (pattern->GaveUp()) {
    ShowPatternProblem(GaveUpText(*pattern));
    return;
  }
  if (found) {
    // The position counts cells row by row from 0: with 5 columns, 17 is row 3, column 2. A search
    // by rows shows column 0 whatever cell matched.
    const auto row = static_cast<int32_t>(*found / t.ColCount);
    const auto col = rows ? 0 : static_cast<int32_t>(*found % t.ColCount);
    if (inSelection) {
      host_.ShowFoundInSelection(row, col);
    } else {
      host_.ShowFound(row, col);
    }
    return;
  }
  CenteredMessageBox(ui_, mainWindow_, Text(NotFoundMessage(direction)),
                     kIconExclamation | kTaskModal, Text(window_texts::kFindTextCaption));
}

void FindDialog::CountMatches() {
  const std::optional<FindPattern> pattern = CompiledPattern();
  if (!pattern) return;
  const Table& t = host_.FindTable();
  const FindScope scope = Scope();
  std::optional<int64_t> count;
  // The qualified name is needed because this method hides the free function of the same name.
  const bool done = RunWatched(
      [&](const ScanWatch& watch) { count = table::CountMatches(t, *pattern, scope, watch); },
      t.RowCount);
  // Both are tested, so that the count is read only when the work ran to its end and gave one.
  if (!done || !count) {
    host_.ShowSearchStatus(Text(window_texts::kCountStopped));
    return;
  }
  if (pattern->GaveUp()) {
    ShowPatternProblem(GaveUpText(*pattern));
    return;
  }
  countLabel_->setText(QString::fromStdString(MatchCountText(*count)));
}

// Returns an empty result on each path where the user has already been told why nothing happened,
// and a refusal when memory ran out before anything was applied. Otherwise the result says whether
// cells changed and what the status line shows.
CommandResult FindDialog::ReplaceAll() {
  Table& t = host_.FindTable();
  // A replacement kept from an earlier table may hold what this one cannot store.
  if (const auto c = FirstCharacterNotHeld(texts_.replaceWithThis, t.CodePage)) {
    RefuseReplacement(*c, window_texts::kNotReplaced);
    return {};
  }
  const std::optional<FindPattern> pattern = CompiledPattern();
  if (!pattern) return {};
  const std::string prepared =
      CellMatcher::PreparedReplacement(*pattern, texts_.replaceWithThis).value_or("");
  const FindScope scope = Scope();
  ReplacePlan plan;
  // Stays empty until StorePlan has returned, which is how the tests below tell a stored plan from
  // one that was only worked out.
  std::optional<ReplaceApplied> applied;
  // Worked out and stored as one long work, so that nothing runs between the two: a command
  // that comes meanwhile waits until the table holds every replacement. Once storing has
  // begun, ESC no longer stops it: a half-done Replace All would be worse than either end.
  const bool done = RunWatched(
      [&](const ScanWatch& watch) {
        plan = PlanReplaceAll(t, *pattern, prepared, scope, watch);
        // Any of these reasons leaves before the first store, so the table is untouched; the code
        // after the work picks the message for each.
        if (plan.stopped || watch.Stopped() || plan.gaveUp || !plan.error.empty() ||
            plan.outOfMemory)
          return;
        applied = StorePlan(plan, *watch.work);
      },
      t.RowCount);
  // A stop that arrives during storing makes `done` false although every turn was carried out.
  // With `applied` set, the outcome is reported as usual instead of as stopped.
  if (!applied && (!done || plan.stopped)) {
    host_.ShowSearchStatus(Text(window_texts::kReplaceAllStopped));
    return {};
  }
  if (plan.gaveUp) {
    ShowPatternProblem(GaveUpText(*pattern) + window_texts::kNothingReplaced);
    return {};
  }
  if (!plan.error.empty()) {
    CenteredMessageBox(ui_, mainWindow_,
                       Text(window_texts::kReplacementFailed) + QString::fromStdString(plan.error),
                       kIconExclamation | kTaskModal, Text(window_texts::kFindTextCaption));
    return {};
  }
  if (plan.outOfMemory || !applied)
    return CommandResult::RefusedWith(window_texts::kReplaceNotStored);
  const std::string said = ChangedCountText(applied->changed);
  countLabel_->setText(QString::fromStdString(said));
  CommandResult result;
  // The two tests are independent: if memory ran out after 40 cells were changed, the cells are
  // still reported as changed, and the beep and the other status text come on top.
  if (applied->changed > 0) {
    result.changed = kChangedCells;
    host_.CellReplaced();
  }
  if (applied->outOfMemory) {
    result.beep = true;
    result.status = window_texts::kReplaceNotStored;
  } else {
    result.status = "  " + said;
  }
  return result;
}

// Serves the typing check as well as both replace commands; `lead` tells the user whether the
// character was not typed or the text not replaced.
void FindDialog::RefuseReplacement(char32_t c, const char* lead) {
  ui_.Beep();
  host_.ShowSearchStatus(
      QString::fromStdString(CharacterNotHeldText(c, host_.FindTable().CodePage, lead)));
}

// Replaces in the current cell, then searches on in the last direction, so repeated clicks step
// through the matches. A cell without a match, or one that could not be stored, does not keep the
// search from going on.
void FindDialog::ReplaceAndFind() {
  if (variant_ != Variant::Zellom) return;
  // A replacement kept from an earlier table may hold what this one cannot store.
  if (const auto c = FirstCharacterNotHeld(texts_.replaceWithThis, host_.FindTable().CodePage)) {
    RefuseReplacement(*c, window_texts::kNotReplaced);
    return;
  }
  const FindOptions options = Options();
  if (options.regex || options.wholeWords) {
    // False means the problem has already been shown, and a search with the same pattern would
    // only repeat it.
    if (!ReplaceInCell()) return;
  } else {
    switch (ReplaceInCurrentCell(host_.FindTable(), texts_.findThis, texts_.replaceWithThis)) {
      case ReplaceOutcome::Replaced:
        host_.CellReplaced();
        break;
      case ReplaceOutcome::OutOfMemory:
        ui_.Beep();
        host_.ShowSearchStatus(Text(window_texts::kReplaceNotStored));
        break;
      case ReplaceOutcome::Unchanged:
        break;
    }
  }
  FindText(direction_);
}

// The counterpart of ReplaceInCurrentCell for patterns and whole words. True lets the caller
// search on, also when nothing was replaced; false means the pattern or the replacement failed and
// a message was shown.
bool FindDialog::ReplaceInCell() {
  Table& t = host_.FindTable();
  const std::optional<FindPattern> pattern = CompiledPattern();
  if (!pattern) return false;
  // Leaves before the clamps below, whose upper bound would be -1 for an empty table; std::clamp
  // requires a bound not below the lower one.
  if (ShownRowCount(t) <= 0 || t.ColCount <= 0) return true;
  const std::string prepared =
      CellMatcher::PreparedReplacement(*pattern, texts_.replaceWithThis).value_or("");
  // A current row past the rows shown is pulled back: 12 with 10 rows shown becomes 9.
  const int32_t row = std::clamp(t.CurrentRow, 0, ShownRowCount(t) - 1);
  const int32_t col = std::clamp(t.CurrentCol, 0, t.ColCount - 1);
  // `row` and `col` count from 0 as shown, while DX and SetCell count from 1: shown row 0 is
  // stored at DX[1]. The text is read by the shown position and written by the stored one, so
  // mixing them would change another row in a sorted table.
  const int32_t storageRow = t.DX[static_cast<size_t>(row) + 1];
  CellMatcher matcher(*pattern);
  std::string replaced;
  std::string error;
  switch (matcher.Replace(DisplayCell(t, row, col), prepared, replaced, error)) {
    case CellMatcher::Replaced::None:
      return true;
    case CellMatcher::Replaced::Failed:
      if (pattern->GaveUp()) {
        ShowPatternProblem(GaveUpText(*pattern));
        return false;
      }
      CenteredMessageBox(ui_, mainWindow_,
                         Text(window_texts::kReplacementFailed) + QString::fromStdString(error),
                         kIconExclamation | kTaskModal, Text(window_texts::kFindTextCaption));
      return false;
    case CellMatcher::Replaced::Changed:
      break;
  }
  if (!t.D.SetCell(col + 1, storageRow, replaced)) {
    ui_.Beep();
    host_.ShowSearchStatus(Text(window_texts::kReplaceNotStored));
    return true;
  }
  // Reached only once the cell is stored, so a failed store neither marks the table dirty nor
  // tells the host of a change.
  NoteCellChanged(t, col + 1, storageRow);
  t.Dirty = 1;
  host_.CellReplaced();
  return true;
}

}  // namespace table
