// The parameter table on its own: it depends on nothing but its header, so the
// tools that place things where the editor's controls sit (the artwork program)
// link this very table instead of a copy of it.

#include "Quorvel/QuorvelParams.h"

// The enumerations carry their number of values in the maximum column; on/off
// rows only their default (the steps take theirs from the initial pattern).
const ParameterProperty parameterProperties[kNumParams] = {
    {"Amplitude Attack", 58, 177, 0.01, 0.01, 1.0},
    {"Amplitude Decay", 130, 177, 0.5, 0.01, 15.0},
    {"Amplitude Sustain", 202, 177, 0.1, 0.001, 1.0},
    {"Amplitude Release", 274, 177, 1.0, 0.001, 15.0},
    {"Filter Attack", 58, 289, 0.01, 0.01, 10.0},
    {"Filter Decay", 130, 289, 0.5, 0.01, 15.0},
    {"Filter Sustain", 202, 289, 0.1, 0.001, 1.0},
    {"Filter Release", 274, 289, 1.0, 0.001, 15.0},
    {"Filter Cutoff", 58, 65, 0.99, 0.01, 0.99},
    {"Filter Resonance", 130, 65, 0.01, 0.01, 1.0},
    {"LFO Depth", 378, 177, 0.0, 0.0, 1.0},
    {"LFO Rate", 450, 177, 2.0, 0.0, 7.0},
    {"LFO Triple", 500, 154, 0.0, 0.0, 0.0},
    {"LFO Filter Depth", 378, 289, 0.0, 0.0, 1.0},
    {"LFO Filter Rate", 450, 289, 2.0, 0.0, 7.0},
    {"LFO Filter Triple", 500, 266, 0.0, 0.0, 0.0},
    {"Push!!", 372, 26, 0.0, 0.0, 0.0},
    {"Filter Type", 278, 30, 0.0, 0.0, 3.0},
    {"LFO Amp Type", 535, 147, 2.0, 0.0, 3.0},
    {"LFO Filter Type", 535, 259, 2.0, 0.0, 3.0},
    {"Step Seq 1", 23, 420, 0.0, 0.0, 0.0},
    {"Step Seq 2", 55, 420, 0.0, 0.0, 0.0},
    {"Step Seq 3", 87, 420, 0.0, 0.0, 0.0},
    {"Step Seq 4", 119, 420, 0.0, 0.0, 0.0},
    {"Step Seq 5", 151, 420, 0.0, 0.0, 0.0},
    {"Step Seq 6", 183, 420, 0.0, 0.0, 0.0},
    {"Step Seq 7", 215, 420, 0.0, 0.0, 0.0},
    {"Step Seq 8", 247, 420, 0.0, 0.0, 0.0},
    {"Step Seq 9", 279, 420, 0.0, 0.0, 0.0},
    {"Step Seq 10", 311, 420, 0.0, 0.0, 0.0},
    {"Step Seq 11", 343, 420, 0.0, 0.0, 0.0},
    {"Step Seq 12", 375, 420, 0.0, 0.0, 0.0},
    {"Step Seq 13", 407, 420, 0.0, 0.0, 0.0},
    {"Step Seq 14", 439, 420, 0.0, 0.0, 0.0},
    {"Step Seq 15", 471, 420, 0.0, 0.0, 0.0},
    {"Step Seq 16", 503, 420, 0.0, 0.0, 0.0},
    {"Step On Off", 501, 71, 0.0, 0.0, 0.0},
    {"Seq Note Len", 534, 410, 1.0, 0.1, 1.0},
    {"Arp Intervall", 604, 412, 16.0, 2.0, 16.0},
    {"Arp Speed", 572, 380, 5.0, 1.0, 9.0},
    {"Filter Envelope", 202, 65, 1.0, 0.001, 1.0},
    {"Dry Wet", 552, 69, 1.0, 0.0, 1.0},
};

const int speed_array[10] = {16, 8, 7, 6, 5, 4, 3, 2, 1, 0};
