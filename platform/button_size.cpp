/*
 * Sizes a label from the button's own font and style, so the result follows both.
 */
#include "button_size.h"

#include <QFontMetrics>
#include <QStyle>

namespace table {

QSize ButtonLabelSize(const QPushButton& button) {
  const QFontMetrics metrics = button.fontMetrics();
  const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
  const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
  // TextShowMnemonic keeps the "&" of a mnemonic out of the width.
  return {metrics.size(Qt::TextShowMnemonic, button.text()).width() + 2 * margin,
          metrics.height() + 2 * frame};
}

}  // namespace table
