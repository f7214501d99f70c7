#pragma once
// MIDI input for a render: a plain note list ("beat note velocity length" in
// quarter notes, one note a line) or a standard MIDI file of type 0 or 1.
// Both become short messages stamped with the frame, counted from the first
// rendered frame, at which the renderer hands them to the plug-in.
//
// Positions are musical: beats of the note list and ticks of a MIDI file are
// quarter notes played at the render's tempo, so notes stay on the grid the
// plug-in's transport shows. Tempo changes inside a MIDI file are ignored;
// a file with SMPTE time division is timed in seconds instead.

#include <cstdint>
#include <string>
#include <vector>

namespace qvrender
{

struct TimedMidiEvent
{
  int64_t frame = 0;
  uint8_t bytes[3] = {0, 0, 0};
  int size = 0;  // 2 or 3
};

struct MidiTiming
{
  double sampleRate = 44100.0;
  double tempo = 120.0;
};

// Reads a note list or a MIDI file (told apart by the "MThd" header). The
// events come back sorted by frame; at the same frame the note-offs of earlier
// notes come first, so a note repeated back to back is not cut short, and a
// note that begins and ends in the same frame is still turned on before off.
bool LoadMidiInput(const std::string& path, const MidiTiming& timing, std::vector<TimedMidiEvent>* events,
                   std::string* error);

bool ParseNoteList(const std::string& text, const MidiTiming& timing, std::vector<TimedMidiEvent>* events,
                   std::string* error);

bool ParseStandardMidiFile(const std::vector<uint8_t>& bytes, const MidiTiming& timing,
                           std::vector<TimedMidiEvent>* events, std::string* error);

}  // namespace qvrender
