#pragma once
// The user's own folder for what Dorvane keeps between runs that is neither configuration nor
// the user's data (the marks kept against a crash): never beside a volume nor in a study.
#include <string>

// $XDG_STATE_HOME/dorvane, or $HOME/.local/state/dorvane when XDG_STATE_HOME is unset, empty or
// not an absolute path (the base-directory rule). "" when neither gives an absolute folder. The
// folder is not created here.
std::string UserStateFolder();
