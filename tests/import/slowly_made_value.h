#pragma once
// A value made once, slowly: while its first caller makes it, the guard of its initialisation is
// held. Shared by child_call_test and its helper program, each of which has its own.
#include <chrono>
#include <string>
#include <thread>

inline const std::string& SlowlyMadeValue() {
  static const std::string value = [] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return std::string("made");
  }();
  return value;
}
