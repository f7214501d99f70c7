/*
 * Writes an output under a hidden temporary name in the destination's folder, and moves it over
 * the destination only on Commit, so the old file stays whole until then. Prepare resolves a
 * symlink and refuses folders, and with no-overwrite refuses existing files. Targets that are not
 * regular files, such as devices or pipes, are opened and written in place. The temporary path is
 * registered with the interrupt table so a signal removes it. Commit closes, renames and
 * unregisters; Discard, also run by the destructor and at the start of Prepare, closes and deletes
 * whatever was not committed.
 */
#include "tools/render/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/render/Interrupts.h"

namespace qvrender
{
namespace
{

std::string Quoted(const std::string& s)
{
  return "'" + s + "'";
}

std::string DirectoryOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Examples: "out.wav" gives ".", "/out.wav" gives "/", "a/b/out.wav" gives "a/b".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Moves 'from' to 'to' unless 'to' exists, in one step where the file system
// allows it.
bool RenameNoReplace(const char* from, const char* to)
{
  // With RENAME_NOREPLACE the move fails with EEXIST when the destination exists.
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS mean the flag is not supported; any other error is a real failure and is
  // passed on in errno.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a hard link fails just the same on an
  // existing name.
  if (link(from, to) != 0) return false;
  unlink(from);
  return true;
}

}  // namespace

PendingFile::~PendingFile()
{
  Discard();
}

bool PendingFile::Prepare(const std::string& path, const std::string& what, bool noOverwrite, std::string* error)
{
  // Discarding first lets one object be prepared again, removing any earlier temporary file.
  Discard();
  mPath = path;
  mWhat = what;
  mNoOverwrite = noOverwrite;
  mCommitted = false;
  mInPlace = false;
  if (path.empty())
  {
    *error = what + " needs a file name";
    return false;
  }
  mTarget = path;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
  {
    char resolved[PATH_MAX];
    // The real target is replaced, not the link, so the link keeps pointing at the new file.
    if (realpath(path.c_str(), resolved)) mTarget = resolved;  // a dangling link is itself replaced
  }
  mode_t mode = 0;
  if (stat(mTarget.c_str(), &st) == 0)
  {
    if (S_ISDIR(st.st_mode))
    {
      *error = what + " " + Quoted(path) + " is a folder";
      return false;
    }
    if (noOverwrite)
    {
      *error = what + " " + Quoted(path) + " exists, and --no-overwrite keeps it";
      return false;
    }
    // A device or pipe cannot be renamed over, so it is written directly, with no temporary file
    // and no registration.
    if (!S_ISREG(st.st_mode))
    {
      mFd = open(mTarget.c_str(), O_WRONLY | O_CLOEXEC);
      if (mFd < 0)
      {
        *error = "cannot write " + what + " " + Quoted(path) + ": " + std::strerror(errno);
        return false;
      }
      mInPlace = true;
      mWritePath = mTarget;
      mPrepared = true;
      return true;
    }
    // A destination the user cannot write is refused, though the rename itself would only need the
    // folder's permissions.
    if (access(mTarget.c_str(), W_OK) != 0)
    {
      *error = "cannot replace " + what + " " + Quoted(path) + ": " + std::strerror(errno);
      return false;
    }
    mode = st.st_mode & 07777;
  }
  else if (errno == ENOENT)
  {
    // umask can only be read by setting it, so it is restored at once. Example: umask 022 gives
    // mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  else
  {
    *error = "cannot write " + what + " " + Quoted(path) + ": " + std::strerror(errno);
    return false;
  }

  const std::string dir = DirectoryOf(mTarget);
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
  {
    *error = "the folder " + Quoted(dir) + " of " + what + " " + Quoted(path) + " does not exist";
    return false;
  }
  // A hidden name beside the destination: the rename stays within one file
  // system, and a leftover (after a power cut) does not pass for the output.
  std::string name = NameOf(mTarget);
  // 200 bytes of name plus "/." and ".part-XXXXXX" keep the temporary name under the usual
  // 255-byte limit.
  if (name.size() > 200) name.resize(200);
  std::string tmpl = (dir == "/" ? "" : dir) + "/." + name + ".part-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  mFd = mkostemp(buf.data(), O_CLOEXEC);
  if (mFd < 0)
  {
    *error = "cannot create " + what + " " + Quoted(path) + " in " + Quoted(dir) + ": " + std::strerror(errno);
    return false;
  }
  mWritePath = buf.data();
  // Slot -1 when the interrupt table is full; the file is then removed only by Discard.
  mSlot = RegisterTemporaryFile(mWritePath.c_str());
  // The permissions of the file it replaces (mkostemp makes it private); a
  // failure here only leaves the private ones.
  (void)fchmod(mFd, mode);
  mPrepared = true;
  return true;
}

// After this the caller owns the descriptor: Commit and Discard no longer close it.
int PendingFile::TakeDescriptor()
{
  const int fd = mFd;
  mFd = -1;
  return fd;
}

bool PendingFile::Commit(std::string* error)
{
  // Commit is valid once per successful Prepare.
  if (!mPrepared || mCommitted)
  {
    *error = "internal: " + mWhat + " committed twice or never prepared";
    return false;
  }
  if (mFd >= 0)
  {
    close(mFd);
    mFd = -1;
  }
  if (!mInPlace)
  {
    const bool moved = mNoOverwrite ? RenameNoReplace(mWritePath.c_str(), mTarget.c_str())
                                    : rename(mWritePath.c_str(), mTarget.c_str()) == 0;
    if (!moved)
    {
      // EEXIST comes only from the no-overwrite move, when the destination was created after
      // Prepare.
      if (errno == EEXIST)
        *error = mWhat + " " + Quoted(mPath) + " appeared during the render; --no-overwrite keeps it";
      else
        *error = "cannot move " + mWhat + " into place at " + Quoted(mPath) + ": " + std::strerror(errno);
      return false;
    }
    // Unregistered only after a successful move; on failure the file stays registered until
    // Discard removes it.
    UnregisterTemporaryFile(mSlot);
    mSlot = -1;
  }
  mCommitted = true;
  return true;
}

void PendingFile::Discard()
{
  if (mFd >= 0) close(mFd);
  mFd = -1;
  // An in-place target is never deleted, and a committed temporary name no longer exists.
  if (mPrepared && !mCommitted && !mInPlace && !mWritePath.empty()) unlink(mWritePath.c_str());
  UnregisterTemporaryFile(mSlot);
  mSlot = -1;
  mPrepared = false;
  mWritePath.clear();
}

}  // namespace qvrender
