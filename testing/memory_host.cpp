/*
 * Keeps a whole file system as a tree of shared nodes and answers host calls with errno values, so
 * that tests run without a disk. Path calls first go through Walk, which turns a path into a
 * parent directory and an entry, or into an error. Opens and locks then store the found node in
 * two tables under handle numbers drawn from one common range, and later calls reach the node
 * through its number alone. Since the tables share ownership with the tree, a node taken out of
 * the tree lives on while a handle or a lock refers to it.
 */
#include "testing/memory_host.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace tarnvel {
namespace {

constexpr int kFirstHandle = 3;  // after the standard streams, as on Linux

// Empty names are dropped, so repeated and trailing slashes don't matter: "/srv//fido/" gives
// "srv" and "fido", and "/" gives an empty list. A "." or ".." is kept as an ordinary name.
std::vector<std::string> SplitHostPath(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < path.size()) {
    // When no slash is left, find gives npos, which min turns into the end of the path, so the
    // last name is cut there and the loop ends.
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// What a read takes from a stream is gone from it.
std::size_t TakeFromStream(std::string& stream, char* buffer, std::size_t count) {
  const std::size_t n = std::min(count, stream.size());
  std::copy_n(stream.data(), n, buffer);
  stream.erase(0, n);
  return n;
}

}  // namespace

// The root takes inode 1, the starting value of last_inode_; NewNode increments before use, so the
// next entry gets 2 and no number is given twice.
MemoryHost::MemoryHost() : root_(std::make_shared<Node>()) { root_->inode = last_inode_; }

std::shared_ptr<MemoryHost::Node> MemoryHost::NewNode(const std::string& name) {
  auto node = std::make_shared<Node>();
  node->name = name;
  node->inode = ++last_inode_;
  return node;
}

// A missing last name is no error: status stays 0 with a null node and the directory set, which is
// what OpenPlace needs to create the entry. A missing name further up gives ENOENT. For "/" the
// loop never runs, so directory stays null, and callers that change the parent must allow for
// that.
MemoryHost::Place MemoryHost::Walk(const std::string& path) const {
  Place place;
  if (!path.starts_with('/')) {
    place.status = ENOENT;
    return place;
  }
  place.node = root_;
  for (const std::string& name : SplitHostPath(path)) {
    // Tested before stepping down to the next name, so it concerns only what the previous name led
    // to: for "/a/b", a missing "a" ends here, while a missing "b" leaves the loop with a null
    // node.
    if (!place.node || place.node->kind == Kind::kDanglingLink) {
      place.status = ENOENT;
      return place;
    }
    if (place.node->kind != Kind::kDirectory) {
      place.status = ENOTDIR;
      return place;
    }
    place.directory = place.node.get();
    const auto& children = place.directory->children;
    const auto child = std::find_if(children.begin(), children.end(),
                                    [&](const auto& node) { return node->name == name; });
    place.node = child == children.end() ? nullptr : *child;
  }
  return place;
}

// Test setup throws on a bad path instead of giving an errno, because such a path is a mistake in
// the test itself. An entry that already exists keeps its node, and with it its inode, owner, link
// count and open handles; only its kind is set anew.
MemoryHost::Node& MemoryHost::Add(const std::string& path, Kind kind) {
  const std::vector<std::string> names = SplitHostPath(path);
  if (!path.starts_with('/') || names.empty()) throw std::invalid_argument("not an entry: " + path);
  Node* directory = root_.get();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (directory->kind != Kind::kDirectory)
      throw std::invalid_argument("not a directory: " + path);
    const bool last = i + 1 == names.size();
    auto& children = directory->children;
    auto child = std::find_if(children.begin(), children.end(),
                              [&](const auto& node) { return node->name == names[i]; });
    if (child == children.end()) {
      // New nodes start as directories, which is what a missing parent must be; the last name gets
      // its real kind below. The push may move the vector's storage, so child is taken again
      // afterwards.
      children.push_back(NewNode(names[i]));
      child = children.end() - 1;
    }
    if (last) (*child)->kind = kind;
    directory = child->get();
  }
  return *directory;
}

