// The texts the programs show the user, held against their documented wording once here; the
// other tests use the named texts.

#include "grid/rules/window_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "zellom/commands/window_texts.h"

namespace table {
namespace {

// Compares text constants with their wording typed out again as literals, so a change to a listed
// constant fails here until its literal is changed with it. Tests that use a constant by name
// follow such a change without noticing.
TEST(WindowTexts, HoldTheDocumentedWording) {
  struct Case {
    const char* text;
    const char* documented;
  };
  // Spaces, line breaks and punctuation at the ends count: kRestoredCount ends in a space and
  // kLeftOutCount starts with a full stop. kReloadLosesChanges has to begin with the whole of
  // kReload, because ReloadQuestions() in the window tests finds both questions by that prefix.
  const Case cases[] = {
      {document_texts::kSaveChanges, "File has changed. Save changes?"},
      {document_texts::kSaveFileCaption, "Save File"},
      {document_texts::kReload, "File has changed. Reload?"},
      {document_texts::kReloadLosesChanges,
       "File has changed. Reload? The unsaved changes in this window will be lost."},
      {document_texts::kFileChangedCaption, "File Changed"},
      {document_texts::kFileErrorCaption, "File Error"},
      {document_texts::kSaveFileAsCaption, "Save File As"},
      {document_texts::kOpenFilter, "Data Files (csv/psv/tsv) (*.csv *.psv *.tsv)"},
      {document_texts::kSaveAsFilter,
       "Data Files (csv/psv/tsv) (*.csv *.psv *.tsv);;All files (*)"},
      {document_texts::kTitleGap, "     "},
      {messages::kFileEmpty, "File Empty"},
      {document_texts::kRestoredCount, "Changes restored: "},
      {document_texts::kRestoreUntitled,
       "\n\nThey were made to a table that has no file: it is shown without a name."},
      {document_texts::kLeftOutCount, ". Left out, as they do not fit the file as it is now: "},
      {document_texts::kOpenInAnotherWindow,
       " is open in another window, which keeps its unsaved changes. Changes made here are not "
       "kept for recovery: save to keep them."},
      {messages::kLinkOfAnotherUser,
       "is a link that another user made in a shared folder; save under another name"},
      {window_texts::kSummaryReportCaption, "Summary Report"},
      {window_texts::kLocalHelpCaption, "Local Help"},
      {window_texts::kInvalidDate, "invalid date "},
      {zellom::window_texts::kCaption, "Zellom   v3.02"},
      {zellom::window_texts::kHeaderTitleCaption, "Enter Header Title:"},
      {zellom::window_texts::kGoToCellCaption, "Enter Col,Row:"},
      {zellom::window_texts::kHelpPageMissing, "Help page not found: "},
      {window_texts::kPictureUnreadable, "Picture cannot be read"},
  };
  // The std::string makes this a comparison of characters; two const char* would be compared by
  // address. EXPECT_EQ goes on after a mismatch, so one run reports every text that differs.
  for (const Case& c : cases) EXPECT_EQ(std::string(c.text), c.documented);
}

}  // namespace
}  // namespace table
