#pragma once

// The Edit Record dialog's picture area: a grey space with a one-pixel border that shows one
// picture fitted into it, or at its own size from the top-left corner, or a short text.

#include <QFrame>
#include <QImage>
#include <QRect>
#include <QString>

namespace table {

class PictureArea : public QFrame {
  Q_OBJECT

 public:
  explicit PictureArea(QWidget* parent = nullptr);

  // Places the area so that its inside is `space` (coordinates of the parent).
  void PlaceSpace(const QRect& space);
  // Draws `picture` into `target` (inside coordinates), scaled once here, not at each paint.
  void ShowPicture(const QImage& picture, const QRect& target);
  void ShowText(const QString& text);
  // Grey only.
  void ShowNothing();
  // Where the picture is drawn inside the area; empty when none is.
  QRect PictureRect() const { return drawn_.isNull() ? QRect() : target_; }
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage drawn_;
  QRect target_;
  QString text_;
  // What `drawn_` was made from, so that an unchanged layout does not scale again.
  qint64 sourceKey_ = 0;
};

}  // namespace table
