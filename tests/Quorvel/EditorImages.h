#pragma once
// Pictures for the editor tests: what the editor should show, composed here
// from the artwork files on disk by the expectations of EditorExpectations.h,
// and the golden images in tests/Quorvel/golden (QV_REGENERATE_GOLDEN=1 in the
// environment rewrites them; look at them before checking them in).

#include <memory>
#include <string>

#include "framework/raster/RAS_Bitmap.h"

class IGraphicsHeadless;

namespace qvtest
{

// The editor as it must look with its controls' current values: the background
// copied, then the step lights, then the parameter controls, each the frame of
// its value blended over what is there.
std::unique_ptr<RAS_MemBitmap> ComposeExpected(IGraphicsHeadless* pEditor);

// Pixels whose colour differs (the alpha byte is not shown, so not compared);
// every pixel when the sizes differ.
int DifferingPixels(RAS_IBitmap* a, RAS_IBitmap* b);

// What the editor last presented.
std::unique_ptr<RAS_MemBitmap> Presented(IGraphicsHeadless* pEditor);

// Empty when the picture matches the golden image of that name; otherwise why
// not (the picture is then saved beside the test for a look). With
// QV_REGENERATE_GOLDEN set the picture becomes the golden image instead, unless
// rewrite is false (a picture that must equal one drawn elsewhere).
std::string CompareWithGolden(RAS_IBitmap* pPicture, const std::string& name, bool rewrite = true);

}  // namespace qvtest
