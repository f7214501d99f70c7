/*
 * Declares the types through which a host and a plug-in module talk on x86-64 Linux. The host
 * calls the exported VstPluginMainProc with its audioMasterCallback and gets back an AEffect. From
 * then on it drives the plug-in through that record's dispatcher, using AEffectOpcodes, and
 * through the record's parameter and process pointers. The plug-in answers through the callback
 * with AudioMasterOpcodes. Data too large for the integer and float arguments travels as
 * addresses, such as a VstEvents list of VstEvent pointers or a VstTimeInfo whose flags say which
 * fields hold values. The static_asserts at the end pin each offset and size these records must
 * have.
 */
#pragma once
// Our own declarations of the VST 2 host interface as an x86-64 Linux host
// expects it: the calling signatures, the opcode numbers both sides use, and
// the byte layout of every record that crosses the boundary. The layout is
// checked field by field below, so a compiler or edit that shifts a field
// fails to build instead of corrupting a host's memory.
//
// Used by the plug-in binding (framework/vst2) and by the host library
// (framework/vst2/host) that the renderer, the tests and the benchmarks share.
// Plain C layout only: no constructors, no virtuals, so every record stays a
// standard-layout POD.

#include <cstddef>
#include <cstdint>

// Forward declaration, needed because the callback typedefs below take AEffect* before the struct
// itself is defined.
struct AEffect;

// ---------------------------------------------------------------------------
// Calling signatures
// ---------------------------------------------------------------------------
typedef intptr_t (*audioMasterCallback)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                        float opt);
// Same six-argument shape as audioMasterCallback, so one opcode/index/value/ptr/opt convention
// serves both directions; the intptr_t return carries either a number or an address.
typedef intptr_t (*AEffectDispatcherProc)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                          float opt);
// inputs and outputs are arrays with one sample pointer per channel, the shape
// AudioBuffers::Pointers() supplies; sampleFrames counts samples per channel, not in total.
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
// The 64-bit counterpart, reached through processDoubleReplacing; Vst2Host::ProcessDouble hands
// AudioBuffers<double> pointers to it.
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
// Vst2Host passes index and value through unchanged, so any range check on them is the plug-in's
// own.
typedef void (*AEffectSetParameterProc)(AEffect* effect, int32_t index, float parameter);
typedef float (*AEffectGetParameterProc)(AEffect* effect, int32_t index);

// The exported entry point (symbols "VSTPluginMain" and "main").
typedef AEffect* (*VstPluginMainProc)(audioMasterCallback host);

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------
constexpr int32_t kEffectMagic = 0x56737450;  // 'VstP'

// Bits of AEffect::flags. Vst2Host::HasFlag tests one with a bitwise and, so a flags word of 272
// (256 + 16) reports both effFlagsIsSynth and effFlagsCanReplacing, and nothing else listed here.
enum VstAEffectFlags : int32_t
{
  effFlagsHasEditor = 1 << 0,
  effFlagsCanMono = 1 << 3,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host -> plug-in): every request of a 2.4 host that this
// project makes or answers. Numbers not listed are requests of earlier versions.
enum AEffectOpcodes : int32_t
{
  // Vst2Host::Start sends effOpen first, then the sample rate and block size, then
  // effMainsChanged; Close sends effClose, after which the record must not be used.
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effIdentify = 22,
  // Vst2Host::GetChunk sends this for a program or a bank chunk and copies the bytes out, refusing
  // an answer of no chunk or a size over a gigabyte; SetChunk hands effSetChunk a copy, and an
  // empty one as a null pointer.
  effGetChunk = 23,
  effSetChunk = 24,
  // Carries a VstEvents list; Vst2Host keeps that list's storage between calls, so after
  // ReserveEvents(n) sending up to n events allocates nothing.
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetProgramNameIndexed = 29,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effSetSpeakerArrangement = 42,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,
  effGetVstVersion = 58,
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  // The binding answers nothing from here on (the requests below are 0 to it).
  effNumOpcodes = 70,
  // Shares the value 70 with effNumOpcodes, so the two names cannot both label cases of one
  // switch; effNumOpcodes serves as the bound of the opcodes above it (0 to 69).
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetTotalSampleToProcess = 73,
  effSetPanLaw = 74,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,
  effGetNumMidiInputChannels = 78,
  effGetNumMidiOutputChannels = 79,
};

