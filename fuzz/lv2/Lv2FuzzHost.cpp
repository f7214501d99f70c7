/*
 * Drives the plug-in's own LV2 descriptor the way a small host would. The constructor instantiates
 * entry 0 with a URID map and a maximum-block-length option, connects the control ports to
 * mControls and the event port to null, then activates; the destructor deactivates and cleans up.
 * RunChecked rebuilds input and output buffers of exactly n frames for each run, reconnects every
 * audio port to them, runs, and checks the output. Save and Restore go through the state interface
 * with local store and retrieve callbacks. URIDs come from one process-wide table behind a mutex,
 * so a URI maps to the same number in every instance.
 */
#include "fuzz/lv2/Lv2FuzzHost.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include "fuzz/Quorvel/FuzzPlugin.h"
#include "tests/host/PluginInvariants.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace qvfuzz
{

namespace
{

struct UridTable
{
  std::mutex mMutex;
  // Ids start at 1, so 0 is never handed out for a URI and stays free for the null case in Lv2Map.
  std::vector<std::unique_ptr<std::string>> mUris;  // index = id - 1
};

// The map lives for the whole run, as a host's does for its session.
UridTable& Urids()
{
  static UridTable table;
  return table;
}

// The handle is ignored: every map call, the host's or the plug-in's, goes to the one shared
// table.
LV2_URID MapFn(LV2_URID_Map_Handle, const char* uri)
{
  return Lv2Map(uri);
}

// The single property a restore can find: its key and the value answered for it.
struct Retrieve
{
  uint32_t key;
  const void* data;
  size_t size;
  uint32_t type, flags;
};

const void* RetrieveFn(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
  const auto* r = static_cast<const Retrieve*>(handle);
  // Any other key gets null, so the plug-in sees that property as absent.
  if (key != r->key) return nullptr;
  *size = r->size;
  *type = r->type;
  *flags = r->flags;
  return r->data;
}

LV2_State_Status StoreFn(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                         uint32_t flags)
{
  auto* saved = static_cast<Lv2SavedState*>(handle);
  // Every store is counted but only the last one's key, type, flags and bytes are kept, so
  // CheckStateRoundTrip can require exactly one store.
  ++saved->stores;
  saved->key = key;
  saved->type = type;
  saved->flags = flags;
  // A null value with size 0 passes and is kept as empty bytes.
  if (!value && size) Fail("save stored a null value of nonzero size");
  const auto* bytes = static_cast<const uint8_t*>(value);
  saved->bytes.assign(bytes, bytes + size);
  return LV2_STATE_SUCCESS;
}

}  // namespace

LV2_URID Lv2Map(const char* uri)
{
  if (!uri) return 0;
  UridTable& t = Urids();
  std::lock_guard<std::mutex> lock(t.mMutex);
  // Linear search: the first URI mapped gets 1, a second distinct one 2, and the first again gets
  // 1.
  for (size_t i = 0; i < t.mUris.size(); ++i)
    if (*t.mUris[i] == uri) return static_cast<LV2_URID>(i + 1);
  t.mUris.push_back(std::make_unique<std::string>(uri));
  return static_cast<LV2_URID>(t.mUris.size());
}

Lv2FuzzHost::Lv2FuzzHost()
{
  mDescriptor = lv2_descriptor(0);
  if (!mDescriptor) Fail("lv2_descriptor(0) is null");
  mMap.handle = nullptr;
  mMap.map = MapFn;
  // The option's value points at the member mMaxBlock, so the plug-in is told kLv2FuzzMaxBlock;
  // the all-zero entry after it ends the options list.
  mOptions[0] = {LV2_OPTIONS_INSTANCE,  0,         Lv2Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                 Lv2Map(LV2_ATOM__Int), &mMaxBlock};
  mOptions[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
  mMapFeature = {LV2_URID__map, &mMap};
  mOptionsFeature = {LV2_OPTIONS__options, mOptions};
  mFeatures[0] = &mMapFeature;
  mFeatures[1] = &mOptionsFeature;
  // The feature list is null-terminated, as LV2 requires.
  mFeatures[2] = nullptr;
  mHandle = mDescriptor->instantiate(mDescriptor, 44100.0, "", mFeatures);
  if (!mHandle) Fail("instantiate failed");
  mPlug = static_cast<IEffectLV2*>(mHandle);
  mState = static_cast<const LV2_State_Interface*>(mDescriptor->extension_data(LV2_STATE__interface));
  if (!mState) Fail("no state interface");
  // The key is the descriptor URI plus the suffix, mapped through the same table;
  // CheckStateRoundTrip requires the save to use exactly this key.
  mChunkKey = Lv2Map((std::string(mDescriptor->URI) + kLV2ProgramChunkSuffix).c_str());

  const LV2PortLayout& ports = Ports();
  // mControls is sized before its elements are connected and is not resized afterwards, since the
  // plug-in reads the control ports through these addresses.
  mControls.assign(static_cast<size_t>(ports.mParams), 0.0f);
  ControlsFromParameters();
  for (int i = 0; i < ports.mParams; ++i) mDescriptor->connect_port(mHandle, static_cast<uint32_t>(i), &mControls[i]);
  // Audio buffers start empty; RunChecked sizes and connects them before each run.
  mIn.assign(static_cast<size_t>(ports.mInputs), std::vector<float>());
  mOut.assign(static_cast<size_t>(ports.mOutputs), std::vector<float>());
  ConnectEvents(nullptr);
  // Activation comes only after every port is connected.
  mDescriptor->activate(mHandle);
}

Lv2FuzzHost::~Lv2FuzzHost()
{
  // Deactivate before cleanup, the reverse of the constructor's order.
  mDescriptor->deactivate(mHandle);
  mDescriptor->cleanup(mHandle);
}

void Lv2FuzzHost::ControlsFromParameters()
{
  for (size_t i = 0; i < mControls.size(); ++i)
    mControls[i] = static_cast<float>(mPlug->GetParam(static_cast<int>(i))->Value());
}

void Lv2FuzzHost::ConnectEvents(const void* sequence)
{
  // connect_port takes a non-const pointer, hence the cast; null leaves the event port
  // disconnected.
  mDescriptor->connect_port(mHandle, static_cast<uint32_t>(Ports().Events()), const_cast<void*>(sequence));
}

void Lv2FuzzHost::RunChecked(uint32_t n, uint8_t kind)
{
  // Clamped to the block size given in the options, e.g. 5000 becomes 4096.
  if (n > static_cast<uint32_t>(kLv2FuzzMaxBlock)) n = kLv2FuzzMaxBlock;
  // Buffers of exactly n frames, so a read or write past the block is caught.
  const bool finite = (kind % 4) < 2;
  for (size_t c = 0; c < mIn.size(); ++c)
  {
    // assign can reallocate, which is why each channel is reconnected after it is filled.
    mIn[c].assign(n, 0.0f);
    for (uint32_t i = 0; i < n; ++i)
    {
      switch (kind % 4)
      {
        case 0:
          // A sine stepping 0.05 radians per frame, each channel shifted by 7 frames.
          mIn[c][i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i + 7 * c)));
          break;
        case 1:
          // Subnormal, huge and ordinary values interleaved: for c = 0, frame 0 is 1e-42, frame 1
          // is 1e30, frame 2 is -1.
          mIn[c][i] = (i + c) % 3 == 0 ? 1e-42f : (i % 2 ? 1e30f : -1.0f);
          break;
        case 2:
          // Every 97th frame is NaN; the rest alternate near the largest float.
          mIn[c][i] = i % 97 == 0 ? NAN : (i % 2 ? 1e38f : -1e38f);
          break;
        default:
          // Every 61st frame is infinite, the rest 0.25.
          mIn[c][i] = i % 61 == 0 ? INFINITY : 0.25f;
          break;
      }
    }
    mDescriptor->connect_port(mHandle, static_cast<uint32_t>(Ports().AudioIn(static_cast<int>(c))), mIn[c].data());
  }
  std::vector<float*> outs;
  for (size_t c = 0; c < mOut.size(); ++c)
  {
    mOut[c].assign(n, 0.0f);
    outs.push_back(mOut[c].data());
    mDescriptor->connect_port(mHandle, static_cast<uint32_t>(Ports().AudioOut(static_cast<int>(c))), mOut[c].data());
  }
  mDescriptor->run(mHandle, n);
  Require(qvtest::CheckOutput(outs.data(), static_cast<int>(outs.size()), static_cast<int>(n), finite));
}

