#pragma once
// The top-level window `quorvel-render edit` gives a plug-in's editor, as a
// host's plug-in window: titled, fixed to the editor's size (the plug-in may
// ask for another), closed by the window manager's close button
// (WM_DELETE_WINDOW). Xlib, used from the one thread that runs the command.

#include <string>

typedef struct _XDisplay Display;

namespace qvrender
{

class EditorWindow
{
public:
  EditorWindow() = default;
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  // Connects to $DISPLAY and makes the window (not shown yet). False with a
  // reason when there is no display.
  bool Create(const std::string& title, int w, int h, std::string* pError);
  // Shows the window and waits until the server has mapped it.
  void Show();
  void Resize(int w, int h);
  // The X window id, what effEditOpen takes as its parent.
  unsigned long Id() const { return mWindow; }
  // Handles the events that came; false once the window was asked to close
  // (or the server went away).
  bool HandleEvents();
  // Waits up to timeoutMs for the next event.
  void Wait(int timeoutMs);
  void Destroy();

private:
  Display* mDpy = nullptr;
  unsigned long mWindow = 0;
  unsigned long mDeleteAtom = 0;
  bool mOpen = false;
};

}  // namespace qvrender
