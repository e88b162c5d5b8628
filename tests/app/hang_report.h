#pragma once
// A GUI test that hangs is ended by CTest's time limit with nothing said about where it waited.
// This reports it first: when one test has run for `seconds`, the test's name, the main thread's
// stack and the child processes still running go to standard error, once for that test.
void StartHangReport(int seconds);
