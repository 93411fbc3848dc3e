#pragma once

// The Edit Record dialog of both programs: the current row as (field, value) pairs, edited one
// field at a time in a multi-line Value box and written back into the table when it closes with
// saving. Zellom's variant writes each keystroke into the working copy; Plankwright's commits a
// field with "Update/Next Field", keeps its size and split in the settings and shows the picture
// a value names.

#include <QDialog>
#include <QFont>
#include <QImage>
#include <functional>
#include <string>

#include "core/settings.h"
#include "grid/rules/record_values.h"
#include "grid/widgets/picture_file.h"
#include "grid/widgets/value_box.h"
#include "platform/ui_services.h"

class QMenu;
class QPushButton;
class QTreeWidget;

namespace table {

struct Table;
class PictureArea;

// The dialog's control and command identifiers.
namespace record_ids {
inline constexpr int kZellomFieldList = 20011;
inline constexpr int kZellomValueBox = 20012;
inline constexpr int kZellomExitSave = 20013;
inline constexpr int kZellomExitNoSave = 20014;
inline constexpr int kZellomClear = 20015;
inline constexpr int kFieldList = 20009;
inline constexpr int kValueBox = 20010;
inline constexpr int kExitSave = 20011;
inline constexpr int kUpdateNextField = 20012;
inline constexpr int kClear = 20013;
inline constexpr int kPictureArea = 20014;
// Plankwright's Value box menu.
inline constexpr int kEditorCut = 20015;
inline constexpr int kEditorCopy = 20016;
inline constexpr int kEditorDelete = 20017;
inline constexpr int kEditorPaste = 20018;
inline constexpr int kSelectImage = 20019;
}  // namespace record_ids

struct RecordDialogOptions {
  Variant variant = Variant::Zellom;
  QFont gridFont;
  int gridRowHeight = 20;  // the main grid's row height, for the picture layout
  // Where picture values starting with "..\" or ".\" are found; ends with "/".
  std::string programFolder;
  // Shows a text in the owner's status line (a character the Value box refused); may be empty.
  std::function<void(const std::string&)> showStatus;
};

// What one opening of the Edit Record dialog did to the table.
struct RecordEditOutcome {
  bool opened = false;         // false: there was no row to edit (a beep was given)
  bool written = false;        // committed fields were written into the row
  bool allStored = true;       // false: a cell could not be stored for lack of memory
  bool markedChanged = false;  // the table's Dirty flag was set
};

// Opens the dialog modally over `owner` on the current row of `t` and returns when it closes.
// `settings` gives and keeps Plankwright's placement and `TrueImageSize`. With no current row
// it beeps and opens nothing.
RecordEditOutcome EditRecord(QWidget* owner, Table& t, ProgramSettings& settings, UiServices& ui,
                             const RecordDialogOptions& options);

enum class RecordButton { ExitSave, ExitNoSave, UpdateNextField, Clear };

class RecordDialog : public QDialog {
  Q_OBJECT

 public:
  RecordDialog(QWidget* owner, Table& t, ProgramSettings& settings, UiServices& ui,
               RecordDialogOptions options, RecordValues values);
  ~RecordDialog() override;

  // What tests click, type into and look at.
  QTreeWidget* FieldList() const { return fieldList_; }
  table::ValueBox* ValueBox() const { return valueBox_; }
  // nullptr for a button the variant lacks.
  QPushButton* Button(RecordButton which) const;
  PictureArea* Picture() const { return pictureArea_; }
  QMenu* EditorMenu() const { return editorMenu_; }
  int32_t SelectedField() const { return selected_; }
  const RecordValues& Values() const { return values_; }
  const RecordEditOutcome& Outcome() const { return outcome_; }
  const PictureFile& LoadedPicture() const { return picture_; }

  // The Value box menu's commands (record_ids::kEditorCut ... kSelectImage).
  void RunEditorCommand(int command);

  void done(int result) override;
  // ESC.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void SelectField(int32_t field);
  void OnFieldSelected();
  void OnValueTyped();
  void UpdateNextField();
  void Clear();
  void ExitSave();
  void ExitNoSave();
  // The record-changed question; false when the user chose Cancel.
  bool AskToKeepChanges();
  void WriteBack();
  void Finish();
  void SetBoxText(const std::string& boxText);
  std::string BoxText() const;
  void ShowFieldValue(int32_t field);
  // The file picture value `value` names: beside the table's file, then in the program folder.
  std::string PicturePath(const std::string& value) const;
  void CheckPicture();
  void RefuseCharacter(char32_t c);
  void LayoutPicture();
  void SelectImage();
  bool IsPlankwright() const { return options_.variant == Variant::Plankwright; }

  Table& table_;
  ProgramSettings& settings_;
  UiServices& ui_;
  RecordDialogOptions options_;
  RecordValues values_;
  RecordEditOutcome outcome_;
  int32_t selected_ = 0;
  bool finished_ = false;
  PictureFile picture_;
  QTreeWidget* fieldList_ = nullptr;
  table::ValueBox* valueBox_ = nullptr;
  QPushButton* exitSave_ = nullptr;
  QPushButton* exitNoSave_ = nullptr;
  QPushButton* updateNext_ = nullptr;
  QPushButton* clear_ = nullptr;
  PictureArea* pictureArea_ = nullptr;
  QMenu* editorMenu_ = nullptr;
};

}  // namespace table
