/*
 * Turns a note list or a standard MIDI file into short channel messages stamped with sample
 * frames. LoadMidiInput reads the whole file and picks the parser by the "MThd" magic. Each parser
 * converts beats or ticks to frames, with FrameOfBeats or, for SMPTE files, a ticks-per-second
 * rate. Alongside the events it fills a parallel vector of same-frame ranks. SortEvents then
 * orders everything by frame and rank, keeping input order among equals. A malformed field stops
 * parsing with a message naming the line or track, and the caller's vector is written only on
 * success.
 */
#include "tools/render/MidiInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

namespace qvrender
{
namespace
{

// Larger inputs are hostile rather than musical; they would only exhaust memory.
constexpr size_t kMaxEvents = 4u << 20;
// The reading loop checks this only after appending a chunk, so up to one 64 KiB buffer more than
// the limit is held before the input is refused.
constexpr size_t kMaxFileBytes = 64u << 20;

// frames = beats × 60 / tempo × sampleRate, rounded to the nearest frame. Example: 1.5 beats at
// 120 BPM and 44100 Hz gives 1.5 × 60 × 44100 / 120 = 33075.
int64_t FrameOfBeats(long double beats, const MidiTiming& t)
{
  return static_cast<int64_t>(std::llroundl(beats * 60.0L * t.sampleRate / t.tempo));
}

// A note-on with velocity 0 counts as a note-off, as MIDI allows.
bool IsNoteOff(const TimedMidiEvent& e)
{
  const uint8_t kind = e.bytes[0] & 0xF0;
  return kind == 0x80 || (kind == 0x90 && e.bytes[2] == 0);
}

// Where an event goes among the events of its own frame. A note that ends
// where the next one on its key begins must end first, or the new note would
// be cut at once; but a note that begins and ends in one frame (a very short
// note, or ticks that round to the same frame) must begin first, or its
// note-off would come before its note-on and leave it hanging.
enum ESameFrameRank : uint8_t
{
  kEndsEarlierNote = 0,
  kInOrder = 1,
  // Ranks only matter between events of one frame; the smaller one sorts first.
  kEndsNoteOfThisFrame = 2
};

// Frame of the note-on still sounding on each channel and key, per track.
class SoundingNotes
{
public:
  // -1 marks a key with no note sounding; event frames here are never negative, so -1 never
  // matches one.
  SoundingNotes() { std::fill(std::begin(mOnFrame), std::end(mOnFrame), int64_t(-1)); }
  uint8_t RankOf(const TimedMidiEvent& e)
  {
    const uint8_t kind = e.bytes[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90) return kInOrder;
    // Index is channel × 128 + key; the masks keep it inside the 16 × 128 entries.
    int64_t& on = mOnFrame[(e.bytes[0] & 0x0F) * 128 + (e.bytes[1] & 0x7F)];
    if (!IsNoteOff(e))
    {
      on = e.frame;
      return kInOrder;
    }
    // Only the latest note-on per key is remembered and a note-off clears it. Example: note-on at
    // frame 100 and note-off at 100 gives rank 2, so it sorts after the note-on (rank 1). A
    // note-off at 100 for a note begun at 50 gives rank 0, ahead of a new note-on at 100.
    const bool sameFrame = on == e.frame;
    on = -1;
    return sameFrame ? kEndsNoteOfThisFrame : kEndsEarlierNote;
  }

private:
  int64_t mOnFrame[16 * 128];
};

// Sorts by frame, then by rank; otherwise the input order stays.
void SortEvents(std::vector<TimedMidiEvent>* events, const std::vector<uint8_t>& ranks)
{
  // Indices are sorted rather than events, because ranks is indexed by each event's original
  // position; stable_sort keeps input order for equal frame and rank.
  std::vector<size_t> order(events->size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b)
                   {
                     const TimedMidiEvent& ea = (*events)[a];
                     const TimedMidiEvent& eb = (*events)[b];
                     if (ea.frame != eb.frame) return ea.frame < eb.frame;
                     return ranks[a] < ranks[b];
                   });
  std::vector<TimedMidiEvent> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back((*events)[i]);
  *events = std::move(sorted);
}

// Succeeds only when the whole string is a number. Trailing text such as "1.5x" is refused, and so
// are overflow, infinities and NaN.
bool ParseNumber(const std::string& s, double* v)
{
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

// Base 10 only; the whole string must parse, and the value must lie within lo..hi inclusive.
bool ParseInt(const std::string& s, long lo, long hi, long* v)
{
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + s.size() || errno == ERANGE || n < lo || n > hi) return false;
  *v = n;
  return true;
}

// Reader over a byte range that never passes its end.
struct ByteReader
{
  const uint8_t* p;
  size_t size;
  size_t pos = 0;
  // Written as n <= size - pos so a huge n cannot overflow; pos never passes size, since every
  // advance checks Has first.
  bool Has(size_t n) const { return n <= size - pos; }
  bool U8(uint8_t* v)
  {
    if (!Has(1)) return false;
    *v = p[pos++];
    return true;
  }
  bool U16(uint32_t* v)
  {
    if (!Has(2)) return false;
    *v = (uint32_t(p[pos]) << 8) | p[pos + 1];
    pos += 2;
    return true;
  }
  bool U32(uint32_t* v)
  {
    if (!Has(4)) return false;
    *v = (uint32_t(p[pos]) << 24) | (uint32_t(p[pos + 1]) << 16) | (uint32_t(p[pos + 2]) << 8) | p[pos + 3];
    pos += 4;
    return true;
  }
  // Variable-length quantity: at most four bytes, as the file format allows.
  bool Vlq(uint32_t* v)
  {
    // Each byte adds 7 bits; a set top bit means more follow. Example: 0x81 0x00 gives (1 << 7) |
    // 0 = 128. A fifth continuation byte fails rather than growing past 28 bits.
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
    {
      uint8_t b;
      if (!U8(&b)) return false;
      r = (r << 7) | (b & 0x7F);
      if (!(b & 0x80))
      {
        *v = r;
        return true;
      }
    }
    return false;
  }
  bool Skip(size_t n)
  {
    if (!Has(n)) return false;
    pos += n;
    return true;
  }
};

}  // namespace

