#pragma once
// `aisle-service settings ...`: look at and change the stored settings by hand.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace aisle {

// words: "list" | "get" KEY | "set" KEY VALUE | "reset" (only with yes). Returns the exit
// status: 0 done, 1 the store could not be opened or used, 2 bad usage or a bad value.
int runSettingsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& words,
                       bool yes, std::ostream& out, std::ostream& err);

}  // namespace aisle
