#include "journal_block.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "journal_encoding.h"
#include "parallel.h"
#include "record_hash.h"
#include "recovery_journal.h"

namespace table {
namespace {

using namespace journal_encoding;

constexpr const char* kTooLarge = "a change was too large to keep";

// How many runs of equal handles the block's rows from `from` to `to` make, listed column by
// column, counted up to `enough`. Row by row, each column's last handle at hand: the handles are
// kept row by row, and a walk down each column would touch another cache line at every cell.
uint64_t ColumnRuns(const BlockCells& block, size_t from, size_t to, uint64_t enough) {
  std::vector<CellHandle> above(block.Cols(), 0);
  uint64_t runs = above.size();  // each column's first cell starts one
  for (size_t i = from; i < to; ++i) {
    const std::span<const CellHandle> row = block.Handles(i);
    for (size_t c = 0; c < row.size(); ++c) {
      runs += i != from && row[c] != above[c];
      above[c] = row[c];
    }
    if (runs >= enough) break;
  }
  return runs;
}

// Writes one block record into a string of its own, growing it in steps rather than a byte at
// a time: most of a large block's cost is here.
class BlockEncoder {
 public:
  BlockEncoder(const BlockCells& block, bool fileCells, size_t limit)
      : block_(block), fileCells_(fileCells), origins_(block.HasOrigins()), limit_(limit) {}

  // The record of the block's rows from `from` to `to`; how many runs of texts it holds goes to
  // `textRuns`.
  void Encode(std::string& out, size_t from, size_t to, bool byColumns, bool continued,
              uint64_t& textRuns) {
    const int32_t firstCol = block_.FirstCol();
    const int32_t lastCol = block_.LastCol();
    const size_t rowCount = to - from;
    out_ = &out;
    out.clear();
    out.push_back(static_cast<char>(JournalRecordType::Block));
    PutU32(out, 0);  // the payload's length, once it is known
    PutI32(out, firstCol);
    PutI32(out, lastCol - firstCol + 1);
    out.push_back(static_cast<char>((byColumns ? 1 : 0) | (continued ? 2 : 0)));
    const size_t runCountAt = out.size();
    PutU32(out, 0);
    uint32_t rowRuns = 0;
    for (size_t i = from; i < to;) {
      size_t j = i + 1;
      while (j < to && block_.Row(j) == block_.Row(j - 1) + 1) ++j;
      PutI32(out, block_.Row(i));
      PutI32(out, static_cast<int32_t>(j - i));
      ++rowRuns;
      i = j;
    }
    PatchU32(out, runCountAt, rowRuns);
    if (out.size() + (origins_ ? rowCount * 8 : 0) > limit_) throw std::length_error(kTooLarge);
    PutU32(out, origins_ ? static_cast<uint32_t>(rowCount) : 0);
    if (origins_) {
      // Written in place, not a byte at a time: a row's hash is most of what it costs.
      const size_t originsAt = out.size();
      out.resize(originsAt + rowCount * 8);
      char* p = out.data() + originsAt;
      for (size_t i = from; i < to; ++i) p = Put64(p, block_.Origin(i));
    }
    at_ = out.size();
    cellCount_ = static_cast<uint64_t>(block_.Cols()) * rowCount;
    grown_ = false;
    textRuns_ = 0;
    fileRunAt_ = std::string::npos;
    repeat_ = 0;
    if (byColumns) {
      for (size_t c = 0; c < block_.Cols(); ++c)
        for (size_t i = from; i < to; ++i) See(block_.Handles(i)[c]);
    } else {
      for (size_t i = from; i < to; ++i)
        for (const CellHandle h : block_.Handles(i)) See(h);
    }
    if (repeat_ > 0) Put(run_, repeat_);
    EndFileRun();
    out.resize(at_);
    PatchU32(out, 1, static_cast<uint32_t>(out.size() - 5));
    PutU32(out, Crc32(out));
    textRuns = textRuns_;
  }

 private:
  // Room for `bytes` more at at_.
  char* Room(size_t bytes) {
    if (at_ + bytes > limit_) throw std::length_error(kTooLarge);
    if (at_ + bytes > out_->size()) {
      // The first time, room for about what a block of file cells takes, so that a large one
      // is not copied as it grows; a block of a few runs never gets here.
      if (!grown_) out_->reserve(std::min<uint64_t>(limit_, at_ + bytes + cellCount_ * 3));
      grown_ = true;
      // Only a little past what is needed is written to (resize fills it): room reserved and
      // never used costs no memory.
      out_->resize(
          std::min<uint64_t>(limit_, std::max<uint64_t>(at_ + bytes, out_->size() + (64u << 10))));
    }
    return out_->data() + at_;
  }

  void See(CellHandle h) {
    if (repeat_ > 0 && h == run_) {
      ++repeat_;
      return;
    }
    if (repeat_ > 0) Put(run_, repeat_);
    run_ = h;
    repeat_ = 1;
  }