// Host-callback opcodes (plug-in -> host).
enum AudioMasterOpcodes : int32_t
{
  // The base Vst2Host::OnPluginCall answers only audioMasterVersion and audioMasterGetTime and
  // returns 0 to every other opcode here; a derived host overrides it to answer more.
  audioMasterAutomate = 0,
  // Answered with Vst2Host::kHostVstVersion, 2400.
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterWantMidi = 6,
  // The answer is an address cast to intptr_t: the base host returns its own VstTimeInfo, or 0
  // after SetNoTime, so a plug-in must check for 0 before reading.
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterVendorSpecific = 35,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

// effSetProcessPrecision values.
enum VstProcessPrecision : int32_t
{
  // The 32-bit value matches the float process and processReplacing signatures, the 64-bit value
  // processDoubleReplacing.
  kVstProcessPrecision32 = 0,
  kVstProcessPrecision64 = 1,
};

// audioMasterGetAutomationState answers.
enum VstAutomationStates : int32_t
{
  // Zero, the base host's answer to any opcode it does not handle, reads here as unsupported.
  kVstAutomationUnsupported = 0,
  kVstAutomationOff = 1,
  kVstAutomationRead = 2,
  kVstAutomationWrite = 3,
  kVstAutomationReadWrite = 4,
};

// audioMasterGetLanguage answers.
enum VstHostLanguage : int32_t
{
  // Numbering starts at 1, so the base host's default answer of 0 names no language.
  kVstLangEnglish = 1,
  kVstLangGerman = 2,
  kVstLangFrench = 3,
  kVstLangItalian = 4,
  kVstLangSpanish = 5,
  kVstLangJapanese = 6,
};

// audioMasterGetCurrentProcessLevel answers.
enum VstProcessLevels : int32_t
{
  // Zero, the base host's default answer, reads as an unknown process level.
  kVstProcessLevelUnknown = 0,
  kVstProcessLevelUser = 1,
  kVstProcessLevelRealtime = 2,
  kVstProcessLevelPrefetch = 3,
  kVstProcessLevelOffline = 4,
};

enum VstPlugCategory : int32_t
{
  // A plug-in that does not answer effGetPlugCategory yields 0, which is this value.
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
};

// VstTimeInfo flags; the same bits form the request mask of audioMasterGetTime.
enum VstTimeInfoFlags : int32_t
{
  // Worked mask: tempo, time signature and quarter-note position valid is 1024 + 8192 + 512 =
  // 9728; the same record with a playing transport adds bit 1 for 9730.
  kVstTransportChanged = 1 << 0,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstAutomationWriting = 1 << 6,
  kVstAutomationReading = 1 << 7,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15,
};

// The type field that every VstEvent starts with; a reader checks it before treating the record as
// a VstMidiEvent or VstMidiSysexEvent, whose first four fields match VstEvent's.
enum VstEventTypes : int32_t
{
  kVstMidiType = 1,
  kVstSysExType = 6,
};

enum VstPinPropertiesFlags : int32_t
{
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2,
};

enum VstSpeakerArrangementType : int32_t
{
  kSpeakerArrUserDefined = -2,
  kSpeakerArrEmpty = -1,
  kSpeakerArrMono = 0,
  kSpeakerArrStereo = 1,
};

// Nominal text field sizes of the interface, NUL included. Hosts often pass
// larger buffers; the binding documents the bounds it actually writes.
constexpr int kVstMaxProgNameLen = 24;
// Eight bytes, the NUL included, leave seven visible characters.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;
constexpr int kVstMaxNameLen = 64;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
struct AEffect
{
  // Must equal kEffectMagic; Vst2Host::Load refuses a record that does not carry it or lacks a
  // dispatcher.
  int32_t magic;
  // The 4-byte magic is followed by 4 bytes of padding so this pointer sits at offset 8, as the
  // check below confirms.
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // accumulating, deprecated
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  // The four counts are returned by Vst2Host's NumPrograms, NumParams, NumInputs and NumOutputs (0
  // without an instance); numInputs and numOutputs give the channel counts of the process calls.
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;
  // flags ends at offset 60, so resvd1 is padded to 64 for 8-byte alignment.
  intptr_t resvd1;
  intptr_t resvd2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;
  void* user;
  int32_t uniqueID;
  int32_t version;
  // Sits at 120, directly after version (116 + 4), with no padding because 120 is already
  // pointer-aligned.
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  // 136 + 56 = 192, the size the checks require.
  char future[56];
};

// Eight doubles (64 bytes) followed by six int32 (24 bytes) make 88 with no padding.
struct VstTimeInfo
{
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  // ppqPos and tempo are tied to samplePos and sampleRate: at 120 beats per minute and 44100 Hz
  // one quarter note spans 22050 samples, so moving samplePos by 512 moves ppqPos by about 0.0232.
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  // A 4/4 signature is numerator 4 and denominator 4; these fields mean something only while
  // kVstTimeSigValid is set in flags.
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  int32_t smpteOffset;
  int32_t smpteFrameRate;
  int32_t samplesToNextClock;
  // Combines transport state with the valid bits of VstTimeInfoFlags; a field whose bit is clear
  // holds no usable value.
  int32_t flags;
};

// Generic event header: 16 bytes of common fields plus 16 bytes whose meaning depends on type, 32
// in all.
struct VstEvent
{
  int32_t type;
  int32_t byteSize;
  // Offset in samples from the start of the block the events belong to; SendMidi(0, ...) places
  // its message at the block's first frame.
  int32_t deltaFrames;
  int32_t flags;
  char data[16];
};

// Declared with two entries; a host allocates numEvents of them.
struct VstEvents
{
  // The number of entries actually present in events, which may exceed the two declared.
  int32_t numEvents;
  intptr_t reserved;
  // A list of n events needs 16 + 8 × n bytes, for example 56 bytes for five events, although
  // sizeof reports only the 32 bytes of two entries.
  VstEvent* events[2];
};

// Also 32 bytes, so it fits the same list slots as a VstEvent.
struct VstMidiEvent
{
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t noteLength;
  int32_t noteOffset;
  // A short MIDI message: the status byte first, then up to two data bytes.
  char midiData[4];
  char detune;
  unsigned char noteOffVelocity;
  char reserved1;
  char reserved2;
};

// At 48 bytes it is larger than VstEvent, so the bytes past 32 may only be read once type says
// kVstSysExType.
struct VstMidiSysexEvent
{
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  // dumpBytes ends at 20, and resvd1 is padded to 24.
  int32_t dumpBytes;
  intptr_t resvd1;
  // Points to dumpBytes bytes held outside the record; the record carries only this address.
  char* sysexDump;
  intptr_t resvd2;
};

// 64 + 4 + 4 + 8 + 48 = 128 bytes.
struct VstPinProperties
{
  char label[kVstMaxLabelLen];
  int32_t flags;
  int32_t arrangementType;
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};

// 16 + 64 + 4 + 28 = 112 bytes.
struct VstSpeakerProperties
{
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[kVstMaxNameLen];
  int32_t type;
  char future[28];
};

// A fixed array of eight speakers: 8 + 8 × 112 = 904 bytes.
struct VstSpeakerArrangement
{
  int32_t type;
  int32_t numChannels;
  VstSpeakerProperties speakers[8];
};

// Width is right minus left and height is bottom minus top; top 0, left 0, bottom 300, right 400
// describes a 400 by 300 area.
struct ERect
{
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// 8 + 64 + 4 + 4 = 80 bytes.
struct MidiKeyName
{
  int32_t thisProgramIndex;
  int32_t thisKeyNumber;
  char keyName[kVstMaxNameLen];
  int32_t reserved;
  int32_t flags;
};

// ---------------------------------------------------------------------------
// Layout checks (x86-64 Linux, LP64)
// ---------------------------------------------------------------------------
static_assert(sizeof(void*) == 8 && sizeof(intptr_t) == 8, "the layout below is for LP64");

// A changed field type or an added field shifts these numbers and stops the build here, before any
// record crosses to a plug-in.
static_assert(sizeof(AEffect) == 192, "AEffect size");
static_assert(offsetof(AEffect, magic) == 0, "AEffect::magic");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect::dispatcher");
static_assert(offsetof(AEffect, process) == 16, "AEffect::process");
static_assert(offsetof(AEffect, setParameter) == 24, "AEffect::setParameter");
static_assert(offsetof(AEffect, getParameter) == 32, "AEffect::getParameter");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect::numPrograms");
static_assert(offsetof(AEffect, numParams) == 44, "AEffect::numParams");
static_assert(offsetof(AEffect, numInputs) == 48, "AEffect::numInputs");
static_assert(offsetof(AEffect, numOutputs) == 52, "AEffect::numOutputs");
static_assert(offsetof(AEffect, flags) == 56, "AEffect::flags");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect::resvd1");
static_assert(offsetof(AEffect, resvd2) == 72, "AEffect::resvd2");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect::initialDelay");
static_assert(offsetof(AEffect, realQualities) == 84, "AEffect::realQualities");
static_assert(offsetof(AEffect, offQualities) == 88, "AEffect::offQualities");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect::ioRatio");
static_assert(offsetof(AEffect, object) == 96, "AEffect::object");
static_assert(offsetof(AEffect, user) == 104, "AEffect::user");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect::uniqueID");
static_assert(offsetof(AEffect, version) == 116, "AEffect::version");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect::processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect::processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 136, "AEffect::future");

// 8 × 8 + 6 × 4 = 88, matching the record's two runs of fields.
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo size");
static_assert(offsetof(VstTimeInfo, samplePos) == 0, "VstTimeInfo::samplePos");
static_assert(offsetof(VstTimeInfo, sampleRate) == 8, "VstTimeInfo::sampleRate");
static_assert(offsetof(VstTimeInfo, nanoSeconds) == 16, "VstTimeInfo::nanoSeconds");
static_assert(offsetof(VstTimeInfo, ppqPos) == 24, "VstTimeInfo::ppqPos");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo::tempo");
static_assert(offsetof(VstTimeInfo, barStartPos) == 40, "VstTimeInfo::barStartPos");
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48, "VstTimeInfo::cycleStartPos");
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56, "VstTimeInfo::cycleEndPos");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo::timeSigNumerator");
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68, "VstTimeInfo::timeSigDenominator");
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72, "VstTimeInfo::smpteOffset");
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76, "VstTimeInfo::smpteFrameRate");
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80, "VstTimeInfo::samplesToNextClock");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo::flags");

