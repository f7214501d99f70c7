#pragma once
// The editor of the platform a module is built for. Each backend library
// (qv_graphics_headless, and the windowed ones) defines this one factory, and a
// module gets its backend by the library it links: plug-in code asks for "the"
// editor here and never names a backend.

class IEffectBase;
class IGraphics;

// A new editor of w x h pixels whose timer runs at fps ticks per second (0:
// the default rate), loading its bitmaps from the bundle bundleID. The caller
// owns it (and normally hands it to AttachGraphics). Null when the platform
// can give no editor.
IGraphics* MakePlatformGraphics(IEffectBase* pPlug, int w, int h, int fps, const char* bundleID);
