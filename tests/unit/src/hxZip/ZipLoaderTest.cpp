// The archive loader: from bytes, synchronously, and from a URL request.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "TestRegistry.h"
#include "UpdateServerProcess.h"
#include "hxZip/events/ZipEvent.h"
#include "hxZip/zip/ZipLoader.h"
#include "native/Loop.h"
#include "openfl/events/ErrorEvent.h"
#include "runtime/Thrown.h"

using hxZip::events::ZipEvent;
using hxZip::zip::ZipFilePtr;
using hxZip::zip::ZipLoader;
using kit::native::Loop;
using openfl::events::EventPtr;
using openfl::utils::ByteArray;
using testing_support::readFile;
using testing_support::run;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Collects what one or more loaders announce: archives from COMPLETE events and ioError events, in
// arrival order. The listeners capture this, so a Heard must outlive every dispatch it hears.
struct Heard {
  std::vector<ZipFilePtr> archives;
  std::vector<EventPtr> errors;
  void listen(ZipLoader& l) {
    l.addEventListener(ZipEvent::COMPLETE, [this](const EventPtr& e) {
      auto ze = std::dynamic_pointer_cast<ZipEvent>(e);
      // A failed ASSERT here only leaves the lambda; the test is marked failed and keeps running.
      ASSERT_TRUE(ze);
      archives.push_back(ze->zipFile);
    });
    l.addEventListener("ioError", [this](const EventPtr& e) { errors.push_back(e); });
  }
};

}  // namespace

class ZipLoaderTest : public ::testing::Test {
protected:
  // The zip is made from inside in/, so its entries are named a.txt, b/ and b/c.txt with no in/
  // prefix.
  void SetUp() override {
    testing_support::registerClassesOnce();
    writeFile(dir / "www/in/a.txt", "A");
    writeFile(dir / "www/in/b/c.txt", "C");
    run(dir / "www", "cd in && zip -q -r ../game.zip a.txt b");
  }
  TempDir dir;
};

TEST_F(ZipLoaderTest, LoadBytesAnnouncesEachArchiveBeforeReturning) {
  auto loader = std::make_shared<ZipLoader>();
  Heard heard;
  heard.listen(*loader);
  auto bytes = ByteArray::fromBytes(readFile(dir / "www/game.zip"));
  // Checked straight after the call with no loop run, so COMPLETE must be dispatched during
  // loadBytes.
  loader->loadBytes(bytes);
  ASSERT_EQ(heard.archives.size(), 1u);
  auto& zip = heard.archives[0];
  EXPECT_EQ(zip->__data, bytes);  // the caller's bytes, not a copy
  std::vector<std::string> paths;
  for (const auto& e : zip->__contents) paths.push_back(e->path);
  EXPECT_EQ(paths, (std::vector<std::string>{"a.txt", "b/", "b/c.txt"}));

  // Loading the same bytes again must yield a second, distinct archive object.
  loader->loadBytes(bytes);
  ASSERT_EQ(heard.archives.size(), 2u);
  EXPECT_NE(heard.archives[0], heard.archives[1]);
}

TEST_F(ZipLoaderTest, RejectedBytesThrowAndSendNothing) {
  auto loader = std::make_shared<ZipLoader>();
  Heard heard;
  heard.listen(*loader);
  // Bad input surfaces only as a thrown runtime::Thrown, never as an ioError event.
  EXPECT_THROW(loader->loadBytes(ByteArray::fromBytes(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'z', 'i', 'p'})),
               runtime::Thrown);
  EXPECT_TRUE(heard.archives.empty());
  EXPECT_TRUE(heard.errors.empty());
}

TEST_F(ZipLoaderTest, LoadFetchesOrPassesTheFailureOn) {
  // The server serves www/ and answers /missing.zip with status 404.
  testing_support::UpdateServerProcess server(dir / "www", dir.path().string(), R"({"/missing.zip": {"status": 404}})");
  auto loader = std::make_shared<ZipLoader>();
  Heard heard;
  heard.listen(*loader);
  loader->load(std::make_shared<openfl::net::URLRequest>(server.url("/game.zip")));
  // runUntil pumps the main loop until the condition holds, returning false if the limit passes
  // first.
  ASSERT_TRUE(Loop::main().runUntil([&] { return !heard.archives.empty(); }, 20000));
  // Three entries: a.txt, b/ and b/c.txt.
  EXPECT_EQ(heard.archives[0]->get_length(), 3);

  EventPtr sent;
  loader->load(std::make_shared<openfl::net::URLRequest>(server.url("/missing.zip")));
  // Added after load() yet still heard, because the failure arrives later on the loop.
  loader->__loader->addEventListener("ioError", [&](const EventPtr& e) { sent = e; });
  ASSERT_TRUE(Loop::main().runUntil([&] { return !heard.errors.empty(); }, 20000));
  EXPECT_EQ(heard.errors[0], sent);  // the very same event object
  // The inner loader's event object is passed on as is, with its target set to the ZipLoader.
  EXPECT_EQ(heard.errors[0]->target, loader);
  EXPECT_EQ(heard.archives.size(), 1u);
}

TEST_F(ZipLoaderTest, ALoaderNobodyKeepsStillDeliversItsResult) {
  testing_support::UpdateServerProcess server(dir / "www", dir.path().string(), R"({"/missing.zip": {"status": 404}})");
  Heard heard;
  for (const char* path : {"/game.zip", "/missing.zip"}) {
    auto loader = std::make_shared<ZipLoader>();
    heard.listen(*loader);
    loader->load(std::make_shared<openfl::net::URLRequest>(server.url(path)));
    // The result below still arrives, so the pending transfer must keep the loader alive.
    loader.reset();  // only the transfer holds it now
  }
  // The two transfers may finish in either order, so only their total is awaited.
  ASSERT_TRUE(Loop::main().runUntil([&] { return heard.archives.size() + heard.errors.size() == 2; }, 20000));
  ASSERT_EQ(heard.archives.size(), 1u);
  EXPECT_EQ(heard.archives[0]->get_length(), 3);
  EXPECT_EQ(heard.errors.size(), 1u);
}
