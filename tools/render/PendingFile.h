#pragma once
// An output that replaces its file only when it is complete. It is written to
// a temporary file in the same folder and renamed into place after a
// successful write, so an error or an interruption leaves the old file (or
// no file) at the path, never a truncated one. Preparing it checks that the
// output can be created at all, before any work is done for it.
//
// Paths that are not regular files (/dev/null, a named pipe) are written in
// place: there is nothing there to lose. A symbolic link is followed, so the
// file it points to is replaced and the link stays.

#include <string>

namespace qvrender
{

class PendingFile
{
public:
  PendingFile() = default;
  ~PendingFile();  // removes the temporary file unless it was committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // 'what' names the option in messages ("--output"). With noOverwrite an
  // existing file is refused, now and again when moving into place.
  bool Prepare(const std::string& path, const std::string& what, bool noOverwrite, std::string* error);

  bool IsPrepared() const { return mPrepared; }
  const std::string& Path() const { return mPath; }
  // Where the content goes: the temporary file, or the path written in place.
  const std::string& WritePath() const { return mWritePath; }
  // The open descriptor of WritePath(); the caller takes it over (-1 once taken).
  int TakeDescriptor();

  // Moves the finished file into place.
  bool Commit(std::string* error);
  // Removes the temporary file; the destination is untouched.
  void Discard();

private:
  std::string mPath;       // as given
  std::string mTarget;     // the file to replace (a symbolic link resolved)
  std::string mWritePath;  // temporary file, or the target when written in place
  std::string mWhat;
  int mFd = -1;
  int mSlot = -1;  // in the interrupt cleanup table
  bool mPrepared = false;
  bool mInPlace = false;
  bool mNoOverwrite = false;
  bool mCommitted = false;
};

}  // namespace qvrender