void MemoryHost::AddDirectory(const std::string& path) { Add(path, Kind::kDirectory); }

void MemoryHost::AddFile(const std::string& path, std::string bytes, bool writable) {
  Node& node = Add(path, Kind::kRegular);
  node.bytes = std::move(bytes);
  node.writable = writable;
}

void MemoryHost::AddFifo(const std::string& path, std::string bytes) {
  Add(path, Kind::kFifo).bytes = std::move(bytes);
}

void MemoryHost::AddCharDevice(const std::string& path, std::string bytes) {
  Add(path, Kind::kCharDevice).bytes = std::move(bytes);
}

void MemoryHost::AddSocket(const std::string& path) { Add(path, Kind::kSocket); }

void MemoryHost::AddDanglingLink(const std::string& path) { Add(path, Kind::kDanglingLink); }

// Does nothing when the entry is missing or is the root, which has no parent directory. Handles
// and locks on the entry keep working on the detached node.
void MemoryHost::Discard(const std::string& path) {
  const Place place = Walk(path);
  if (place.status == 0 && place.node && place.directory) {
    std::erase(place.directory->children, place.node);
  }
}

// An empty regular file gives an empty string, not nullopt, so a test can tell it from a missing
// one.
std::optional<std::string> MemoryHost::Contents(const std::string& path) const {
  const Place place = Walk(path);
  if (place.status != 0 || !place.node || place.node->kind != Kind::kRegular) return std::nullopt;
  return place.node->bytes;
}

bool MemoryHost::Exists(const std::string& path) const {
  const Place place = Walk(path);
  return place.status == 0 && place.node;
}

namespace {

// A template because Node is private to MemoryHost: a free function can't name the type, but it
// can deduce it. The reference stays valid after the walk's result is gone, since the tree owns
// the node too.
template <typename Node>
Node& Existing(const std::shared_ptr<Node>& node, const std::string& path) {
  if (!node) throw std::invalid_argument("no entry: " + path);
  return *node;
}

}  // namespace

void MemoryHost::SetOwner(const std::string& path, std::uint32_t owner) {
  Existing(Walk(path).node, path).owner = owner;
}

void MemoryHost::MakeSharedSticky(const std::string& path) {
  Existing(Walk(path).node, path).shared_sticky = true;
}

void MemoryHost::SetLinkCount(const std::string& path, std::uint64_t links) {
  Existing(Walk(path).node, path).links = links;
}

// The root isn't checked here but on each DriveRoot call, so a test may map a drive first and add
// its directory later.
void MemoryHost::MapDrive(char letter, std::string root) { drives_[letter] = std::move(root); }

void MemoryHost::SetWorkingDirectory(std::string path) { working_directory_ = std::move(path); }

int MemoryHost::OpenHandleCount() const {
  return static_cast<int>(open_files_.size() + locks_.size());
}

// Compares nodes, not paths: a directory discarded and added again under the same path is a new
// node, and a lock on the old one doesn't count for it.
bool MemoryHost::IsLocked(const std::string& path) const {
  const Place place = Walk(path);
  return std::any_of(locks_.begin(), locks_.end(),
                     [&](const auto& lock) { return place.node && lock.second == place.node; });
}

MemoryHost::OpenFile* MemoryHost::FindHandle(int handle) {
  const auto file = open_files_.find(handle);
  return file == open_files_.end() ? nullptr : &file->second;
}

// Both tables are searched because locks and files share the numbers. With files on 3 and 4 and a
// lock on 5, closing 3 makes 3 the next number given out, not 6.
int MemoryHost::FreeHandle() const {
  int number = kFirstHandle;
  while (open_files_.contains(number) || locks_.contains(number)) ++number;
  return number;
}

