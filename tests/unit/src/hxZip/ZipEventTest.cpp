// The archive events.
#include <gtest/gtest.h>

#include "TestRegistry.h"
#include "hxZip/events/ZipEvent.h"
#include "hxZip/events/ZipProgressEvent.h"
#include "hxZip/zip/ZipFile.h"
#include "openfl/events/EventDispatcher.h"

using hxZip::events::ZipEvent;
using hxZip::events::ZipProgressEvent;

// Both events are made without bubbling, are not cancelable, and start AT_TARGET. clone gives back
// an event of the same type that is no longer a ZipEvent or ZipProgressEvent, so zipFile and the
// byte counts do not carry over to a copy. Made by name, the counts come back through reflection
// as doubles, 3 as 3.0.
TEST(ZipEvent, ConstantsFlagsAndClone) {
  testing_support::registerClassesOnce();
  EXPECT_EQ(ZipEvent::COMPLETE, "complete");
  EXPECT_EQ(ZipProgressEvent::PROGRESS_OUT, "progressOut");

  auto zip = std::make_shared<hxZip::zip::ZipFile>();
  auto e = std::make_shared<ZipEvent>(ZipEvent::COMPLETE, zip);
  EXPECT_FALSE(e->bubbles);
  EXPECT_FALSE(e->cancelable);
  EXPECT_EQ(e->eventPhase, openfl::events::Event::AT_TARGET);
  EXPECT_EQ(e->zipFile, zip);
  auto c = e->clone();
  EXPECT_EQ(c->type, "complete");
  EXPECT_FALSE(std::dynamic_pointer_cast<ZipEvent>(c));

  auto p = std::make_shared<ZipProgressEvent>(ZipProgressEvent::PROGRESS_OUT, nullptr, 10, 4);
  EXPECT_EQ(p->bytesTotal, 10);
  EXPECT_EQ(p->bytesPending, 4);
  EXPECT_FALSE(p->bubbles);
  EXPECT_FALSE(std::dynamic_pointer_cast<ZipProgressEvent>(p->clone()));

  auto byName = runtime::Type::createInstance(runtime::Type::resolveClass("hxZip.events.ZipProgressEvent"),
                                              {runtime::Dynamic("progressOut"), runtime::Dynamic(), 3, 1});
  EXPECT_EQ(runtime::Reflect::field(byName, "bytesTotal"), runtime::Dynamic(3.0));
  EXPECT_EQ(runtime::Reflect::field(byName, "type"), runtime::Dynamic("progressOut"));
}
