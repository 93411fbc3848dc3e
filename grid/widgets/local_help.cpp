/*
 * Builds a fixed-size, window-modal dialog around one read-only text box and returns it already
 * shown, without waiting for it to be closed.
 */
#include "grid/widgets/local_help.h"

#include <QPlainTextEdit>
#include <cmath>

#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"

namespace table {

QDialog* ShowLocalHelp(QWidget* owner, const QStringList& lines, const ProgramSettings& s,
                       int height) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  auto* window = new QDialog(owner);
  window->setWindowTitle(QString::fromUtf8(window_texts::kLocalHelpCaption));
  // `owner` is dereferenced here and for the position below, so it must not be null.
  window->setWindowIcon(owner->windowIcon());
  // The width follows the grid font: a point size of 12 gives 12 / 10.0 * 430 = 516 pixels, while
  // the height is the caller's.
  const int width = static_cast<int>(std::lround(GridFontPointSize(s.FontSize) / 10.0 * 430));
  window->setFixedSize(width, height);
  window->move(owner->mapToGlobal(QPoint(25, 25)));
  auto* box = new QPlainTextEdit(window);
  box->setObjectName(QStringLiteral("help502"));
  box->setReadOnly(true);
  // Lines longer than the window wrap: the window has a fixed width and is read, not scrolled.
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setFont(MakeGridFont({QString::fromStdString(s.FontName), s.FontSize, s.FontAttr}));
  box->setPlainText(text);
  box->setGeometry(10, 10, width - 20, height - 20);
  window->setWindowModality(Qt::WindowModal);
  window->show();
  return window;
}

}  // namespace table
