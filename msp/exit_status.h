#pragma once
// Exit statuses of the dorvane-msp command, shared by its runs (fit, compare, propose, agree) and
// its main; the README's table says the same.

constexpr int kMspDone = 0;
constexpr int kMspWrongArguments = 1;
// a point file or the pair list; propose: no midline found; agree: a folder, or nothing paired
constexpr int kMspPointFileRefused = 2;
constexpr int kMspVolumeRefused = 3;
constexpr int kMspOutputFailed = 4;   // the output, or propose's point file, not written
constexpr int kMspPointFileKept = 5;  // propose: nothing failed, but a point file was kept
