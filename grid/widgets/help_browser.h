#pragma once

// A window of the program's own for its local help pages, for a desktop that has nothing to
// open them with (no browser, or no handler for local pages).

#include <QDialog>

class QTextBrowser;
class QWidget;

namespace table {

class HelpBrowser : public QDialog {
  Q_OBJECT

 public:
  explicit HelpBrowser(QWidget* parent);

  // Shows the page at `path` (a local HTML file) and brings the window forward. Links
  // between the pages are followed inside the window.
  void ShowPage(const QString& path);

 private:
  QTextBrowser* browser_;
};

// Shows `path` in `owner`'s help window, made the first time it is needed.
void ShowHelpPageInOwnWindow(QWidget* owner, const QString& path);

}  // namespace table
