#include "support/recording_file_system.h"

#include <algorithm>
#include <random>
#include <set>

#include "support/temp_dir.h"

namespace varnolix::testing {

namespace {

class RecordingHandle final : public FileHandle {
 public:
  RecordingHandle(std::unique_ptr<FileHandle> real, std::string name, RecordingFileSystem& owner)
      : real_(std::move(real)), name_(std::move(name)), owner_(owner) {}

  int Size(std::uint64_t& size) const override { return real_->Size(size); }
  int ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) const override {
    return real_->ReadAt(offset, out, got);
  }
  int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    FileOp op{FileOp::Kind::kWrite, name_, offset, {data.begin(), data.end()}};
    if (const int error = owner_.Change(std::move(op)); error != 0) return error;
    return real_->WriteAt(offset, data);
  }
  int Sync() override {
    if (const int error = owner_.Change({FileOp::Kind::kSync, name_, 0, {}}); error != 0) {
      return error;
    }
    return real_->Sync();
  }
  int Close() override { return real_->Close(); }

 private:
  std::unique_ptr<FileHandle> real_;
  std::string name_;
  RecordingFileSystem& owner_;
};

}  // namespace

int RecordingFileSystem::Change(FileOp op) {
  if (op.kind == FileOp::Kind::kWrite || op.kind == FileOp::Kind::kSync) {
    ++changes_;
    if (failAt_ && *failAt_ == changes_) return failError_;
  }
  ops_.push_back(std::move(op));
  return 0;
}

std::unique_ptr<FileHandle> RecordingFileSystem::Open(const std::filesystem::path& path,
                                                      FileAccess access, std::string& why) {
  std::error_code ignored;
  const bool existed = std::filesystem::exists(path, ignored);
  std::unique_ptr<FileHandle> real = PosixFileSystem().Open(path, access, why);
  if (!real) return nullptr;
  const std::string name = path.filename().string();
  if (!existed) ops_.push_back({FileOp::Kind::kCreate, name, 0, {}});
  return std::make_unique<RecordingHandle>(std::move(real), name, *this);
}

int RecordingFileSystem::SyncDirectory(const std::filesystem::path& dir) {
  if (const int error = Change({FileOp::Kind::kSyncDirectory, dir.filename().string(), 0, {}});
      error != 0) {
    return error;
  }
  return PosixFileSystem().SyncDirectory(dir);
}

std::vector<std::string> FilesLeftUnsynced(const std::vector<FileOp>& ops) {
  // Per file: a write not yet flushed, a creation whose directory entry is
  // not yet flushed.
  std::map<std::string, bool> contentsPending;
  std::set<std::string> entryPending;
  for (const FileOp& op : ops) {
    switch (op.kind) {
      case FileOp::Kind::kCreate:
        entryPending.insert(op.file);
        contentsPending[op.file] = true;
        break;
      case FileOp::Kind::kWrite: contentsPending[op.file] = true; break;
      case FileOp::Kind::kSync: contentsPending[op.file] = false; break;
      case FileOp::Kind::kSyncDirectory: entryPending.clear(); break;
    }
  }
  std::vector<std::string> unsynced;
  for (const auto& [file, pending] : contentsPending) {
    if (pending || entryPending.count(file) > 0) unsynced.push_back(file);
  }
  return unsynced;
}

namespace {

void Apply(FileImages& images, const FileOp& op) {
  std::vector<std::uint8_t>& bytes = images[op.file];
  if (bytes.size() < op.offset + op.bytes.size()) bytes.resize(op.offset + op.bytes.size(), 0);
  std::copy(op.bytes.begin(), op.bytes.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(op.offset));
}

}  // namespace

