#pragma once
// The process-wide bitmap cache: every bitmap an editor loads or makes at run
// time, shared by all editors of the process, keyed by resource id (-1 for
// bitmaps made at run time). It owns its bitmaps and deletes them when the
// module unloads. Its recursive mutex is held only while the list is searched
// or changed, never while a file is decoded.

#include <memory>
#include <mutex>
#include <vector>

class RAS_IBitmap;

class BitmapStorage
{
public:
  static BitmapStorage& Get();

  // The first bitmap stored under id, or null.
  RAS_IBitmap* Find(int id);
  // Takes ownership; a null bitmap is not stored.
  void Add(RAS_IBitmap* pBitmap, int id = -1);
  // Removes and deletes the first entry holding this bitmap; nothing when none does.
  void Remove(RAS_IBitmap* pBitmap);
  int Count();

private:
  BitmapStorage() = default;
  struct Entry
  {
    int mID;
    std::unique_ptr<RAS_IBitmap> mBitmap;
  };
  std::recursive_mutex mMutex;
  std::vector<Entry> mEntries;
};
