#pragma once
// The editor of one plug-in instance.
//
// The plug-in base and the format bindings own and drive their editor only
// through the virtual operations below (value pushes, drawing preparation,
// window open and close, size), so the framework library links nothing of the
// editor library: dependencies run editor -> framework -> raster.

class IEffectBase;

class IGraphics
{
public:
  IGraphics(IEffectBase* pPlug, int w, int h, int fps = 0);
  virtual ~IGraphics();

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- What the plug-in base and the bindings call ------------------------------
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized);
  virtual void PrepDraw();
  // The platform backend: a window inside the host's parent, or null.
  virtual void* OpenWindow(void* pParent) = 0;
  virtual void CloseWindow() = 0;
  virtual bool WindowIsOpen() = 0;
  virtual int Width() const { return mWidth; }
  virtual int Height() const { return mHeight; }

  IEffectBase* GetPlug() { return mPlug; }
  int FPS() const { return mFPS; }

protected:
  IEffectBase* mPlug;
  int mWidth;
  int mHeight;
  int mFPS;
};
