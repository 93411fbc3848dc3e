// Zellom: the cell-grid editor for delimited text tables.

#include <QApplication>

#include "main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zellom"));
  QFont font(QStringLiteral("Tahoma"), 10);
  QApplication::setFont(font);
  zellom::MainWindow window(table::QtUiServices(), zellom::DefaultPaths());
  window.show();
  return QApplication::exec();
}
