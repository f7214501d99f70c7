#pragma once
// The editor's palette: one dark panel, warm amber for values and lit
// switches, blue for the sequencer's timing knobs, green for the step lights.

#include "resources/img/ArtPainter.h"

namespace art
{

namespace style
{

const Color kPanelTop = Hex(0x1E2127);
const Color kPanelBottom = Hex(0x15171B);
const Color kPlateTop = Hex(0x2A2E36);
const Color kPlateBottom = Hex(0x22262D);
const Color kPlateEdge = Hex(0x0C0D10);
const Color kPlateHighlight = Hex(0x3B414B);
const Color kRule = Hex(0x3A404A);
const Color kTitle = Hex(0xF0A53A);
const Color kLabel = Hex(0xC3CAD4);
const Color kLabelDim = Hex(0x7D8692);
const Color kEngrave = Hex(0x0A0B0D);

const Color kAmber = Hex(0xFFA630);
const Color kAmberHot = Hex(0xFFD48A);
const Color kAmberDim = Hex(0x3A2D1B);
const Color kBlue = Hex(0x4AA8FF);
const Color kBlueText = Hex(0x9CD0FF);
const Color kGreen = Hex(0x35D85A);
const Color kGreenHot = Hex(0xEAFFEE);

const Color kTrack = Hex(0x0F1114);
const Color kBodyLight = Hex(0x5E6570);
const Color kBodyDark = Hex(0x22252B);
const Color kEdge = Hex(0x0A0B0D);
const Color kPointer = Hex(0xF4F5F7);
const Color kShadow = Hex(0x000000);

}  // namespace style

}  // namespace art