  void EndFileRun() {
    if (fileRunAt_ == std::string::npos) return;
    const size_t listAt = fileRunAt_ + 24;
    char* base = out_->data();
    for (int i = 0; i < 8; ++i) {
      base[fileRunAt_ + i] = static_cast<char>(((fileCount_ | kFileRunBit) >> (8 * i)) & 0xFF);
      base[fileRunAt_ + 16 + i] = static_cast<char>((fileHash_ >> (8 * i)) & 0xFF);
    }
    const uint64_t listBytes = at_ - listAt - 4;
    if (listBytes > UINT32_MAX) throw std::length_error(kTooLarge);
    for (int i = 0; i < 4; ++i) base[listAt + i] = static_cast<char>((listBytes >> (8 * i)) & 0xFF);
    fileRunAt_ = std::string::npos;
  }

  static char* Put64(char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) *p++ = static_cast<char>((v >> (8 * i)) & 0xFF);
    return p;
  }

  // One cell, or `repeat` equal ones side by side.
  void Put(CellHandle h, uint64_t repeat) {
    if (repeat == 1 && fileCells_ && CellStore::InContent(h)) {
      const uint64_t offset = CellStore::ContentOffset(h);
      const uint64_t length = CellStore::ContentLength(h);
      char* p = Room(48);
      if (fileRunAt_ == std::string::npos) {
        // A long list is split so that its length fits its field.
        fileRunAt_ = at_;
        fileCount_ = 0;
        fileEnd_ = offset;
        fileHash_ = kRecordHashSeed;
        p = Put64(p, 0);
        p = Put64(p, offset);
        p += 12;  // the hash and the list's length, once they are known
        ++textRuns_;
      }
      // What a restore onto a changed file checks before it takes these places for cells.
      fileHash_ = RecordHash({block_.Content() + offset, length}, fileHash_);
      p = PutVarint(p, ZigZag(static_cast<int64_t>(offset - fileEnd_)));
      p = PutVarint(p, length);
      at_ = static_cast<size_t>(p - out_->data());
      fileEnd_ = offset + length;
      if (++fileCount_ == kMaxFileRun) EndFileRun();
      return;
    }
    EndFileRun();
    const std::string_view text = block_.Text(h);
    char* p = Room(12 + text.size());
    p = Put64(p, repeat);
    for (int i = 0; i < 4; ++i) *p++ = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    std::copy(text.begin(), text.end(), p);
    at_ += 12 + text.size();
    ++textRuns_;
  }

  // Cells of a file run: at most 20 bytes each keeps its list under 4 GB.
  static constexpr uint64_t kMaxFileRun = uint64_t{1} << 27;

  const BlockCells& block_;
  const bool fileCells_;
  const bool origins_;
  const size_t limit_;
  std::string* out_ = nullptr;
  size_t at_ = 0;
  uint64_t cellCount_ = 0;
  bool grown_ = false;
  uint64_t textRuns_ = 0;
  CellHandle run_ = 0;
  uint64_t repeat_ = 0;
  size_t fileRunAt_ = std::string::npos;
  uint64_t fileCount_ = 0;
  uint64_t fileEnd_ = 0;
  uint64_t fileHash_ = 0;
};

// One slice's record: row by row, or column by column when that is much shorter (a block
// filled down repeats down its columns).
// `continued`: another slice of the block follows.
void EncodeSlice(std::string& out, const BlockCells& block, size_t from, size_t to, bool continued,
                 bool fileCells, size_t limit) {
  BlockEncoder encoder(block, fileCells, limit);
  const uint64_t cellCount = static_cast<uint64_t>(block.Cols()) * (to - from);
  uint64_t byRows = cellCount;
  bool fitByRows = true;
  try {
    encoder.Encode(out, from, to, false, continued, byRows);
  } catch (const std::length_error&) {
    fitByRows = false;
  }
  const bool tryColumns = byRows > cellCount / 4 && block.Cols() > 1 && to - from > 1;
  if (tryColumns && ColumnRuns(block, from, to, byRows / 2) < byRows / 2) {
    uint64_t runs = 0;
    encoder.Encode(out, from, to, true, continued, runs);
  } else if (!fitByRows) {
    throw std::length_error(kTooLarge);
  }
}

// Runs copy(from, to) over the block's rows, a large block's slices on several threads.
template <typename Copy>
void CopyRows(size_t rows, size_t bytesPerRow, Copy copy) {
  constexpr size_t kBytesPerSlice = size_t{16} << 20;
  const int slices = std::min<int>(ThreadsFor(rows * bytesPerRow, kBytesPerSlice),
                                   static_cast<int>(std::max<size_t>(rows, 1)));
  RunParallel(slices, [&](int k) {
    copy(rows * static_cast<size_t>(k) / static_cast<size_t>(slices),
         rows * static_cast<size_t>(k + 1) / static_cast<size_t>(slices));
  });
}

}  // namespace

