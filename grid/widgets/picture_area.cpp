/*
 * Paints a grey box holding either a picture or a text, never both: showing one clears the other.
 * Scaling happens when a picture is set, and painting only copies the result.
 */
#include "grid/widgets/picture_area.h"

#include <QPainter>

namespace table {
namespace {
const QColor kAreaColor(211, 211, 211);
}

PictureArea::PictureArea(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

// Grows by the border on each side: a space of 100 by 50 at (10, 20) becomes 102 by 52 at (9, 19).
void PictureArea::PlaceSpace(const QRect& space) { setGeometry(space.adjusted(-1, -1, 1, 1)); }

void PictureArea::ShowPicture(const QImage& picture, const QRect& target) {
  text_.clear();
  if (picture.isNull() || target.isEmpty()) {
    ShowNothing();
    return;
  }
  // A target that only moves reuses the scaled copy.
  if (sourceKey_ != picture.cacheKey() || drawn_.size() != target.size()) {
    // No smoothing: the picture is stretched pixel by pixel, as the space is filled at once.
    drawn_ = picture.size() == target.size()
                 ? picture
                 : picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    sourceKey_ = picture.cacheKey();
  }
  target_ = target;
  update();
}

void PictureArea::ShowText(const QString& text) {
  drawn_ = QImage();
  sourceKey_ = 0;
  text_ = text;
  update();
}

void PictureArea::ShowNothing() { ShowText(QString()); }

void PictureArea::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    const QRect inside = contentsRect();
    p.fillRect(inside, kAreaColor);
    // Keeps a picture larger than the area off the border.
    p.setClipRect(inside);
    if (!drawn_.isNull()) p.drawImage(target_.translated(inside.topLeft()), drawn_);
    if (!text_.isEmpty()) p.drawText(inside, Qt::AlignCenter | Qt::TextWordWrap, text_);
  }
  // The painter's block has ended by now, since a widget takes one active painter at a time.
  QFrame::paintEvent(event);
}

}  // namespace table