std::string MemoryHost::DriveRoot(char letter) {
  const auto drive = drives_.find(letter);
  // C: is the root until mapped, as on Linux, where no mapping is set then.
  if (drive == drives_.end()) return letter == 'C' ? "/" : std::string();
  // Trailing slashes go, so "/srv/fido/" becomes "/srv/fido", but a lone "/" is kept. An empty
  // mapping fails the walk for want of a leading slash and so gives the absent drive's "".
  std::string root = drive->second;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const Place place = Walk(root);
  if (place.status != 0 || !place.node || place.node->kind != Kind::kDirectory)
    return std::string();
  return root;
}

// Gives the mapping as it was set, untrimmed and unchecked, and nullopt for C too while it is
// unmapped, although DriveRoot answers "/" then.
std::optional<std::string> MemoryHost::DriveMapping(char letter) {
  const auto drive = drives_.find(letter);
  if (drive == drives_.end()) return std::nullopt;
  return drive->second;
}

std::string MemoryHost::WorkingDirectory() { return working_directory_; }

std::uint32_t MemoryHost::UserId() { return kUser; }

void MemoryHost::DescribeNode(const Node& node, HostInfo* info) {
  switch (node.kind) {
    case Kind::kDirectory:
      info->kind = HostKind::kDirectory;
      break;
    case Kind::kRegular:
      info->kind = HostKind::kRegular;
      break;
    case Kind::kFifo:
      info->kind = HostKind::kFifo;
      break;
    case Kind::kCharDevice:
      info->kind = HostKind::kCharDevice;
      break;
    case Kind::kSocket:
      info->kind = HostKind::kSocket;
      break;
    case Kind::kDanglingLink:
      info->kind = HostKind::kSymbolicLink;
      break;
  }
  info->owner_writable = node.writable;
  // Bytes waiting in a stream are not shown as a size; a FIFO with 10 bytes left reports 0.
  info->size = node.kind == Kind::kRegular ? std::ssize(node.bytes) : 0;
  info->links = node.links;
  info->owner = node.owner;
  info->shared_sticky = node.kind == Kind::kDirectory && node.shared_sticky;
  // One device number serves the whole tree, so the inode alone tells two entries apart.
  info->device = 1;
  info->inode = node.inode;
}

std::size_t MemoryHost::CopyOut(const Node& node, std::int64_t offset, char* buffer,
                                std::size_t count) {
  const auto position = static_cast<std::size_t>(offset);
  // Must come before the subtraction below, which would wrap around for an offset past the end. Of
  // 10 bytes, a read of 8 at offset 7 gets 3, and one at offset 10 gets 0, the end of the file.
  if (position >= node.bytes.size()) return 0;
  const std::size_t n = std::min(count, node.bytes.size() - position);
  std::copy_n(node.bytes.data() + position, n, buffer);
  return n;
}

HostStatus MemoryHost::Stat(const std::string& path, HostInfo* info) {
  const Place place = Walk(path);
  if (place.status != 0) return place.status;
  if (!place.node || place.node->kind == Kind::kDanglingLink) return ENOENT;
  DescribeNode(*place.node, info);
  return 0;
}

// The only links this host has lead nowhere: a link itself is all there is
// to see of them.
HostStatus MemoryHost::StatLink(const std::string& path, HostInfo* info) {
  const Place place = Walk(path);
  if (place.status != 0) return place.status;
  if (!place.node) return ENOENT;
  DescribeNode(*place.node, info);
  return 0;
}

HostStatus MemoryHost::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  const Place place = Walk(path);
  if (place.status != 0) return place.status;
  if (!place.node || place.node->kind == Kind::kDanglingLink) return ENOENT;
  if (place.node->kind != Kind::kDirectory) return ENOTDIR;
  names->clear();
  for (const auto& child : place.node->children) names->push_back(child->name);
  return 0;
}

HostStatus MemoryHost::Open(const std::string& path, HostAccess access, bool create, int* handle) {
  const Place place = Walk(path);
  if (place.status != 0) return place.status;
  return OpenPlace(place, SplitHostPath(path).back(), access, create, handle);
}

