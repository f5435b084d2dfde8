#pragma once
// The build-time settings. Each executable links one variant (the shipped
// launcher's or the test suite's); see cmake/Settings.cmake.

namespace runtime::build {

// In a test build, SNS_TEST_MANIFEST_URL when it is set.
const char* manifestURL();
// PEM bundle for TLS peers; empty: the system store.
const char* tlsCaFile();
// The publisher whose code signature a downloaded program must carry.
const char* codesignPublisher();
// PEM bundle of code-signing roots; empty: the system store.
const char* codesignCaFile();
// The launcher's own version, the project's version in the build: what the
// self-update compares and the User-Agent names.
const char* launcherVersion();
// Whether this is a test build, which takes a few settings from the
// environment so that its tests run in seconds (the transfer limits, say).
bool acceptsTestSettings();

}  // namespace runtime::build