// Each note line becomes a note-on at its beat and a note-off at beat + length, both on the first
// channel (status 0x90 and 0x80). Errors name the 1-based line number.
bool ParseNoteList(const std::string& text, const MidiTiming& timing, std::vector<TimedMidiEvent>* events,
                   std::string* error)
{
  std::vector<TimedMidiEvent> out;
  std::vector<uint8_t> ranks;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line))
  {
    ++lineNo;
    // Text from '#' on is a comment. A line left blank is skipped but still counted, so later
    // error messages keep the file's line numbers.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::vector<std::string> f;
    std::string w;
    while (fields >> w) f.push_back(w);
    if (f.empty()) continue;
    const std::string where = "note list line " + std::to_string(lineNo);
    if (f.size() != 4)
    {
      *error = where + ": expected 'beat note velocity length', got " + std::to_string(f.size()) + " fields";
      return false;
    }
    double beat = 0, length = 0;
    long note = 0, velocity = 0;
    // At 120 BPM and 44100 Hz the 1e7-beat ceiling is 2.205e11 frames, far inside int64_t.
    if (!ParseNumber(f[0], &beat) || beat < 0 || beat > 1e7)
    {
      *error = where + ": bad beat '" + f[0] + "' (a number of quarter notes, 0 or more)";
      return false;
    }
    if (!ParseInt(f[1], 0, 127, &note))
    {
      *error = where + ": bad note '" + f[1] + "' (0 to 127)";
      return false;
    }
    if (!ParseInt(f[2], 1, 127, &velocity))
    {
      *error = where + ": bad velocity '" + f[2] + "' (1 to 127)";
      return false;
    }
    if (!ParseNumber(f[3], &length) || !(length > 0) || length > 1e7)
    {
      *error = where + ": bad length '" + f[3] + "' (quarter notes, above 0)";
      return false;
    }
    // Each note adds two events, so room for both is checked.
    if (out.size() + 2 > kMaxEvents)
    {
      *error = where + ": too many notes";
      return false;
    }
    TimedMidiEvent on;
    on.frame = FrameOfBeats(beat, timing);
    on.bytes[0] = 0x90;
    on.bytes[1] = static_cast<uint8_t>(note);
    on.bytes[2] = static_cast<uint8_t>(velocity);
    on.size = 3;
    TimedMidiEvent off = on;
    // The note-off frame is rounded once from beat + length, not from the rounded note-on frame
    // plus a rounded length.
    off.frame = FrameOfBeats(static_cast<long double>(beat) + length, timing);
    off.bytes[0] = 0x80;
    // Note-offs carry the middle release velocity 64.
    off.bytes[2] = 64;
    out.push_back(on);
    out.push_back(off);
    ranks.push_back(kInOrder);
    // Both frames are known here, so the rank is set directly, without SoundingNotes. Example:
    // beat 0, length 0.00001 at 120 BPM and 44100 Hz gives an off frame of llround(0.2205) = 0,
    // the note-on's frame, so it gets rank 2 and sorts after the note-on.
    ranks.push_back(off.frame == on.frame ? kEndsNoteOfThisFrame : kEndsEarlierNote);
  }
  SortEvents(&out, ranks);
  *events = std::move(out);
  return true;
}