// With kNoLock, name is a full path; otherwise it is looked up directly among the children of the
// locked directory's node. That still finds the right directory when its path has since been
// discarded or added anew.
HostStatus MemoryHost::OpenUnfollowed(int lock, const std::string& name, HostAccess access,
                                      bool create, int* handle) {
  Place place;
  if (lock == kNoLock) {
    place = Walk(name);
  } else {
    const auto locked = locks_.find(lock);
    if (locked == locks_.end()) return EBADF;
    place.directory = locked->second.get();
    const auto& children = place.directory->children;
    const auto child = std::find_if(children.begin(), children.end(),
                                    [&](const auto& node) { return node->name == name; });
    if (child != children.end()) place.node = *child;
  }
  if (place.status != 0) return place.status;
  // A link is refused even with create set; without this test OpenPlace would turn it into a
  // regular file, as Open allows.
  if (place.node && place.node->kind == Kind::kDanglingLink) return ELOOP;
  return OpenPlace(place, SplitHostPath(name).back(), access, create, handle);
}

// Expects a walk that succeeded, so that a null node comes with a directory to create it in.
// Creation also happens for a read-only open, and an existing file keeps its bytes whatever the
// access.
HostStatus MemoryHost::OpenPlace(Place place, const std::string& name, HostAccess access,
                                 bool create, int* handle) {
  const bool writing = access != HostAccess::kRead;
  if (!place.node || place.node->kind == Kind::kDanglingLink) {
    if (!create) return ENOENT;
    // Creating through a dangling link creates what it points to; here the
    // link simply becomes that file.
    if (!place.node) {
      place.node = NewNode(name);
      place.directory->children.push_back(place.node);
    }
    place.node->kind = Kind::kRegular;
    place.node->writable = true;
  }
  // Only writing is refused: a directory opens for reading, so that Describe works on it, and Read
  // then answers EISDIR.
  if (place.node->kind == Kind::kDirectory && writing) return EISDIR;
  if (place.node->kind == Kind::kSocket) return ENXIO;
  if (place.node->kind == Kind::kRegular && !place.node->writable && writing) return EACCES;

  const int number = FreeHandle();
  open_files_[number] = OpenFile{place.node, access, 0};
  *handle = number;
  return 0;
}

HostStatus MemoryHost::Read(int handle, char* buffer, std::size_t count, std::size_t* got) {
  OpenFile* file = FindHandle(handle);
  if (!file || file->access == HostAccess::kWrite) return EBADF;
  Node& node = *file->node;
  if (node.kind == Kind::kDirectory) return EISDIR;
  // Stream bytes belong to the node, so two handles on one FIFO share them and each byte is
  // delivered once. For a regular file the position belongs to the handle, and each handle reads
  // from the start on its own.
  if (node.kind != Kind::kRegular) {
    *got = TakeFromStream(node.bytes, buffer, count);
    return 0;
  }
  *got = CopyOut(node, file->position, buffer, count);
  file->position += static_cast<std::int64_t>(*got);
  return 0;
}

HostStatus MemoryHost::ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                              std::size_t* got) {
  OpenFile* file = FindHandle(handle);
  if (!file || file->access == HostAccess::kWrite) return EBADF;
  if (file->node->kind == Kind::kDirectory) return EISDIR;
  // The kind is tested before the offset, so a FIFO answers ESPIPE even for a negative offset. The
  // handle's position is left alone, and mixing ReadAt with Read doesn't disturb the latter.
  if (file->node->kind == Kind::kFifo) return ESPIPE;
  if (offset < 0) return EINVAL;
  if (file->node->kind == Kind::kCharDevice) {
    *got = TakeFromStream(file->node->bytes, buffer, count);
    return 0;
  }
  *got = CopyOut(*file->node, offset, buffer, count);
  return 0;
}