BlockCells::BlockCells(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                       const BlockRows& rows, bool origins, bool held)
    : firstCol_(firstCol),
      lastCol_(lastCol),
      rowCount_(rows.size()),
      origins_(origins),
      store_(&cells),
      content_(cells.Content()) {
  // Listed rows come from the display order, which no hold keeps: they are copied now.
  if (rows.IsRange()) {
    firstRow_ = rows.empty() ? 1 : rows[0];
  } else {
    listed_.reset(new int32_t[rows.size()]);
    int32_t* listed = listed_.get();
    CopyRows(rows.size(), sizeof(int32_t), [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) listed[i] = rows[i];
    });
  }
  if (!held) {
    CopyHandles();
    return;
  }
  texts_ = cells.HoldTexts();
  handleHold_ = cells.HoldHandles();
}

void BlockCells::CopyHandles() {
  // The hold ends however this ends.
  const CellStore::HandleHold hold = std::move(handleHold_);
  handles_.reset(new CellHandle[CellCount()]);
  if (origins_) spans_.reset(new CellStore::RecordSpan[rowCount_]);
  CellHandle* handles = handles_.get();
  CellStore::RecordSpan* spans = spans_.get();
  const size_t cols = Cols();
  const size_t first = static_cast<size_t>(firstCol_ - 1);
  CopyRows(rowCount_, cols * sizeof(CellHandle), [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const int32_t row = Row(i);
      const std::span<const CellHandle> stored = store_->StoredRow(row);
      // Past a short row's width the cells are empty.
      const size_t kept = first < stored.size() ? std::min(cols, stored.size() - first) : 0;
      if (kept > 0) std::copy_n(stored.data() + first, kept, handles + i * cols);
      std::fill_n(handles + i * cols + kept, cols - kept, CellHandle{0});
      if (origins_) spans[i] = store_->KeptRecord(row);
    }
  });
}

uint64_t BlockCells::Origin(size_t i) const {
  const CellStore::RecordSpan span = spans_[i];
  const size_t length = CellStore::RecordLength(span);
  return length == 0 ? 0 : RecordHash({content_ + CellStore::RecordOffset(span), length});
}

uint64_t RowOrigin(const CellStore& cells, int32_t row) {
  const std::string_view origin = cells.OriginBytes(row);
  return origin.empty() ? 0 : RecordHash(origin);
}

std::vector<uint64_t> RowOrigins(const CellStore& cells, const BlockRows& rows) {
  std::vector<uint64_t> origins(rows.size());
  constexpr size_t kRowsPerSlice = size_t{1} << 16;
  const int slices = ThreadsFor(rows.size() * 64, kRowsPerSlice * 64);
  RunParallel(slices, [&](int k) {
    const size_t from = rows.size() * static_cast<size_t>(k) / static_cast<size_t>(slices);
    const size_t to = rows.size() * static_cast<size_t>(k + 1) / static_cast<size_t>(slices);
    for (size_t i = from; i < to; ++i) origins[i] = RowOrigin(cells, rows[i]);
  });
  return origins;
}

int BlockSliceCount(const BlockCells& block) {
  if (block.Rows() == 0 || block.Cols() == 0) return 0;
  constexpr uint64_t kCellsPerSlice = uint64_t{1} << 20;
  return std::min<int>(ThreadsFor(block.CellCount() * 8, kCellsPerSlice * 8),
                       static_cast<int>(block.Rows()));
}

std::vector<std::string> EncodeBlockSlices(const BlockCells& block, bool fileCells, int first,
                                           int count, size_t limit) {
  const int slices = BlockSliceCount(block);
  count = std::clamp(count, 0, std::max(0, slices - first));
  std::vector<std::string> records(static_cast<size_t>(count));
  std::vector<char> failed(static_cast<size_t>(count), 0);  // 1 too large, 2 no memory
  RunParallel(count, [&](int n) {
    const size_t k = static_cast<size_t>(first + n);
    const size_t from = block.Rows() * k / static_cast<size_t>(slices);
    const size_t to = block.Rows() * (k + 1) / static_cast<size_t>(slices);
    try {
      EncodeSlice(records[static_cast<size_t>(n)], block, from, to,
                  static_cast<int>(k) + 1 < slices, fileCells, limit);
    } catch (const std::length_error&) {
      failed[static_cast<size_t>(n)] = 1;
    } catch (const std::bad_alloc&) {
      failed[static_cast<size_t>(n)] = 2;
    }
  });
  size_t total = 0;
  for (int n = 0; n < count; ++n) {
    if (failed[static_cast<size_t>(n)] == 2) throw std::bad_alloc();
    if (failed[static_cast<size_t>(n)] == 1) throw std::length_error(kTooLarge);
    total += records[static_cast<size_t>(n)].size();
  }
  if (total > limit) throw std::length_error(kTooLarge);
  return records;
}

std::vector<std::string> EncodeBlockRecords(const BlockCells& block, bool fileCells, size_t limit) {
  return EncodeBlockSlices(block, fileCells, 0, BlockSliceCount(block), limit);
}

std::vector<std::string> EncodeBlockRecords(const CellStore& cells, int32_t firstCol,
                                            int32_t lastCol, BlockRows storageRows, bool fileCells,
                                            bool origins, size_t limit) {
  if (storageRows.empty() || firstCol > lastCol) return {};
  return EncodeBlockRecords(BlockCells(cells, firstCol, lastCol, storageRows, origins, false),
                            fileCells, limit);
}

}  // namespace table