static_assert(sizeof(VstEvent) == 32, "VstEvent size");
static_assert(offsetof(VstEvent, type) == 0, "VstEvent::type");
static_assert(offsetof(VstEvent, byteSize) == 4, "VstEvent::byteSize");
static_assert(offsetof(VstEvent, deltaFrames) == 8, "VstEvent::deltaFrames");
static_assert(offsetof(VstEvent, flags) == 12, "VstEvent::flags");
static_assert(offsetof(VstEvent, data) == 16, "VstEvent::data");

static_assert(offsetof(VstEvents, numEvents) == 0, "VstEvents::numEvents");
static_assert(offsetof(VstEvents, reserved) == 8, "VstEvents::reserved");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents::events");
// 16 bytes of header plus two 8-byte pointers; longer lists are laid out past this size.
static_assert(sizeof(VstEvents) == 32, "VstEvents size (two declared entries)");

static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");
static_assert(offsetof(VstMidiEvent, type) == 0, "VstMidiEvent::type");
static_assert(offsetof(VstMidiEvent, byteSize) == 4, "VstMidiEvent::byteSize");
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8, "VstMidiEvent::deltaFrames");
static_assert(offsetof(VstMidiEvent, flags) == 12, "VstMidiEvent::flags");
static_assert(offsetof(VstMidiEvent, noteLength) == 16, "VstMidiEvent::noteLength");
static_assert(offsetof(VstMidiEvent, noteOffset) == 20, "VstMidiEvent::noteOffset");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent::midiData");
static_assert(offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent::detune");
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29, "VstMidiEvent::noteOffVelocity");
static_assert(offsetof(VstMidiEvent, reserved1) == 30, "VstMidiEvent::reserved1");
static_assert(offsetof(VstMidiEvent, reserved2) == 31, "VstMidiEvent::reserved2");