bool ParseStandardMidiFile(const std::vector<uint8_t>& bytes, const MidiTiming& timing,
                           std::vector<TimedMidiEvent>* events, std::string* error)
{
  ByteReader r{bytes.data(), bytes.size()};
  uint32_t headerLen = 0, format = 0, tracks = 0, division = 0;
  // 14 bytes: the 4-byte tag, the 4-byte length and the 6 bytes of format, track count and
  // division.
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0)
  {
    *error = "not a standard MIDI file (no MThd header)";
    return false;
  }
  r.pos = 4;
  // Header bytes beyond the six known ones are skipped; headerLen - 6 is only computed once
  // headerLen >= 6 has held.
  if (!r.U32(&headerLen) || headerLen < 6 || !r.U16(&format) || !r.U16(&tracks) || !r.U16(&division) ||
      !r.Skip(headerLen - 6))
  {
    *error = "MIDI file header is truncated";
    return false;
  }
  // Type 2 holds independent sequences; types 0 and 1 both merge all tracks onto one timeline
  // here.
  if (format > 1)
  {
    *error = "MIDI file type " + std::to_string(format) + " is not supported (only types 0 and 1)";
    return false;
  }
  if (division == 0)
  {
    *error = "MIDI file has a time division of 0";
    return false;
  }
  // Ticks to seconds-or-beats: PPQ divisions count quarter notes, SMPTE ones
  // count frames of a second.
  long double ticksPerQuarter = 0, ticksPerSecond = 0;
  if (division & 0x8000)
  {
    // The high byte is the negative frame rate in two's complement. Example: 0xE728 has high byte
    // 0xE7 = -25, so 25 fps, and low byte 0x28 = 40 ticks per frame, giving 1000 ticks per second.
    const int fps = -static_cast<int8_t>(division >> 8);
    const int perFrame = division & 0xFF;
    if (fps <= 0 || perFrame == 0)
    {
      *error = "MIDI file has a bad SMPTE time division";
      return false;
    }
    // The value 29 stands for the 29.97 fps rate.
    ticksPerSecond = (fps == 29 ? 29.97L : static_cast<long double>(fps)) * perFrame;
  }
  else
  {
    ticksPerQuarter = division;
  }

  std::vector<TimedMidiEvent> out;
  std::vector<uint8_t> ranks;
  uint32_t tracksRead = 0;
  // Only MTrk chunks count toward the header's track count. Reading stops at the end of the data
  // even if fewer tracks came; zero tracks is refused below.
  while (tracksRead < tracks && r.Has(8))
  {
    char id[4];
    std::memcpy(id, r.p + r.pos, 4);
    r.pos += 4;
    uint32_t len = 0;
    // Cannot fail: Has(8) above covered the tag and this length.
    r.U32(&len);
    if (!r.Has(len))
    {
      *error = "MIDI track " + std::to_string(tracksRead + 1) + " runs past the end of the file";
      return false;
    }
    if (std::memcmp(id, "MTrk", 4) != 0)
    {  // alien chunks are skipped, as the format asks
      r.pos += len;
      continue;
    }
    // The track reader is bounded to its chunk, so its events never read into the next chunk.
    ByteReader t{r.p + r.pos, len};
    r.pos += len;
    ++tracksRead;
    const std::string where = "MIDI track " + std::to_string(tracksRead);
    uint64_t tick = 0;
    uint8_t running = 0;
    // Pairing of note-ons and note-offs is per track, since each track gets a fresh SoundingNotes.
    SoundingNotes sounding;
    bool ended = false;
    // The End of Track meta event ends the track, and any bytes after it in the chunk are ignored;
    // a track without one ends at its chunk's end.
    while (!ended && t.Has(1))
    {
      uint32_t delta = 0;
      if (!t.Vlq(&delta))
      {
        *error = where + ": bad delta time";
        return false;
      }
      tick += delta;
      uint8_t status = 0;
      if (!t.U8(&status))
      {
        *error = where + ": truncated event";
        return false;
      }
      if (status == 0xFF)
      {  // meta event
        uint8_t type = 0;
        uint32_t mlen = 0;
        if (!t.U8(&type) || !t.Vlq(&mlen) || !t.Skip(mlen))
        {
          *error = where + ": truncated meta event";
          return false;
        }
        // All other meta events, tempo changes included, are skipped.
        if (type == 0x2F) ended = true;
        continue;
      }
      if (status == 0xF0 || status == 0xF7)
      {  // SysEx: not passed on
        uint32_t slen = 0;
        if (!t.Vlq(&slen) || !t.Skip(slen))
        {
          *error = where + ": truncated SysEx event";
          return false;
        }
        // After SysEx no running status remains, so a following data byte needs a fresh status
        // byte.
        running = 0;
        continue;
      }
      uint8_t data1 = 0;
      if (status < 0x80)
      {  // running status: this byte is the first data byte
        if (!running)
        {
          *error = where + ": data byte without a status";
          return false;
        }
        data1 = status;
        status = running;
      }
      else if (status >= 0xF0)
      {
        *error = where + ": system message 0x" +
                 [&]
        {
          char b[8];
          std::snprintf(b, sizeof b, "%02X", status);
          return std::string(b);
        }() + " is not allowed in a MIDI file";
        return false;
      }
      else
      {
        running = status;
        if (!t.U8(&data1))
        {
          *error = where + ": truncated channel message";
          return false;
        }
      }
      const uint8_t kind = status & 0xF0;
      // Program change (0xC0) and channel pressure (0xD0) take one data byte; the other channel
      // messages take two.
      const bool twoData = kind != 0xC0 && kind != 0xD0;
      uint8_t data2 = 0;
      if (twoData && !t.U8(&data2))
      {
        *error = where + ": truncated channel message";
        return false;
      }
      // Both data bytes are checked at once; a byte reused through running status is already below
      // 0x80.
      if ((data1 | data2) & 0x80)
      {
        *error = where + ": data byte above 127";
        return false;
      }
      if (out.size() >= kMaxEvents)
      {
        *error = "MIDI file has too many events";
        return false;
      }
      TimedMidiEvent e;
      // SMPTE timing: seconds = tick / ticksPerSecond. Example: 1000 ticks at 1000 ticks per
      // second and 44100 Hz gives frame 44100.
      e.frame = ticksPerQuarter > 0 ? FrameOfBeats(static_cast<long double>(tick) / ticksPerQuarter, timing)
                                    : static_cast<int64_t>(std::llroundl(tick / ticksPerSecond * timing.sampleRate));
      e.bytes[0] = status;
      e.bytes[1] = data1;
      e.bytes[2] = data2;
      e.size = twoData ? 3 : 2;
      out.push_back(e);
      // Ranks are taken in each track's file order, before the tracks are merged by the sort.
      ranks.push_back(sounding.RankOf(e));
    }
  }
  if (tracksRead == 0)
  {
    *error = "MIDI file holds no track";
    return false;
  }
  SortEvents(&out, ranks);
  *events = std::move(out);
  return true;
}

bool LoadMidiInput(const std::string& path, const MidiTiming& timing, std::vector<TimedMidiEvent>* events,
                   std::string* error)
{
  // errno is cleared so a failing fopen that sets none still reports ENOENT.
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    *error = "cannot open MIDI input '" + path + "': " + std::strerror(errno ? errno : ENOENT);
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n = 0;
  bool tooBig = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
  {
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > kMaxFileBytes)
    {
      tooBig = true;
      break;
    }
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError)
  {
    *error = "cannot read MIDI input '" + path + "'";
    return false;
  }
  if (tooBig)
  {
    *error = "MIDI input '" + path + "' is too large";
    return false;
  }
  std::string why;
  bool ok = false;
  // Input that starts with "MThd" is read as a MIDI file; anything else, an empty file included,
  // is read as a note list, and an empty note list yields no events and success.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0)
    ok = ParseStandardMidiFile(bytes, timing, events, &why);
  else
    ok = ParseNoteList(std::string(bytes.begin(), bytes.end()), timing, events, &why);
  // Parser messages get the path in front; on failure the events vector is left as it was.
  if (!ok) *error = "'" + path + "': " + why;
  return ok;
}

}  // namespace qvrender
