// The public CSV corpora beside the project. Their parsers differ from this format in places
// (a LF inside quotes is stored here as CR LF; blank lines are rows here; a quote anywhere
// toggles the quoted state), so exact results are checked where the corpus and these rules
// agree, and every input of every corpus is checked for what must always hold: it loads,
// saving and loading again gives the same table, and saving that gives the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/table.h"
#include "test_support.h"

namespace table {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::CellsOf;
using testing::LoadBytes;
using testing::ReadBytes;
using testing::Rows;
using testing::TempFolder;

const fs::path kCorpora = CONFORMANCE_DIR;

bool HaveCorpora() { return fs::is_directory(kCorpora); }

ordered_json ReadJson(const fs::path& path) {
  return ordered_json::parse(ReadBytes(path.string()));
}

// Line breaks inside cells are stored as CR LF.
std::string WithCrLf(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

// One row per record: exactly the expected rows, a quoted line break adding none.
void ExpectRows(const Table& t, const Rows& expected) {
  const Rows rows = CellsOf(t);
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << "row " << r + 1;
}

std::string Hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

TEST(Conformance, CsvSpectrum) {
  if (!HaveCorpora()) GTEST_SKIP() << "no corpora at " << kCorpora;
  const fs::path folder = kCorpora / "csv-spectrum";
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(folder / "csvs")) {
    const std::string name = entry.path().stem().string();
    // Its JSON disagrees with its own CSV (a known upstream defect).
    if (name == "location_coordinates") continue;
    SCOPED_TRACE(name);
    const Table t = LoadBytes(ReadBytes(entry.path().string()), "spectrum.csv");
    const ordered_json expected = ReadJson(folder / "json" / (name + ".json"));
    Rows rows;
    for (const auto& object : expected) {
      std::vector<std::string> row;
      for (const auto& [key, value] : object.items())
        row.push_back(WithCrLf(value.get<std::string>()));
      rows.push_back(row);
    }
    if (!expected.empty()) {
      std::vector<std::string> titles;
      for (const auto& [key, value] : expected[0].items()) titles.push_back(key);
      EXPECT_EQ(testing::TitlesOf(t), titles);
    }
    ExpectRows(t, rows);
    ++checked;
  }
  EXPECT_EQ(checked, 11);
}

TEST(Conformance, Rfc4180Examples) {
  if (!HaveCorpora()) GTEST_SKIP() << "no corpora at " << kCorpora;
  const fs::path folder = kCorpora / "rfc4180";
  const ordered_json file = ReadJson(folder / "cases.json");
  const ordered_json& cases = file["cases"];
  ASSERT_EQ(cases.size(), 7u);
  for (const auto& c : cases) {
    const std::string file = c["file"].get<std::string>();
    SCOPED_TRACE(file);
    // The examples have no title line of their own: read them under one.
    const Table t = LoadBytes("t1,t2,t3\r\n" + ReadBytes((folder / file).string()), "rfc.csv");
    ExpectRows(t, c["records"].get<Rows>());
  }
}

TEST(Conformance, W3cPlainTables) {
  if (!HaveCorpora()) GTEST_SKIP() << "no corpora at " << kCorpora;
  const fs::path folder = kCorpora / "w3c-csvw" / "tests";
  for (const char* test : {"test001", "test002", "test003", "test005", "test006", "test007",
                           "test008", "test009", "test010", "test028"}) {
    SCOPED_TRACE(test);
    const ordered_json expected = ReadJson(folder / (std::string(test) + ".json"));
    const ordered_json& table = expected["tables"][0];
    const std::string csv = fs::path(table["url"].get<std::string>()).filename().string();
    const Table t = LoadBytes(ReadBytes((folder / csv).string()), "w3c.csv");
    // Empty cells are left out of the expected objects.
    Rows rows;
    for (const auto& row : table["row"]) {
      const ordered_json& cells = row["describes"][0];
      std::vector<std::string> values;
      for (const std::string& title : testing::TitlesOf(t)) {
        values.push_back(cells.contains(title) ? WithCrLf(cells[title].get<std::string>()) : "");
      }
      rows.push_back(values);
    }
    ExpectRows(t, rows);
  }
}

// Every input the corpora hold, read as data under a title line.
std::vector<std::string> AllInputs() {
  std::vector<std::string> inputs;
  const auto add = [&](const ordered_json& c) {
    if (c.contains("input") && c["input"].is_string())
      inputs.push_back(c["input"].get<std::string>());
    if (c.contains("input_hex") && c["input_hex"].is_string())
      inputs.push_back(Hex(c["input_hex"].get<std::string>()));
    if (c.contains("input_lines") && c["input_lines"].is_array()) {
      std::string joined;
      for (const auto& line : c["input_lines"]) {
        if (line.is_string()) joined += line.get<std::string>();
      }
      inputs.push_back(joined);
    }
  };
  const ordered_json go = ReadJson(kCorpora / "go-encoding-csv" / "cases.json");
  const ordered_json rust = ReadJson(kCorpora / "rust-csv-core" / "cases.json");
  const ordered_json python = ReadJson(kCorpora / "python-test-csv" / "cases.json");
  for (const auto& c : go["cases"]) add(c);
  for (const auto& c : rust["cases"]) add(c);
  for (const auto& c : python["reader_cases"]) add(c);
  const ordered_json papa = ReadJson(kCorpora / "papaparse" / "cases.json");
  for (const auto& c : papa["core_parser_tests"]) add(c);
  for (const auto& c : papa["parse_tests"]) add(c);
  for (const auto& dir : fs::recursive_directory_iterator(kCorpora)) {
    const std::string ext = dir.path().extension().string();
    if (ext == ".csv" || ext == ".tsv") inputs.push_back(ReadBytes(dir.path().string()));
  }
  return inputs;
}

TEST(Conformance, EveryInputSurvivesSaveAndLoad) {
  if (!HaveCorpora()) GTEST_SKIP() << "no corpora at " << kCorpora;
  const std::vector<std::string> inputs = AllInputs();
  EXPECT_GT(inputs.size(), 150u);
  TempFolder folder;
  for (const char* titles : {"title,line\r\n", "title\tline\n"}) {
    for (const std::string& input : inputs) {
      SCOPED_TRACE(titles + input);
      Table first = LoadBytes(titles + input, "corpus.csv");
      first.FileName = folder.File("first.csv");
      ASSERT_TRUE(SaveFile(first).ok);
      Table second;
      second.FileName = first.FileName;
      ASSERT_TRUE(LoadFile(second).ok);
      ASSERT_EQ(second.RowCount, first.RowCount);
      EXPECT_EQ(testing::TitlesOf(second), testing::TitlesOf(first));
      // A lone LF in a cell is written quoted and so comes back, like every line break
      // inside quotes, as CR LF.
      Rows expected = CellsOf(first);
      for (auto& row : expected) {
        for (auto& cell : row) cell = WithCrLf(cell);
      }
      EXPECT_EQ(CellsOf(second), expected);
      second.FileName = folder.File("second.csv");
      ASSERT_TRUE(SaveFile(second).ok);
      EXPECT_EQ(ReadBytes(second.FileName), ReadBytes(first.FileName));
    }
  }
}

}  // namespace
}  // namespace table