static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent size");
static_assert(offsetof(VstMidiSysexEvent, type) == 0, "VstMidiSysexEvent::type");
static_assert(offsetof(VstMidiSysexEvent, byteSize) == 4, "VstMidiSysexEvent::byteSize");
static_assert(offsetof(VstMidiSysexEvent, deltaFrames) == 8, "VstMidiSysexEvent::deltaFrames");
static_assert(offsetof(VstMidiSysexEvent, flags) == 12, "VstMidiSysexEvent::flags");
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16, "VstMidiSysexEvent::dumpBytes");
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24, "VstMidiSysexEvent::resvd1");
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32, "VstMidiSysexEvent::sysexDump");
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 40, "VstMidiSysexEvent::resvd2");

static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties size");
static_assert(offsetof(VstPinProperties, label) == 0, "VstPinProperties::label");
static_assert(offsetof(VstPinProperties, flags) == 64, "VstPinProperties::flags");
static_assert(offsetof(VstPinProperties, arrangementType) == 68, "VstPinProperties::arrangementType");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties::shortLabel");
static_assert(offsetof(VstPinProperties, future) == 80, "VstPinProperties::future");

static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties size");
static_assert(offsetof(VstSpeakerProperties, azimuth) == 0, "VstSpeakerProperties::azimuth");
static_assert(offsetof(VstSpeakerProperties, elevation) == 4, "VstSpeakerProperties::elevation");
static_assert(offsetof(VstSpeakerProperties, radius) == 8, "VstSpeakerProperties::radius");
static_assert(offsetof(VstSpeakerProperties, reserved) == 12, "VstSpeakerProperties::reserved");
static_assert(offsetof(VstSpeakerProperties, name) == 16, "VstSpeakerProperties::name");
static_assert(offsetof(VstSpeakerProperties, type) == 80, "VstSpeakerProperties::type");
static_assert(offsetof(VstSpeakerProperties, future) == 84, "VstSpeakerProperties::future");

