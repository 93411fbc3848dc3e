#include "grid/widgets/help_browser.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace table {

HelpBrowser::HelpBrowser(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("helpBrowser"));
  // Not modal: the help stays open beside the table while the user works.
  setModal(false);
  resize(760, 620);
  browser_->setOpenLinks(true);
  // Addresses outside the pages go to the desktop, which may open them or not.
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  connect(browser_, &QTextBrowser::sourceChanged, this,
          [this] { setWindowTitle(browser_->documentTitle()); });
}

void HelpBrowser::ShowPage(const QString& path) {
  browser_->setSource(QUrl::fromLocalFile(path));
  show();
  raise();
  activateWindow();
}

void ShowHelpPageInOwnWindow(QWidget* owner, const QString& path) {
  auto* window = owner->findChild<HelpBrowser*>(QString(), Qt::FindDirectChildrenOnly);
  if (window == nullptr) window = new HelpBrowser(owner);
  window->ShowPage(path);
}

}  // namespace table
