// The installed tree: `cmake --install` into a temporary prefix, then the installed Zellom
// started headless from another folder, with its own home and configuration folders.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "test_support.h"

namespace {

using table::testing::ReadBytes;
using table::testing::TempFolder;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool ToolFound(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Canonical(const std::string& path) {
  std::error_code error;
  return std::filesystem::weakly_canonical(path, error).string();
}

// The key=value lines of the start-up report.
std::map<std::string, std::string> ReadReport(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream lines(ReadBytes(path));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = temp_.File("prefix");
    const std::string command = Quoted(CMAKE_COMMAND) + " --install " + Quoted(BUILD_DIR) +
                                " --prefix " + Quoted(prefix_) + " >" +
                                Quoted(temp_.File("install.log")) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(temp_.File("install.log"));
  }

  std::string Installed(const std::string& relative) const { return prefix_ + "/" + relative; }
  std::string StateHome() const { return temp_.File("state"); }
  std::string DataHome() const { return temp_.File("user-data"); }

  // Starts the installed `program` headless from a folder that holds nothing of it, with its
  // own home and `config` as its configuration folder, and reads its start-up report. A
  // non-empty `file` is given on the command line.
  void RunInstalled(const std::string& program, const std::string& config,
                    std::map<std::string, std::string>& found, const std::string& file = "") {
    const std::string elsewhere = temp_.File("elsewhere");
    const std::string home = temp_.File("home");
    const std::string report = temp_.File("report.txt");
    // A second run in the same test finds them made.
    ASSERT_TRUE(mkdir(elsewhere.c_str(), 0755) == 0 || errno == EEXIST);
    ASSERT_TRUE(mkdir(home.c_str(), 0755) == 0 || errno == EEXIST);
    std::string variable = program + "_STARTUP_REPORT";
    for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string command =
        "cd " + Quoted(elsewhere) + " && env HOME=" + Quoted(home) +
        " XDG_CONFIG_HOME=" + Quoted(config) + " XDG_STATE_HOME=" + Quoted(StateHome()) +
        " XDG_DATA_HOME=" + Quoted(DataHome()) + " QT_QPA_PLATFORM=offscreen " +
        "ASAN_OPTIONS=detect_leaks=0 " + variable + "=" + Quoted(report) + " timeout 60 " +
        Quoted(Installed("bin/" + program)) + (file.empty() ? "" : " " + Quoted(file)) + " >" +
        Quoted(temp_.File("run.log")) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(temp_.File("run.log"));
    found = ReadReport(report);
  }

  TempFolder temp_;
  std::string prefix_;
};

TEST_F(InstallTest, InstallsProgramsDataAndDesktopFiles) {
  for (const char* relative :
       {"bin/zellom", "bin/tabletool", "share/zellom/help/index.html",
        "share/zellom/help/tutorial1.html", "share/zellom/files/wordlist.txt",
        "share/applications/zellom.desktop", "share/icons/hicolor/scalable/apps/zellom.svg",
        "share/mime/packages/text-x-psv.xml", "bin/plankwright",
        "share/plankwright/files/wordlist.txt", "share/applications/plankwright.desktop",
        "share/icons/hicolor/scalable/apps/plankwright.svg", "share/plankwright/help/index.html",
        "share/metainfo/zellom.metainfo.xml", "share/metainfo/plankwright.metainfo.xml",
        "share/man/man1/zellom.1", "share/man/man1/plankwright.1", "share/doc/zellom/LICENSE",
        "share/doc/plankwright/LICENSE"}) {
    EXPECT_TRUE(Exists(Installed(relative))) << relative;
  }
  // Each program its own icon and only its own help pages.
  EXPECT_NE(ReadBytes(Installed("share/icons/hicolor/scalable/apps/zellom.svg")),
            ReadBytes(Installed("share/icons/hicolor/scalable/apps/plankwright.svg")));
  EXPECT_FALSE(Exists(Installed("share/plankwright/help/tutorial1.html")));
  EXPECT_NE(ReadBytes(Installed("share/plankwright/help/index.html")).find("Plankwright help"),
            std::string::npos);
  EXPECT_NE(ReadBytes(Installed("share/zellom/help/index.html")).find("Zellom help"),
            std::string::npos);
  const std::string desktop = ReadBytes(Installed("share/applications/zellom.desktop"));
  EXPECT_NE(desktop.find("\nExec=zellom %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nMimeType=text/csv;text/tab-separated-values;text/x-psv;\n"),
            std::string::npos)
      << desktop;
}

TEST_F(InstallTest, DesktopEntryAndMimeTypeAreValid) {
  if (!ToolFound("desktop-file-validate") || !ToolFound("xmllint")) {
    GTEST_SKIP() << "desktop-file-validate or xmllint is not installed";
  }
  const std::string log = temp_.File("validate.log");
  for (const char* entry : {"zellom.desktop", "plankwright.desktop"}) {
    EXPECT_EQ(std::system(("desktop-file-validate " +
                           Quoted(Installed(std::string("share/applications/") + entry)) + " >" +
                           Quoted(log) + " 2>&1")
                              .c_str()),
              0)
        << entry << ": " << ReadBytes(log);
  }
  EXPECT_EQ(
      std::system(("xmllint --noout " + Quoted(Installed("share/mime/packages/text-x-psv.xml")) +
                   " >" + Quoted(log) + " 2>&1")
                      .c_str()),
      0)
      << ReadBytes(log);
}

// The AppStream metadata software centres show. The programs have no domain of their own to
// make reverse-DNS identifiers of: their identifiers are their desktop entries' names, which
// the validator notes but does not fail.
TEST_F(InstallTest, AppStreamMetadataIsValid) {
  if (!ToolFound("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
  const std::string log = temp_.File("appstream.log");
  for (const char* program : {"zellom", "plankwright"}) {
    const std::string metainfo =
        Installed(std::string("share/metainfo/") + program + ".metainfo.xml");
    EXPECT_EQ(std::system(("appstreamcli validate --no-net "
                           "--override=cid-desktopapp-is-not-rdns=info " +
                           Quoted(metainfo) + " >" + Quoted(log) + " 2>&1")
                              .c_str()),
              0)
        << program << ": " << ReadBytes(log);
    EXPECT_NE(ReadBytes(metainfo).find(std::string("<launchable type=\"desktop-id\">") + program +
                                       ".desktop</launchable>"),
              std::string::npos);
  }
}

// Started from a folder that holds nothing of the program, the installed copy must find its
// word list (the sample table is filled) and help pages in the prefix, and keep its settings
// in the user's configuration folder although the prefix is writable.
TEST_F(InstallTest, InstalledProgramFindsItsDataAndKeepsSettingsPerUser) {
  const std::string config = temp_.File("config");
  std::map<std::string, std::string> found;
  ASSERT_NO_FATAL_FAILURE(RunInstalled("zellom", config, found));
  EXPECT_EQ(found["settings"], config + "/zellom/zellom.ini");
  EXPECT_EQ(Canonical(found["help"]), Canonical(Installed("share/zellom/help/index.html")));
  EXPECT_EQ(found["journals"], StateHome() + "/zellom/recovery/");
  EXPECT_EQ(found["file"], "");
  EXPECT_GT(std::atoi(found["rows"].c_str()), 0);
  ASSERT_FALSE(found["cell"].empty()) << "the sample table has no words";
  EXPECT_NE(ReadBytes(Installed("share/zellom/files/wordlist.txt")).find(found["cell"]),
            std::string::npos);

  EXPECT_TRUE(Exists(config + "/zellom/zellom.ini"));
  EXPECT_FALSE(Exists(Installed("bin/zellom.ini")));
  EXPECT_FALSE(Exists(Installed("bin/data")));
}

// The installed Plankwright, started from elsewhere with no settings, shows the sample from
// the installed word list, keeps its settings per user and makes its "data" folder there.
TEST_F(InstallTest, InstalledPlankwrightFindsItsWordListAndKeepsSettingsPerUser) {
  const std::string config = temp_.File("config");
  std::map<std::string, std::string> found;
  ASSERT_NO_FATAL_FAILURE(RunInstalled("plankwright", config, found));
  EXPECT_EQ(found["settings"], config + "/plankwright/plankwright.ini");
  EXPECT_EQ(Canonical(found["help"]), Canonical(Installed("share/plankwright/help/index.html")));
  EXPECT_EQ(found["journals"], StateHome() + "/plankwright/recovery/");
  EXPECT_EQ(found["newfiles"], DataHome() + "/plankwright/");
  EXPECT_EQ(found["columns"], "9");
  ASSERT_FALSE(found["cell"].empty()) << "the sample table has no words";
  EXPECT_NE(ReadBytes(Installed("share/plankwright/files/wordlist.txt")).find(found["cell"]),
            std::string::npos);
  EXPECT_TRUE(Exists(config + "/plankwright/plankwright.ini"));
  EXPECT_TRUE(Exists(config + "/plankwright/data"));
  EXPECT_FALSE(Exists(Installed("bin/plankwright.ini")));
}

// After an upgrade the journal an earlier version left beside the settings is moved to the
// state folder, where the installed program offers it.
TEST_F(InstallTest, AJournalLeftBesideTheSettingsMovesToTheStateFolder) {
  const std::string config = temp_.File("config");
  const std::string oldJournal = config + "/zellom/recovery/t.csv.0123456789abcdef.journal";
  std::filesystem::create_directories(config + "/zellom/recovery");
  table::testing::WriteBytes(oldJournal, "kept");
  std::map<std::string, std::string> found;
  ASSERT_NO_FATAL_FAILURE(RunInstalled("zellom", config, found));
  EXPECT_FALSE(Exists(oldJournal));
  EXPECT_EQ(ReadBytes(StateHome() + "/zellom/recovery/t.csv.0123456789abcdef.journal"), "kept");
}

// A file named on the command line opens by its bytes, whether or not they are valid UTF-8.
TEST_F(InstallTest, ANameOnTheCommandLineThatIsNotUtf8Opens) {
  const std::string latin = temp_.File("caf\xE9.csv");
  table::testing::WriteBytes(latin, "t\r\nlatin\r\n");
  for (const char* program : {"zellom", "plankwright"}) {
    SCOPED_TRACE(program);
    std::map<std::string, std::string> found;
    ASSERT_NO_FATAL_FAILURE(
        RunInstalled(program, temp_.File(std::string("config-") + program), found, latin));
    EXPECT_EQ(found["file"], latin);
    EXPECT_EQ(found["cell"], "latin");
  }
}

}  // namespace
