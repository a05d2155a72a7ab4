/*
 * Checks that a lock on a set of named files in a directory admits one holder at a time, even when
 * another directory leads to the same files through links. Holder and rival are two objects in one
 * process, so the refusal has to work there too. The tests follow a lock from TryLock through
 * LockNewFiles to Unlock, and check that none of this alters the files.
 */
#include "platform/dir_lock.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace varnolix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kNames[] = {"A.DAT", "B.DAT", "C.DAT"};

// Each file holds its own name as text, which a later test reads back to see that the content
// survived.
void MakeFiles(const fs::path& dir) {
  for (const char* name : kNames) std::ofstream(dir / name) << name;
}

// Each way a second directory can reach the same files; the lock of the
// first must keep its holder the only one.
TEST(DirLock, OneSetOfFilesHasOneHolderWhateverPathReachesIt) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& first, const fs::path& second);
  };
  // A null make stands for using the first directory again. In the third case only B.DAT is shared
  // and C.DAT is missing from the second directory, so one common file must be enough for a
  // refusal.
  const Case cases[] = {
      {"the same directory", nullptr},
      {"hard links of every file",
       [](const fs::path& a, const fs::path& b) {
         for (const char* name : kNames) fs::create_hard_link(a / name, b / name);
       }},
      {"a hard link of one file, the others its own",
       [](const fs::path& a, const fs::path& b) {
         std::ofstream(b / "A.DAT") << "own";
         fs::create_hard_link(a / "B.DAT", b / "B.DAT");
       }},
      {"symbolic links to the files",
       [](const fs::path& a, const fs::path& b) {
         for (const char* name : kNames) fs::create_symlink(a / name, b / name);
       }},
  };
  for (const Case& c : cases) {
    // Declared before the locks, so it is destroyed after them.
    TempDir root;
    const fs::path first = root / "first";
    fs::path second = root / "second";
    fs::create_directory(first);
    MakeFiles(first);
    if (c.make == nullptr) {
      second = first;
    } else {
      fs::create_directory(second);
      c.make(first, second);
    }
    DirLock holder;
    ASSERT_TRUE(holder.TryLock(first, kNames)) << c.what;
    DirLock other;
    EXPECT_FALSE(other.TryLock(second, kNames)) << c.what;
    // The refused lock holds nothing: once the holder lets go, it is taken.
    holder.Unlock();
    // The same object is used again after its refusal, so a failed attempt must leave it usable.
    EXPECT_TRUE(other.TryLock(second, kNames)) << c.what;
    DirLock third;
    EXPECT_FALSE(third.TryLock(first, kNames)) << c.what << ": the other way round";
  }
}

// The names are equal but the files are not, so both locks can be held at once.
TEST(DirLock, DirectoriesOfTheirOwnFilesAreIndependent) {
  TempDir root;
  fs::create_directory(root / "first");
  fs::create_directory(root / "second");
  MakeFiles(root / "first");
  MakeFiles(root / "second");
  DirLock a;
  DirLock b;
  EXPECT_TRUE(a.TryLock(root / "first", kNames));
  EXPECT_TRUE(b.TryLock(root / "second", kNames));
}

// A file replaced by a rename keeps its old inode locked (a hard link of it
// elsewhere is still refused); the new one is locked once LockNewFiles has
// seen it, as the files the program creates are.
TEST(DirLock, FilesReplacedOrMadeWhileHeldStayHeld) {
  TempDir root;
  const fs::path first = root / "first";
  fs::create_directory(first);
  // Only A.DAT exists when the lock is taken; the missing names must not make TryLock fail.
  std::ofstream(first / "A.DAT") << "old";
  DirLock holder;
  ASSERT_TRUE(holder.TryLock(first, kNames));

  const fs::path old = root / "old";
  fs::create_directory(old);
  // The link is made before the rename, so old/A.DAT goes on naming the original inode.
  fs::create_hard_link(first / "A.DAT", old / "A.DAT");
  std::ofstream(first / "A.DAT.new") << "new";
  ASSERT_EQ(::rename((first / "A.DAT.new").c_str(), (first / "A.DAT").c_str()), 0);
  std::ofstream(first / "B.DAT") << "made";
  // Called after both changes, so that it finds the replaced A.DAT and the new B.DAT.
  ASSERT_TRUE(holder.LockNewFiles());

  const fs::path fresh = root / "fresh";
  fs::create_directory(fresh);
  fs::create_hard_link(first / "A.DAT", fresh / "A.DAT");
  const fs::path made = root / "made";
  fs::create_directory(made);
  fs::create_hard_link(first / "B.DAT", made / "B.DAT");
  for (const fs::path& dir : {old, fresh, made}) {
    DirLock other;
    EXPECT_FALSE(other.TryLock(dir, kNames)) << dir.filename();
  }
  // One Unlock has to release all three inodes, including the one that no longer has a name in the
  // first directory.
  holder.Unlock();
  for (const fs::path& dir : {old, fresh, made}) {
    DirLock other;
    EXPECT_TRUE(other.TryLock(dir, kNames)) << dir.filename();
  }
}

TEST(DirLock, TakingTheLockChangesNoFile) {
  TempDir root;
  fs::create_directory(root / "d");
  MakeFiles(root / "d");
  // The link points to nothing. Opening it in a way that creates files would bring its target into
  // being.
  fs::create_symlink(root / "nowhere", root / "d" / "C.DAT.link");
  {
    const char* const names[] = {"A.DAT", "C.DAT.link", "MISSING.DAT"};
    DirLock lock;
    ASSERT_TRUE(lock.TryLock(root / "d", names));
  }
  // The lock has been taken and released by now, so both steps are covered.
  EXPECT_FALSE(fs::exists(root / "nowhere"));
  EXPECT_FALSE(fs::exists(root / "d" / "MISSING.DAT"));
  std::ifstream in(root / "d" / "A.DAT");
  std::string text;
  std::getline(in, text);
  // Opening the file with truncation would have left this text empty.
  EXPECT_EQ(text, "A.DAT");
}

}  // namespace
}  // namespace varnolix
