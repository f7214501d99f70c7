#pragma once
// The command line of quorvel-snapshot: what to set up, which gestures to play
// on the editor, and where to write the picture.

#include <string>
#include <vector>

namespace snapshot
{

// One mouse gesture at editor coordinates (pixels from the top-left corner).
struct Gesture
{
  enum EKind
  {
    kPress,
    kDrag,  // the button held, the pointer moved to (x, y)
    kRelease,
    kClick,        // press and release
    kDoubleClick,  // a click, then the second press and release of a double click
    kWheel
  };
  // Modifier keys held, as flags.
  enum EMods
  {
    kNone = 0,
    kShift = 1 << 0,
    kControl = 1 << 1,  // with a press: the right-click stand-in
    kAlt = 1 << 2,
    kRight = 1 << 3  // the right button instead of the left
  };
  EKind kind = kClick;
  int x = 0, y = 0;
  int notches = 0;  // wheel: up is positive
  int mods = kNone;
};

// A parameter setting, applied in command-line order.
struct ParamSetting
{
  std::string param;        // a name as the host sees it, or an index
  std::string value;        // a number or one of the parameter's display texts
  bool normalized = false;  // the value is 0..1 as the host sends it
};

struct Options
{
  std::string output;   // the PNG to write
  std::string program;  // a program name or index; empty: the program the plug-in starts with
  std::vector<ParamSetting> params;
  bool playAt = false;  // play one block with the transport running at this position
  double playAtQuarters = 0.0;
  std::vector<Gesture> gestures;
  bool list = false;  // print the controls instead of drawing
  bool help = false;
};

// Parses argv[1..]; false with *pError set when the line is not usable.
bool ParseOptions(int argc, const char* const* argv, Options* pOptions, std::string* pError);

// "X,Y" or "X,Y,MODS" (and "X,Y,NOTCHES[,MODS]" for the wheel), MODS being
// shift, control, alt and right joined by '+'.
bool ParseGesture(Gesture::EKind kind, const std::string& text, Gesture* pGesture, std::string* pError);

const char* UsageText();

}  // namespace snapshot
