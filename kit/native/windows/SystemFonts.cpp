/*
 * Finds a font file for a name. The generic names "_sans", "_serif" and "_typewriter" map to fixed
 * file lists tried in order in the Fonts folder, and any other name is looked up as a family in
 * the registry's list of installed fonts. Either way, a result is returned only when the file
 * exists on disk, with its path in UTF-8 and face index 0.
 */
#include "native/SystemFonts.h"

#include <windows.h>

#include <shlobj.h>

#include <cwctype>
#include <vector>

#include "platform/windows/Utf16.h"

namespace kit::native {

namespace {

using platform::windows::toUtf8;

std::wstring fontsFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  // The buffer is freed whether or not the call succeeds; on failure the folder stays empty.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

bool isFile(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<SystemFontFile> inFontsFolder(const std::wstring& file) {
  // Registry entries hold either a full path or a name in the Fonts folder.
  std::wstring path = file.find(L'\\') != std::wstring::npos ? file : fontsFolder() + L"\\" + file;
  if (!isFile(path)) return std::nullopt;
  return SystemFontFile{toUtf8(path), 0};
}

std::wstring lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The installed fonts list "Family (TrueType)" -> file; a family's regular
// face is the entry whose name is the family alone.
std::optional<SystemFontFile> registeredFamily(const std::wstring& family) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<SystemFontFile> found;
  const std::wstring wanted = lower(family);
  // The loop stops at the first matching entry whose file exists, or when enumeration fails, which
  // includes running out of entries; a matching entry whose file is missing does not stop the
  // search.
  for (DWORD i = 0; !found; ++i) {
    wchar_t name[512];
    wchar_t data[512];
    // One wchar_t is held back so the terminator written below always fits.
    DWORD nameLen = 512, dataLen = sizeof(data) - sizeof(wchar_t), type = 0;
    if (RegEnumValueW(key, i, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataLen) !=
        ERROR_SUCCESS)
      break;
    if (type != REG_SZ) continue;
    std::wstring entry = lower(std::wstring(name, nameLen));
    // "Arial (TrueType)" becomes "arial", which must then equal the lower-cased family exactly, so
    // "Arial Bold (TrueType)" never matches "arial".
    if (auto paren = entry.find(L" ("); paren != std::wstring::npos) entry.resize(paren);
    if (entry != wanted) continue;
    data[dataLen / sizeof(wchar_t)] = L'\0';
    found = inFontsFolder(data);
  }
  RegCloseKey(key);
  return found;
}

}  // namespace

std::optional<SystemFontFile> findSystemFont(const std::string& name) {
  // The faces Windows itself uses for each generic name, newest first.
  static const std::vector<std::pair<std::string, std::vector<const wchar_t*>>> generic = {
      {"_sans", {L"segoeui.ttf", L"arial.ttf", L"tahoma.ttf"}},
      {"_serif", {L"times.ttf", L"georgia.ttf"}},
      {"_typewriter", {L"consola.ttf", L"cour.ttf"}},
  };
  for (const auto& [generic_name, files] : generic) {
    if (name != generic_name) continue;
    for (const wchar_t* file : files)
      if (auto found = inFontsFolder(file)) return found;
    // A generic name never falls through to the registry, even when none of its files exist.
    return std::nullopt;
  }
  const auto family = platform::windows::toUtf16(name);
  return family ? registeredFamily(*family) : std::nullopt;
}

}  // namespace kit::native
