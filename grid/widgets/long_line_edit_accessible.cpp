/*
 * Lets assistive technology read and edit a LongLineEdit. Once installed, the factory at the
 * bottom wraps an editor in an adapter that keeps no text, cursor or selection of its own: queries
 * read the editor as it is at that moment, and changes of the text go through `EditAs`, so they
 * can be refused just as typing can. Points and rectangles are exchanged in screen coordinates and
 * converted here.
 */
#include "grid/widgets/long_line_edit_accessible.h"

#include <QAccessibleWidget>

#include "grid/widgets/long_line_edit.h"

namespace table {
namespace {

class LongLineEditAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
 public:
  explicit LongLineEditAccessible(LongLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast to the exact base matters: with several bases each sits at its own address, and a
    // void* can no longer be adjusted.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Value) return QAccessibleWidget::text(t);
    return Edit()->text();
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) {
      QAccessibleWidget::setText(t, text);
      return;
    }
    Edit()->EditAs(0, Edit()->text().size(), text);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.selectableText = true;
    return s;
  }

  // The text interface, in UTF-16 offsets as a line edit's.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // Only selection 0 exists; for any other index, or with nothing selected, both ends stay 0.
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = *start + static_cast<int>(Edit()->selectedText().size());
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Edit()->setCursorPosition(Edit()->cursorPosition());
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) Edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    // A negative end stands for the end of the text: (3, -1) in ten characters gives mid(3, 7).
    // The clamp below matters because mid takes a length of -1 as "to the end", so (5, 4) would
    // otherwise return the tail.
    if (end < 0) end = characterCount();
    return Edit()->text().mid(start, std::max(0, end - start));
  }
  int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
  QRect characterRect(int offset) const override {
    const QRect here = Edit()->CursorRect(offset);
    const QRect next = Edit()->CursorRect(offset + 1);
    if (here.isNull()) return {};
    // A character reaches to the next cursor place. Without one, half the height serves as its
    // width: x 10 and height 16 give a right edge of 18. In right-to-left text the next place lies
    // to the left, hence the min and abs below.
    const int right = next.isNull() ? here.x() + here.height() / 2 : next.x();
    const QRect r(std::min(here.x(), right), here.y(), std::abs(right - here.x()), here.height());
    return QRect(Edit()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return static_cast<int>(Edit()->PositionAt(Edit()->mapFromGlobal(point)));
  }
  void scrollToSubstring(int start, int) override { Edit()->setCursorPosition(start); }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    // No attributes, over an empty range at `offset`.
    return {};
  }

  void deleteText(int start, int end) override { Edit()->EditAs(start, end, {}); }
  void insertText(int offset, const QString& text) override {
    Edit()->EditAs(offset, offset, text);
  }
  void replaceText(int start, int end, const QString& text) override {
    Edit()->EditAs(start, end, text);
  }

 private:
  LongLineEdit* Edit() const { return static_cast<LongLineEdit*>(widget()); }
};

QAccessibleInterface* LongLineEditFactory(const QString&, QObject* object) {
  // Returning nullptr for other objects leaves them to Qt's remaining factories; this test is also
  // what makes the static_cast in `Edit` valid.
  if (auto* edit = qobject_cast<LongLineEdit*>(object)) return new LongLineEditAccessible(edit);
  return nullptr;
}

}  // namespace

void InstallLongLineEditAccessibility() {
  // The initialiser runs on the first call only.
  static const bool installed = [] {
    QAccessible::installFactory(LongLineEditFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace table