Lv2SavedState Lv2FuzzHost::Save()
{
  Lv2SavedState saved;
  // The same feature list as at instantiation; StoreFn fills `saved` directly.
  saved.status = mState->save(mHandle, StoreFn, &saved, 0, mFeatures);
  return saved;
}

LV2_State_Status Lv2FuzzHost::Restore(const void* data, size_t size, uint32_t type, uint32_t flags)
{
  // The retrieve handle lives on the stack for the length of the restore call.
  Retrieve r{mChunkKey, data, size, type, flags};
  return mState->restore(mHandle, RetrieveFn, &r, 0, mFeatures);
}

void Lv2FuzzHost::CheckParameters()
{
  for (int i = 0; i < Ports().mParams; ++i)
  {
    const IParam* p = mPlug->GetParam(i);
    const double v = p->Value();
    // Written negated so that a NaN value, which fails both comparisons, is reported too.
    if (!(v >= p->GetMin() && v <= p->GetMax()))
    {
      char line[160];
      // %.17g prints enough digits to tell any two doubles apart; snprintf cuts the line at the
      // buffer's size.
      std::snprintf(line, sizeof(line), "parameter %d is %.17g, outside %.17g..%.17g", i, v, p->GetMin(), p->GetMax());
      Fail(line);
    }
  }
}

void Lv2FuzzHost::CheckStateRoundTrip()
{
  const Lv2SavedState first = Save();
  // Exactly one store is required: the plug-in's chunk and nothing else.
  if (first.status != LV2_STATE_SUCCESS || first.stores != 1) Fail("save failed");
  if (first.key != mChunkKey || first.type != Lv2Map(LV2_ATOM__Chunk)) Fail("save stored another key or type");
  // LV2_STATE_IS_POD must be set in the stored flags.
  if (!(first.flags & LV2_STATE_IS_POD)) Fail("the saved chunk is not plain data");
  const LV2_State_Status status = Restore(first.bytes.data(), first.bytes.size(), first.type, first.flags);
  if (status != LV2_STATE_SUCCESS) Fail("the plug-in refused its own saved state");
  const Lv2SavedState second = Save();
  // Restoring the first save and saving again must give the same bytes.
  if (second.status != LV2_STATE_SUCCESS || second.bytes != first.bytes)
    Fail("the saved state did not read back to itself");
}

}  // namespace qvfuzz
