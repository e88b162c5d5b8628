#pragma once
// The program's name and version as its files record them (sidecars, dataset descriptions).

constexpr char kDorvaneName[] = "Dorvane";

// The version the build was made from ("0.1.0").
const char* DorvaneVersion();