static_assert(sizeof(VstSpeakerArrangement) == 904, "VstSpeakerArrangement size");
static_assert(offsetof(VstSpeakerArrangement, type) == 0, "VstSpeakerArrangement::type");
static_assert(offsetof(VstSpeakerArrangement, numChannels) == 4, "VstSpeakerArrangement::numChannels");
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8, "VstSpeakerArrangement::speakers");

static_assert(sizeof(ERect) == 8, "ERect size");
static_assert(offsetof(ERect, top) == 0, "ERect::top");
static_assert(offsetof(ERect, left) == 2, "ERect::left");
static_assert(offsetof(ERect, bottom) == 4, "ERect::bottom");
static_assert(offsetof(ERect, right) == 6, "ERect::right");

static_assert(sizeof(MidiKeyName) == 80, "MidiKeyName size");
static_assert(offsetof(MidiKeyName, thisProgramIndex) == 0, "MidiKeyName::thisProgramIndex");
static_assert(offsetof(MidiKeyName, thisKeyNumber) == 4, "MidiKeyName::thisKeyNumber");
static_assert(offsetof(MidiKeyName, keyName) == 8, "MidiKeyName::keyName");
static_assert(offsetof(MidiKeyName, reserved) == 72, "MidiKeyName::reserved");
static_assert(offsetof(MidiKeyName, flags) == 76, "MidiKeyName::flags");
