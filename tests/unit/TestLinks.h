#pragma once
// Making and removing symbolic links for a test, on either platform (posix/
// and windows/ each implement it).

#include <filesystem>
#include <vector>

namespace testing_support {

// A symbolic link at `at` to the file or folder `target`; false when this
// system cannot make one (the test skips then).
bool makeLink(const std::filesystem::path& target, const std::filesystem::path& at);
// Whether `at` itself is such a link.
bool isLink(const std::filesystem::path& at);
// Removes the link `at` itself, never what it leads to.
bool removeLink(const std::filesystem::path& at);
// Whether the links are the host's, made outside the system under test
// (Wine): seen as links, but no Windows call removes one itself.
bool linksAreTheHosts();

}  // namespace testing_support
