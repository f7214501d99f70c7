/*
 * Keeps the one cache as a function-local static and takes its mutex around every access to the
 * list. Entries stay in insertion order, so Find returns the earliest bitmap stored under a
 * duplicate id.
 */
#include "framework/graphics/IBitmapCache.h"

#include "framework/raster/RAS_Bitmap.h"

BitmapStorage& BitmapStorage::Get()
{
  static BitmapStorage storage;
  return storage;
}

RAS_IBitmap* BitmapStorage::Find(int id)
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  for (const Entry& e : mEntries)
    if (e.mID == id && e.mBitmap) return e.mBitmap.get();
  return nullptr;
}

void BitmapStorage::Add(RAS_IBitmap* pBitmap, int id)
{
  if (!pBitmap) return;
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  mEntries.push_back(Entry{id, std::unique_ptr<RAS_IBitmap>(pBitmap)});
}

void BitmapStorage::Remove(RAS_IBitmap* pBitmap)
{
  if (!pBitmap) return;
  // The bitmap is moved out under the lock but deleted only when this leaves scope, after the lock
  // is released.
  std::unique_ptr<RAS_IBitmap> doomed;
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
      if (it->mBitmap.get() == pBitmap)
      {
        doomed = std::move(it->mBitmap);
        mEntries.erase(it);
        break;
      }
  }
}

int BitmapStorage::Count()
{
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return static_cast<int>(mEntries.size());
}
