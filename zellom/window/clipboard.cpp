// The block commands on the clipboard (through the UI services) and what the user is told,
// around the rules of clipboard_commands.h.

#include <QStringDecoder>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "core/code_page.h"
#include "core/parallel.h"
#include "grid/rules/held_characters.h"
#include "grid/rules/window_texts.h"
#include "zellom/commands/clipboard_commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom/rules/cell_content.h"
#include "zellom/window/command_table.h"

namespace zellom {
namespace {

// The pieces of a text in the table's code page joined as one UTF-16 text, made on several
// threads, each piece freed once it is in; `cells` more steps of `watch` meanwhile. Nothing once
// the watch is stopped. Throws std::bad_alloc when memory runs out.
std::optional<QString> JoinedUtf16(std::vector<std::string>& pieces, table::AnsiCodePage page,
                                   uint64_t cells, table::WorkWatch& watch) {
  const int threads = table::ThreadsFor(pieces.size(), 16);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  if (page != table::AnsiCodePage::Utf8) {
    table::RunParallel(threads, [&](int) {
      for (size_t i = next++; i < pieces.size() && !failed; i = next++) {
        try {
          pieces[i] = table::ToUtf8(pieces[i], page);
        } catch (const std::bad_alloc&) {
          failed = true;
        }
      }
    });
    if (failed) throw std::bad_alloc();
  }
  // UTF-8 never takes fewer bytes than UTF-16 takes units: each piece goes where it would start
  // if every byte were a unit, and the pieces close up afterwards.
  std::vector<qsizetype> starts(pieces.size() + 1, 0);
  for (size_t i = 0; i < pieces.size(); ++i)
    starts[i + 1] = starts[i] + static_cast<qsizetype>(pieces[i].size());
  const qsizetype bytes = starts.back();
  QString text(bytes, Qt::Uninitialized);
  QChar* const out = text.data();
  std::vector<qsizetype> lengths(pieces.size(), 0);
  next = 0;
  table::RunParallel(threads, [&](int) {
    for (size_t i = next++; i < pieces.size() && watch.GoOn(); i = next++) {
      // Every piece starts a row: no character is split between two.
      QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                         QStringConverter::Flag::ConvertInitialBom);
      lengths[i] = decoder.appendToBuffer(out + starts[i], pieces[i]) - (out + starts[i]);
      const uint64_t size = pieces[i].size();
      std::string().swap(pieces[i]);
      (void)watch.Advance(bytes == 0 ? 0 : cells * size / static_cast<uint64_t>(bytes));
    }
  });
  if (watch.Stopped()) return std::nullopt;
  qsizetype end = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (starts[i] != end)
      std::memmove(out + end, out + starts[i], static_cast<size_t>(lengths[i]) * sizeof(QChar));
    end += lengths[i];
  }
  text.resize(end);
  return text;
}

// What Copy and Cut put on the clipboard, as the clipboard takes it. Only reads the table.
struct ClipboardTexts {
  QString text;
  QString html;
};
// Takes two steps of `watch` a cell: one to make the block text, one to turn it into UTF-16.
std::optional<ClipboardTexts> ClipboardTextsOf(const ZellomState& state, table::WorkWatch& watch) {
  const uint64_t cells = SelectedCellCount(state.table, state.selection);
  std::optional<BlockCopyPieces> copy = CopyBlockPieces(state, watch);
  if (!copy) return std::nullopt;
  ClipboardTexts texts;
  texts.html = QString::fromStdString(copy->html);
  std::string().swap(copy->html);
  std::optional<QString> text = JoinedUtf16(copy->text, state.table.CodePage, cells, watch);
  if (!text) return std::nullopt;
  texts.text = std::move(*text);
  return texts;
}

CommandResult Stopped() {
  CommandResult stopped;
  stopped.status = table::window_texts::kCommandStopped;
  stopped.stopped = true;
  return stopped;
}

// What a paste leaves.
CommandResult BlockResult(BlockOutcome outcome) {
  switch (outcome) {
    case BlockOutcome::NothingToDo:
      return CommandResult::Refused();
    case BlockOutcome::OutOfMemory:
      return CommandResult::RefusedWith(window_texts::kPasteNotStored);
    case BlockOutcome::Stopped:
      return Stopped();
    case BlockOutcome::NotTaken:
    case BlockOutcome::Done:
      break;
  }
  CommandResult done = CommandResult::Refreshing(kRefreshStatus);
  done.changed = table::kChangedCells;
  return done;
}

