// The channel I/O string ("1-1 2-2": the legal input-output configurations)
// with any text: the parse ends, the channel counts stay sizes an instance can
// have, and every pair the string gave is a legal configuration.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/IProcessFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first NUL by the parser
  IProcessFrame frame(text.c_str());
  if (frame.NInChannels() < 0 || frame.NInChannels() > IProcessFrame::kMaxChannels || frame.NOutChannels() < 0 ||
      frame.NOutChannels() > IProcessFrame::kMaxChannels)
  {
    std::fprintf(stderr, "channel counts %d, %d\n", frame.NInChannels(), frame.NOutChannels());
    std::abort();
  }
  for (int i = 0; i < frame.NChannelIO(); ++i)
  {
    const IProcessFrame::ChannelIO& pair = frame.GetChannelIO(i);
    if (!frame.LegalIO(pair.mIn, pair.mOut)) std::abort();
  }
  frame.LegalIO(-1, -1);
  frame.LegalIO(frame.NInChannels(), -1);
  // Every channel can be connected and disconnected.
  frame.SetInputConnections(0, frame.NInChannels(), false);
  frame.SetOutputConnections(0, frame.NOutChannels(), true);
  return 0;
}