HostStatus MemoryHost::WriteAt(int handle, std::int64_t offset, const char* bytes,
                               std::size_t count, std::size_t* written) {
  OpenFile* file = FindHandle(handle);
  if (!file || file->access == HostAccess::kRead) return EBADF;
  Node& node = *file->node;
  if (node.kind == Kind::kDirectory) return EISDIR;
  if (node.kind == Kind::kFifo) return ESPIPE;
  if (offset < 0) return EINVAL;
  if (node.kind == Kind::kCharDevice) {
    *written = count;
    return 0;
  }
  return WriteNode(node, offset, bytes, count, written);
}

HostStatus MemoryHost::Append(int handle, const char* bytes, std::size_t count,
                              std::size_t* written) {
  OpenFile* file = FindHandle(handle);
  if (!file || file->access == HostAccess::kRead) return EBADF;
  Node& node = *file->node;
  if (node.kind == Kind::kDirectory) return EISDIR;
  // FIFOs and character devices accept the bytes and drop them; a later Read of the same FIFO
  // doesn't see them.
  if (node.kind != Kind::kRegular) {
    *written = count;
    return 0;
  }
  // The end is taken at the moment of the call, so appends through several handles follow one
  // another instead of overwriting.
  return WriteNode(node, std::ssize(node.bytes), bytes, count, written);
}

HostStatus MemoryHost::WriteNode(Node& node, std::int64_t offset, const char* bytes,
                                 std::size_t count, std::size_t* written) {
  const auto position = static_cast<std::size_t>(offset);
  // Growing first is required, as replace throws for a position past the end, and it fills the gap
  // with zeros. Writing 3 bytes at offset 6 of a 4-byte file makes it 9 bytes long, with bytes 4
  // and 5 zero.
  if (node.bytes.size() < position + count) node.bytes.resize(position + count, '\0');
  node.bytes.replace(position, count, bytes, count);
  *written = count;
  return 0;
}

HostStatus MemoryHost::Describe(int handle, HostInfo* info) {
  OpenFile* file = FindHandle(handle);
  if (!file) return EBADF;
  DescribeNode(*file->node, info);
  return 0;
}

HostStatus MemoryHost::Truncate(int handle, std::int64_t length) {
  OpenFile* file = FindHandle(handle);
  if (!file) return EBADF;
  if (file->access == HostAccess::kRead || file->node->kind != Kind::kRegular || length < 0) {
    return EINVAL;
  }
  // Lengthens with zeros as well as cuts. Read positions of open handles don't move; one now past
  // the end reads 0 bytes.
  file->node->bytes.resize(static_cast<std::size_t>(length), '\0');
  return 0;
}

// Looks at open files only, so the number of a lock gives EBADF and the lock stays until Unlock.
HostStatus MemoryHost::Close(int handle) { return open_files_.erase(handle) == 0 ? EBADF : 0; }

// No other run holds a lock here (a FaultyHost over this one makes one), so
// no wait is ever needed.
HostStatus MemoryHost::LockDirectory(const std::string& path, LockWait /*wait*/, int* lock) {
  const Place place = Walk(path);
  if (place.status != 0) return place.status;
  if (!place.node || place.node->kind == Kind::kDanglingLink) return ENOENT;
  if (place.node->kind != Kind::kDirectory) return ENOTDIR;
  *lock = FreeHandle();
  // The entry in locks_ is what makes the number taken; until it is stored, FreeHandle would give
  // the same one again.
  locks_[*lock] = place.node;
  return 0;
}

// An unknown number is ignored, so unlocking twice does no harm unless the number has gone to a
// new lock in between.
void MemoryHost::Unlock(int lock) { locks_.erase(lock); }

HostStatus MemoryHost::Remove(const std::string& path) {
  const Place place = Walk(path);
  if (place.status != 0) return place.status;
  if (!place.node) return ENOENT;
  // Also keeps the root out of the erase below, where its null directory would be dereferenced.
  // The file's own writable flag plays no part, as on Linux, where removing a name is a matter of
  // the directory's permissions.
  if (place.node->kind == Kind::kDirectory) return EISDIR;
  std::erase(place.directory->children, place.node);
  return 0;
}

}  // namespace tarnvel