// What an emptying of Cut or Delete that did not empty every cell leaves.
CommandResult NotEmptied(EmptyEnd end, const char* noRoom) {
  if (end == EmptyEnd::Stopped) return Stopped();
  // NotRecorded: the runner takes back the cells emptied, which the undo step could not keep.
  if (end == EmptyEnd::NotRecorded) return table::OutOfMemoryResult();
  // NoRoom: every cell is as it was; the step is dropped as a stopped command's.
  CommandResult refused = CommandResult::RefusedWith(noRoom);
  refused.stopped = true;
  return refused;
}

}  // namespace

CommandResult CopyCommand(const CommandContext& c, CopyAction action) {
  if (action == CopyAction::Delete) {
    const EmptyEnd end = DeleteBlocksThrough(c.work, c.state);
    return end == EmptyEnd::Emptied ? CommandResult()
                                    : NotEmptied(end, table::window_texts::kCommandOutOfMemory);
  }
  // The texts are made off the window's thread, and a Cut's cells emptied a slice at a time on
  // the window's. The clipboard takes the texts once every cell is empty, so that a stop before
  // leaves both the table and the clipboard as they were.
  const bool cut = action == CopyAction::Cut;
  std::optional<ClipboardTexts> texts;
  SlicesBefore before;
  std::optional<EmptyEnd> emptied;
  const bool ended = table::RunWork(c.work, [&](table::WorkWatch& watch) {
    const uint64_t cells = SelectedCellCount(c.state.table, c.state.selection);
    watch.SetTotal((cut ? 3 : 2) * cells);
    try {
      texts = ClipboardTextsOf(c.state, watch);
    } catch (const std::bad_alloc&) {
      texts.reset();
    }
    if (cut && texts && watch.GoOn()) emptied = EmptyBlockSlices(c.state, &watch, before);
    // Texts the clipboard will not take are freed here, off the window's thread.
    if (watch.Stopped() || (emptied && *emptied != EmptyEnd::Emptied)) texts.reset();
  });
  if (emptied) {
    emptied = EmptiedOrPutBack(c.state, ended, *emptied, before);
    if (*emptied == EmptyEnd::NotRecorded) NoteBlocksEmptied(c.state, true);
    if (*emptied != EmptyEnd::Emptied) return NotEmptied(*emptied, window_texts::kCopyNotMade);
  }
  if (!ended) return Stopped();
  if (!texts) return CommandResult::RefusedWith(window_texts::kCopyNotMade);
  try {
    c.ui.SetClipboardTexts(texts->text, texts->html);
  } catch (const std::bad_alloc&) {
    // Like a clipboard that cannot be opened: a Cut puts its cells back, so that nothing is
    // left half done.
    if (!cut) return CommandResult::RefusedWith(window_texts::kCopyNotMade);
    before.PutBack(c.state.table);
    return NotEmptied(EmptyEnd::NoRoom, window_texts::kCopyNotMade);
  }
  if (cut) NoteBlocksEmptied(c.state);
  return {};
}

CommandResult PasteCommand(const CommandContext& c) {
  const table::AnsiCodePage page = c.state.table.CodePage;
  const QString clipboard = c.ui.ClipboardText();
  // The text is made in the table's code page off the window's thread, with the paste's reading.
  std::optional<CommandResult> refused;
  const auto text = [&]() -> std::optional<std::string> {
    std::string utf8 = clipboard.toStdString();
    // A character the table's code page has no byte for is refused as the editors refuse it,
    // rather than stored as something else. Nothing is pasted, so nothing is marked changed
    // either.
    if (const auto notHeld = table::FirstCharacterNotHeld(utf8, page)) {
      refused = CommandResult::RefusedWith(
          table::CharacterNotHeldText(*notHeld, page, table::window_texts::kNotPasted));
      return std::nullopt;
    }
    if (page == table::AnsiCodePage::Utf8) return utf8;
    return table::FromUtf8(utf8, page);
  };
  const BlockOutcome outcome = PasteBlockTextThrough(c.work, c.state, text);
  if (refused) return *refused;
  CommandResult pasted = BlockResult(outcome);
  if (outcome != BlockOutcome::Stopped) pasted.changed |= table::kMarkedChanged;
  return pasted;
}

}  // namespace zellom
