/*
 * Runs ReplaceFile on real entries in temporary folders and checks what the disk holds afterwards.
 * The tests set up a file, link, pipe, socket or device, save over it with a writer that gets a
 * descriptor, then compare content, inode, owner, mode and the names in the folder, so that a
 * leftover temporary file shows up. Cases about other users need root: they fork a child that
 * gives up its rights and reports through its exit status, and are skipped when the switch cannot
 * be made. Two smaller tests cover the wording for entries that are no files and the names of
 * temporary files.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/atomic_file_target.h"
#include "core/messages.h"
#include "test_support.h"

namespace table {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// A writer that puts `bytes` into the file and counts its calls.
struct Writes {
  std::string bytes = "new\r\n";
  int calls = 0;
  // The function returned holds a pointer to this object, which must outlive its use.
  // Writes().Fn() inside a call is fine, since the temporary lives until the whole expression
  // ends.
  std::function<bool(int)> Fn() {
    return [this](int fd) {
      ++calls;
      return WriteAll(fd, bytes);
    };
  }
};

// Hidden names are listed too, so a temporary file, whose name starts with a dot, is seen.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

// Uses lstat, so a link is described itself and not its target. EXPECT is used because a fatal
// ASSERT cannot return from a function with a result.
struct stat LinkStat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Device and inode tell whether it is the same entry, st_mode its kind and permissions, and
// st_rdev which device a device file stands for.
bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode &&
         a.st_rdev == b.st_rdev;
}

bool MakeSocket(const std::string& path) {
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  path.copy(address.sun_path, path.size());
  // bind creates the entry in the folder, and it stays there after the descriptor is closed.
  const bool bound = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(s);
  return bound;
}

// Runs `body` in a child process as the user "nobody" and returns its exit status, or -1
// when the switch is impossible (not root, or no such user).
int RunAsNobody(const std::function<int()>& body) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr) return -1;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t child = fork();
  if (child == 0) {
    // The order matters: after setuid the process is no longer root and could not change its
    // groups. Status 100 marks a failed switch, which the callers see as a failure and not as a
    // skip.
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(100);
    // _exit ends the child without running the exit handlers or flushing the buffers copied from
    // the test process. Body reports by its result, because an assertion failing in the child
    // would not reach the parent.
    _exit(body());
  }
  int status = 0;
  // -2 stands for a failed fork or a child that did not exit by itself. It differs from -1, so the
  // test fails instead of being skipped.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status);
}

// The tests that loop over this run once with each way of making the temporary file.
const TemporaryFile kTemporaryKinds[] = {TemporaryFile::Unnamed, TemporaryFile::Named};

const char* NameOf(TemporaryFile kind) {
  return kind == TemporaryFile::Unnamed ? "unnamed" : "named";
}

TEST(NotAFileReason, NamesEveryKindOfEntry) {
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_STREQ(NotAFileReason(st.st_mode), messages::kIsCharacterDevice);
  // The modes from here on are made up from a type and permissions, so no such entry has to exist.
  // The regular file at the end gives null although nobody may write it: only the type counts
  // here.
  EXPECT_STREQ(NotAFileReason(S_IFIFO | 0644), messages::kIsNamedPipe);
  EXPECT_STREQ(NotAFileReason(S_IFSOCK | 0755), messages::kIsSocket);
  EXPECT_STREQ(NotAFileReason(S_IFBLK | 0660), messages::kIsBlockDevice);
  EXPECT_STREQ(NotAFileReason(S_IFDIR | 0755), messages::kIsDirectory);
  EXPECT_EQ(NotAFileReason(S_IFREG | 0444), nullptr);
}

TEST(TemporaryName, SaysWhatItIsAndStaysWithinTheLongestName) {
  EXPECT_EQ(TemporaryName("t.csv", "saving"), ".t.csv.saving-XXXXXX");
  // 126 two-byte letters and ".c": cut where a letter starts.
  std::string wide;
  // 126 * 2 + 2 = 254 bytes. With the leading dot and the 14 bytes of ".saving-XXXXXX" that would
  // be 269, above the 255 of NAME_MAX on Linux, so the name has to be cut.
  for (int i = 0; i < 126; ++i) wide += "\xC3\xA9";
  wide += ".c";
  const std::string name = TemporaryName(wide, "saving");
  EXPECT_LE(name.size(), size_t{NAME_MAX});
  EXPECT_EQ(name.substr(name.size() - 14), ".saving-XXXXXX");
  // What is left without the dot and the ending must be an even number of bytes, or a two-byte
  // letter was cut in half.
  EXPECT_EQ((name.size() - 14 - 1) % 2, 0u) << name;
}

// Nothing that is not a regular file is ever replaced, and the writer never runs.
TEST(ReplaceFile, RefusesWhatIsNotAFile) {
  TempFolder folder;
  struct Target {
    const char* name;
    std::string path;
    const char* says;
  };
  std::vector<Target> targets;
  const std::string fifo = folder.File("pipe.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  targets.push_back({"fifo", fifo, "named pipe"});
  const std::string socketPath = folder.File("socket.csv");
  ASSERT_TRUE(MakeSocket(socketPath));
  targets.push_back({"socket", socketPath, "socket"});
  const std::string device = folder.File("null.csv");
  // Making a device needs root's rights; without them this case is left out. On Linux, device 1, 3
  // is the null device.
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    targets.push_back({"character device", device, "character device"});
  }
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    const struct stat before = LinkStat(t.path);
    Writes w;
    const FileResult result = ReplaceFile(t.path, w.Fn());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(t.path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(t.says), std::string::npos) << result.error;
    EXPECT_EQ(w.calls, 0);
    // Fatal on purpose: if one of the test's own entries was replaced, the test ends here and does
    // not go on to /dev/null.
    ASSERT_TRUE(SameEntry(LinkStat(t.path), before));
  }
  // One name for each target: no temporary file was left beside them.
  EXPECT_EQ(NamesIn(folder.path()).size(), targets.size());

  // Only once the same kind of file of our own is refused: the machine's /dev/null.
  const struct stat before = LinkStat("/dev/null");
  // Both checks must hold before the save is tried, since root could really replace the machine's
  // device.
  ASSERT_TRUE(S_ISCHR(before.st_mode));
  ASSERT_NE(NotAFileReason(before.st_mode), nullptr);
  Writes w;
  const FileResult result = ReplaceFile("/dev/null", w.Fn());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("character device"), std::string::npos) << result.error;
  EXPECT_EQ(w.calls, 0);
  EXPECT_TRUE(SameEntry(LinkStat("/dev/null"), before));
}

// A file nobody may write is refused. Root may write anything, so for root a file without any
// write permission counts as read-only too.
TEST(ReplaceFile, RefusesReadOnlyFiles) {
  TempFolder folder;
  const std::string path = folder.File("locked.csv");
  WriteBytes(path, "old\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  Writes w;
  const FileResult result = ReplaceFile(path, w.Fn());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "\"" + path + "\" " + messages::kIsReadOnly);
  EXPECT_EQ(w.calls, 0);
  EXPECT_EQ(ReadBytes(path), "old\r\n");
  // The mask drops the file type and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(LinkStat(path).st_mode & 07777, 0444u);
  EXPECT_EQ(NamesIn(folder.path()).size(), 1u);
}

TEST(ReplaceFile, ReadOnlyForAnotherUserInAWritableFolder) {
  TempFolder folder;
  // Anybody may create and rename in this folder, so the refusal can come only from the file's own
  // permissions.
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  const std::string path = folder.File("theirs.csv");
  WriteBytes(path, "old\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  const int status = RunAsNobody([&] {
    const FileResult result = ReplaceFile(path, [](int fd) { return WriteAll(fd, "new\r\n"); });
    // The child compares the whole message, and the parent sees just 0 or 1.
    return !result.ok && result.error == "\"" + path + "\" " + messages::kIsReadOnly ? 0 : 1;
  });
  if (status == -1) GTEST_SKIP() << "needs root to switch to the user nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(path), "old\r\n");
  // Getting past the skip means the test runs as root, so the file it made belongs to uid 0.
  EXPECT_EQ(LinkStat(path).st_uid, 0u);
  EXPECT_EQ(NamesIn(folder.path()).size(), 1u);
}

TEST(ReplaceFile, WritesThroughLinksAndRefusesLoops) {
  TempFolder folder;
  ASSERT_EQ(mkdir(folder.File("sub").c_str(), 0755), 0);
  // A dangling link, relative to its own folder, gets its target created.
  const std::string dangling = folder.File("sub/link.csv");
  ASSERT_EQ(symlink("../made.csv", dangling.c_str()), 0);
  ASSERT_TRUE(ReplaceFile(dangling, Writes().Fn()).ok);
  // The link must still be a link: the save replaces what it points to, not the link.
  EXPECT_TRUE(S_ISLNK(LinkStat(dangling).st_mode));
  EXPECT_EQ(ReadBytes(folder.File("made.csv")), "new\r\n");
  // A chain of links ends at the file.
  const std::string chain = folder.File("chain.csv");
  // Each step is resolved from the folder of its own link: chain.csv leads to sub/link.csv, whose
  // "../made.csv" is taken from sub and so names made.csv in the test's folder.
  ASSERT_EQ(symlink("sub/link.csv", chain.c_str()), 0);
  Writes second;
  second.bytes = "second\r\n";
  ASSERT_TRUE(ReplaceFile(chain, second.Fn()).ok);
  EXPECT_TRUE(S_ISLNK(LinkStat(chain).st_mode));
  EXPECT_EQ(ReadBytes(folder.File("made.csv")), "second\r\n");

  const std::string a = folder.File("a.csv");
  const std::string b = folder.File("b.csv");
  const std::string self = folder.File("self.csv");
  ASSERT_EQ(symlink("b.csv", a.c_str()), 0);
  ASSERT_EQ(symlink("a.csv", b.c_str()), 0);
  ASSERT_EQ(symlink("self.csv", self.c_str()), 0);
  // Covers a loop of two links and a link to itself. The error must name the path that was given.
  for (const std::string& loop : {a, self}) {
    SCOPED_TRACE(loop);
    Writes w;
    const FileResult result = ReplaceFile(loop, w.Fn());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(loop), std::string::npos) << result.error;
    EXPECT_EQ(w.calls, 0);
  }
  EXPECT_TRUE(S_ISLNK(LinkStat(a).st_mode));
  EXPECT_TRUE(S_ISLNK(LinkStat(b).st_mode));
  EXPECT_TRUE(S_ISLNK(LinkStat(self).st_mode));
  // made.csv is the one name the saves added; the refused loops left nothing behind.
  EXPECT_EQ(NamesIn(folder.path()),
            (std::set<std::string>{"a.csv", "b.csv", "chain.csv", "made.csv", "self.csv", "sub"}));
}

// In a folder anybody may write to and only owners may delete from (as /tmp), a link is
// followed only when it is the saving user's own or the folder owner's: another user's link
// could aim the save at any file of the saver's choosing. Elsewhere links are followed.
TEST(ReplaceFile, FollowsALinkInASharedFolderOnlyAsTheKernelWould) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links other owners";
  // Any uid other than 0 will do. The saver is root here, so 0 in the cases below means the saver.
  const uid_t other = 54321;
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky shared folder", 01777, 0, other, false},
      {"the saver's own link there", 01777, other, 0, true},
      {"the folder owner's link", 01777, other, other, true},
      {"another user's link in a folder that is not sticky", 0777, 0, other, true},
      {"another user's link in a sticky folder only its owner writes", 01755, 0, other, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TempFolder elsewhere;
    const std::string shared = folder.File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    // mkdir's mode is reduced by the umask, so chmod sets the exact bits, the sticky one included.
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, 0), 0);
    const std::string link = shared + "/t.csv";
    // The target does not exist yet and lies in another folder, so its existence after the save
    // shows whether the link was followed.
    const std::string target = elsewhere.File("planted.csv");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it to a target that does not
    // exist.
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, 0), 0);
    Writes w;
    const FileResult result = ReplaceFile(link, w.Fn());
    EXPECT_EQ(result.ok, c.followed) << result.error;
    EXPECT_EQ(std::filesystem::exists(target), c.followed);
    EXPECT_TRUE(S_ISLNK(LinkStat(link).st_mode));
    if (!c.followed) {
      EXPECT_EQ(result.error, "\"" + link + "\" " + messages::kLinkOfAnotherUser);
      EXPECT_EQ(w.calls, 0);
      EXPECT_EQ(NamesIn(shared), std::set<std::string>{"t.csv"});
    }
  }
}

// False where the file system takes no user attributes; the callers then skip the test or leave
// out that check.
bool SetNote(const std::string& path, const std::string& value) {
  return setxattr(path.c_str(), "user.note", value.data(), value.size(), 0) == 0;
}

// "(none)" stands for any failure, including a value longer than the 64 bytes of the buffer.
std::string NoteOf(const std::string& path) {
  char value[64];
  const ssize_t n = getxattr(path.c_str(), "user.note", value, sizeof(value));
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

TEST(ReplaceFile, KeepsOwnerGroupAndExtendedAttributes) {
  TempFolder folder;
  const std::string path = folder.File("kept.csv");
  WriteBytes(path, "old\r\n");
  if (!SetNote(path, "remember me")) GTEST_SKIP() << "no user extended attributes here";
  const passwd* nobody = getpwnam("nobody");
  const bool otherOwner = geteuid() == 0 && nobody != nullptr;
  // Only root can give a file away. Otherwise the file stays the test user's, and the comparison
  // below still holds for that owner.
  if (otherOwner) {
    ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  const struct stat before = LinkStat(path);

  ASSERT_TRUE(ReplaceFile(path, Writes().Fn()).ok);
  const struct stat after = LinkStat(path);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(NoteOf(path), "remember me");
  EXPECT_EQ(NamesIn(folder.path()).size(), 1u);
}

// Other names of the file see the new content: the file is written where it is.
TEST(ReplaceFile, WritesThroughHardLinks) {
  TempFolder folder;
  const std::string path = folder.File("one.csv");
  const std::string other = folder.File("two.csv");
  WriteBytes(path, "old\r\n");
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  const struct stat before = LinkStat(path);

  ASSERT_TRUE(ReplaceFile(path, Writes().Fn()).ok);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(ReadBytes(other), "new\r\n");
  // The same inode with two names proves the file was written in place. Renaming a new file over
  // one.csv would change its inode and leave the old content in two.csv.
  EXPECT_EQ(LinkStat(path).st_ino, before.st_ino);
  EXPECT_EQ(LinkStat(path).st_nlink, 2u);
  EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"one.csv", "two.csv"}));

  // A failure half way restores the old content from the backup and removes the backup.
  const FileResult failed = ReplaceFile(path, [](int fd) {
    // The four bytes really overwrite the start of the file, so finding "new\r\n" again below
    // means it was restored. errno is set after the write, which could change it.
    if (!WriteAll(fd, "half")) return false;
    errno = EIO;
    return false;
  });
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error.find(path), std::string::npos) << failed.error;
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(ReadBytes(other), "new\r\n");
  EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"one.csv", "two.csv"}));
}

// A user who may write a file of another owner saves it in place, so the owner and the
// attributes the user could not set on a new file stay.
TEST(ReplaceFile, AnotherUsersWritableFileKeepsItsOwner) {
  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  const std::string path = folder.File("shared.csv");
  WriteBytes(path, "old\r\n");
  // The mode lets anybody write, so the child may change the content though it does not own the
  // file.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const bool note = SetNote(path, "root's");
  const struct stat before = LinkStat(path);

  const int status = RunAsNobody([&] {
    const FileResult result = ReplaceFile(path, [](int fd) { return WriteAll(fd, "new\r\n"); });
    return result.ok ? 0 : 1;
  });
  if (status == -1) GTEST_SKIP() << "needs root to switch to the user nobody";
  EXPECT_EQ(status, 0);
  const struct stat after = LinkStat(path);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // An unchanged inode shows that no new file, which would belong to the child's user, took its
  // place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  if (note) {
    EXPECT_EQ(NoteOf(path), "root's");
  }
  EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"shared.csv"}));
}

TEST(ReplaceFile, SavesNamesUpToTheLongestTheFolderTakes) {
  TempFolder folder;
  for (const TemporaryFile kind : kTemporaryKinds) {
    // With the dot and the 14 bytes of the ending, a name above 240 bytes makes a temporary name
    // longer than 255. Each of these lengths is above that, so each needs the cut.
    for (size_t length : {247u, 248u, 251u, 255u}) {
      SCOPED_TRACE(NameOf(kind));
      SCOPED_TRACE(length);
      const std::string path = folder.File(std::string(length - 4, 'n') + ".csv");
      ASSERT_TRUE(ReplaceFile(path, Writes().Fn(), kind).ok);  // new
      Writes again;
      again.bytes = "again\r\n";
      const FileResult result = ReplaceFile(path, again.Fn(), kind);  // over the old one
      ASSERT_TRUE(result.ok) << result.error;
      EXPECT_EQ(ReadBytes(path), "again\r\n");
      // Removed so that the next round, with the other lengths and kind, again starts with a file
      // that does not exist.
      std::filesystem::remove(path);
    }
  }
  EXPECT_TRUE(NamesIn(folder.path()).empty());
}

// A save killed half way leaves the old file, and nothing else where the temporary file can be
// unnamed; a named one says what it is.
TEST(ReplaceFile, KilledSaveLeavesOnlyTheOldFile) {
  for (const TemporaryFile kind : kTemporaryKinds) {
    SCOPED_TRACE(NameOf(kind));
    TempFolder folder;
    const std::string path = folder.File("killed.csv");
    WriteBytes(path, "old\r\n");
    const pid_t child = fork();
    if (child == 0) {
      (void)ReplaceFile(
          path,
          [](int fd) {
            (void)WriteAll(fd, std::string(1 << 16, 'x'));
            // SIGKILL cannot be caught, so no clean-up code runs in the child and the folder stays
            // as it was in the middle of the save.
            raise(SIGKILL);
            return true;
          },
          kind);
      // Reached only when the writer was not run; the normal exit then fails the WIFSIGNALED check
      // below.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    std::set<std::string> names = NamesIn(folder.path());
    ASSERT_EQ(names.count("killed.csv"), 1u);
    names.erase("killed.csv");
    // A file without a name is freed by the system when its last descriptor closes, here by the
    // death of the child.
    if (kind == TemporaryFile::Unnamed) {
      EXPECT_TRUE(names.empty());
    } else {
      ASSERT_EQ(names.size(), 1u);
      // 19 is the dot, the 10 bytes of "killed.csv" and the 8 of ".saving-". The 6 characters that
      // replace XXXXXX make 25.
      EXPECT_EQ(names.begin()->substr(0, 19), ".killed.csv.saving-");
      EXPECT_EQ(names.begin()->size(), 25u);
    }
  }
}

}  // namespace
}  // namespace table
