#include "native/FileSystem.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kit::native {

namespace {
std::string takeSdlPath(char* p) {
  if (!p) return std::string();
  std::string s(p);
  SDL_free(p);
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}
}  // namespace

std::string FileSystem::prefPath(const std::string& company, const std::string& app) {
  return takeSdlPath(SDL_GetPrefPath(company.c_str(), app.c_str()));
}

std::string FileSystem::basePath() { return takeSdlPath(SDL_GetBasePath()); }

bool FileSystem::exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileSystem::isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::createDirectories(const std::string& path, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (!ec || isDirectory(path)) return true;
  if (error) *error = ec.message();
  return false;
}

std::string FileSystem::parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace kit::native
