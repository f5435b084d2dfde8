#pragma once
// What record-args asks of the system it runs on: posix/ and windows/ each
// implement it; main.cpp holds the portable rest.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace recorder {

namespace fs = std::filesystem;

// A path's text in UTF-8.
std::string pathText(const fs::path& path);

// Every environment variable, names and values in UTF-8.
std::map<std::string, std::string> environment();

// The value of one variable in UTF-8; empty when it is not set.
std::string variable(const char* name);

// What each of the three standard streams is.
nlohmann::json standardStreams();

fs::path ownPath();
long long processId();

// Puts the file `from` in the place of `to` in one step.
void replace(const fs::path& from, const fs::path& to);

// The fields only this system has: "sid" on POSIX, "commandLine" and
// "consoleWindow" on Windows.
void addSystemFields(nlohmann::json& record);

// Records a start with these arguments (the program's own first).
int record(const std::vector<std::string>& argv);

}  // namespace recorder
