// The program's own dialogs (platform/qt_ui_services.cpp), opened headless and answered as a
// user would.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "core/messages.h"
#include "platform/ui_services.h"
#include "test_support.h"

namespace table {
namespace {

// Runs `act` on the modal dialog of type `Dialog` once it is open.
template <typename Dialog>
void WhenOpen(std::function<void(Dialog&)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    }
  });
  timer->start(10);
}

// OK without a change keeps the font the dialog was opened on, its style bits above all: a
// style the dialog picked for a family it could not match must not come back as the choice.
TEST(QtFontDialog, OkWithoutAChangeKeepsTheFont) {
  const FontChoice cases[] = {{"DejaVu Sans", 10, 0}, {"DejaVu Sans", 12, 1},
                              {"DejaVu Sans", 9, 2},  {"DejaVu Sans Mono", 10, 3},
                              {"Tahoma", 10, 0},      {"Courier New", 9, 0}};
  for (const FontChoice& c : cases) {
    SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.attributes));
    bool shownItalic = true;
    WhenOpen<QFontDialog>([&shownItalic](QFontDialog& d) {
      shownItalic = d.currentFont().italic();
      d.accept();
    });
    const std::optional<FontChoice> chosen = QtUiServices().FontDialog(nullptr, c, QPoint());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(shownItalic, (c.attributes & 2) != 0);
    EXPECT_EQ(chosen->attributes, c.attributes);
    EXPECT_EQ(chosen->pointSize, c.pointSize);
    if (QFontDatabase::hasFamily(c.name)) {
      EXPECT_EQ(chosen->name, c.name);
    }
  }
}

}  // namespace
}  // namespace table

namespace table {
namespace {

// Types `path` into the open dialog's name box and presses ENTER; a dialog that stays open is
// cancelled.
void TypePathAndEnter(QFileDialog& d, const std::string& path) {
  auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, QString::fromStdString(path));
  QTest::keyClick(name, Qt::Key_Return);
  if (d.isVisible()) d.reject();
}

// A full path typed into the name box and ENTER opens that file, wherever the dialog stands.
TEST(QtOpenDialog, OpensAFullPathTypedIntoTheNameBox) {
  testing::TempFolder files;
  testing::TempFolder elsewhere;
  const std::string path = files.File("typed.csv");
  testing::WriteBytes(path, "a\r\n1\r\n");
  FileDialogRequest request;
  request.filter = QString::fromUtf8(document_texts::kOpenFilter);
  request.initialFolder = QString::fromStdString(elsewhere.path());
  WhenOpen<QFileDialog>([&path](QFileDialog& d) { TypePathAndEnter(d, path); });
  const std::optional<QString> chosen = QtUiServices().OpenFileDialog(nullptr, request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->toStdString(), path);
}

// The choice beside the file is a labelled list in the dialog, read with the file.
TEST(QtOpenDialog, GivesTheChoiceMadeBesideTheFile) {
  testing::TempFolder files;
  const std::string path = files.File("chosen.csv");
  testing::WriteBytes(path, "a\r\n1\r\n");
  FileDialogRequest request;
  request.filter = QString::fromUtf8(document_texts::kOpenFilter);
  request.initialFolder = QString::fromStdString(files.path());
  bool offered = false;
  WhenOpen<QFileDialog>([&](QFileDialog& d) {
    auto* choice = d.findChild<QComboBox*>(QStringLiteral("fileChoice"));
    ASSERT_NE(choice, nullptr);
    offered = choice->isVisible() && choice->count() == 3 && choice->currentIndex() == 0;
    choice->setCurrentIndex(2);
    TypePathAndEnter(d, path);
  });
  const std::optional<FileDialogAnswer> chosen = QtUiServices().OpenFileDialogWithChoice(
      nullptr, request, QStringLiteral("Kind:"), {"one", "two", "three"});
  EXPECT_TRUE(offered);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->file.toStdString(), path);
  EXPECT_EQ(chosen->choice, 2);
}

}  // namespace
}  // namespace table

namespace table {
namespace {

TEST(QtSaveDialog, SavesToAFullPathTypedIntoTheNameBox) {
  testing::TempFolder files;
  testing::TempFolder elsewhere;
  const std::string path = files.File("typed.csv");
  FileDialogRequest request;
  request.filter = QString::fromUtf8(document_texts::kOpenFilter);
  request.initialFolder = QString::fromStdString(elsewhere.path());
  WhenOpen<QFileDialog>([&path](QFileDialog& d) {
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->clear();
    name->setFocus();
    QTest::keyClicks(name, QString::fromStdString(path));
    QTest::keyClick(name, Qt::Key_Return);
    if (d.isVisible()) d.reject();
  });
  const std::optional<QString> chosen = QtUiServices().SaveFileDialog(nullptr, request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->toStdString(), path);
}

}  // namespace
}  // namespace table

namespace table {
namespace {

// The input boxes carry their question in the title bar: each is wide enough to show it whole
// beside the title bar's buttons, and its field spans the box.
TEST(QtInputBox, IsWideEnoughForItsCaption) {
  for (const char* caption : {"Enter Header Title:", "Enter Col,Row:", "GoTo Row:"}) {
    SCOPED_TRACE(caption);
    QFont title = QApplication::font();
    title.setBold(true);
    int width = 0;
    int fieldRight = 0;
    WhenOpen<QDialog>([&](QDialog& d) {
      width = d.width();
      if (auto* field = d.findChild<QLineEdit*>()) fieldRight = field->geometry().right();
      d.reject();
    });
    EXPECT_FALSE(
        QtUiServices()
            .InputBox(nullptr, QString::fromUtf8(caption), QString(), QRect(100, 100, 200, 100))
            .has_value());
    EXPECT_GE(width, QFontMetrics(title).horizontalAdvance(QString::fromUtf8(caption)) + 100);
    EXPECT_GT(fieldRight, width - 30);
    EXPECT_LT(fieldRight, width);
  }
}

// Under a large font OK and Cancel show their labels whole, side by side below the field,
// and the box grows round them.
TEST(QtInputBox, ButtonsSizeToTheirLabels) {
  const QFont before = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
  std::vector<QRect> buttons;
  std::vector<int> needed;
  QRect inside;
  QRect field;
  WhenOpen<QDialog>([&](QDialog& d) {
    inside = d.rect();
    field = d.findChild<QLineEdit*>()->geometry();
    for (const QPushButton* b : d.findChildren<QPushButton*>()) {
      buttons.push_back(b->geometry());
      needed.push_back(b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + 8);
    }
    d.reject();
  });
  static_cast<void>(QtUiServices().InputBox(nullptr, QStringLiteral("GoTo Row:"), QString(),
                                            QRect(100, 100, 200, 100)));
  QApplication::setFont(before);
  ASSERT_EQ(buttons.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(buttons[i].width(), needed[i]);
    EXPECT_TRUE(inside.contains(buttons[i]));
    EXPECT_GT(buttons[i].top(), field.bottom());
  }
  EXPECT_FALSE(buttons[0].intersects(buttons[1]));
}

}  // namespace
}  // namespace table