CutStates PowerCutStates(const FileImages& before, const std::vector<FileOp>& ops) {
  CutStates result;
  std::set<FileImages> seen;
  std::mt19937 random(20261225);
  auto keep = [&](FileImages state) {
    if (seen.insert(state).second) result.states.push_back(std::move(state));
  };

  for (std::size_t moment = 0; moment <= ops.size(); ++moment) {
    const bool flushNext =
        moment < ops.size() && (ops[moment].kind == FileOp::Kind::kSync ||
                                ops[moment].kind == FileOp::Kind::kSyncDirectory);
    if (moment < ops.size() && !flushNext) continue;
    ++result.moments;

    // Per file, where its last flush before the moment stands; and the
    // files created since the last directory flush, which may be gone.
    std::map<std::string, std::size_t> lastSync;
    std::set<std::string> createdUnsynced;
    for (std::size_t i = 0; i < moment; ++i) {
      if (ops[i].kind == FileOp::Kind::kSync) lastSync[ops[i].file] = i + 1;
      if (ops[i].kind == FileOp::Kind::kCreate) createdUnsynced.insert(ops[i].file);
      if (ops[i].kind == FileOp::Kind::kSyncDirectory) createdUnsynced.clear();
    }
    FileImages durable = before;
    std::vector<const FileOp*> losable;
    for (std::size_t i = 0; i < moment; ++i) {
      const FileOp& op = ops[i];
      if (op.kind == FileOp::Kind::kCreate) {
        durable[op.file];
      } else if (op.kind == FileOp::Kind::kWrite) {
        if (i < lastSync[op.file]) {
          Apply(durable, op);
        } else {
          losable.push_back(&op);
        }
      }
    }
    const std::size_t n = losable.size();
    result.largestLossSet = std::max(result.largestLossSet, n);

    // Which of the losable writes reach the disk: one flag per write.
    std::vector<std::vector<bool>> choices;
    if (n <= CutStates::kAllSubsetsUpTo) {
      for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << n); ++mask) {
        std::vector<bool> kept(n);
        for (std::size_t k = 0; k < n; ++k) kept[k] = (mask >> k) & 1;
        choices.push_back(std::move(kept));
      }
    } else {
      result.sampled = true;
      for (std::size_t cut = 0; cut <= n; ++cut) {
        std::vector<bool> prefix(n, false);
        std::vector<bool> suffix(n, false);
        for (std::size_t k = 0; k < cut; ++k) prefix[k] = true;
        for (std::size_t k = cut; k < n; ++k) suffix[k] = true;
        choices.push_back(std::move(prefix));
        choices.push_back(std::move(suffix));
      }
      for (std::size_t lost = 0; lost < n; ++lost) {
        std::vector<bool> allButOne(n, true);
        allButOne[lost] = false;
        choices.push_back(std::move(allButOne));
      }
      std::bernoulli_distribution coin(0.5);
      for (std::size_t s = 0; s < CutStates::kSampledSubsets; ++s) {
        std::vector<bool> kept(n);
        for (std::size_t k = 0; k < n; ++k) kept[k] = coin(random);
        choices.push_back(std::move(kept));
      }
    }

    const std::vector<std::string> mayVanish(createdUnsynced.begin(), createdUnsynced.end());
    for (const std::vector<bool>& kept : choices) {
      FileImages state = durable;
      for (std::size_t k = 0; k < n; ++k) {
        if (kept[k]) Apply(state, *losable[k]);
      }
      for (std::uint64_t gone = 0; gone < (std::uint64_t{1} << mayVanish.size()); ++gone) {
        FileImages variant = state;
        for (std::size_t k = 0; k < mayVanish.size(); ++k) {
          if ((gone >> k) & 1) variant.erase(mayVanish[k]);
        }
        keep(std::move(variant));
      }
    }
  }
  return result;
}

FileImages ReadImages(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  FileImages images;
  for (const std::string& name : names) {
    if (std::filesystem::exists(dir / name)) images[name] = ReadBytes(dir / name);
  }
  return images;
}

void WriteImages(const std::filesystem::path& dir, const std::vector<std::string>& names,
                 const FileImages& images) {
  for (const std::string& name : names) {
    const auto it = images.find(name);
    if (it == images.end()) {
      std::filesystem::remove(dir / name);
    } else {
      WriteBytes(dir / name, it->second);
    }
  }
}

}  // namespace varnolix::testing
